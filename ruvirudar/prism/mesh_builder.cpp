#include "mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "level_choice.h"
#include "strip_reader.h"

namespace prism {

namespace {

using namespace primitive_flags;

constexpr double kWeld = 1e-10;

struct VertexKey {
  bool positionOnly = false;
  double p[3] = {0, 0, 0};
  float n[3] = {0, 0, 0};
  float uv[2] = {0, 0};
};

bool Near(double a, double b) { return std::fabs(a - b) <= kWeld; }

bool SamePosition(const double* a, const double* b) { return Near(a[0], b[0]) && Near(a[1], b[1]) && Near(a[2], b[2]); }

bool SameKey(const VertexKey& a, const VertexKey& b) {
  if (a.positionOnly != b.positionOnly || !SamePosition(a.p, b.p)) return false;
  if (a.positionOnly) return true;
  for (int k = 0; k < 3; ++k)
    if (!Near(a.n[k], b.n[k])) return false;
  return Near(a.uv[0], b.uv[0]) && Near(a.uv[1], b.uv[1]);
}

// Welding through a grid of cells as wide as the tolerance: a value within the tolerance of another
// lies in the same cell or a neighbour, so a lookup looks at 27 cells and nothing else. Unlike an
// ordered map with a tolerant comparison, this is consistent whatever the order of insertion.
class Welder {
 public:
  // The number of the position (a new one when no position lies within the tolerance).
  int32_t Position(const double p[3]) {
    if (int32_t found = Find(positionCells_, p, [&](int32_t id) { return SamePosition(positions_[id].data(), p); });
        found >= 0)
      return found;
    positions_.push_back({p[0], p[1], p[2]});
    const int32_t id = static_cast<int32_t>(positions_.size() - 1);
    positionCells_[CellOf(p)].push_back(id);
    return id;
  }
  // The number of the vertex with this key, made when there is none; -1 when `add` is off and none.
  int32_t Vertex(const VertexKey& key, bool add) {
    if (int32_t found = Find(vertexCells_, key.p, [&](int32_t id) { return SameKey(keys_[id], key); }); found >= 0)
      return found;
    if (!add) return -1;
    keys_.push_back(key);
    keyPositions_.push_back(Position(key.p));
    const int32_t id = static_cast<int32_t>(keys_.size() - 1);
    vertexCells_[CellOf(key.p)].push_back(id);
    return id;
  }
  const std::vector<VertexKey>& keys() const { return keys_; }
  int32_t positionOf(int32_t vertex) const { return keyPositions_[size_t(vertex)]; }
  size_t positionCount() const { return positions_.size(); }

 private:
  using Cell = std::array<int64_t, 3>;
  struct CellHash {
    size_t operator()(const Cell& c) const {
      const auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
      return std::hash<uint64_t>()(u(c[0]) * 73856093u ^ u(c[1]) * 19349663u ^ u(c[2]) * 83492791u);
    }
  };
  using Cells = std::unordered_map<Cell, std::vector<int32_t>, CellHash>;

  static int64_t CellCoordinate(double v) {
    double c = std::floor(v / kWeld);
    return static_cast<int64_t>(std::clamp(std::isnan(c) ? 0.0 : c, -4e18, 4e18));
  }
  static Cell CellOf(const double p[3]) { return {CellCoordinate(p[0]), CellCoordinate(p[1]), CellCoordinate(p[2])}; }

  template <class Same>
  static int32_t Find(const Cells& cells, const double p[3], Same same) {
    const Cell centre = CellOf(p);
    int32_t best = -1;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto found = cells.find({centre[0] + dx, centre[1] + dy, centre[2] + dz});
          if (found == cells.end()) continue;
          for (int32_t id : found->second)
            if ((best < 0 || id < best) && same(id)) best = id;  // the first one made answers
        }
    return best;
  }

  std::vector<std::array<double, 3>> positions_;
  Cells positionCells_, vertexCells_;
  std::vector<VertexKey> keys_;
  std::vector<int32_t> keyPositions_;
};

bool IsSurface(const GraphicPrimitive& p) { return (p.flags & kTypeMask) > 1; }

template <class Visit>
void ForEachStripVertex(const GraphicPrimitive& p, Visit visit) {
  StripReader reader;
  reader.Attach(&p);
  StripSpan strip;
  while (reader.AdvanceStrip(&strip)) {
    visit(strip, -1, VertexKey{});
    for (int32_t i = 0; i < strip.count; ++i) {
      StripVertex v = ReadStripVertex(p, strip, i);
      VertexKey key;
      const bool normals = (p.flags & kNormals) && p.normals, parameters = (p.flags & kParameters) && p.parameters;
      key.positionOnly = !normals && !parameters;
      std::copy(v.position, v.position + 3, key.p);
      if (normals)
        for (int k = 0; k < 3; ++k) key.n[k] = static_cast<float>(v.normal[k]);
      if (parameters) {
        key.uv[0] = static_cast<float>(v.u);
        key.uv[1] = static_cast<float>(v.v);
      }
      visit(strip, i, key);
    }
  }
}

class MeshBuild {
 public:
  void Collect(const GraphicPrimitive& p) {
    ForEachStripVertex(p, [&](const StripSpan& strip, int32_t i, const VertexKey& key) {
      if (i < 0) {
        ++mesh_.stripCount;
        if (IsSurface(p) && strip.count > 2) mesh_.triangleCount += strip.count - 2;
        return;
      }
      welder_.Vertex(key, true);
    });
  }

