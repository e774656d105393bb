// A symbol library of 1000 symbols (48 by 48 previews, a small drawing each): catalogued, its symbol
// streams read and every preview unpacked by CSymbolLibrarySet, next to python3-olefile opening the
// same file, reading the same streams and unpacking the previews with zlib (timed inside python,
// without the interpreter's start).
#include <cstdio>
#include <string>

#include "bench/bench_timing.h"
#include "control/output/symbol_library_set.h"
#include "control/output/symbol_source.h"
#include "control/output/tests/kvsl_writer.h"
#include "testing/test_support.h"

namespace {

constexpr int kSymbols = 1000;
std::string g_folder;

bool ReadLibrary() {
  lumen::control::CSymbolLibrarySet set;
  if (!set.ScanFolder(g_folder) || !set.LoadSymbols(0) || set.GetSymbolCount(0) != kSymbols) return false;
  std::vector<uint8_t> dib;
  for (int i = 0; i < kSymbols; ++i) {
    lumen::control::PackedSymbolBytes packed;
    if (!set.GetSymbolPreview(0, i, &packed) ||
        !lumen::control::UnpackExactly(packed.Bytes, packed.PackedSize, packed.Size, 1u << 20, &dib)) {
      return false;
    }
  }
  return true;
}

const char* kOlefileScript = R"(
import olefile, struct, sys, time, zlib
best = 1e30
for run in range(5):
    start = time.perf_counter()
    o = olefile.OleFileIO(sys.argv[1])
    header = o.openstream("Symbol Library/Symlib Header").read()
    count = 0
    for entry in o.listdir():
        if entry[0] != "Symbol Library" or entry[1].lower() == "symlib header":
            continue
        data = o.openstream(entry).read()
        flags, packed, size = struct.unpack_from("<3I", data)
        if len(zlib.decompress(data[20:20 + packed])) != size:
            sys.exit(1)
        count += 1
    o.close()
    best = min(best, (time.perf_counter() - start) * 1000)
print(count, best)
)";

}  // namespace

int main() {
  lumen::testing::TempDir dir;
  g_folder = dir.path();
  lumen::control::KvslLibrary library;
  library.name = "Bench";
  for (int i = 0; i < kSymbols; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "s%04d", i);
    library.symbols.push_back(lumen::control::TestSymbol(key, uint8_t(i), uint8_t(i * 7), uint8_t(i * 13)));
  }
  if (!lumen::control::WriteKvsl(dir / "bench.kvsl", library)) return 1;
  const double ours = lumen::bench::BestMilliseconds(&ReadLibrary, 5);
  std::printf("%d symbols: ours %.1f ms\n", kSymbols, ours);
  const auto peer = lumen::testing::RunCommand({"/usr/bin/python3", "-c", kOlefileScript, dir / "bench.kvsl"});
  int count = 0;
  double theirs = 0;
  if (peer.status == 0 && std::sscanf(peer.out.c_str(), "%d %lf", &count, &theirs) == 2) {
    std::printf("python3-olefile + zlib %.1f ms for %d symbols; ratio olefile / ours %.1f\n", theirs, count,
                theirs / ours);
  } else {
    std::printf("python3-olefile is not there: no side-by-side figure (%s)\n", peer.err.c_str());
  }
  return ours < 0 ? 1 : 0;
}
