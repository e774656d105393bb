// The walk over a document-tree object's children that the engine and the tools share.
#pragma once

#include "com/unknown.h"
#include "interfaces/kv_document_tree.h"
#include "oleauto/variant.h"

namespace lumen::kv {

// Calls visit(children, position, key, type, child) for each child of `object` in the order they were
// added; objects that answer no IKvChildren have none, and a child that cannot be had is passed over.
// visit returns false to end the walk.
template <typename Visit>
void ForEachChild(IUnknown* object, Visit&& visit) {
  ComPtr<IKvChildren> children;
  if (!object || FAILED(object->QueryInterface(IKvChildren::kIid, children.put_void())) || !children) return;
  LONG count = 0;
  if (FAILED(children->ChildCount(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    Variant key;
    LONG type = 0;
    ComPtr<IDispatch> child;
    if (FAILED(children->GetChildAt(i, &key, &type, child.put())) || !child) continue;
    if (!visit(children.get(), i, static_cast<const VARIANT&>(key), type, child.get())) return;
  }
}

}  // namespace lumen::kv
