// A V8 design file of 1,000,000 lines opened from the command line as a person does: kvdump (the
// file through the engine and Heron into the engine's tree) and lumenrender (down to the drawn page)
// beside python3 reading every stream of the file with olefile and inflating it with zlib, the I/O
// limit, in the same run. Every program runs as a child process; its time is the wall time of the
// run and its peak the largest resident set of that child. The file and a registry of the run's own
// live in a temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/child_run.h"
#include "dgn_line_file.h"

namespace {

constexpr uint32_t kLines = 1000000;

std::string g_folder, g_file, g_out;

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

BENCHMARK(BM_Kvdump)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Lumenrender)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_PythonOlefileZlib)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void PrintSummary() {
  std::printf("\nfile: %u lines, %ju bytes\n", kLines, static_cast<uintmax_t>(std::filesystem::file_size(g_file)));
  for (const auto& [name, f] : g_figures)
    std::printf("%-13s best %7.3f s, peak %7.1f MB\n", name.c_str(), f.bestSeconds, f.peakBytes / 1e6);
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
  g_folder = lumen::bench::RunFolder("heron-open-bench");
  lumen::bench::UsePrivateRegistry(g_folder);
  g_file = g_folder + "/lines.dgn";
  g_out = g_folder + "/out";
  int status = 1;
  if (lumen::bench::RegisterModules(LUMEN_RENDER_MODULES, LUMEN_REGSVR_PATH, "heron_open_bench")) {
    // The file is written by a child of its own: a child's peak counts the memory of the process it
    // was started from, which must stay small.
    const pid_t writer = fork();
    if (writer == 0) {
      dgn::testing::WriteV8LineFile(g_file, kLines);
      _exit(0);
    }
    int written = -1;
    if (writer > 0) waitpid(writer, &written, 0);
    lumen::bench::RunBenchmarks(&argc, argv, PrintSummary);
    status = 0;
  }
  std::error_code error;
  std::filesystem::remove_all(g_folder, error);
  return status;
}
