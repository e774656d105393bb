// Opening the pages of corpus fax TIFFs as the engine does (libtiff decoding through our reader,
// each page turned into the run lists its raster block draws), next to libtiff's own tools doing
// the same decoding in the same run: tiffcp writing the pages uncompressed, tiff2rgba writing them
// as RGBA. Before the benchmarks run, a summary gives the best of several runs of each and the
// ratio to tiffcp.
//
// tiffcp and tiff2rgba come with Debian's libtiff-tools; without them their figures are skipped. The
// output files go to a scratch folder under $LUMEN_TEST_TMP (else the system's temporary folder).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "control/content/raster_block.h"
#include "storage/storage.h"
#include "testing/test_support.h"
#include "tiff_pages.h"

namespace {

using lumen::pictures::TiffPages;

struct Data {
  lumen::testing::TempDir folder;
  std::vector<std::string> files;
  std::vector<std::vector<uint8_t>> bytes;
  std::string tiffcp = lumen::testing::FindProgram("tiffcp");
  std::string tiff2rgba = lumen::testing::FindProgram("tiff2rgba");
  Data() {
    for (const char* name : {"pil_pport_g4.tif", "pil_g4-multi.tiff", "pil_total-pages-zero_g3fax.tif"}) {
      files.push_back(lumen::testing::CorpusDir() + "/tiff/" + name);
      bytes.push_back(lumen::testing::ReadBytes(files.back()));
    }
  }
};

Data& TheData() {
  static Data data;
  return data;
}

// Every page of every file, as the engine opens them: decoded, then made into run lists.
bool OurPages() {
  for (const std::vector<uint8_t>& bytes : TheData().bytes) {
    lumen::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return false;
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    TiffPages tiff;
    std::string why;
    if (!tiff.Open(stream.get(), &why)) return false;
    for (int page = 0; page < tiff.PageCount(); ++page) {
      lumen::DibPicture picture;
      lumen::pictures::PageFacts facts;
      if (!tiff.ReadPage(page, &picture, &facts, &why)) return false;
      lumen::control::CRasterBlock block;
      block.Record.Width = picture.width;
      block.Record.Height = picture.height;
      block.Record.BitsPerPixel = 1;
      if (block.PrepareStorage() != S_OK) return false;
      // DIB rows lie bottom first; the block takes them from the top.
      for (int y = picture.height - 1; y >= 0; --y)
        if (block.WriteBilevelRows(picture.rows.data() + size_t(y) * picture.stride, picture.stride, 1, 1) != S_OK)
          return false;
    }
  }
  return true;
}

bool Tool(const std::string& program, const std::vector<std::string>& options) {
  if (program.empty()) return false;
  Data& data = TheData();
  for (size_t i = 0; i < data.files.size(); ++i) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(data.files[i]);
    argv.push_back(data.folder / ("out" + std::to_string(i) + ".tif"));
    if (lumen::testing::RunCommand(argv).status != 0) return false;
  }
  return true;
}

bool Tiffcp() { return Tool(TheData().tiffcp, {"-c", "none"}); }
bool Tiff2rgba() { return Tool(TheData().tiff2rgba, {"-c", "none"}); }

void Run(benchmark::State& state, bool (*work)()) {
  for (auto _ : state)
    if (!work()) state.SkipWithError("the work failed (a tool missing?)");
}

void BM_EnginePagesAsRunLists(benchmark::State& state) { Run(state, OurPages); }
void BM_TiffcpToUncompressed(benchmark::State& state) { Run(state, Tiffcp); }
void BM_Tiff2rgba(benchmark::State& state) { Run(state, Tiff2rgba); }

BENCHMARK(BM_EnginePagesAsRunLists)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiffcpToUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tiff2rgba)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  using lumen::bench::BestMilliseconds;
  const double ours = BestMilliseconds(OurPages, 5), tiffcp = BestMilliseconds(Tiffcp, 5);
  const double rgba = BestMilliseconds(Tiff2rgba, 5);
  std::printf("7 fax pages of 3 corpus TIFFs, best of 5: engine %.1f ms, tiffcp -c none %.1f ms (%.2fx), "
              "tiff2rgba %.1f ms\n",
              ours, tiffcp, tiffcp > 0 ? ours / tiffcp : 0.0, rgba);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
