// The memory a geometric entity of the modelling kernel takes, estimated from its kind and its
// counts, as the cache's memory accounting counts it.
#pragma once

#include <cstdint>
#include <vector>

namespace prism {

// What the footprint reads of an entity: its counts, and the entities it is made of.
struct GeometryEntity {
  int32_t kind = 0;
  int32_t points = 0;       // point lists (4, 104); space points of kind 50
  int32_t planePoints = 0;  // kind 50
  bool rational = false;
  int32_t poles = 0, knots = 0;                          // B-spline curves (27, 127)
  int32_t uPoles = 0, vPoles = 0, uKnots = 0, vKnots = 0;  // B-spline surfaces (24)
  std::vector<GeometryEntity> members{};                  // composites (12, 112), 31 to 33, 72
  std::vector<std::vector<GeometryEntity>> loops{};       // space loops (14, 23, 25, 29, 30, 24)
  std::vector<std::vector<GeometryEntity>> planeLoops{};  // plane loops (125, 24)
};

// Estimated bytes; kinds without a rule count 8.
uint64_t EntityFootprint(const GeometryEntity& entity);

}  // namespace prism
