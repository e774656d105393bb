#include "attribute_set.h"

#include <new>

#include "oleauto/enum_variant.h"

namespace lumen::engine {

std::u16string FoldName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return folded;
}

AttributeSet::Entry* AttributeSet::FindEntry(std::u16string_view folded) {
  for (Entry& e : entries_)
    if (e.folded == folded) return &e;
  return nullptr;
}

const AttributeSet::Entry* AttributeSet::FindEntry(std::u16string_view folded) const {
  for (const Entry& e : entries_)
    if (e.folded == folded) return &e;
  return nullptr;
}

const VARIANT* AttributeSet::Find(std::u16string_view name) const {
  const Entry* e = FindEntry(FoldName(name));
  return e ? &e->value : nullptr;
}

HRESULT AttributeSet::Get(BSTR name, VARIANT* type, VARIANT* value) const {
  if (value) VariantInit(value);
  if (type) VariantInit(type);
  if (!value) return E_POINTER;
  std::u16string_view view = BstrView(name);
  if (view.empty()) return E_INVALIDARG;
  const Entry* e = FindEntry(FoldName(view));
  if (!e) return E_INVALIDARG;
  HRESULT hr = VariantCopy(value, &e->value);
  if (FAILED(hr)) return hr;
  if (type) {
    type->vt = VT_I4;
    type->lVal = e->flags;
  }
  return S_OK;
}

HRESULT AttributeSet::Put(BSTR name, const VARIANT& value, LONG flags) {
  std::u16string_view view = BstrView(name);
  if (view.empty()) return E_INVALIDARG;
  try {
    Variant copy;
    HRESULT hr = VariantCopyInd(&copy, &value);
    if (FAILED(hr)) return hr;
    std::u16string folded = FoldName(view);
    if (Entry* e = FindEntry(folded)) {
      e->value = std::move(copy);
      e->flags = flags;
      return S_OK;
    }
    entries_.push_back(Entry{std::u16string(view), std::move(folded), std::move(copy), flags});
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT AttributeSet::Remove(BSTR name) {
  std::u16string_view view = BstrView(name);
  if (view.empty()) return E_INVALIDARG;
  std::u16string folded = FoldName(view);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->folded == folded) {
      entries_.erase(it);
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT AttributeSet::NewEnum(IUnknown** enumerator) const {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  std::vector<Variant> names;
  try {
    names.reserve(entries_.size());
    for (const Entry& e : entries_) names.emplace_back(Variant(Bstr(std::u16string_view(e.name))));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  IEnumVARIANT* walk = VariantEnumerator::Create(std::move(names));
  if (!walk) return E_OUTOFMEMORY;
  *enumerator = walk;
  return S_OK;
}

}  // namespace lumen::engine
