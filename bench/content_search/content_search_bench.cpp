// Searching a text document of 1000 pages for a word it does not hold, so that every text of every
// page is tried: once on a freshly opened document (the search loads every page) and once on a
// document whose pages are loaded already; next to grep looking for the same word in the document's
// extracted text (about the same bytes, in a file in the page cache). A summary gives the best of
// several runs of each.
#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "bench/text_lines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/control_state.h"
#include "registry/testing/scoped_registry_root.h"
#include "testing/test_support.h"

namespace {

namespace cs = lumen::testing::content;

constexpr int kPages = 1000;
constexpr int kLinesPerPage = 50;
constexpr char kMissing[] = "zyxwvutsrq";

std::string MakeStream(const std::string& path) {
  cs::Document d;
  d.doc_type = 0;
  cs::Layout layout{"Text", {}};
  uint32_t seed = 7;
  for (int p = 0; p < kPages; ++p) {
    cs::Page page;
    std::vector<uint8_t> lines;
    for (int l = 0; l < kLinesPerPage; ++l) lumen::bench::PutTextLine(lines, 100 + 20 * l, lumen::bench::DrawingWordsLine(seed));
    page.records.push_back(cs::TextBlock());
    page.records.push_back(cs::Data(18, lines));
    layout.pages.push_back(std::move(page));
  }
  d.layouts.push_back(std::move(layout));
  lumen::testing::WriteBytes(path, cs::WriteContentStream(d).bytes);
  return path;
}

struct Data {
  lumen::testing::ScopedRegistryRoot registry;
  lumen::testing::TempDir folder;
  std::unique_ptr<lumen::control::CControlState> state = std::make_unique<lumen::control::CControlState>();
  std::string stream = MakeStream(folder / "text.kvc");
  std::string extracted = folder / "text.txt";
  std::string grep = lumen::testing::FindProgram("grep");
  std::unique_ptr<CDocumentFile> loaded;
};

Data& TheData() {
  static Data data;
  return data;
}

std::unique_ptr<CDocumentFile> Open() {
  auto doc = std::make_unique<CDocumentFile>();
  doc->SetOwner(TheData().state.get());
  if (!doc->OpenContentStream(nullptr, TheData().stream, nullptr, TheData().stream) || !doc->SetActiveLayout(0))
    return nullptr;
  return doc;
}

bool Missing(CDocumentFile& doc) {
  int page = -1, l = 0, t = 0, r = 0, b = 0;
  return doc.FindText(kMissing, 0, 0, -1, &page, &l, &t, &r, &b) == 0;
}

bool SearchFresh() {
  auto doc = Open();
  return doc && Missing(*doc);
}
bool SearchLoaded() { return Missing(*TheData().loaded); }
bool Grep() {
  auto result = lumen::testing::RunCommand({"grep", "-c", "-i", kMissing, TheData().extracted});
  return result.status == 1;  // no line matched
}

void Run(benchmark::State& state, bool (*work)()) {
  for (auto _ : state)
    if (!work()) state.SkipWithError("the search went wrong");
}

void BM_SearchFreshDocument(benchmark::State& state) { Run(state, SearchFresh); }
void BM_SearchLoadedDocument(benchmark::State& state) { Run(state, SearchLoaded); }
void BM_GrepExtractedText(benchmark::State& state) { Run(state, Grep); }

BENCHMARK(BM_SearchFreshDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchLoadedDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepExtractedText)->Unit(benchmark::kMillisecond)->UseRealTime();

using lumen::bench::BestMilliseconds;

}  // namespace

int main(int argc, char** argv) {
  Data& data = TheData();
  if (data.grep.empty()) {
    std::fprintf(stderr, "grep is not installed\n");
    return 1;
  }
  data.loaded = Open();
  std::string text;
  if (!data.loaded || data.loaded->GetPageText(0, &text) != 1) {
    std::fprintf(stderr, "the document could not be read\n");
    return 1;
  }
  std::ofstream(data.extracted, std::ios::binary) << text;
  const double fresh = BestMilliseconds(SearchFresh, 5), loaded = BestMilliseconds(SearchLoaded, 9);
  const double grep = BestMilliseconds(Grep, 9);
  const double grep_start = [] {
    double best = 1e30;
    for (int i = 0; i < 9; ++i) {
      auto start = std::chrono::steady_clock::now();
      lumen::testing::RunCommand({"grep", "-c", kMissing, "/dev/null"});
      best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  }();
  if (fresh < 0 || loaded < 0 || grep < 0) {
    std::fprintf(stderr, "a search went wrong\n");
    return 1;
  }
  std::printf("%d pages of %d lines, %.1f MB stream, %.1f MB of extracted text\n", kPages, kLinesPerPage,
              std::filesystem::file_size(data.stream) / 1e6, text.size() / 1e6);
  std::printf("  search, fresh document (loads every page) %8.2f ms\n", fresh);
  std::printf("  search, pages loaded                      %8.2f ms\n", loaded);
  std::printf("  grep -c -i over the extracted text        %8.2f ms (of which %.2f ms starting grep)\n\n", grep,
              grep_start);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
