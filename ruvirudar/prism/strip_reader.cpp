#include "strip_reader.h"

namespace prism {

using namespace primitive_flags;

void StripReader::Attach(const GraphicPrimitive* source) {
  source_ = source;
  position_ = 0;
  strips_ = 0;
}

bool StripReader::AdvanceStrip(StripSpan* out) {
  if (!source_ || !source_->vertices || position_ < 0) return false;
  const int32_t n = source_->vertexCount;
  if (source_->separatorCount == 0) {
    if (position_ != 0 || n <= 0) return false;
    *out = StripSpan{0, n, strips_++};
    position_ = -1;
    return true;
  }
  for (int32_t i = position_; i < n; ++i) {
    if (!source_->IsSeparator(i)) continue;
    *out = StripSpan{position_, i - position_, strips_++};
    position_ = i + 1;
    return true;
  }
  if (position_ >= n) {
    position_ = -1;
    return false;
  }
  *out = StripSpan{position_, n - position_, strips_++};
  position_ = -1;
  return true;
}

StripVertex ReadStripVertex(const GraphicPrimitive& p, const StripSpan& strip, int32_t i) {
  StripVertex v{{0, 0, 0}, {0, 0, 1}, 0, 0};
  const size_t entry = size_t(strip.first) + size_t(i);
  const int c = p.components();
  for (int k = 0; k < c; ++k) v.position[k] = p.vertices[entry * c + k];
  if ((p.flags & kNormals) && p.normals) {
    // Normals per strip: two for every separator and one for the last strip.
    const float* n = (p.flags & kPerStrip) ? p.normals + 6 * size_t(strip.index) : p.normals + 3 * entry;
    bool inside = !(p.flags & kPerStrip) || strip.index <= p.separatorCount;
    for (int k = 0; k < 3 && inside; ++k) v.normal[k] = n[k];
  }
  if ((p.flags & kParameters) && p.parameters) {
    // The array holds two floats a vertex whatever the flags say, so three-component parameters
    // are read only as far as it reaches.
    const size_t at = ((p.flags & kThreeParameters) ? 3 : 2) * entry;
    if (at + 1 < 2 * size_t(p.vertexCount)) {
      v.u = p.parameters[at];
      v.v = p.parameters[at + 1];
    }
  }
  return v;
}

}  // namespace prism
