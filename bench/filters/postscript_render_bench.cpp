// The pages of a groff man page (PostScript, several pages) drawn by the document filter's Ghostscript
// renderer into metafiles, beside the gs program drawing the same pages at the same resolution into
// PNG files, in the same run. Our figure covers what the viewer pays: the text run that counts the
// pages, the interpreter runs in child processes, the pictures recorded into metafiles. A second figure
// times what the viewer waits for before it shows anything: the open and page 1, beside gs drawing page 1.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_timing.h"
#include "gdi/metafile.h"
#include "ghostscript_renderer.h"
#include "kernel/files.h"

namespace {

std::string g_folder, g_file;

bool Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeManPage() {
  g_folder = lumen::CreateTempFolder("wrenbench");
  if (g_folder.empty()) return false;
  std::string source = ".TH BENCH 1\n.SH NAME\nbench \\- pages for the renderer\n.SH DESCRIPTION\n";
  for (int i = 1; i <= 200; ++i)
    source += ".TP\n.B \\-\\-option" + std::to_string(i) + "\nThe paragraph numbered " + std::to_string(i) +
              " says what the option does, in words enough to fill a line or two of the page.\n";
  FILE* f = std::fopen((g_folder + "/bench.1").c_str(), "w");
  if (!f) return false;
  std::fputs(source.c_str(), f);
  std::fclose(f);
  g_file = g_folder + "/bench.ps";
  return Run("groff -Tps -man " + g_folder + "/bench.1 > " + g_file);
}

bool OurRenderer() {
  lumen::stellent::GhostscriptRenderer renderer(false);
  std::string error;
  if (FAILED(renderer.Open(g_file, &error))) return false;
  for (int page = 0; page < renderer.PageCount(); ++page) {
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    lumen::stellent::DrawnPage drawn;
    const HRESULT hr = renderer.DrawPage(page, dc, &drawn, &error);
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    if (FAILED(hr)) return false;
  }
  return true;
}

// What the viewer waits for before it shows anything: the open and the first page.
bool OurFirstPage() {
  lumen::stellent::GhostscriptRenderer renderer(false);
  std::string error;
  if (FAILED(renderer.Open(g_file, &error))) return false;
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  lumen::stellent::DrawnPage drawn;
  const HRESULT hr = renderer.DrawPage(0, dc, &drawn, &error);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  return SUCCEEDED(hr);
}

bool GhostscriptFirstPage() {
  return Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r200 -dFirstPage=1 -dLastPage=1 -sOutputFile=" +
             g_folder + "/first.png " + g_file);
}

bool GhostscriptProgram() {
  return Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r200 -sOutputFile=" + g_folder + "/p%d.png " + g_file);
}

void BM_OurRenderer(benchmark::State& state) {
  for (auto _ : state)
    if (!OurRenderer()) state.SkipWithError("the renderer failed");
}
void BM_GhostscriptProgram(benchmark::State& state) {
  for (auto _ : state)
    if (!GhostscriptProgram()) state.SkipWithError("gs failed");
}
BENCHMARK(BM_OurRenderer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GhostscriptProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!MakeManPage()) {
    std::fprintf(stderr, "groff could not set the test pages\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  lumen::stellent::GhostscriptRenderer count(false);
  std::string error;
  count.Open(g_file, &error);
  const double ours = lumen::bench::BestMilliseconds(OurRenderer, 3);
  const double peer = lumen::bench::BestMilliseconds(GhostscriptProgram, 3);
  std::printf("%d pages at 200 dpi: renderer %.0f ms, gs to PNG %.0f ms, ratio %.2f\n", count.PageCount(), ours, peer,
              peer > 0 ? ours / peer : 0.0);
  const double oursFirst = lumen::bench::BestMilliseconds(OurFirstPage, 5);
  const double peerFirst = lumen::bench::BestMilliseconds(GhostscriptFirstPage, 5);
  std::printf("open and page 1: renderer %.0f ms, gs page 1 to PNG %.0f ms, ratio %.2f\n", oursFirst, peerFirst,
              peerFirst > 0 ? oursFirst / peerFirst : 0.0);
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
  return 0;
}
