// PrimitiveNode: one entry of a render cache's face, edge or derived edge list, from the node pool.
#pragma once

#include <cstdint>

#include "com/hresult.h"
#include "graphic_primitive.h"

namespace prism {

inline constexpr int32_t kPrimitiveNodeKind = 70;  // the data is a GraphicPrimitive
inline constexpr int32_t kPrimitiveNodeKindAlias = 0x7000046;

struct PrimitiveNode {
  int32_t kind = 0;
  uint32_t tag = 0;         // the face id the facet reader reports
  void* data = nullptr;     // a GraphicPrimitive for kinds 70 and 0x7000046
  double* box = nullptr;    // minimum x, y, z, maximum x, y, z; owned, or null
  uint32_t words[3] = {0, 0, 0};
  uint32_t styleMask = 0;   // bit i: style id i is not 0
  uint32_t styleIds[4] = {0, 0, 0, 0};
  PrimitiveNode* next = nullptr;

  bool HoldsPrimitive() const { return kind == kPrimitiveNodeKind || kind == kPrimitiveNodeKindAlias; }
  GraphicPrimitive* primitive() const { return HoldsPrimitive() ? static_cast<GraphicPrimitive*>(data) : nullptr; }
};
static_assert(sizeof(PrimitiveNode) <= 64, "a node must fit a block of the node pool");

// A zeroed node from the node pool, or null.
PrimitiveNode* NewPrimitiveNode();
// A box of six zeros for a node, freed by FreePrimitiveList.
double* NewNodeBox();
// Returns every node of the list (and, with `with_data`, the primitives of the primitive nodes) to
// the pools, frees the boxes and empties the list. E_INVALIDARG for a null list pointer.
HRESULT FreePrimitiveList(PrimitiveNode** list, bool with_data);

// Style ids 0 to 2 (to 3 when more than three values come) from `values`, 0 past `count`, and the
// style mask with them.
void SetAttributes(PrimitiveNode* node, int count, const uint32_t* values);
// The style id `index` (0 to 3), or for a negative index the highest non-zero style id whose bit
// is wanted (id 0 when the mask is exactly 1); 0 when the mask shares no bit with `wanted`.
uint32_t Attribute(const PrimitiveNode& node, int index, uint32_t wanted);

}  // namespace prism
