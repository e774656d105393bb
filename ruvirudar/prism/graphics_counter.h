// GGraphicsCounter: how many points, lines, triangles and quads were drawn, by OpenGL primitive type.
#pragma once

#include <cstdint>
#include <string>

namespace prism {

class GGraphicsCounter {
 public:
  enum Counter {
    kPoints, kLineVerts, kLineStrips, kLines, kTriangleVerts, kTriangleStrips, kTriangles, kQuadVerts,
    kQuadStrips, kQuads, kPolygonVerts, kPolygons, kCounterCount
  };

  virtual ~GGraphicsCounter() = default;
  virtual void Reset();
  // Appends a line for each non-zero counter, each after `prefix`, to `text`.
  virtual void Report(int ignored, std::string* text, const char* prefix) const;
  virtual void Add(uint32_t type, int64_t vertices);
  virtual int64_t Get(uint32_t type) const;

  int64_t counter(Counter c) const { return counters_[c]; }

 private:
  int64_t counters_[kCounterCount] = {};
};

}  // namespace prism
