// PROPVARIANT's own calls: clearing, freeing arrays, and deep copies.
#include <new>

#include "storage/property_values.h"

// Frees what the value owns according to its type, then resets it to the empty variant, so a
// second clear does nothing. The type tag must match the union member in use, since it alone
// selects what is freed.
HRESULT PropVariantClear(PROPVARIANT* v) {
  if (!v) return S_OK;
  switch (v->vt) {
    case VT_LPSTR:
      CoTaskMemFree(v->pszVal);
      break;
    case VT_LPWSTR:
      CoTaskMemFree(v->pwszVal);
      break;
    case VT_CLSID:
      CoTaskMemFree(v->puuid);
      break;
    case VT_BLOB:
    case VT_BLOB_OBJECT:
      CoTaskMemFree(v->blob.pBlobData);
      break;
    case VT_CF:
      // The inner block goes first, because its pointer lives inside the outer one.
      if (v->pclipdata) CoTaskMemFree(v->pclipdata->pClipData);
      CoTaskMemFree(v->pclipdata);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_STREAM:
    case VT_STREAMED_OBJECT:
    case VT_STORAGE:
    case VT_STORED_OBJECT:
      if (v->punkVal) v->punkVal->Release();
      break;
    case VT_VECTOR | VT_LPSTR:
      for (ULONG i = 0; i < v->calpstr.cElems; ++i) CoTaskMemFree(v->calpstr.pElems[i]);
      CoTaskMemFree(v->calpstr.pElems);
      break;
    case VT_VECTOR | VT_LPWSTR:
      for (ULONG i = 0; i < v->calpwstr.cElems; ++i) CoTaskMemFree(v->calpwstr.pElems[i]);
      CoTaskMemFree(v->calpwstr.pElems);
      break;
    case VT_VECTOR | VT_VARIANT:
      // Elements can own memory of their own, even further vectors, so each is cleared recursively
      // before the array goes.
      for (ULONG i = 0; i < v->capropvar.cElems; ++i) PropVariantClear(&v->capropvar.pElems[i]);
      CoTaskMemFree(v->capropvar.pElems);
      break;
    default:
      // Vectors of plain numbers own just their block, and the counted arrays share one layout, so
      // the pointer can be read through cai whatever the element type.
      if (v->vt & VT_VECTOR) CoTaskMemFree(v->cai.pElems);
      break;
  }
  *v = PROPVARIANT{};
  return S_OK;
}

// Clears the elements but leaves the array itself to the caller. A null array is accepted when
// count is 0.
HRESULT FreePropVariantArray(ULONG count, PROPVARIANT* values) {
  if (!values && count) return E_INVALIDARG;
  for (ULONG i = 0; i < count; ++i) PropVariantClear(&values[i]);
  return S_OK;
}

