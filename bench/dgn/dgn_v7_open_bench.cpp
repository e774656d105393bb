// A V7 design file of 1,000,000 line, line string and shape elements, written by GDAL's ogr2ogr from
// a generated CSV: dgn_open_file reads it and every element of the model is drawn into a range
// collector; beside it, ogrinfo -al -q reads every feature of the same file.
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/dgn_file.h"
#include "geometry/dgn_range_collector.h"

namespace {

constexpr int kElements = 1000000;

// The folder holding the generated CSV and the DGN file ogr2ogr made of it; empty when that failed.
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

void BM_DgnOpenV7AndDrawRange(benchmark::State& state) {
  if (V7File().empty()) return state.SkipWithError("ogr2ogr made no file");
  for (auto _ : state) {
    dgn::DgnFile* file = dgn_open_file(V7File().c_str());
    if (!file || file->GetElementsRead() < kElements) return state.SkipWithError("the file did not read whole");
    dgn::DgnRangeBlock range;
    file->GetModelRange(0, &range);
    if (!range.valid) return state.SkipWithError("nothing drawn");
    file->Close();
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_OgrInfo(benchmark::State& state) {
  if (V7File().empty()) return state.SkipWithError("ogr2ogr made no file");
  const std::string command = "ogrinfo -al -q " + V7File() + " >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ogrinfo failed");
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

BENCHMARK(BM_DgnOpenV7AndDrawRange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OgrInfo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (!V7File().empty()) {
    const std::string folder = V7File().substr(0, V7File().rfind('/'));
    std::remove(V7File().c_str());
    rmdir(folder.c_str());
  }
  return 0;
}
