#include "edge_extraction.h"

#include <cmath>
#include <vector>

namespace prism {

namespace {

using namespace primitive_flags;
constexpr uint32_t kLineType = 1;

// The outline of a strip of n vertices, as vertex numbers from 0 back to 0.
std::vector<int32_t> StripOutline(int32_t n) {
  std::vector<int32_t> order{0};
  for (int32_t i = 1; i < n; i += 2) order.push_back(i);
  for (int32_t i = (n % 2 == 0) ? n - 2 : n - 1; i >= 0; i -= 2) order.push_back(i);
  return order;
}

bool SameNormal(const float* a, const float* b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-10) return false;
  return true;
}

class OutlineWriter {
 public:
  OutlineWriter(const GraphicPrimitive& face, GraphicPrimitive* target) : face_(face), target_(target) {}

  void Strip(int32_t start, int32_t n) {
    std::vector<int32_t> order = StripOutline(n);
    bool joined = false, lastKept = false;
    for (size_t k = 0; k + 1 < order.size(); ++k) {
      int32_t from = start + order[k], to = start + order[k + 1];
      lastKept = (face_.edgeFlags[from] & 3) != 0;
      if (lastKept) {
        if (!joined) Point(from);
        Point(to);
      } else if (k != 0) {
        Break();
      }
      joined = lastKept;
    }
    if (lastKept) Break();
  }

 private:
  void Point(int32_t i) {
    target_->AppendVertex(kLineType, face_.vertices + size_t(i) * 3, nullptr, nullptr, nullptr, nullptr);
  }
  void Break() { target_->AppendVertex(kLineType, nullptr, nullptr, nullptr, nullptr, nullptr); }

  const GraphicPrimitive& face_;
  GraphicPrimitive* target_;
};

}  // namespace

GraphicPrimitive* ExtractEdges(GraphicPrimitive* face, GraphicPrimitive* target) {
  if (!face || !target || !face->vertices || !face->edgeFlags || !(face->flags & kEdgeFlags)) return nullptr;
  if (face->components() != 3) return nullptr;
  target->Reset(kLineType);
  OutlineWriter writer(*face, target);
  const bool hasNormals = face->normals && (face->flags & kNormals);
  bool planar = hasNormals && face->vertexCount > 2;
  // Normals per strip are two for each separator and one for the last strip: only the first normal
  // of each strip is compared then.
  const bool perStrip = face->flags & kPerStrip;
  int32_t start = 0, strip = 0;
  for (int32_t i = 0; i <= face->vertexCount; ++i) {
    if (i < face->vertexCount && !face->IsSeparator(i)) {
      if (planar && (!perStrip || i == start) &&
          !SameNormal(face->normals + (perStrip ? size_t(strip) * 6 : size_t(i) * 3), face->normals))
        planar = false;
      continue;
    }
    if (i - start > 2) writer.Strip(start, i - start);
    start = i + 1;
    ++strip;
  }
  if (planar)
    face->flags |= kPlanar;
  else
    face->flags &= ~kPlanar;
  return target->vertexCount > 0 ? target : nullptr;
}

}  // namespace prism
