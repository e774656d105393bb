// IEnumVARIANT, the enumerator that automation collections hand out from _NewEnum, and the snapshot
// policy that lets lumen::SnapshotEnumerator serve it over a list of values.
#pragma once

#include "com/snapshot_enumerator.h"
#include "oleauto/variant.h"

struct IEnumVARIANT : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00020404-0000-0000-C000-000000000046}");
  // Copies up to `count` values into `items` (each then owned by the caller); S_FALSE when fewer
  // were left.
  virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** copy) = 0;

 protected:
  ~IEnumVARIANT() = default;
};
inline constexpr IID IID_IEnumVARIANT = IEnumVARIANT::kIid;

namespace lumen {

// Items of an IEnumVARIANT: each value handed out is a deep copy.
struct VariantItems : ArrayOrSingleArguments<E_POINTER> {
  using Item = VARIANT;
  using Stored = Variant;
  static HRESULT Hand(const Stored& stored, Item* out) {
    VariantInit(out);
    return VariantCopy(out, &stored);
  }
  static void Take(Item& item) { VariantClear(&item); }
};

using VariantEnumerator = SnapshotEnumerator<IEnumVARIANT, VariantItems>;

}  // namespace lumen
