// The view's Find (Edit > Find..., the control's SearchText) over a text document of 10,000 pages
// whose one hit is on the last page: the search reads every page of the stream up to it, then the
// view goes to that page and centres the hit. Next to it grep -c counting the same word in the
// document's whole text, written to a file beforehand (in the page cache). Best of several runs.
#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "bench/text_lines.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "registry/testing/scoped_registry_root.h"
#include "testing/test_support.h"

namespace {

namespace cs = lumen::testing::content;
using lumen::control::CPanorelView;

constexpr int kPages = 10000;
constexpr int kLinesPerPage = 40;
constexpr char kNeedle[] = "needlework";

void MakeStream(const std::string& path) {
  cs::Document d;
  d.doc_type = 0;
  cs::Layout layout{"Text", {}};
  uint32_t seed = 11;
  for (int p = 0; p < kPages; ++p) {
    cs::Page page;
    std::vector<uint8_t> lines;
    for (int l = 0; l < kLinesPerPage; ++l) {
      std::string text = lumen::bench::DrawingWordsLine(seed);
      if (p == kPages - 1 && l == kLinesPerPage / 2) text += std::string(" ") + kNeedle;
      lumen::bench::PutTextLine(lines, 100 + 20 * l, text);
    }
    page.records.push_back(cs::TextBlock());
    page.records.push_back(cs::Data(18, lines));
    layout.pages.push_back(std::move(page));
  }
  d.layouts.push_back(std::move(layout));
  lumen::testing::WriteBytes(path, cs::WriteContentStream(d).bytes);
}

struct Scene {
  lumen::testing::ScopedRegistryRoot registry;
  lumen::testing::TempDir folder;
  lumen::control::CControlState state;
  std::string stream = folder / "long.kvc";
  std::string dumped = folder / "long.txt";
  CWnd top;

  Scene() {
    MakeStream(stream);
    top.CreateEx(0, nullptr, "bench", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
  }
  ~Scene() { top.DestroyWindow(); }
};

Scene& TheScene() {
  static Scene* scene = new Scene();
  return *scene;
}

// A document opened afresh (no page read yet) in a new view, searched from its first page.
bool ViewFind() {
  Scene& scene = TheScene();
  CDocumentFile document;
  document.SetOwner(&scene.state);
  if (!document.OpenContentStream(nullptr, scene.stream, nullptr, scene.stream) || !document.SetActiveLayout(0))
    return false;
  auto* view = new CPanorelView();
  view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 440), &scene.top, 1, nullptr);
  view->SetControlState(&scene.state);
  view->SetDocument(&document);
  const bool found = view->FindText(kNeedle, -1, 0, 0) == 1 && view->Page == kPages - 1;
  view->DestroyWindow();
  return found;
}

bool GrepCount() {
  const auto result = lumen::testing::RunCommand({"grep", "-c", kNeedle, TheScene().dumped});
  return result.status == 0 && result.out == "1\n";
}

void BM_ViewFindLastHit(benchmark::State& state) {
  for (auto _ : state)
    if (!ViewFind()) state.SkipWithError("the hit was not found");
}
void BM_GrepCountOverDumpedText(benchmark::State& state) {
  for (auto _ : state)
    if (!GrepCount()) state.SkipWithError("grep did not count one line");
}
BENCHMARK(BM_ViewFindLastHit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GrepCountOverDumpedText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (lumen::testing::FindProgram("grep").empty()) {
    std::fprintf(stderr, "grep is not installed\n");
    return 1;
  }
  Scene& scene = TheScene();
  {
    CDocumentFile document;
    document.SetOwner(&scene.state);
    std::string text;
    if (!document.OpenContentStream(nullptr, scene.stream, nullptr, scene.stream) || !document.SetActiveLayout(0) ||
        document.GetPageText(-1, &text) != 1) {
      std::fprintf(stderr, "the document could not be read\n");
      return 1;
    }
    std::ofstream(scene.dumped, std::ios::binary) << text;
    std::printf("%d pages of %d lines, %.1f MB stream, %.1f MB of text\n", kPages, kLinesPerPage,
                std::filesystem::file_size(scene.stream) / 1e6, text.size() / 1e6);
  }
  const double find = lumen::bench::BestMilliseconds(ViewFind, 3);
  const double grep = lumen::bench::BestMilliseconds(GrepCount, 9);
  if (find < 0 || grep < 0) {
    std::fprintf(stderr, "a search went wrong\n");
    return 1;
  }
  std::printf("  view Find, last page's hit (fresh document)  %9.2f ms\n", find);
  std::printf("  grep -c over the dumped text                 %9.2f ms\n\n", grep);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
