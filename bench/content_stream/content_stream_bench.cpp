// Opening a content stream of about 100 MB and 400 pages and reading every page whole, against the
// time `cat` takes to read the same file to /dev/null. Two streams: one whose data records are stored
// as they are (what the reader itself costs), one whose records are zlib-compressed (what inflating
// adds). The streams are made by the test writer before the benchmarks run; a summary gives the best
// of several runs of each and the ratio to cat.
#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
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

constexpr int kPages = 400;
constexpr int kRecordsPerPage = 60;
constexpr size_t kRecordBytes = 4096;  // 400 x 60 x 4 kB: about 100 MB of records

// Display-list-like bytes: runs of small numbers with some noise, so that zlib packs them about 2:1.
std::vector<uint8_t> RecordData(uint32_t seed, bool compressible) {
  std::vector<uint8_t> bytes(compressible ? kRecordBytes * 2 : kRecordBytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = compressible && (i & 3) != 0 ? uint8_t(i >> 4) : uint8_t(seed >> 24);
  }
  return bytes;
}

std::string MakeStream(const std::string& path, bool compressed) {
  cs::Document d;
  d.filter_name = "Bench Filter";
  cs::Layout layout{"Sheets", {}};
  for (int p = 0; p < kPages; ++p) {
    cs::Page page;
    page.name = "Sheet " + std::to_string(p + 1);
    page.layers = {{.number = 0, .name = "outline"}, {.number = 1, .name = "text"}};
    page.pens = {{1, 0, 0, 0.25}, {2, 0xFF, 0, 0.5}};
    page.records.push_back(cs::VectorBlock({.name = "drawing"}));
    for (int r = 0; r < kRecordsPerPage; ++r) {
      if (r == 30) page.records.push_back(cs::Marker(772));
      page.records.push_back(cs::Data(16, RecordData(uint32_t(p * 1000 + r), compressed), {.compress = compressed}));
    }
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
  std::string stored = MakeStream(folder / "stored.kvc", false);
  std::string compressed = MakeStream(folder / "compressed.kvc", true);
  std::string cat = lumen::testing::FindProgram("cat");
};

Data& TheData() {
  static Data data;
  return data;
}

long FileSize(const std::string& path) { return long(std::filesystem::file_size(path)); }

// Opens the stream and reads every page whole, as the view would page after page.
bool ReadStream(const std::string& path) {
  CDocumentFile doc;
  doc.SetOwner(TheData().state.get());
  if (!doc.OpenContentStream(nullptr, path, nullptr, path) || !doc.SetActiveLayout(0)) return false;
  for (int page = 0; page < doc.LayoutPageCount; ++page)
    if (doc.LoadPageAndWait(page) != 0) return false;
  return true;
}

bool Cat(const std::string& path) {
  auto result = lumen::testing::RunCommand({"sh", "-c", "cat \"$1\" > /dev/null", "sh", path});
  return result.status == 0;
}

bool ReadStored() { return ReadStream(TheData().stored); }
bool ReadCompressed() { return ReadStream(TheData().compressed); }
bool CatStored() { return Cat(TheData().stored); }
bool CatCompressed() { return Cat(TheData().compressed); }

void Run(benchmark::State& state, bool (*work)(), const std::string& path) {
  for (auto _ : state)
    if (!work()) state.SkipWithError("reading failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(path));
}

void BM_ReadStoredStream(benchmark::State& state) { Run(state, ReadStored, TheData().stored); }
void BM_CatStoredStream(benchmark::State& state) { Run(state, CatStored, TheData().stored); }
void BM_ReadCompressedStream(benchmark::State& state) { Run(state, ReadCompressed, TheData().compressed); }
void BM_CatCompressedStream(benchmark::State& state) { Run(state, CatCompressed, TheData().compressed); }

BENCHMARK(BM_ReadStoredStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatStoredStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCompressedStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatCompressedStream)->Unit(benchmark::kMillisecond)->UseRealTime();

using lumen::bench::BestMilliseconds;

}  // namespace

int main(int argc, char** argv) {
  Data& data = TheData();
  if (data.cat.empty()) {
    std::fprintf(stderr, "cat is not installed\n");
    return 1;
  }
  // The first runs bring the files into the page cache, so both sides read from memory.
  const double cat_stored = BestMilliseconds(CatStored, 7), read_stored = BestMilliseconds(ReadStored, 7);
  const double cat_compressed = BestMilliseconds(CatCompressed, 7), read_compressed = BestMilliseconds(ReadCompressed, 7);
  if (read_stored < 0 || read_compressed < 0) {
    std::fprintf(stderr, "the streams could not be read\n");
    return 1;
  }
  std::printf("%d pages, %d data records of each page\n", kPages, kRecordsPerPage);
  std::printf("  stored records,     %6.1f MB: reader %8.2f ms, cat > /dev/null %7.2f ms, ratio %.2f\n",
              FileSize(data.stored) / 1e6, read_stored, cat_stored, read_stored / cat_stored);
  std::printf("  compressed records, %6.1f MB: reader %8.2f ms, cat > /dev/null %7.2f ms, ratio %.2f\n\n",
              FileSize(data.compressed) / 1e6, read_compressed, cat_compressed, read_compressed / cat_compressed);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
