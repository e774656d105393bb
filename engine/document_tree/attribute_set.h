// The attributes of a node, a block or a free-standing set: named VARIANT values with the flags they
// were put with, kept in the order their names were first put. Names compare without regard to ASCII
// case and keep the case of their first put.
#pragma once

#include <string>
#include <vector>

#include "oleauto/variant.h"

namespace lumen::engine {

class AttributeSet {
 public:
  // E_INVALIDARG for a null or empty name, or a name this set does not hold (Value is then VT_EMPTY).
  // Type and Value are out parameters: whatever they held is not freed.
  HRESULT Get(BSTR name, VARIANT* type, VARIANT* value) const;
  // Stores a copy of the value (by-reference values as what they point to).
  HRESULT Put(BSTR name, const VARIANT& value, LONG flags);
  // S_FALSE when the name is not held.
  HRESULT Remove(BSTR name);
  void Clear() { entries_.clear(); }
  LONG Count() const { return static_cast<LONG>(entries_.size()); }
  // An IEnumVARIANT over the names.
  HRESULT NewEnum(IUnknown** enumerator) const;

  // For readers inside the engine: the value of a name, or null.
  const VARIANT* Find(std::u16string_view name) const;

  struct Entry {
    std::u16string name;
    std::u16string folded;
    Variant value;
    LONG flags = 0;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  Entry* FindEntry(std::u16string_view folded);
  const Entry* FindEntry(std::u16string_view folded) const;

  std::vector<Entry> entries_;
};

// ASCII letters folded to lower case, for names that compare without regard to case.
std::u16string FoldName(std::u16string_view name);

}  // namespace lumen::engine
