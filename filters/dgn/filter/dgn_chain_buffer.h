// DgnChainBuffer: the pieces of one filled element (lines, line strings, shapes, stroked arcs, in any
// order and direction) kept as chains of vertices, joined at their nearest ends into closed rings
// when the element ends and handed back to the draw sink as the polygons of one fill and as edges.
#pragma once

#include <cstdint>
#include <vector>

#include "dgn_toolkit.h"

namespace lumen {

class DgnChainBuffer {
 public:
  static constexpr uint32_t kVertex = 0x20;
  static constexpr uint32_t kFrom3D = 0x40;
  static constexpr uint32_t kRingStart = 0x80;
  static constexpr uint32_t kOpenStart = 0x400;
  static constexpr uint32_t kOpenEnd = 0x800;
  static constexpr uint32_t kInitialRecords = 8092;
  static constexpr uint32_t kGrowthRecords = 1024;
  // Indexes are 32-bit: the buffer holds at most this many records.
  static constexpr uint32_t kMaxRecords = 1u << 26;

  // Every chain is a ring from the moment it is added; only the open flags on its two ends tell
  // that it is open.
  struct Record {
    double x, y, z;
    int32_t next, prev;
    uint32_t flags;
  };

  explicit DgnChainBuffer(dgn::DgnGeometryOutput* owner);

  void Reset();
  // False, adding nothing, when the room cannot be had.
  bool AddClosed2D(uint32_t count, const dgn::DgnPoint2* points);
  bool AddClosed3D(uint32_t count, const dgn::DgnPoint3* points);
  bool AddOpen2D(uint32_t count, const dgn::DgnPoint2* points);
  bool AddOpen3D(uint32_t count, const dgn::DgnPoint3* points);
  // Closes every open chain: onto the chain whose end lies nearest, or onto itself.
  void JoinChains();
  // The rings as one fill: Reset, a null AddOutlineVertex and the ring's vertices per ring, then Fill.
  void EmitPolygons(const dgn::DgnFillInfo* fill);
  // Line3D for every edge of every ring, the closing edge included.
  void EmitEdges();
  bool Reserve(uint32_t n);

  const std::vector<Record>& Records() const { return records_; }
  bool HasOpenChains() const { return has_open_chains_; }
  const dgn::DgnFillInfo* LastFill() const { return fill_; }

 private:
  template <class Point>
  bool Add(uint32_t count, const Point* points, bool three_d, bool open);
  // Splices the chains of the open ends a and b (different chains) into one; false when both are
  // starts or both ends.
  bool Splice(int32_t a, int32_t b);
  void Reverse(int32_t start);
  // Calls `visit` with each record of the ring from `start`, at most once per record.
  template <class Visit>
  void WalkRing(int32_t start, Visit visit) const;

  dgn::DgnGeometryOutput* owner_;
  std::vector<Record> records_;
  uint32_t capacity_ = 0;
  // The first and last record of every open chain added, in index order.
  std::vector<int32_t> ends_;
  bool has_open_chains_ = false;
  const dgn::DgnFillInfo* fill_ = nullptr;
};

}  // namespace lumen
