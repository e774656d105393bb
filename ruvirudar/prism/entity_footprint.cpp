#include "entity_footprint.h"

#include <algorithm>

namespace prism {

namespace {

uint64_t PointList(int32_t n, int components) { return uint64_t(8 * components) * uint64_t(std::max(n, 0)) + 12; }

uint64_t Curve(const GeometryEntity& e, int components) {
  const uint64_t pole = e.rational ? 8 * (components + 1) : 8 * components;
  return pole * uint64_t(std::max(e.poles, 0)) + 8 * uint64_t(std::max(e.knots, 0)) + 48;
}

bool CountsInSpace(int32_t kind) {
  return kind == 3 || kind == 4 || kind == 12 || kind == 15 || kind == 16 || kind == 27;
}
bool CountsInPlane(int32_t kind) {
  return kind == 103 || kind == 104 || kind == 112 || kind == 115 || kind == 116 || kind == 127 || kind == 141;
}

uint64_t Member(const GeometryEntity& e, bool plane) {
  return 8 + ((plane ? CountsInPlane(e.kind) : CountsInSpace(e.kind)) ? EntityFootprint(e) : 0);
}

uint64_t Members(const std::vector<GeometryEntity>& members, bool plane) {
  uint64_t total = 0;
  for (const GeometryEntity& m : members) total += Member(m, plane);
  return total;
}

uint64_t Loops(const std::vector<std::vector<GeometryEntity>>& loops, bool plane) {
  uint64_t total = 12 * uint64_t(loops.size());
  for (const auto& loop : loops) total += Members(loop, plane);
  return total;
}

uint64_t FirstMembers(const GeometryEntity& e, size_t n) {
  uint64_t total = 0;
  for (size_t i = 0; i < std::min(n, e.members.size()); ++i) total += Member(e.members[i], false);
  return total;
}

}  // namespace

uint64_t EntityFootprint(const GeometryEntity& e) {
  switch (e.kind) {
    case 3: case 116: return 64;
    case 4: return PointList(e.points, 3);
    case 12: return 12 + Members(e.members, false);
    case 14: return Loops(e.loops, false) + 120;
    case 15: return 80;
    case 16: return 96;
    case 23: return Loops(e.loops, false) + 152;
    case 24:
      return Loops(e.planeLoops, true) +
             uint64_t(std::max(e.uPoles, 0)) * uint64_t(std::max(e.vPoles, 0)) * (e.rational ? 32 : 24) +
             8 * uint64_t(std::max(e.uKnots, 0) + std::max(e.vKnots, 0)) + Loops(e.loops, false) + 112;
    case 25: return Loops(e.loops, false);
    case 27: return Curve(e, 3);
    case 29: return Loops(e.loops, false) + 136;
    case 30: return Loops(e.loops, false) + 144;
    case 31: return FirstMembers(e, 1) + 32;
    case 32: return FirstMembers(e, 1) + 64;
    case 33: return FirstMembers(e, 2) + 16;
    case 40: return 24;
    case 50: return 16 * uint64_t(std::max(e.planePoints, 0)) + 24 * uint64_t(std::max(e.points, 0)) + 28;
    case 72: return (e.members.empty() ? 8 : EntityFootprint(e.members[0])) + 8;
    case 82: case 103: case 115: case 141: return 48;
    case 104: return PointList(e.points, 2);
    case 105: case 108: case 145: return 0;
    case 112: return 12 + Members(e.members, true);
    case 125: return Loops(e.planeLoops, true);
    case 127: return Curve(e, 2);
    case 140: return 16;
    default: return 8;
  }
}

}  // namespace prism
