// A V7 design file of 1,000,000 line, line string and shape elements, written by GDAL's ogr2ogr from
// a generated CSV: this program run again as a child process reads it with dgn_open_file and draws
// every element of the model into a range collector; beside it, ogrinfo -ro -al -q reads every feature
// of the same file. Each side's time is the wall time of its process and its peak the largest
// resident set of that process; the summary sets the peaks beside the file's size.
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "bench/child_run.h"
#include "dgn_toolkit.h"
#include "geometry/dgn_range_collector.h"

namespace {

constexpr int kElements = 1000000;

std::string g_self;
std::map<std::string, lumen::bench::Figure> g_figures;

// The DGN file ogr2ogr made of a generated CSV; empty when that failed.
const std::string& V7File() {
  static const std::string path = [] {
    char folder[] = "/tmp/dgn_v7_benchXXXXXX";
    if (!mkdtemp(folder)) return std::string();
    const std::string csv = std::string(folder) + "/elements.csv", dgn = std::string(folder) + "/elements.dgn";
    FILE* out = std::fopen(csv.c_str(), "w");
    if (!out) return std::string();
    std::fprintf(out, "id,WKT\n");
    std::mt19937 random(75);
    std::uniform_real_distribution<double> at(0, 1000);
    for (int i = 0; i < kElements; ++i) {
      const double x = at(random), y = at(random);
      if (i % 3 == 0) std::fprintf(out, "%d,\"LINESTRING (%.3f %.3f,%.3f %.3f)\"\n", i, x, y, x + 1, y + 2);
      if (i % 3 == 1)
        std::fprintf(out, "%d,\"LINESTRING (%.3f %.3f,%.3f %.3f,%.3f %.3f)\"\n", i, x, y, x + 1, y + 2, x + 3, y);
      if (i % 3 == 2)
        std::fprintf(out, "%d,\"POLYGON ((%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f))\"\n", i, x, y, x + 1, y, x + 1,
                     y + 1, x, y);
    }
    std::fclose(out);
    const std::string command = "ogr2ogr -f DGN " + dgn + " " + csv +
                                " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO >/dev/null 2>&1";
    std::system(command.c_str());  // the fields it cannot write are reported, not fatal
    std::remove(csv.c_str());
    return access(dgn.c_str(), R_OK) == 0 ? dgn : std::string();
  }();
  return path;
}

// The child's work: read the file and draw its model into a range collector. Status 0 when every
// element was read and something was drawn.
int ReadAndDrawRange(const char* path) {
  dgn::DgnFile* file = dgn_open_file(path);
  if (!file) return 1;
  const bool whole = file->GetElementsRead() >= kElements;
  dgn::DgnRangeBlock range{};
  file->GetModelRange(0, &range);
  file->Close();
  dgn_uninitialize();
  return whole && range.valid ? 0 : 1;
}

void BM_DgnReadV7AndDrawRange(benchmark::State& state) {
  if (V7File().empty()) return state.SkipWithError("ogr2ogr made no file");
  lumen::bench::MeasureRuns(state, g_figures, "dgn read", {g_self, "--read", V7File()});
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_OgrInfo(benchmark::State& state) {
  if (V7File().empty()) return state.SkipWithError("ogr2ogr made no file");
  lumen::bench::MeasureRuns(state, g_figures, "ogrinfo", {"ogrinfo", "-ro", "-al", "-q", V7File()});
  state.SetItemsProcessed(state.iterations() * kElements);
}

BENCHMARK(BM_DgnReadV7AndDrawRange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_OgrInfo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void PrintSummary() {
  if (V7File().empty()) return;
  const double bytes = static_cast<double>(std::filesystem::file_size(V7File()));
  std::printf("\nfile: %d elements, %.1f MB\n", kElements, bytes / 1e6);
  for (const auto& [name, f] : g_figures)
    std::printf("%-9s best %7.3f s, median %7.3f s, peak %7.1f MB (%.2f x the file)\n", name.c_str(), f.bestSeconds,
                f.MedianSeconds(), f.peakBytes / 1e6, f.peakBytes / bytes);
  const auto ours = g_figures.find("dgn read"), peer = g_figures.find("ogrinfo");
  if (ours != g_figures.end() && peer != g_figures.end() && peer->second.bestSeconds > 0)
    std::printf("dgn read takes %.3f x the time of ogrinfo, with %.2f x its peak\n",
                ours->second.bestSeconds / peer->second.bestSeconds, ours->second.peakBytes / peer->second.peakBytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read") == 0) return ReadAndDrawRange(argv[2]);
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  g_self = self;
  lumen::bench::RunBenchmarks(&argc, argv, PrintSummary);
  if (!V7File().empty()) {
    const std::string folder = V7File().substr(0, V7File().rfind('/'));
    std::remove(V7File().c_str());
    rmdir(folder.c_str());
  }
  return 0;
}