namespace {

using lumen::storage::AllocNarrow;
using lumen::storage::AllocWide;
using lumen::storage::TaskAlloc;
using lumen::storage::WideLength;

bool CopyClipData(const CLIPDATA& src, CLIPDATA** out) {
  *out = TaskAlloc<CLIPDATA>(1);
  if (!*out) return false;
  **out = src;
  // cbSize also counts the 4-byte format tag, so a cbSize of 20 means 16 bytes of data. Values
  // below 4 are taken as no data, which avoids wrapping below zero.
  ULONG n = src.cbSize >= 4 ? src.cbSize - 4 : 0;
  (*out)->pClipData = TaskAlloc<BYTE>(n);
  if (!(*out)->pClipData) {
    CoTaskMemFree(*out);
    return false;
  }
  if (n) std::memcpy((*out)->pClipData, src.pClipData, n);
  return true;
}

// Vectors of texts and of variants: each element is copied deeply. `out` holds the source's fields.
HRESULT CopyDeepVector(const PROPVARIANT& src, PROPVARIANT* out) {
  ULONG n = src.cai.cElems;
  size_t element = src.vt == (VT_VECTOR | VT_VARIANT) ? sizeof(PROPVARIANT) : sizeof(void*);
  // An empty vector still gets a 1-byte block, so a null pointer can mean nothing but failure.
  void* elems = CoTaskMemAlloc(n ? n * element : 1);
  bool ok = elems != nullptr;
  // The count restarts at 0 and grows as elements are finished. If the third of five fails, it
  // stands at 2, and PropVariantClear frees those two without touching the uninitialized slots
  // behind them.
  out->cai.cElems = 0;
  out->cai.pElems = static_cast<SHORT*>(elems);
  for (ULONG i = 0; ok && i < n; ++i) {
    if (src.vt == (VT_VECTOR | VT_LPSTR)) {
      // A null text inside a vector is copied as an empty one, whereas a single null text stays
      // null in PropVariantCopy.
      ok = (out->calpstr.pElems[i] = AllocNarrow(src.calpstr.pElems[i] ? src.calpstr.pElems[i] : "")) != nullptr;
    } else if (src.vt == (VT_VECTOR | VT_LPWSTR)) {
      const char16_t* w = src.calpwstr.pElems[i] ? src.calpwstr.pElems[i] : u"";
      ok = (out->calpwstr.pElems[i] = AllocWide(std::u16string(w, WideLength(w)))) != nullptr;
    } else {
      ok = SUCCEEDED(PropVariantCopy(&out->capropvar.pElems[i], &src.capropvar.pElems[i]));
    }
    if (ok) out->cai.cElems = i + 1;
  }
  if (ok) return S_OK;
  PropVariantClear(out);
  return E_OUTOFMEMORY;
}

// Vectors of numbers: one block of the elements' size.
HRESULT CopyPlainVector(const PROPVARIANT& src, PROPVARIANT* out) {
  VARTYPE base = src.vt & ~VT_VECTOR;
  // The element width follows from the base type: three VT_FILETIME elements take 24 bytes, three
  // VT_I2 elements take 6.
  size_t element = base == VT_I2 || base == VT_UI2 || base == VT_BOOL ? 2
                   : base == VT_I1 || base == VT_UI1                  ? 1
                   : base == VT_R8 || base == VT_FILETIME || base == VT_I8 || base == VT_UI8 || base == VT_CY ||
                           base == VT_DATE
                       ? 8
                       : 4;
  void* elems = CoTaskMemAlloc(src.cai.cElems ? src.cai.cElems * element : 1);
  if (!elems) return E_OUTOFMEMORY;
  if (src.cai.cElems) std::memcpy(elems, src.cai.pElems, src.cai.cElems * element);
  out->cai.pElems = static_cast<SHORT*>(elems);
  return S_OK;
}

}  // namespace

// Builds the copy in a local and assigns dest at the end, so a failure leaves dest as it was. The
// old content of dest is overwritten without being freed; a caller that reuses a variant clears it
// first.
HRESULT PropVariantCopy(PROPVARIANT* dest, const PROPVARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  // The flat copy already finishes plain numbers. For the other types it still holds the source's
  // pointers, which the cases below must replace or add a reference to, or both variants would
  // free the same memory.
  PROPVARIANT out = *src;
  bool ok = true;
  switch (src->vt) {
    case VT_LPSTR:
      ok = !src->pszVal || (out.pszVal = AllocNarrow(src->pszVal)) != nullptr;
      break;
    case VT_LPWSTR:
      ok = !src->pwszVal || (out.pwszVal = AllocWide(std::u16string(src->pwszVal, WideLength(src->pwszVal))));
      break;
    case VT_CLSID:
      if (src->puuid) {
        out.puuid = TaskAlloc<CLSID>(1);
        ok = out.puuid != nullptr;
        if (ok) *out.puuid = *src->puuid;
      }
      break;
    case VT_BLOB:
    case VT_BLOB_OBJECT:
      out.blob.pBlobData = TaskAlloc<BYTE>(src->blob.cbSize);
      ok = out.blob.pBlobData != nullptr;
      if (ok && src->blob.cbSize) std::memcpy(out.blob.pBlobData, src->blob.pBlobData, src->blob.cbSize);
      break;
    case VT_CF:
      ok = !src->pclipdata || CopyClipData(*src->pclipdata, &out.pclipdata);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_STREAM:
    case VT_STREAMED_OBJECT:
    case VT_STORAGE:
    case VT_STORED_OBJECT:
      // Interfaces are shared, not duplicated: both variants refer to the same object, and each
      // later releases its own reference.
      if (out.punkVal) out.punkVal->AddRef();
      break;
    case VT_VECTOR | VT_LPSTR:
    case VT_VECTOR | VT_LPWSTR:
    case VT_VECTOR | VT_VARIANT:
      if (FAILED(CopyDeepVector(*src, &out))) return E_OUTOFMEMORY;
      break;
    default:
      if (src->vt & VT_VECTOR) {
        if (FAILED(CopyPlainVector(*src, &out))) return E_OUTOFMEMORY;
      } else if (src->vt == VT_BSTR || src->vt > VT_CLSID) {
        return DISP_E_BADVARTYPE;
      }
      break;
  }
  if (!ok) return E_OUTOFMEMORY;
  *dest = out;
  return S_OK;
}
