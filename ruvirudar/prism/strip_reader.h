// StripReader: the cursor that cuts a primitive's vertex array into its strips at the separator
// entries, and tells where each strip's entries lie in the primitive's other arrays.
#pragma once

#include <cstdint>

#include "graphic_primitive.h"

namespace prism {

// One strip: `count` entries from entry `first` of the primitive; `index` counts the strips before it.
struct StripSpan {
  int32_t first = 0, count = 0, index = 0;
};

class StripReader {
 public:
  // Starts over on `source` (null: nothing to read). The source must outlive the reading.
  void Attach(const GraphicPrimitive* source);
  // The next strip, or false when the source has no more. A separator first gives an empty strip; a
  // separator last ends the last strip.
  bool AdvanceStrip(StripSpan* out);
  const GraphicPrimitive* source() const { return source_; }

 private:
  const GraphicPrimitive* source_ = nullptr;
  int32_t position_ = 0;  // the next entry to scan; -1 after the last strip
  int32_t strips_ = 0;
};

// The values of one strip's vertex i as doubles, whatever form the primitive keeps them in: positions
// of two components get z 0; normals per strip give every vertex the strip's first normal; without
// normals (0, 0, 1), without parameters (0, 0). Nothing is read past an array.
struct StripVertex {
  double position[3], normal[3], u, v;
};
StripVertex ReadStripVertex(const GraphicPrimitive& p, const StripSpan& strip, int32_t i);

}  // namespace prism