  // Indices in key order, and for each vertex the first index at its position.
  void Number(bool seams) {
    const auto& keys = welder_.keys();
    std::vector<int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    auto tie = [&](int32_t id) {
      const VertexKey& k = keys[size_t(id)];
      return std::make_tuple(k.p[0], k.p[1], k.p[2], k.n[0], k.n[1], k.n[2], k.uv[0], k.uv[1]);
    };
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return tie(a) < tie(b); });
    index_.assign(keys.size(), 0);
    std::vector<int32_t> firstAtPosition(welder_.positionCount(), -1);
    const bool attributes = mesh_.triangleCount > 0;
    mesh_.vertexCount = static_cast<int32_t>(keys.size());
    mesh_.positions.resize(3 * keys.size());
    if (attributes) {
      mesh_.normals.resize(3 * keys.size());
      mesh_.parameters.resize(2 * keys.size());
    }
    for (size_t next = 0; next < order.size(); ++next) {
      const int32_t id = order[next], index = static_cast<int32_t>(next);
      index_[size_t(id)] = index;
      int32_t& first = firstAtPosition[size_t(welder_.positionOf(id))];
      if (first < 0) first = index;
      else if (seams) mesh_.seams.emplace_back(index, first);
      const VertexKey& k = keys[size_t(id)];
      std::copy(k.p, k.p + 3, &mesh_.positions[3 * next]);
      if (attributes) {
        std::copy(k.n, k.n + 3, &mesh_.normals[3 * next]);
        std::copy(k.uv, k.uv + 2, &mesh_.parameters[2 * next]);
      }
    }
  }

  // The strips of one primitive as indices; the box of their positions.
  void Strips(const GraphicPrimitive& p, double box[6]) {
    int32_t previous = 0;
    ForEachStripVertex(p, [&](const StripSpan& strip, int32_t i, const VertexKey& key) {
      if (i < 0) {
        mesh_.strips.emplace_back();
        mesh_.strips.back().reserve(size_t(strip.count));
        return;
      }
      const int32_t id = welder_.Vertex(key, false);
      previous = id >= 0 ? index_[size_t(id)] : previous;
      mesh_.strips.back().push_back(previous);
      for (int k = 0; k < 3; ++k) {
        box[k] = std::min(box[k], key.p[k]);
        box[k + 3] = std::max(box[k + 3], key.p[k]);
      }
    });
  }

  MeshData& mesh() { return mesh_; }

 private:
  MeshData mesh_;
  Welder welder_;
  std::vector<int32_t> index_;
};

void FaceRecord(const PrimitiveNode& node, const GraphicPrimitive& p, const double box[6], MeshFace* face) {
  face->tag = node.tag;
  std::copy(node.styleIds, node.styleIds + 4, face->styleIds);
  face->flags = p.flags & kFromArrays;
  if (!(p.flags & (kPlanar | kPerStrip))) return;
  face->flags |= kPerStrip;
  for (int k = 0; k < 3; ++k) {
    face->centre[k] = (box[k] + box[k + 3]) / 2;
    if ((p.flags & kNormals) && p.normals && p.vertexCount > 0) face->normal[k] = p.normals[k];
  }
}

}  // namespace

MeshData BuildMeshFromCache(RenderCacheInfo& cache, uint32_t flags) {
  std::vector<const PrimitiveNode*> taken;
  for (const PrimitiveNode* node = ChooseDrawingList(cache, flags); node; node = node->next) {
    const GraphicPrimitive* p = node->kind == kPrimitiveNodeKind ? node->primitive() : nullptr;
    if (p && p->vertices && (!(flags & 1) || (p->flags & kTypeMask) == 2)) taken.push_back(node);
  }
  MeshBuild build;
  for (const PrimitiveNode* node : taken) build.Collect(*node->primitive());
  build.Number(false);
  for (const PrimitiveNode* node : taken) {
    MeshFace face;
    face.firstStrip = static_cast<int32_t>(build.mesh().strips.size());
    double box[6] = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
    build.Strips(*node->primitive(), box);
    face.stripCount = static_cast<int32_t>(build.mesh().strips.size()) - face.firstStrip;
    FaceRecord(*node, *node->primitive(), box, &face);
    build.mesh().faces.push_back(face);
  }
  return std::move(build.mesh());
}

MeshData BuildMeshFromPrimitive(const GraphicPrimitive& primitive) {
  MeshBuild build;
  if (!primitive.vertices) return {};
  build.Collect(primitive);
  build.Number(true);
  double box[6] = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
  build.Strips(primitive, box);
  return std::move(build.mesh());
}

}  // namespace prism
