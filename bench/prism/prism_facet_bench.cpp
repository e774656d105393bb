// The facet reader on the largest corpus part: Open, then every strip of every body with its normals
// and parameters, next to python's zlib inflating the same cache streams (the level streams and
// "Info" of every body's cache, read from the file before the clock starts) in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "facet_reader_object.h"
#include "oleauto/bstr.h"
#include "oleauto/safearray.h"
#include "testing/test_support.h"

namespace {

const std::string& Part() {
  static const std::string path = std::string(LUMEN_CORPUS_DIR) + "/solidedge/se_try_street_el.par";
  return path;
}

bool ReadEverything() {
  lumen::ComPtr<prism::CFacetReader> reader;
  reader.Attach(new prism::CFacetReader());
  lumen::Bstr name(Part());
  if (FAILED(reader->Open(name.get()))) return false;
  LONG bodies = 0;
  reader->get_BodyCount(&bodies);
  SAFEARRAY *positions = nullptr, *normals = nullptr, *parameters = nullptr;
  for (LONG b = 1; b <= bodies; ++b) {
    LONG faces = 0;
    reader->get_BodyFaceCount(b, &faces);
    for (LONG f = 1; f <= faces; ++f) {
      LONG strips = 0;
      reader->get_BodyFaceStripCount(b, f, &strips);
      for (LONG s = 1; s <= strips; ++s) {
        VARIANT n{}, p{};
        n.vt = p.vt = VT_ARRAY | VT_R8;
        n.byref = &normals;
        p.byref = &parameters;
        LONG count = 0;
        if (reader->GetBodyFaceStrip(b, f, s, &count, &positions, &n, &p) != S_OK) return false;
      }
    }
  }
  for (SAFEARRAY* array : {positions, normals, parameters})
    if (array) SafeArrayDestroy(array);
  return reader->Close() == S_OK;
}

constexpr const char* kPeer = R"(
import olefile, struct, sys, time, zlib
ole = olefile.OleFileIO(sys.argv[1])
bodies = [e for e in ole.listdir() if e[0] == 'PARASOLID' and e[-1].lower().endswith('p_b')]
inner = olefile.OleFileIO(ole.openstream('Display/Cache0').read())
streams = [inner.openstream(e).read() for e in inner.listdir()]
def inflate(data):
    p = 0
    while p + 8 <= len(data):
        plain, stored = struct.unpack_from('<II', data, p)
        if plain == 0:
            break
        zlib.decompress(data[p + 8:p + 8 + stored])
        p += 8 + stored
best = 1e30
for _ in range(5):
    t = time.perf_counter()
    for body in bodies:
        for s in streams:
            inflate(s)
    best = min(best, time.perf_counter() - t)
print(best * 1000)
)";

}  // namespace

int main() {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!ReadEverything()) return std::fprintf(stderr, "%s: the facet reader failed\n", Part().c_str()), 1;
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  auto peer = lumen::testing::RunCommand({"/usr/bin/python3", "-c", kPeer, Part()});
  const double inflate = peer.status == 0 ? std::atof(peer.out.c_str()) : -1;
  std::printf("%-40s %12s %14s\n", "se_try_street_el.par", "ours (ms)", "inflate (ms)");
  std::printf("%-40s %12.2f %14.2f\n", "open and every strip, normals, uv", best, inflate);
  return 0;
}
