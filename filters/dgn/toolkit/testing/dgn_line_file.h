// A V8 design file of many 2D lines in one model, written with the fixture writer, for the benchmarks;
// and python3's olefile + zlib reading every stream of such a file whole: the I/O limit they are
// measured against.
#pragma once

#include <string>
#include <vector>

#include "dgn_graphic_records.h"
#include "dgn_v8_fixture.h"

namespace dgn::testing {

// `count` lines on 60 levels, in the one element stream of model 0 ("Default").
inline void WriteV8LineFile(const std::string& path, uint32_t count) {
  std::vector<Bytes> lines;
  lines.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Bytes body = DisplayHeader(0);
    PutDoubles(body, {double(i), 0.0, double(i) + 10.0, 5.0});
    lines.push_back(Record({.type = 3, .flags = 0x1000, .level = 1 + i % 60, .id = 1000 + i, .body = body}));
  }
  V8FixtureWriter writer(path);
  writer.Stream("Dgn~H", HeaderStream(1596, false, 1000 + count));
  writer.Enter("Dgn-Md");
  writer.Enter("#000000");
  writer.Stream("Dgn~Mh", ModelStream("Default", 9));
  writer.Enter("Dgn^G");
  writer.Stream("$1", ElementStream(lines, count, count));
  writer.Leave();
  writer.Leave();
  writer.Leave();
}

// Prints the seconds it took, the bytes inflated and its peak resident set in KB.
inline constexpr const char* kOlefileZlibReader =
    "import olefile, resource, sys, time, zlib\n"
    "start = time.perf_counter()\n"
    "ole = olefile.OleFileIO(sys.argv[1])\n"
    "total = 0\n"
    "for entry in ole.listdir():\n"
    "    data = ole.openstream(entry).read()\n"
    "    skip = {'Dgn~H': 20, 'Dgn~Mh': 0}.get(entry[-1], 16 if entry[-1].startswith('$') else -1)\n"
    "    if skip >= 0: total += len(zlib.decompress(data[skip:]))\n"
    "print(time.perf_counter() - start, total, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n";

}  // namespace dgn::testing
