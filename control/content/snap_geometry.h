// The geometric tests that decide whether a cursor point snaps to one figure of a vector display list
// and where it lands, and the entity description that entity lookup fills. Coordinates are drawing
// units of the page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "oleauto/types.h"

namespace lumen::control {

// Snap mode bits, which are also the snap kinds reported.
inline constexpr int kSnapNearest = 1;
inline constexpr int kSnapEnd = 2;
inline constexpr int kSnapMiddle = 4;
inline constexpr int kSnapCenter = 8;
// Set by the view for a 3D model.
inline constexpr int kSnap3D = 256;

struct SnapPoint2 {
  double x = 0.0, y = 0.0;
};

// A circle; an elliptical arc with its angles in degrees as the records store them.
struct SnapCircle {
  double cx = 0.0, cy = 0.0, r = 0.0;
};
struct SnapArc {
  double cx = 0.0, cy = 0.0, hx = 0.0, hy = 0.0;
  double start = 0.0, sweep = 0.0, rotation = 0.0;
};

double PointDistance(SnapPoint2 p, SnapPoint2 q);
double PointSegmentDistance(SnapPoint2 p, SnapPoint2 a, SnapPoint2 b);
// Where the infinite line through p and q crosses the segment ab.
bool SegmentLineIntersection(SnapPoint2 a, SnapPoint2 b, SnapPoint2 p, SnapPoint2 q, SnapPoint2* x);

// Each test answers whether the cursor snapped; then *point and *kind hold where and how.
bool SnapToSegment(SnapPoint2 p, SnapPoint2 a, SnapPoint2 b, int mode, int tolerance, SnapPoint2* point, int* kind);
bool SnapToCircle(SnapPoint2 p, const SnapCircle& circle, int mode, double tolerance, SnapPoint2* point, int* kind);
bool SnapToArc(SnapPoint2 p, const SnapArc& arc, int mode, double tolerance, SnapPoint2* point, int* kind);

// What entity lookup reports about the drawing entity under the cursor; it travels as 72 bytes,
// little-endian, also inside a byte-array VARIANT.
struct EntityDescription {
  static constexpr size_t kSize = 72;

  int32_t Found = 0;
  int32_t EntityKind = 0;  // 1 point, 2 line, 3 polyline, 4 poly-polyline, 5 polygon, 6 poly-polygon, 7 arc, 8 circle, 10 rectangle
  int32_t EntityId = 0;
  uint32_t HandleLow = 0, HandleHigh = 0;
  int32_t SnapKind = 0;
  double SnapX = 0.0, SnapY = 0.0;
  int32_t Layer = 0;
  uint32_t PenColor = 0;
  uint32_t FillColor = 0;
  int32_t PenNumber = -1;  // -1: no pen-number record was met
  int32_t PenStyle = 0;
  double PenWidth = 0.0;

  // All zero, pen number -1.
  void Clear() { *this = EntityDescription(); }

  std::array<uint8_t, kSize> ToBytes() const;
  // Reads the first kSize bytes; false (and nothing changed) when fewer are given.
  bool FromBytes(const uint8_t* bytes, size_t count);
  // A one-dimensional VT_UI1 array of the bytes into a VARIANT the caller clears. E_POINTER,
  // E_OUTOFMEMORY.
  HRESULT ToVariant(VARIANT* out) const;
  // From a byte array held directly or by reference; false for anything else or fewer than kSize bytes.
  bool FromVariant(const VARIANT& in);
};

class CVectorBlock;

// Walks the records of a vector block (type 257 or 263) in chunk order until one snaps: 1 with the
// snap kind and point, else 0. Never for a hidden block, one without chunks, or mode 0. Attribute
// records and entity marks met on the way fill `description` when one is given; a record that has
// no snapping meaning and no known size ends the walk of its chunk.
int FindVectorSnap(const CVectorBlock& block, int mode, double tolerance, double x, double y, int* kind,
                   double* snap_x, double* snap_y, EntityDescription* description);

}  // namespace lumen::control
