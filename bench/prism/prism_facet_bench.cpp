// The facet reader on the largest corpus part, se_try_street_el.par: Open, then every strip of every
// body with its normals and parameters, then Close, next to python's olefile and zlib making one pass
// over the same cache streams (every "Cache<id>" of "Display" opened as the compound file it holds,
// and every block of each of its streams inflated once), in the same run.
//   - whole process: this program started again with --read-once, beside a python3 process doing the
//     one pass, both timed from start to exit (wait4) the same way, interleaved, the best of the runs;
//   - in process: the same work on a warm process, beside python timing its own pass over the
//     streams read before its clock starts.
// Goal: our whole process within 1.5 times python's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "facet_reader_object.h"
#include "oleauto/bstr.h"
#include "oleauto/safearray.h"
#include "testing/test_support.h"
// After the storage headers: the system's headers that these include define LOCK_WRITE.
#include "bench/bench_timing.h"
#include "bench/child_run.h"

namespace {

std::string g_part = std::string(LUMEN_CORPUS_DIR) + "/solidedge/se_try_street_el.par";
std::string g_self;
std::map<std::string, lumen::bench::Figure> g_figures;

bool ReadEverything() {
  lumen::ComPtr<prism::CFacetReader> reader;
  reader.Attach(new prism::CFacetReader());
  lumen::Bstr name(g_part);
  if (FAILED(reader->Open(name.get()))) return false;
  LONG bodies = 0;
  reader->get_BodyCount(&bodies);
  SAFEARRAY *positions = nullptr, *normals = nullptr, *parameters = nullptr;
  bool ok = true;
  for (LONG b = 1; b <= bodies && ok; ++b) {
    LONG faces = 0;
    reader->get_BodyFaceCount(b, &faces);
    for (LONG f = 1; f <= faces && ok; ++f) {
      LONG strips = 0;
      reader->get_BodyFaceStripCount(b, f, &strips);
      for (LONG s = 1; s <= strips && ok; ++s) {
        VARIANT n{}, p{};
        n.vt = p.vt = VT_ARRAY | VT_R8;
        n.byref = &normals;
        p.byref = &parameters;
        LONG count = 0;
        ok = reader->GetBodyFaceStrip(b, f, s, &count, &positions, &n, &p) == S_OK;
      }
    }
  }
  for (SAFEARRAY* array : {positions, normals, parameters})
    if (array) SafeArrayDestroy(array);
  return reader->Close() == S_OK && ok;
}

// One pass over every cache stream; with --timed, the best of five passes over the streams read
// beforehand, in ms, instead.
constexpr const char* kPeer = R"(
import olefile, struct, sys, time, zlib
ole = olefile.OleFileIO(sys.argv[1])
def streams():
    for e in ole.listdir():
        if len(e) == 2 and e[0] == 'Display' and e[1].startswith('Cache'):
            inner = olefile.OleFileIO(ole.openstream(e).read())
            for s in inner.listdir():
                yield inner.openstream(s).read()
def inflate(data):
    p, n = 0, 0
    while p + 8 <= len(data):
        plain, stored = struct.unpack_from('<II', data, p)
        if plain == 0:
            break
        n += len(zlib.decompress(data[p + 8:p + 8 + stored]))
        p += 8 + stored
    return n
if '--timed' in sys.argv:
    data, best = list(streams()), 1e30
    for _ in range(5):
        t = time.perf_counter()
        for s in data:
            inflate(s)
        best = min(best, time.perf_counter() - t)
    print(best * 1000)
else:
    print(sum(inflate(s) for s in streams()))
)";

void BM_OursWholeProcess(benchmark::State& state) {
  lumen::bench::MeasureRuns(state, g_figures, "ours", {g_self, "--read-once", g_part});
}
void BM_PythonWholeProcess(benchmark::State& state) {
  lumen::bench::MeasureRuns(state, g_figures, "python", {"/usr/bin/python3", "-c", kPeer, g_part});
}
// Interleaved, so that both see the machine in the same state.
BENCHMARK(BM_OursWholeProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_PythonWholeProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_OursWholeProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_PythonWholeProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void PrintSummary() {
  const double inProcess = lumen::bench::BestMilliseconds(ReadEverything, 20);
  auto peer = lumen::testing::RunCommand({"/usr/bin/python3", "-c", kPeer, g_part, "--timed"});
  const double peerInProcess = peer.status == 0 ? std::atof(peer.out.c_str()) : -1;
  const auto ours = g_figures.find("ours"), python = g_figures.find("python");
  const double oursWhole = ours == g_figures.end() ? -1 : 1000 * ours->second.bestSeconds;
  const double pythonWhole = python == g_figures.end() ? -1 : 1000 * python->second.bestSeconds;
  std::printf("\n%-44s %10s %14s %8s\n", "se_try_street_el.par, every strip, normals, uv", "ours (ms)",
              "python (ms)", "ratio");
  std::printf("%-44s %10.2f %14.2f %8.2f\n", "whole process", oursWhole, pythonWhole,
              pythonWhole > 0 ? oursWhole / pythonWhole : -1);
  std::printf("%-44s %10.2f %14.2f %8.2f\n", "in process (python: the inflate alone)", inProcess, peerInProcess,
              peerInProcess > 0 ? inProcess / peerInProcess : -1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read-once") == 0) {
    g_part = argv[2];
    return ReadEverything() ? 0 : 1;
  }
  g_self = std::filesystem::read_symlink("/proc/self/exe").string();
  if (!ReadEverything()) return std::fprintf(stderr, "%s: the facet reader failed\n", g_part.c_str()), 1;
  lumen::bench::RunBenchmarks(&argc, argv, PrintSummary);
  return 0;
}
