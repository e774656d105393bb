#include "tree_node.h"

#include <algorithm>
#include <new>

#include "placement.h"

namespace lumen::engine {

TreeNode* TreeNodeOf(IUnknown* object) {
  if (!object) return nullptr;
  ComPtr<IKvTreeInternal> internal;
  if (FAILED(object->QueryInterface(IKvTreeInternal::kIid, internal.put_void())) || !internal) return nullptr;
  return internal->Node();
}

bool ChildKey::Matches(const ChildKey& other) const {
  if (kind != other.kind || kind == Kind::None) return false;
  return kind == Kind::Name ? folded == other.folded : number == other.number;
}

Variant ChildKey::ToVariant() const {
  switch (kind) {
    case Kind::Name:
      return Variant(Bstr(std::u16string_view(name)));
    case Kind::Number:
      return Variant(static_cast<int32_t>(number));
    case Kind::None:
      break;
  }
  return Variant();
}

namespace {

const VARIANT& Dereferenced(const VARIANT& v) {
  if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) return *v.pvarVal;
  return v;
}

}  // namespace

HRESULT ParseChildKey(const VARIANT& given, ChildKey* key) {
  const VARIANT& index = Dereferenced(given);
  *key = ChildKey{};
  switch (index.vt) {
    case VT_EMPTY:
    case VT_ERROR:  // an omitted optional argument
      return S_OK;
    case VT_BSTR:
    case VT_BSTR | VT_BYREF: {
      BSTR text = index.vt == VT_BSTR ? index.bstrVal : (index.pbstrVal ? *index.pbstrVal : nullptr);
      std::u16string_view view = BstrView(text);
      if (view.empty()) return S_OK;
      key->kind = ChildKey::Kind::Name;
      key->name = std::u16string(view);
      key->folded = FoldName(view);
      return S_OK;
    }
    case VT_I2:
      key->kind = ChildKey::Kind::Number;
      key->number = index.iVal;
      return S_OK;
    case VT_I4:
      key->kind = ChildKey::Kind::Number;
      key->number = index.lVal;
      return S_OK;
    case VT_UI1:
      key->kind = ChildKey::Kind::Number;
      key->number = index.bVal;
      return S_OK;
    case VT_I2 | VT_BYREF:
      if (!index.piVal) return E_POINTER;
      key->kind = ChildKey::Kind::Number;
      key->number = *index.piVal;
      return S_OK;
    case VT_I4 | VT_BYREF:
      if (!index.plVal) return E_POINTER;
      key->kind = ChildKey::Kind::Number;
      key->number = *index.plVal;
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

HRESULT ParseChildType(const VARIANT& given, LONG* out) {
  const VARIANT& type = Dereferenced(given);
  switch (type.vt) {
    case VT_I2:
      *out = type.iVal;
      return S_OK;
    case VT_I4:
      *out = type.lVal;
      return S_OK;
    case VT_UI1:
      *out = type.bVal;
      return S_OK;
    case VT_I2 | VT_BYREF:
      if (!type.piVal) return E_POINTER;
      *out = *type.piVal;
      return S_OK;
    case VT_I4 | VT_BYREF:
      if (!type.plVal) return E_POINTER;
      *out = *type.plVal;
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

TreeNode::TreeNode(LONG type, std::shared_ptr<DocumentLink> link) : type_(type), link_(std::move(link)) {}

TreeNode::~TreeNode() { DropAllChildren(); }

void TreeNode::Insert(Child child) {
  if (child.node) child.node->parents_.push_back(this);
  if (child.key.kind != ChildKey::Kind::None) {
    for (size_t i = 0; i < children_.size(); ++i) {
      if (children_[i].key.Matches(child.key)) {
        // The new child takes the old one's place, so a reload under the same keys adds nothing.
        Child old = std::move(children_[i]);
        children_[i] = std::move(child);
        if (old.node) {
          auto& p = old.node->parents_;
          if (auto it = std::find(p.begin(), p.end(), this); it != p.end()) p.erase(it);
        }
        return;
      }
    }
  }
  children_.push_back(std::move(child));
}

void TreeNode::RemoveAt(size_t position) {
  Child old = std::move(children_[position]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  if (old.node) {
    auto& p = old.node->parents_;
    if (auto it = std::find(p.begin(), p.end(), this); it != p.end()) p.erase(it);
  }
  // `old` releases the child here, after the list no longer names it.
}

bool TreeNode::IsSelfOrAncestor(const TreeNode* node) const {
  // Walks up from this node: attaching an ancestor below would make a cycle of references.
  std::vector<const TreeNode*> pending{this};
  std::vector<const TreeNode*> seen;
  while (!pending.empty()) {
    const TreeNode* n = pending.back();
    pending.pop_back();
    if (n == node) return true;
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
    seen.push_back(n);
    for (const TreeNode* p : n->parents_) pending.push_back(p);
  }
  return false;
}

HRESULT TreeNode::FindChild(const VARIANT& index, VARIANT* descriptor, VARIANT* parentIndex, IDispatch** child) {
  if (descriptor) VariantInit(descriptor);
  if (parentIndex) VariantInit(parentIndex);
  if (!child) return E_POINTER;
  *child = nullptr;
  ChildKey key;
  if (HRESULT hr = ParseChildKey(index, &key); FAILED(hr)) return hr;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!children_[i].key.Matches(key)) continue;
    *child = children_[i].object.CopyOut();
    if (descriptor && children_[i].placement) {
      descriptor->vt = VT_DISPATCH;
      descriptor->pdispVal = children_[i].placement.CopyOut();
    }
    if (parentIndex) {
      parentIndex->vt = VT_I4;
      parentIndex->lVal = static_cast<LONG>(i);
    }
    return S_OK;
  }
  return S_FALSE;
}

HRESULT TreeNode::MakeChild(const VARIANT& index, const VARIANT& typeValue, VARIANT_BOOL isProtected,
                            VARIANT* descriptor, IDispatch** child) {
  if (descriptor) VariantInit(descriptor);
  if (child) *child = nullptr;
  ChildKey key;
  if (HRESULT hr = ParseChildKey(index, &key); FAILED(hr)) return hr;
  LONG type = 0;
  if (HRESULT hr = ParseChildType(typeValue, &type); FAILED(hr)) return hr;
  ComPtr<IDispatch> object;
  if (HRESULT hr = MakeTreeObject(type, link_, &object); FAILED(hr)) return hr;
  try {
    Child entry;
    entry.key = key;
    entry.object = object;
    entry.node = TreeNodeOf(object.get());
    entry.type = type;
    entry.isProtected = isProtected != VARIANT_FALSE;
    TreeNode* made = entry.node;
    Insert(std::move(entry));
    ChildMade(key, made);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (child) *child = object.Detach();
  return S_OK;
}

HRESULT TreeNode::AttachChild(const VARIANT& index, IDispatch* childObject, VARIANT_BOOL isProtected,
                              VARIANT* descriptor) {
  if (descriptor) VariantInit(descriptor);
  if (!childObject) return E_POINTER;
  ChildKey key;
  if (HRESULT hr = ParseChildKey(index, &key); FAILED(hr)) return hr;
  TreeNode* node = TreeNodeOf(childObject);
  if (node && IsSelfOrAncestor(node)) return E_INVALIDARG;
  ComPtr<IDispatch> placement;
  if (HRESULT hr = MakePlacement(&placement); FAILED(hr)) return hr;
  try {
    Child entry;
    entry.key = key;
    entry.object = ComPtr<IDispatch>(childObject);
    entry.node = node;
    entry.type = node ? node->type() : 0;
    entry.isProtected = isProtected != VARIANT_FALSE;
    entry.placement = placement;
    Insert(std::move(entry));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (descriptor) {
    descriptor->vt = VT_DISPATCH;
    descriptor->pdispVal = placement.Detach();
  }
  return S_OK;
}

HRESULT TreeNode::DropChild(const VARIANT& index) {
  ChildKey key;
  if (HRESULT hr = ParseChildKey(index, &key); FAILED(hr)) return hr;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!children_[i].key.Matches(key)) continue;
    if (children_[i].isProtected) return E_ACCESSDENIED;
    RemoveAt(i);
    return S_OK;
  }
  return S_FALSE;
}

HRESULT TreeNode::DropUnprotectedChildren() {
  for (size_t i = children_.size(); i-- > 0;)
    if (!children_[i].isProtected) RemoveAt(i);
  return S_OK;
}

void TreeNode::DropAllChildren() {
  while (!children_.empty()) RemoveAt(children_.size() - 1);
}

HRESULT TreeNode::CountChildren(LONG* count) const {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(children_.size());
  return S_OK;
}

HRESULT TreeNode::ChildAt(LONG position, VARIANT* index, LONG* type, IDispatch** child) const {
  if (index) VariantInit(index);
  if (type) *type = 0;
  if (child) *child = nullptr;
  if (position < 0 || static_cast<size_t>(position) >= children_.size()) return E_INVALIDARG;
  const Child& c = children_[static_cast<size_t>(position)];
  if (index) {
    Variant key = c.key.ToVariant();
    key.Detach(index);
  }
  if (type) *type = c.type;
  if (child) *child = c.object.CopyOut();
  return S_OK;
}

HRESULT TreeNode::PlacementAt(LONG position, IDispatch** placement) const {
  if (!placement) return E_POINTER;
  *placement = nullptr;
  if (position < 0 || static_cast<size_t>(position) >= children_.size()) return E_INVALIDARG;
  const Child& c = children_[static_cast<size_t>(position)];
  if (!c.placement) return S_FALSE;
  *placement = c.placement.CopyOut();
  return S_OK;
}

HRESULT TreeNode::Take(IDispatch* object) {
  if (!object) return E_POINTER;
  TreeNode* node = TreeNodeOf(object);
  if (!node) return E_INVALIDARG;
  bool mine = false;
  for (const Child& c : children_) mine = mine || c.node == node;
  if (!mine) return E_INVALIDARG;
  // Copy: leaving a parent changes the list being walked.
  std::vector<TreeNode*> others;
  for (TreeNode* p : node->parents_)
    if (p != this) others.push_back(p);
  for (TreeNode* p : others) {
    for (size_t i = p->children_.size(); i-- > 0;)
      if (p->children_[i].node == node) p->RemoveAt(i);
  }
  return S_OK;
}

}  // namespace lumen::engine
