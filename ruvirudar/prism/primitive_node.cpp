#include "primitive_node.h"

#include <new>

#include "block_pools.h"

namespace prism {

PrimitiveNode* NewPrimitiveNode() {
  CreatePrimitivePools();  // a node may be the first thing a process makes
  void* block = AllocPrimitiveNode();
  return block ? new (block) PrimitiveNode() : nullptr;
}

double* NewNodeBox() { return new (std::nothrow) double[6]{0, 0, 0, 0, 0, 0}; }

HRESULT FreePrimitiveList(PrimitiveNode** list, bool with_data) {
  if (!list) return E_INVALIDARG;
  for (PrimitiveNode* node = *list; node;) {
    PrimitiveNode* next = node->next;
    if (with_data && node->primitive()) DeletePrimitive(node->primitive());
    delete[] node->box;
    node->~PrimitiveNode();
    FreePrimitiveNode(node);
    node = next;
  }
  *list = nullptr;
  return S_OK;
}

void SetAttributes(PrimitiveNode* node, int count, const uint32_t* values) {
  if (!node) return;
  int last = count > 3 ? 3 : 2;
  for (int i = 0; i <= last; ++i) {
    node->styleIds[i] = (values && i < count) ? values[i] : 0;
    if (node->styleIds[i])
      node->styleMask |= 1u << i;
    else
      node->styleMask &= ~(1u << i);
  }
}

uint32_t Attribute(const PrimitiveNode& node, int index, uint32_t wanted) {
  if (!(node.styleMask & wanted)) return 0;
  if (index >= 0) return index < 4 ? node.styleIds[index] : 0;
  if (node.styleMask == 1) return node.styleIds[0];
  for (int i = 3; i >= 0; --i)
    if (node.styleIds[i] && (wanted & (1u << i))) return node.styleIds[i];
  return 0;
}

}  // namespace prism
