// A V8 design file of 1,000,000 lines, written by the toolkit, opened from the command line as a person
// does: kvdump (the file through the engine and Heron, drawn into the node's 2D block) and lumenrender
// (down to the drawn page) beside python3 reading every stream of the file with olefile and inflating
// it with zlib, the I/O limit, in the same run. Every program runs as a child process; its time is the
// wall time of the run and its peak the largest resident set of that child. The summary sets the peaks
// beside the element data python inflated. The file and a registry of the run's own live in a
// temporary folder, removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/child_run.h"
#include "dgn_bench_files.h"

namespace {

constexpr uint32_t kLines = 1000000;

std::string g_folder, g_file, g_out;
double g_inflated = 0;  // the bytes python inflated, element data above all

std::map<std::string, lumen::bench::Figure> g_figures;

void Measure(benchmark::State& state, const std::string& name, const std::vector<std::string>& argv) {
  lumen::bench::MeasureRuns(state, g_figures, name, argv);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLines));
}

void BM_Kvdump(benchmark::State& state) { Measure(state, "kvdump", {LUMEN_KVDUMP_PATH, g_file}); }
void BM_Lumenrender(benchmark::State& state) {
  Measure(state, "lumenrender", {LUMEN_RENDER_PATH, "--out", g_out, g_file});
}
void BM_PythonOlefileZlib(benchmark::State& state) {
  Measure(state, "olefile+zlib", {"/usr/bin/python3", "-c", dgn::testing::kOlefileZlibReader, g_file});
}

BENCHMARK(BM_Kvdump)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_Lumenrender)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PythonOlefileZlib)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The bytes the python reader inflates (its second figure).
double InflatedBytes() {
  setenv("DGN_PEER", dgn::testing::kOlefileZlibReader, 1);
  const std::string command = "/usr/bin/python3 -c \"$DGN_PEER\" " + g_file;
  FILE* pipe = popen(command.c_str(), "r");
  double seconds = 0, bytes = 0, peak = 0;
  const bool read = pipe && std::fscanf(pipe, "%lf %lf %lf", &seconds, &bytes, &peak) == 3;
  if (pipe) pclose(pipe);
  return read ? bytes : 0;
}

void PrintSummary() {
  std::printf("\nfile: %u lines, %ju bytes, %.1f MB inflated\n", kLines,
              static_cast<uintmax_t>(std::filesystem::file_size(g_file)), g_inflated / 1e6);
  for (const auto& [name, f] : g_figures)
    std::printf("%-13s best %7.3f s, median %7.3f s, peak %7.1f MB (%.2f x the inflated data)\n", name.c_str(),
                f.bestSeconds, f.MedianSeconds(), f.peakBytes / 1e6, g_inflated > 0 ? f.peakBytes / g_inflated : 0.0);
  auto peer = g_figures.find("olefile+zlib");
  if (peer == g_figures.end() || peer->second.bestSeconds <= 0) return;
  for (const char* ours : {"kvdump", "lumenrender"}) {
    auto f = g_figures.find(ours);
    if (f != g_figures.end())
      std::printf("%s takes %.2f x the time of olefile+zlib, with %.2f x its peak\n", ours,
                  f->second.bestSeconds / peer->second.bestSeconds, f->second.peakBytes / peer->second.peakBytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_folder = lumen::bench::RunFolder("dgn-open-draw-bench");
  lumen::bench::UsePrivateRegistry(g_folder);
  g_file = g_folder + "/lines.dgn";
  g_out = g_folder + "/out";
  int status = 1;
  if (lumen::bench::RegisterModules(LUMEN_RENDER_MODULES, LUMEN_REGSVR_PATH, "dgn_open_draw_bench")) {
    if (dgn::bench::WriteToolkitLineFile(g_file, kLines)) {
      g_inflated = InflatedBytes();
      lumen::bench::RunBenchmarks(&argc, argv, PrintSummary);
      status = 0;
    } else {
      std::fprintf(stderr, "dgn_open_draw_bench: the toolkit did not write %s\n", g_file.c_str());
    }
  }
  std::error_code error;
  std::filesystem::remove_all(g_folder, error);
  return status;
}
