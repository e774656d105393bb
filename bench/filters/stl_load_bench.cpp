// Loading a binary STL of 1 GiB (21,474,837 triangles, so that i x 100 passes 32 bits on the way)
// through the engine and the STL filter, beside admesh reading the same file in the same run. The file
// is made in a temporary folder before the benchmarks and removed after them; the registry is a fresh
// one of its own with the engine and the filter registered. The last line gives the ratio of the two
// mean times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "com/activation.h"
#include "interfaces/kv_block_content.h"
#include "kernel/module.h"
#include "oleauto/variant.h"
#include "stl_bytes.h"

namespace {

constexpr uint32_t kTriangles = 21474837;

std::string g_folder;
std::string g_file;
double g_gannetSeconds = 0, g_admeshSeconds = 0;
int g_gannetRuns = 0, g_admeshRuns = 0;

using lumen::bench::PutFloat;
using lumen::bench::PutU32;

// A sheet of triangles on a 4096-wide grid, written in pieces of about 1 MiB.
bool MakeFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::vector<uint8_t> out;
  out.reserve(1 << 21);
  out.assign(80, 0);
  const char header[] = "solid benchmark sheet";
  std::memcpy(out.data(), header, sizeof header - 1);
  PutU32(out, kTriangles);
  for (uint32_t i = 0; i < kTriangles; ++i) {
    float x = static_cast<float>(i % 4096), y = static_cast<float>(i / 4096);
    const float record[12] = {0, 0, 1, x, y, 0, x + 1, y, 0.25f, x, y + 1, 0.5f};
    for (float v : record) PutFloat(out, v);
    out.push_back(0);
    out.push_back(0);
    if (out.size() >= (1u << 20)) {
      if (std::fwrite(out.data(), 1, out.size(), f) != out.size()) return std::fclose(f), false;
      out.clear();
    }
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

HRESULT Register(const char* module) {
  HMODULE handle = LoadLibrary(module);
  if (!handle) return CO_E_DLLNOTFOUND;
  auto entry = reinterpret_cast<PFN_DllRegisterServer>(GetProcAddress(handle, "DllRegisterServer"));
  return entry ? entry() : CO_E_ERRORINDLL;
}

void BM_GannetLoad(benchmark::State& state) {
  uint64_t triangles = 0;
  for (auto _ : state) {
    lumen::ComPtr<IKvDocument> document;
    if (FAILED(lumen::CreateInstanceByProgID(lumen::kv::kDocumentProgId, CLSCTX_INPROC_SERVER, &document))) {
      state.SkipWithError("no engine");
      return;
    }
    lumen::Variant source(g_file);
    if (FAILED(document->Open(&source, nullptr))) {
      state.SkipWithError("no filter took the file");
      return;
    }
    lumen::ComPtr<IDispatch> child;
    document->GetChild(lumen::Variant("Contents"), nullptr, nullptr, child.put());
    lumen::ComPtr<IKvContents> contents;
    child.As(&contents);
    lumen::ComPtr<IDispatch> node;
    if (!contents || FAILED(contents->GetNode(lumen::Variant(), VARIANT_TRUE, node.put()))) {
      state.SkipWithError("load failed");
      return;
    }
    lumen::ComPtr<IKvChildren> children;
    node.As(&children);
    lumen::ComPtr<IDispatch> block;
    children->GetChildAt(0, nullptr, nullptr, block.put());
    lumen::ComPtr<IKvBlockData> data;
    block.As(&data);
    triangles = data->Get3D()->TriangleCount();
    document->Close();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(84 + 50ull * kTriangles));
}

void BM_AdmeshLoad(benchmark::State& state) {
  if (std::system("command -v admesh >/dev/null 2>&1") != 0) {
    state.SkipWithError("admesh is not installed (Debian package admesh)");
    return;
  }
  const std::string command = "admesh -c '" + g_file + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("admesh failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(84 + 50ull * kTriangles));
}

BENCHMARK(BM_GannetLoad)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_AdmeshLoad)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// Keeps the mean times of the two benchmarks for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      double seconds = run.GetAdjustedRealTime();  // in the benchmark's unit, seconds here
      if (run.benchmark_name().find("Gannet") != std::string::npos) {
        g_gannetSeconds = seconds;
        ++g_gannetRuns;
      } else if (run.benchmark_name().find("Admesh") != std::string::npos) {
        g_admeshSeconds = seconds;
        ++g_admeshRuns;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  g_folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-stl-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(g_folder + "/registry");
  ::setenv("LUMEN_REGISTRY_ROOT", (g_folder + "/registry").c_str(), 1);
  g_file = g_folder + "/sheet.stl";
  int status = 1;
  if (FAILED(Register(LUMEN_VEM_ENGINE_PATH)) || FAILED(Register(LUMEN_GANNET_PATH))) {
    std::fprintf(stderr, "stl_load_bench: the engine or the filter could not be registered\n");
  } else if (!MakeFile(g_file)) {
    std::fprintf(stderr, "stl_load_bench: cannot write %s\n", g_file.c_str());
  } else {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_gannetRuns && g_admeshRuns && g_admeshSeconds > 0)
      std::printf("Gannet %.2f s, admesh %.2f s: Gannet takes %.2f times admesh's time\n", g_gannetSeconds,
                  g_admeshSeconds, g_gannetSeconds / g_admeshSeconds);
    status = 0;
  }
  std::error_code error;
  std::filesystem::remove_all(g_folder, error);
  return status;
}
