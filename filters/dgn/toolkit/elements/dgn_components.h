// What every complex header shares: drawing its components in order and carrying a transform to
// them, and the component count a V7 header's word count gives.
#pragma once

#include <cstdint>

#include "core/dgn_record_io.h"
#include "geometry/dgn_maths.h"

namespace dgn {

class DgnAttributeList;
class DgnElement;
class DgnGeometryOutput;

// Draws the graphic components of `header` in order through `output`, with an iterator made from the
// draw context `context` (the iterator drawing the header, or null).
void dgn_draw_components(DgnElement* header, void* context, DgnGeometryOutput* output);

// Transforms every graphic component and prepares it; the caller prepares the header itself.
bool dgn_transform_components(DgnElement* header, const DgnMatrix* m);

// The components a V7 complex header announces through its 16-bit word count at the reader's
// position (which moves past it), counted over the records the reader holds.
int32_t dgn_read_v7_component_count(DgnRecordReader& record);

// The string linkage keys of a cell's name and a shared cell definition's description.
inline constexpr uint32_t kCellNameKey = 1, kCellDescriptionKey = 2;

// The element id that the first dependency linkage with element roots (root kind 0) names by its
// first root, or 0.
uint64_t dgn_dependency_element_id(DgnAttributeList* list);

// Replaces the dependency linkage of (app_id, app_value) by one of one root: root kind 0 (an element
// id, `root` 8 bytes) or 2 (an association record, 40 bytes).
void dgn_set_dependency(DgnAttributeList* list, uint16_t app_id, uint16_t app_value, uint16_t root_kind,
                        const uint8_t* root, uint32_t root_bytes);

// Nested drawing of complex elements is bounded: a header drawn deeper than this draws nothing.
inline constexpr int32_t kMaxComponentDepth = 64;

// Counts one level of nested component drawing for as long as it lives; `Allowed` is false past
// kMaxComponentDepth, where the caller draws nothing.
class DgnComponentDepth {
 public:
  DgnComponentDepth();
  ~DgnComponentDepth();
  DgnComponentDepth(const DgnComponentDepth&) = delete;
  DgnComponentDepth& operator=(const DgnComponentDepth&) = delete;
  bool Allowed() const { return allowed_; }

 private:
  bool allowed_;
};

}  // namespace dgn
