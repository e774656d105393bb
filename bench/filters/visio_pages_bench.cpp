// The largest binary Visio drawing of the corpus opened through the engine and the Visio filter with
// every page drawn into its metafile block, beside libvisio's own converter (vsd2xhtml, every page to
// SVG) on the same file in the same run. The registry is a fresh one of its own with the engine, the
// filter and its drawing viewer registered. The last line gives the ratio of the two mean times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/activation.h"
#include "interfaces/kv_block_content.h"
#include "interfaces/kv_child_walk.h"
#include "kernel/module.h"
#include "oleauto/variant.h"

namespace {

std::string g_file;
double g_dunlinSeconds = 0, g_peerSeconds = 0;

HRESULT Register(const char* module) {
  HMODULE handle = LoadLibrary(module);
  if (!handle) return CO_E_DLLNOTFOUND;
  auto entry = reinterpret_cast<PFN_DllRegisterServer>(GetProcAddress(handle, "DllRegisterServer"));
  return entry ? entry() : CO_E_ERRORINDLL;
}

// The largest .vsd file of the corpus's visio folder.
std::string LargestDrawing() {
  std::string best;
  uintmax_t size = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(LUMEN_CORPUS_DIR) + "/visio", error))
    if (entry.path().extension() == ".vsd" && entry.file_size() > size) size = entry.file_size(), best = entry.path();
  return best;
}

void BM_DunlinAllPages(benchmark::State& state) {
  int64_t pages = 0, bytes = 0;
  for (auto _ : state) {
    lumen::ComPtr<IKvDocument> document;
    lumen::Variant source(g_file);
    lumen::ComPtr<IDispatch> child;
    lumen::ComPtr<IKvContents> contents;
    if (FAILED(lumen::CreateInstanceByProgID(lumen::kv::kDocumentProgId, CLSCTX_INPROC_SERVER, &document)) ||
        FAILED(document->Open(&source, nullptr)) ||
        FAILED(document->GetChild(lumen::Variant("Contents"), nullptr, nullptr, child.put())) ||
        FAILED(child.As(&contents))) {
      state.SkipWithError("the drawing did not open");
      return;
    }
    lumen::ComPtr<IDispatch> first;
    contents->GetNode(lumen::Variant(), VARIANT_TRUE, first.put());
    lumen::Variant total, type;
    lumen::Bstr key("TotalNodes");
    contents->GetAttribute(key.get(), &type, &total);
    pages = total.vt == VT_I4 ? total.lVal : 0;
    bytes = 0;
    for (LONG page = 1; page <= pages; ++page) {
      lumen::ComPtr<IDispatch> node;
      if (FAILED(contents->GetNode(lumen::Variant(static_cast<int32_t>(page)), VARIANT_TRUE, node.put()))) {
        state.SkipWithError("a page did not load");
        return;
      }
      lumen::kv::ForEachChild(node.get(), [&](IKvChildren*, LONG, const VARIANT&, LONG, IDispatch* block) {
        lumen::ComPtr<IKvBlockData> data;
        if (SUCCEEDED(block->QueryInterface(IID_IKvBlockData, data.put_void())) && data->GetMetafile())
          bytes += static_cast<int64_t>(data->GetMetafile()->bytes.size());
        return true;
      });
    }
    document->Close();
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["metafile_bytes"] = static_cast<double>(bytes);
}

void BM_Vsd2xhtml(benchmark::State& state) {
  if (std::system("command -v vsd2xhtml >/dev/null 2>&1") != 0) {
    state.SkipWithError("vsd2xhtml is not installed (Debian package libvisio-tools)");
    return;
  }
  const std::string command = "vsd2xhtml '" + g_file + "' >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("vsd2xhtml failed");
      return;
    }
}

BENCHMARK(BM_DunlinAllPages)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Vsd2xhtml)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      if (run.benchmark_name().find("Dunlin") != std::string::npos) g_dunlinSeconds = run.GetAdjustedRealTime() / 1000;
      if (run.benchmark_name().find("Vsd2xhtml") != std::string::npos) g_peerSeconds = run.GetAdjustedRealTime() / 1000;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-visio-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder + "/registry");
  ::setenv("LUMEN_REGISTRY_ROOT", (folder + "/registry").c_str(), 1);
  g_file = LargestDrawing();
  int status = 1;
  if (g_file.empty()) {
    std::fprintf(stderr, "visio_pages_bench: no .vsd file in %s/visio\n", LUMEN_CORPUS_DIR);
  } else if (FAILED(Register(LUMEN_VEM_ENGINE_PATH)) || FAILED(Register(LUMEN_DUNLIN_PATH)) ||
             FAILED(Register(LUMEN_VISIO_VIEWER_PATH))) {
    std::fprintf(stderr, "visio_pages_bench: the engine, the filter or the viewer could not be registered\n");
  } else {
    std::printf("drawing: %s\n", g_file.c_str());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_dunlinSeconds > 0 && g_peerSeconds > 0)
      std::printf("Dunlin %.1f ms, vsd2xhtml %.1f ms: Dunlin takes %.2f times vsd2xhtml's time\n",
                  g_dunlinSeconds * 1000, g_peerSeconds * 1000, g_dunlinSeconds / g_peerSeconds);
    status = 0;
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  return status;
}
