#include "graphics_counter.h"

#include <cinttypes>
#include <cstdio>

namespace prism {

namespace {
const char* const kNames[GGraphicsCounter::kCounterCount] = {
    "Points", "LineVerts", "LineStrips", "Lines", "TriangleVerts", "TriangleStrips",
    "Triangles", "QuadVerts", "QuadStrips", "Quads", "PolygonVerts", "Polygons"};
}  // namespace

void GGraphicsCounter::Reset() {
  for (auto& c : counters_) c = 0;
}

void GGraphicsCounter::Add(uint32_t type, int64_t n) {
  switch (type) {
    case 0: counters_[kPoints] += n; break;
    case 1: counters_[kLineVerts] += n, counters_[kLines] += 1; break;
    case 3: counters_[kLineVerts] += n, counters_[kLineStrips] += 1; break;
    case 4: counters_[kTriangleVerts] += n, counters_[kTriangles] += n / 3; break;
    case 5:
    case 6: counters_[kTriangleVerts] += n, counters_[kTriangles] += n - 2, counters_[kTriangleStrips] += 1; break;
    case 7: counters_[kQuadVerts] += n, counters_[kQuads] += n / 4; break;
    case 8: counters_[kQuadVerts] += n, counters_[kQuads] += n - 2, counters_[kQuadStrips] += 1; break;
    default: break;
  }
}

int64_t GGraphicsCounter::Get(uint32_t type) const {
  switch (type) {
    case 0: return counters_[kPoints];
    case 1: return counters_[kLines];
    case 3: return counters_[kLineStrips];
    case 4: return counters_[kTriangles];
    case 5:
    case 6: return counters_[kTriangleStrips];
    case 7: return counters_[kQuads];
    case 8: return counters_[kQuadStrips];
    default: return 0;
  }
}

void GGraphicsCounter::Report(int, std::string* text, const char* prefix) const {
  if (!text) return;
  for (int c = 0; c < kCounterCount; ++c) {
    if (!counters_[c]) continue;
    char line[64];
    std::snprintf(line, sizeof line, " %s=%" PRId64 " \r\n", kNames[c], counters_[c]);
    *text += prefix ? prefix : "";
    *text += line;
  }
}

}  // namespace prism
