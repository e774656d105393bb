// Reading VRML97 models to triangles: the corpus's motion-capture model and a generated file of about
// 100 MB holding one IndexedFaceSet (a terrain grid). Ours is the product's path: kvdump opens the file
// through the engine and Osprey, which draws it into the engine's 3D block. Beside it Coin3D reads the
// same files (SoDB::readAll, then a SoCallbackAction that counts triangles). Each read runs in a child
// process (kvdump, or this program again with --child), so that its wall time and peak resident set
// (wait4) are measured the same way for both; the engine and Osprey are registered into a registry of
// the run's own. The last lines give each reader's best time and peak over the file size, and ours
// against Coin's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/child_run.h"

namespace {

constexpr int kGrid = 1230;  // points a side of the generated terrain

std::string g_self, g_folder, g_generated;
std::map<std::string, lumen::bench::Figure> g_figures;
std::map<std::string, double> g_file_bytes;  // the size of the file each figure read

// ---- The child ----------------------------------------------------------------------------------------------------
void CountTriangle(void* count, SoCallbackAction*, const SoPrimitiveVertex*, const SoPrimitiveVertex*,
                   const SoPrimitiveVertex*) {
  ++*static_cast<long long*>(count);
}

int ReadCoin(const char* path) {
  SoDB::init();
  SoInput in;
  if (!in.openFile(path)) return 4;
  SoSeparator* root = SoDB::readAll(&in);
  if (root == nullptr) return 5;
  root->ref();
  long long triangles = 0;
  SoCallbackAction action;
  action.addTriangleCallback(SoShape::getClassTypeId(), CountTriangle, &triangles);
  action.apply(root);
  std::printf("%lld triangles\n", triangles);
  root->unref();
  return 0;
}

// ---- The generated file --------------------------------------------------------------------------------------------
bool MakeFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "#VRML V2.0 utf8\nShape {\n appearance Appearance { material Material { diffuseColor 0.6 0.7 0.5 } }\n"
                  " geometry IndexedFaceSet {\n  creaseAngle 0.5\n  coord Coordinate { point [\n");
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j)
      std::fprintf(f, "%d %.4f %d,\n", i, 20.0 * std::sin(i * 0.05) * std::cos(j * 0.07), j);
  std::fprintf(f, "  ] }\n  coordIndex [\n");
  for (int i = 0; i + 1 < kGrid; ++i)
    for (int j = 0; j + 1 < kGrid; ++j) {
      const int a = i * kGrid + j, b = a + kGrid;
      std::fprintf(f, "%d %d %d -1 %d %d %d -1\n", a, a + 1, b + 1, a, b + 1, b);
    }
  std::fprintf(f, "  ]\n }\n}\n");
  return std::fclose(f) == 0;
}

// ---- The parent ----------------------------------------------------------------------------------------------------
using lumen::bench::ChildRun;
using lumen::bench::Run;

void Measure(benchmark::State& state, const std::string& reader, const std::string& label, const std::string& file) {
  const std::string name = label + " " + reader;
  g_file_bytes[name] = double(std::filesystem::file_size(file));
  const std::vector<std::string> argv =
      reader == "ours" ? std::vector<std::string>{LUMEN_KVDUMP_PATH, file} : std::vector<std::string>{g_self, "--child", file};
  lumen::bench::MeasureRuns(state, g_figures, name, argv);
  if (auto f = g_figures.find(name); f != g_figures.end())
    state.counters["peak_per_file"] = f->second.peakBytes / g_file_bytes[name];
}

std::string MotionCapture() { return std::string(LUMEN_CORPUS_DIR) + "/vrml97/assimp_MotionCaptureROM.WRL"; }
void BM_OursMotionCapture(benchmark::State& s) { Measure(s, "ours", "motion capture", MotionCapture()); }
void BM_CoinMotionCapture(benchmark::State& s) { Measure(s, "coin", "motion capture", MotionCapture()); }
void BM_OursGenerated(benchmark::State& s) { Measure(s, "ours", "generated", g_generated); }
void BM_CoinGenerated(benchmark::State& s) { Measure(s, "coin", "generated", g_generated); }
BENCHMARK(BM_OursMotionCapture)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_CoinMotionCapture)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_OursGenerated)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_CoinGenerated)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void PrintSummary() {
  std::printf("\n");
  for (const auto& [name, f] : g_figures) {
    const double file = g_file_bytes[name];
    std::printf("%-20s best %8.3f s, median %8.3f s, peak %7.1f MB = %.2f x the file (%.1f MB)\n", name.c_str(),
                f.bestSeconds, f.MedianSeconds(), f.peakBytes / 1e6, f.peakBytes / file, file / 1e6);
  }
  for (const char* label : {"motion capture", "generated"}) {
    auto ours = g_figures.find(std::string(label) + " ours"), coin = g_figures.find(std::string(label) + " coin");
    if (ours != g_figures.end() && coin != g_figures.end() && coin->second.bestSeconds > 0)
      std::printf("%s: ours takes %.2f x Coin's time (medians %.2f x), with %.2f x its peak\n", label,
                  ours->second.bestSeconds / coin->second.bestSeconds,
                  ours->second.MedianSeconds() / coin->second.MedianSeconds(),
                  ours->second.peakBytes / coin->second.peakBytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return ReadCoin(argv[2]);
  g_self = std::filesystem::read_symlink("/proc/self/exe");
  g_folder = lumen::bench::RunFolder("vrml-read-bench");
  lumen::bench::UsePrivateRegistry(g_folder);
  g_generated = g_folder + "/terrain.wrl";
  int status = 1;
  if (!lumen::bench::RegisterModules(LUMEN_KVDUMP_MODULES, LUMEN_REGSVR_PATH, "vrml_read_bench")) {
  } else if (!MakeFile(g_generated)) {
    std::fprintf(stderr, "vrml_read_bench: cannot write %s\n", g_generated.c_str());
  } else {
    lumen::bench::RunBenchmarks(&argc, argv, PrintSummary);
    status = 0;
  }
  std::error_code error;
  std::filesystem::remove_all(g_folder, error);
  return status;
}
