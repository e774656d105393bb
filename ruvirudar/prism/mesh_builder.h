// The mesh builder: the strips of a render cache (or of one primitive) as an indexed mesh, one array
// of unique vertices and per strip the indices into it, with a record per face. Vertices weld when
// every coordinate, normal and parameter lies within 1e-10 of another's.
#pragma once

#include <cstdint>
#include <vector>

#include "render_cache.h"

namespace prism {

struct MeshFace {
  int32_t firstStrip = 0, stripCount = 0;
  uint32_t tag = 0, flags = 0;
  uint32_t styleIds[4] = {0, 0, 0, 0};
  double centre[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
};

struct MeshData {
  int32_t stripCount = 0, vertexCount = 0, triangleCount = 0;
  std::vector<MeshFace> faces;
  std::vector<std::vector<int32_t>> strips;  // 0-based vertex indices
  std::vector<double> positions;             // three a vertex
  std::vector<float> normals;                // three a vertex, or none
  std::vector<float> parameters;             // two a vertex, or none
  std::vector<std::pair<int32_t, int32_t>> seams;  // (vertex, the first vertex at its position)
};

// The drawing list that `flags` choose (bit 1: surface strips of type 2 only), with a face record
// per node.
MeshData BuildMeshFromCache(RenderCacheInfo& cache, uint32_t flags);
// One primitive, without face records but with the seam pairs.
MeshData BuildMeshFromPrimitive(const GraphicPrimitive& primitive);

}  // namespace prism
