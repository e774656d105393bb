// Property sets as streams of a storage: PROPVARIANT values decoded from and encoded into the
// property-set format, IPropertyStorage over one section, and IPropertySetStorage over a storage.
#include "storage/property_storage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "com/snapshot_enumerator.h"
#include "kernel/unicode.h"
#include "storage/property_set_format.h"
#include "storage/storage_impl.h"

namespace lumen::storage {

using cfb::PutU16;
using cfb::PutU32;
using cfb::PutU64;
namespace ps = lumen::propset;

namespace {

// A property-set stream larger than this is no property set.
constexpr uint64_t kMaxSetBytes = 64ull << 20;

template <class T>
T* TaskAlloc(size_t count) {
  if (count == 0) count = 1;
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(CoTaskMemAlloc(count * sizeof(T)));
}

LPSTR AllocNarrow(const std::string& s) {
  LPSTR out = TaskAlloc<char>(s.size() + 1);
  if (!out) return nullptr;
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = 0;
  return out;
}

LPWSTR AllocWide(const std::u16string& s) {
  LPWSTR out = TaskAlloc<char16_t>(s.size() + 1);
  if (!out) return nullptr;
  std::copy(s.begin(), s.end(), out);
  out[s.size()] = 0;
  return out;
}

size_t WideLength(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// ---- Decoding --------------------------------------------------------------------------------------

// Reads values of one property; every read is checked against the bytes that remain.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size, uint32_t code_page) : p_(data), size_(size), cp_(code_page) {}

  bool Skip(size_t n) {
    if (n > size_ - at_) return false;
    at_ += n;
    return true;
  }
  bool Align4() { return Skip((4 - at_ % 4) % 4) || (at_ = size_, true); }
  bool U16(uint16_t* v) {
    if (size_ - at_ < 2) return false;
    *v = little_endian::U16(p_ + at_);
    at_ += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (size_ - at_ < 4) return false;
    *v = little_endian::U32(p_ + at_);
    at_ += 4;
    return true;
  }
  bool U64(uint64_t* v) {
    if (size_ - at_ < 8) return false;
    *v = little_endian::U64(p_ + at_);
    at_ += 8;
    return true;
  }
  bool Bytes(size_t n, const uint8_t** out) {
    if (n > size_ - at_) return false;
    *out = p_ + at_;
    at_ += n;
    return true;
  }
  size_t left() const { return size_ - at_; }

  // A string in the set's code page: byte count with the terminator, then the bytes.
  bool CodePageString(std::string* out) {
    uint32_t n;
    const uint8_t* b;
    if (!U32(&n) || !Bytes(n, &b)) return false;
    size_t len = n;
    if (cp_ == ps::kCodePageUnicode) {
      while (len >= 2 && b[len - 2] == 0 && b[len - 1] == 0) len -= 2;
    } else {
      while (len > 0 && b[len - 1] == 0) --len;
    }
    *out = ps::DecodeText(b, len, cp_);
    return true;
  }
  // UTF-16 text: character count with the terminator, then the characters.
  bool UnicodeString(std::u16string* out) {
    uint32_t n;
    const uint8_t* b;
    if (!U32(&n) || n > left() / 2 || !Bytes(static_cast<size_t>(n) * 2, &b)) return false;
    out->clear();
    for (uint32_t i = 0; i < n; ++i) out->push_back(static_cast<char16_t>(little_endian::U16(b + 2 * i)));
    while (!out->empty() && out->back() == 0) out->pop_back();
    return true;
  }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t at_ = 0;
  uint32_t cp_;
};

bool DecodeScalar(Reader& r, VARTYPE vt, PROPVARIANT* v, bool in_vector);

template <class T, class F>
bool DecodeVector(Reader& r, PropCountedArray<T>* array, size_t min_size, F&& each) {
  uint32_t count;
  if (!r.U32(&count)) return false;
  // Every element takes some bytes, so the count is bounded by what remains.
  if (min_size && count > r.left() / min_size) return false;
  array->cElems = 0;
  array->pElems = TaskAlloc<T>(count);
  if (!array->pElems) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!each(&array->pElems[i])) return false;
    array->cElems = i + 1;
  }
  return true;
}

// The stored size of a value held in the variant itself: 0 for none, -1 for a value stored apart.
int FixedSize(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
      return 0;
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_R4:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_FILETIME:
      return 8;
    default:
      return -1;
  }
}

bool DecodeFixed(Reader& r, int size, PROPVARIANT* v) {
  const uint8_t* b;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  switch (size) {
    case 0: return true;
    case 1: return r.Bytes(1, &b) && ((v->bVal = b[0]), true);
    case 2: return r.U16(&u16) && ((v->uiVal = u16), true);
    case 4: return r.U32(&u32) && ((v->ulVal = u32), true);
    default: return r.U64(&u64) && ((v->uhVal.QuadPart = u64), true);
  }
}

bool DecodeClipData(Reader& r, PROPVARIANT* v) {
  const uint8_t* b;
  uint32_t size, format;
  if (!r.U32(&size) || size < 4 || !r.U32(&format) || !r.Bytes(size - 4, &b)) return false;
  v->pclipdata = TaskAlloc<CLIPDATA>(1);
  if (!v->pclipdata) return false;
  v->pclipdata->cbSize = size;
  v->pclipdata->ulClipFmt = static_cast<LONG>(format);
  v->pclipdata->pClipData = TaskAlloc<BYTE>(size - 4);
  if (!v->pclipdata->pClipData) return false;
  std::memcpy(v->pclipdata->pClipData, b, size - 4);
  return true;
}

// Values the variant points to: a class id, texts, blobs and clipboard data.
bool DecodeAllocated(Reader& r, VARTYPE vt, PROPVARIANT* v, bool in_vector) {
  const uint8_t* b;
  uint32_t u32;
  switch (vt) {
    case VT_CLSID:
      if (!r.Bytes(16, &b)) return false;
      v->puuid = TaskAlloc<CLSID>(1);
      if (!v->puuid) return false;
      *v->puuid = cfb::GetGuid(b);
      return true;
    case VT_LPSTR: {
      std::string s;
      if (!r.CodePageString(&s)) return false;
      v->pszVal = AllocNarrow(s);
      if (!v->pszVal) return false;
      if (in_vector) r.Align4();
      return true;
    }
    case VT_LPWSTR: {
      std::u16string s;
      if (!r.UnicodeString(&s)) return false;
      v->pwszVal = AllocWide(s);
      if (!v->pwszVal) return false;
      if (in_vector) r.Align4();
      return true;
    }
    case VT_BLOB:
      if (!r.U32(&u32) || !r.Bytes(u32, &b)) return false;
      v->blob.pBlobData = TaskAlloc<BYTE>(u32);
      if (!v->blob.pBlobData) return false;
      std::memcpy(v->blob.pBlobData, b, u32);
      v->blob.cbSize = u32;
      return true;
    case VT_CF:
      return DecodeClipData(r, v);
    default:
      return false;
  }
}

// A vector of variants: each element carries its own type, scalars only.
bool DecodeVariantVector(Reader& r, PROPVARIANT* v) {
  return DecodeVector(r, &v->capropvar, 4, [&](PROPVARIANT* e) {
    *e = PROPVARIANT{};
    uint32_t type;
    if (!r.U32(&type)) return false;
    VARTYPE inner = static_cast<VARTYPE>(type);
    // Variants hold scalars; nested vectors are no part of the sets met here.
    if (inner & VT_VECTOR) return false;
    if (!DecodeScalar(r, inner, e, true)) return false;
    e->vt = inner;
    r.Align4();
    return true;
  });
}

bool DecodeVectorValue(Reader& r, VARTYPE vt, PROPVARIANT* v) {
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  switch (vt) {
    case VT_VECTOR | VT_I2:
    case VT_VECTOR | VT_UI2:
    case VT_VECTOR | VT_BOOL:
      return DecodeVector(r, &v->caui, 2, [&](USHORT* e) { return r.U16(&u16) && ((*e = u16), true); });
    case VT_VECTOR | VT_I4:
    case VT_VECTOR | VT_UI4:
      return DecodeVector(r, &v->caul, 4, [&](ULONG* e) { return r.U32(&u32) && ((*e = u32), true); });
    case VT_VECTOR | VT_R8:
      return DecodeVector(r, &v->cadbl, 8, [&](DOUBLE* e) {
        if (!r.U64(&u64)) return false;
        std::memcpy(e, &u64, 8);
        return true;
      });
    case VT_VECTOR | VT_FILETIME:
      return DecodeVector(r, &v->cafiletime, 8, [&](FILETIME* e) {
        if (!r.U64(&u64)) return false;
        *e = FILETIME{static_cast<DWORD>(u64), static_cast<DWORD>(u64 >> 32)};
        return true;
      });
    case VT_VECTOR | VT_LPSTR:
      return DecodeVector(r, &v->calpstr, 4, [&](LPSTR* e) {
        PROPVARIANT one;
        if (!DecodeScalar(r, VT_LPSTR, &one, true)) return false;
        *e = one.pszVal;
        return true;
      });
    case VT_VECTOR | VT_LPWSTR:
      return DecodeVector(r, &v->calpwstr, 4, [&](LPWSTR* e) {
        PROPVARIANT one;
        if (!DecodeScalar(r, VT_LPWSTR, &one, true)) return false;
        *e = one.pwszVal;
        return true;
      });
    case VT_VECTOR | VT_VARIANT:
      return DecodeVariantVector(r, v);
    default:
      return false;
  }
}

bool DecodeScalar(Reader& r, VARTYPE vt, PROPVARIANT* v, bool in_vector) {
  *v = PROPVARIANT{};
  // A vector carries its type from the start, so that clearing frees whatever was decoded.
  if (vt & VT_VECTOR) {
    v->vt = vt;
    return DecodeVectorValue(r, vt, v);
  }
  const int size = FixedSize(vt);
  if (!(size >= 0 ? DecodeFixed(r, size, v) : DecodeAllocated(r, vt, v, in_vector))) return false;
  v->vt = vt;
  return true;
}

}  // namespace

// ---- PROPVARIANT helpers ---------------------------------------------------------------------------

}  // namespace lumen::storage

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
      for (ULONG i = 0; i < v->capropvar.cElems; ++i) PropVariantClear(&v->capropvar.pElems[i]);
      CoTaskMemFree(v->capropvar.pElems);
      break;
    default:
      if (v->vt & VT_VECTOR) CoTaskMemFree(v->cai.pElems);
      break;
  }
  *v = PROPVARIANT{};
  return S_OK;
}

HRESULT FreePropVariantArray(ULONG count, PROPVARIANT* values) {
  if (!values && count) return E_INVALIDARG;
  for (ULONG i = 0; i < count; ++i) PropVariantClear(&values[i]);
  return S_OK;
}

namespace {

using lumen::storage::AllocNarrow;
using lumen::storage::AllocWide;
using lumen::storage::TaskAlloc;

bool CopyClipData(const CLIPDATA& src, CLIPDATA** out) {
  *out = TaskAlloc<CLIPDATA>(1);
  if (!*out) return false;
  **out = src;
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
  void* elems = CoTaskMemAlloc(n ? n * element : 1);
  bool ok = elems != nullptr;
  out->cai.cElems = 0;
  out->cai.pElems = static_cast<SHORT*>(elems);
  for (ULONG i = 0; ok && i < n; ++i) {
    if (src.vt == (VT_VECTOR | VT_LPSTR)) {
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

HRESULT PropVariantCopy(PROPVARIANT* dest, const PROPVARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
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

namespace lumen::storage {
namespace {

// ---- Encoding --------------------------------------------------------------------------------------

class Writer {
 public:
  explicit Writer(uint32_t code_page) : cp_(code_page) {}
  void U16(uint16_t v) {
    uint8_t b[2];
    PutU16(b, v);
    out.insert(out.end(), b, b + 2);
  }
  void U32(uint32_t v) {
    uint8_t b[4];
    PutU32(b, v);
    out.insert(out.end(), b, b + 4);
  }
  void U64(uint64_t v) {
    uint8_t b[8];
    PutU64(b, v);
    out.insert(out.end(), b, b + 8);
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void Align4() {
    while (out.size() % 4) out.push_back(0);
  }
  void CodePageString(const char* utf8) {
    std::vector<uint8_t> text = ps::EncodeText(utf8 ? utf8 : "", cp_);
    size_t terminator = cp_ == ps::kCodePageUnicode ? 2 : 1;
    U32(static_cast<uint32_t>(text.size() + terminator));
    Bytes(text.data(), text.size());
    out.insert(out.end(), terminator, 0);
  }
  void UnicodeString(const char16_t* s) {
    size_t n = s ? WideLength(s) : 0;
    U32(static_cast<uint32_t>(n + 1));
    for (size_t i = 0; i < n; ++i) U16(s[i]);
    U16(0);
  }
  std::vector<uint8_t> out;

 private:
  uint32_t cp_;
};

// Whether a value can go into a set, and its bytes after the type word.
bool EncodeValue(Writer& w, const PROPVARIANT& v, bool in_vector);

void EncodeFixed(Writer& w, int size, const PROPVARIANT& v) {
  switch (size) {
    case 0: return;
    case 1: w.Bytes(&v.bVal, 1); return;
    case 2: w.U16(v.uiVal); return;
    case 4: w.U32(v.ulVal); return;
    default: w.U64(v.uhVal.QuadPart); return;
  }
}

// Values the variant points to: a class id, texts, blobs and clipboard data.
bool EncodeAllocated(Writer& w, const PROPVARIANT& v, bool in_vector) {
  switch (v.vt) {
    case VT_CLSID: {
      if (!v.puuid) return false;
      uint8_t b[16];
      cfb::PutGuid(b, *v.puuid);
      w.Bytes(b, 16);
      return true;
    }
    case VT_LPSTR:
      w.CodePageString(v.pszVal);
      if (in_vector) w.Align4();
      return true;
    case VT_LPWSTR:
      w.UnicodeString(v.pwszVal);
      if (in_vector) w.Align4();
      return true;
    case VT_BLOB:
      if (!v.blob.pBlobData && v.blob.cbSize) return false;
      w.U32(v.blob.cbSize);
      w.Bytes(v.blob.pBlobData, v.blob.cbSize);
      return true;
    case VT_CF:
      if (!v.pclipdata || v.pclipdata->cbSize < 4) return false;
      w.U32(v.pclipdata->cbSize);
      w.U32(static_cast<uint32_t>(v.pclipdata->ulClipFmt));
      w.Bytes(v.pclipdata->pClipData, v.pclipdata->cbSize - 4);
      return true;
    default:
      return false;
  }
}

// Element i of a vector as a variant of the vector's base type; false for a type no vector here holds.
bool VectorElement(const PROPVARIANT& v, VARTYPE base, ULONG i, PROPVARIANT* e) {
  *e = PROPVARIANT{};
  e->vt = base;
  switch (base) {
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: e->uiVal = v.caui.pElems[i]; return true;
    case VT_I4:
    case VT_UI4: e->ulVal = v.caul.pElems[i]; return true;
    case VT_R8: e->dblVal = v.cadbl.pElems[i]; return true;
    case VT_FILETIME: e->filetime = v.cafiletime.pElems[i]; return true;
    case VT_LPSTR: e->pszVal = v.calpstr.pElems[i]; return true;
    case VT_LPWSTR: e->pwszVal = v.calpwstr.pElems[i]; return true;
    default: return false;
  }
}

// The count, then each element; a variant element carries its own type and holds a scalar only.
bool EncodeVectorValue(Writer& w, const PROPVARIANT& v) {
  VARTYPE base = v.vt & ~VT_VECTOR;
  ULONG n = v.cai.cElems;
  if (n && !v.cai.pElems) return false;
  w.U32(n);
  for (ULONG i = 0; i < n; ++i) {
    if (base == VT_VARIANT) {
      const PROPVARIANT& inner = v.capropvar.pElems[i];
      if (inner.vt & VT_VECTOR) return false;
      w.U32(inner.vt);
      if (!EncodeValue(w, inner, true)) return false;
      w.Align4();
      continue;
    }
    PROPVARIANT e;
    if (!VectorElement(v, base, i, &e) || !EncodeValue(w, e, true)) return false;
  }
  return true;
}

bool EncodeValue(Writer& w, const PROPVARIANT& v, bool in_vector) {
  if (v.vt & VT_VECTOR) return EncodeVectorValue(w, v);
  const int size = FixedSize(v.vt);
  if (size < 0) return EncodeAllocated(w, v, in_vector);
  EncodeFixed(w, size, v);
  return true;
}

bool Storable(const PROPVARIANT& v) {
  Writer w(ps::kCodePageUnicode);
  return EncodeValue(w, v, false);
}

// ---- The property storage --------------------------------------------------------------------------

struct OwnedValue {
  PROPVARIANT v{};
  OwnedValue() = default;
  OwnedValue(const OwnedValue&) = delete;
  OwnedValue& operator=(const OwnedValue&) = delete;
  ~OwnedValue() { PropVariantClear(&v); }
};

class PropertyStorageImpl final : public ComObject<IPropertyStorage> {
 public:
  PropertyStorageImpl(ComPtr<IStream> stream, const FMTID& fmtid, DWORD mode, DWORD flags)
      : stream_(std::move(stream)), fmtid_(fmtid), mode_(mode), flags_(flags) {}

  ~PropertyStorageImpl() override {
    if (dirty_) Flush();
  }

  // Loads this set's section from the stream; the other sections are kept as they are.
  HRESULT Load(bool must_exist) {
    values_.clear();
    names_.clear();
    return ReadSections(true, must_exist);
  }

  // Reads the stream's sections: the others are kept whole, ours is decoded when asked.
  HRESULT ReadSections(bool decode_ours, bool must_exist) {
    others_.clear();
    ours_index_ = -1;
    STATSTG st{};
    if (HRESULT hr = stream_->Stat(&st, STATFLAG_NONAME); FAILED(hr)) return hr;
    if (st.cbSize.QuadPart > kMaxSetBytes) return STG_E_INVALIDHEADER;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream_->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!bytes.empty()) {
      if (HRESULT hr = stream_->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got); FAILED(hr)) return hr;
      if (got != bytes.size()) return STG_E_READFAULT;
    }
    if (bytes.empty() && !must_exist) return S_OK;
    auto parsed = ps::Parse(bytes);
    if (!parsed) return STG_E_INVALIDHEADER;
    if (decode_ours) header_ = parsed->header;
    for (size_t i = 0; i < parsed->sections.size(); ++i) {
      const ps::SectionView& section = parsed->sections[i];
      if (section.fmtid == fmtid_ && ours_index_ < 0) {
        ours_index_ = static_cast<int>(i);
        if (decode_ours) {
          if (HRESULT hr = Decode(section); FAILED(hr)) return hr;
        }
        others_.push_back({section.fmtid, {}});
      } else {
        // Kept whole: its properties go back out as they came in.
        ps::Section keep;
        keep.fmtid = section.fmtid;
        for (const ps::PropertyView& p : section.properties) {
          ps::RawProperty raw;
          raw.id = p.id;
          raw.type = p.type;
          raw.value.assign(p.data, p.data + p.size);
          keep.properties.push_back(std::move(raw));
        }
        others_.push_back(std::move(keep));
      }
    }
    if (must_exist && ours_index_ < 0) return STG_E_FILENOTFOUND;
    return S_OK;
  }

  void StartEmpty(const CLSID* clsid) {
    code_page_ = (flags_ & PROPSETFLAG_ANSI) ? ps::kCodePageWindows1252 : ps::kCodePageUnicode;
    if (clsid) clsid_ = *clsid;
    dirty_ = true;
  }

  // Makes this set the second section of a stream that holds the document summary first.
  void PlaceAfter(const FMTID& first) {
    if (ours_index_ >= 0) return;
    bool have_first = false;
    for (const auto& s : others_) have_first |= s.fmtid == first;
    if (!have_first) others_.insert(others_.begin(), ps::Section{first, {{ps::kPidCodePage, VT_I2, {0xB0, 0x04}}}});
    ours_index_ = static_cast<int>(others_.size());
    others_.push_back({fmtid_, {}});
  }

  HRESULT ReadMultiple(ULONG cpspec, const PROPSPEC rgpspec[], PROPVARIANT rgpropvar[]) override {
    if (cpspec && (!rgpspec || !rgpropvar)) return STG_E_INVALIDPOINTER;
    if (!CanRead()) return STG_E_ACCESSDENIED;
    bool any = false;
    for (ULONG i = 0; i < cpspec; ++i) rgpropvar[i] = PROPVARIANT{};
    for (ULONG i = 0; i < cpspec; ++i) {
      PROPID id;
      if (!Resolve(rgpspec[i], &id)) continue;
      if (id == PID_CODEPAGE) {
        rgpropvar[i].vt = VT_I2;
        rgpropvar[i].iVal = static_cast<SHORT>(code_page_);
        any = true;
        continue;
      }
      auto it = values_.find(id);
      if (it == values_.end()) continue;
      if (HRESULT hr = PropVariantCopy(&rgpropvar[i], &it->second->v); FAILED(hr)) {
        FreePropVariantArray(i, rgpropvar);
        return hr;
      }
      any = true;
    }
    return any ? S_OK : S_FALSE;
  }

  HRESULT WriteMultiple(ULONG cpspec, const PROPSPEC rgpspec[], const PROPVARIANT rgpropvar[],
                        PROPID propidNameFirst) override {
    if (cpspec && (!rgpspec || !rgpropvar)) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    for (ULONG i = 0; i < cpspec; ++i) {
      if (rgpspec[i].ulKind == PRSPEC_LPWSTR && !rgpspec[i].lpwstr) return STG_E_INVALIDPOINTER;
      if (rgpspec[i].ulKind == PRSPEC_LPWSTR && propidNameFirst < PID_FIRST_USABLE) return STG_E_INVALIDPARAMETER;
      if (rgpspec[i].ulKind == PRSPEC_PROPID && (rgpspec[i].propid == PID_DICTIONARY)) return STG_E_INVALIDPARAMETER;
      if (rgpspec[i].ulKind != PRSPEC_LPWSTR && rgpspec[i].ulKind != PRSPEC_PROPID) return STG_E_INVALIDPARAMETER;
      if (!Storable(rgpropvar[i])) return STG_E_INVALIDPARAMETER;
    }
    try {
      for (ULONG i = 0; i < cpspec; ++i) {
        PROPID id;
        if (!Resolve(rgpspec[i], &id)) {
          id = std::max<PROPID>(propidNameFirst, NextFreeId());
          names_[id] = std::u16string(rgpspec[i].lpwstr, WideLength(rgpspec[i].lpwstr));
        }
        if (id == PID_CODEPAGE) {
          if (rgpropvar[i].vt != VT_I2 || !values_.empty()) return STG_E_INVALIDPARAMETER;
          code_page_ = static_cast<uint16_t>(rgpropvar[i].iVal);
          continue;
        }
        if (rgpropvar[i].vt == VT_EMPTY) {
          values_.erase(id);
          continue;
        }
        auto owned = std::make_unique<OwnedValue>();
        if (HRESULT hr = PropVariantCopy(&owned->v, &rgpropvar[i]); FAILED(hr)) return hr;
        values_[id] = std::move(owned);
      }
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    dirty_ = true;
    return S_OK;
  }

  HRESULT DeleteMultiple(ULONG cpspec, const PROPSPEC rgpspec[]) override {
    if (cpspec && !rgpspec) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    for (ULONG i = 0; i < cpspec; ++i) {
      PROPID id;
      if (Resolve(rgpspec[i], &id)) values_.erase(id);
    }
    dirty_ = true;
    return S_OK;
  }

  HRESULT ReadPropertyNames(ULONG cpropid, const PROPID rgpropid[], LPOLESTR rglpwstrName[]) override {
    if (cpropid && (!rgpropid || !rglpwstrName)) return STG_E_INVALIDPOINTER;
    bool any = false;
    for (ULONG i = 0; i < cpropid; ++i) {
      rglpwstrName[i] = nullptr;
      auto it = names_.find(rgpropid[i]);
      if (it == names_.end()) continue;
      rglpwstrName[i] = AllocWide(it->second);
      if (!rglpwstrName[i]) return STG_E_INSUFFICIENTMEMORY;
      any = true;
    }
    return any ? S_OK : S_FALSE;
  }

  HRESULT WritePropertyNames(ULONG cpropid, const PROPID rgpropid[], const LPOLESTR rglpwstrName[]) override {
    if (cpropid && (!rgpropid || !rglpwstrName)) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    for (ULONG i = 0; i < cpropid; ++i) {
      if (!rglpwstrName[i] || rgpropid[i] < PID_FIRST_USABLE) return STG_E_INVALIDPARAMETER;
      names_[rgpropid[i]] = std::u16string(rglpwstrName[i], WideLength(rglpwstrName[i]));
    }
    dirty_ = true;
    return S_OK;
  }

  HRESULT DeletePropertyNames(ULONG cpropid, const PROPID rgpropid[]) override {
    if (cpropid && !rgpropid) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    for (ULONG i = 0; i < cpropid; ++i) names_.erase(rgpropid[i]);
    dirty_ = true;
    return S_OK;
  }

  HRESULT Commit(DWORD) override { return dirty_ ? Flush() : S_OK; }

  HRESULT Revert() override {
    dirty_ = false;
    return Load(false);
  }

  HRESULT Enum(IEnumSTATPROPSTG** out) override;

  HRESULT SetTimes(const FILETIME*, const FILETIME*, const FILETIME*) override { return S_OK; }

  HRESULT SetClass(REFCLSID clsid) override {
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    clsid_ = clsid;
    dirty_ = true;
    return S_OK;
  }

  HRESULT Stat(STATPROPSETSTG* st) override {
    if (!st) return STG_E_INVALIDPOINTER;
    *st = STATPROPSETSTG{};
    st->fmtid = fmtid_;
    st->clsid = clsid_;
    st->grfFlags = code_page_ == ps::kCodePageUnicode ? PROPSETFLAG_DEFAULT : PROPSETFLAG_ANSI;
    st->dwOSVersion = header_.os_version;
    return S_OK;
  }

  struct Listed {
    PROPID id;
    VARTYPE vt;
    std::u16string name;
    bool named;
  };
  std::vector<Listed> List() const {
    std::vector<Listed> out;
    for (const auto& [id, value] : values_) {
      auto n = names_.find(id);
      out.push_back({id, value->v.vt, n == names_.end() ? std::u16string() : n->second, n != names_.end()});
    }
    return out;
  }

 private:
  bool CanRead() const { return (mode_ & 3) != STGM_WRITE; }
  bool CanWrite() const { return (mode_ & 3) != STGM_READ; }

  bool Resolve(const PROPSPEC& spec, PROPID* id) const {
    if (spec.ulKind == PRSPEC_PROPID) {
      *id = spec.propid;
      return true;
    }
    if (spec.ulKind != PRSPEC_LPWSTR || !spec.lpwstr) return false;
    std::u16string want(spec.lpwstr, WideLength(spec.lpwstr));
    for (const auto& [pid, name] : names_) {
      if (name.size() != want.size()) continue;
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) {
        auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        same = fold(name[i]) == fold(want[i]);
      }
      if (same) {
        *id = pid;
        return true;
      }
    }
    return false;
  }

  PROPID NextFreeId() const {
    PROPID next = PID_FIRST_USABLE;
    for (const auto& [id, v] : values_)
      if (id < 0x80000000u) next = std::max(next, id + 1);
    for (const auto& [id, n] : names_)
      if (id < 0x80000000u) next = std::max(next, id + 1);
    return next;
  }

  HRESULT Decode(const ps::SectionView& section) {
    code_page_ = ps::kCodePageWindows1252;
    for (const ps::PropertyView& p : section.properties) {
      if (p.id == ps::kPidCodePage && (p.type == VT_I2 || p.type == VT_UI2) && p.size >= 2)
        code_page_ = little_endian::U16(p.data);
    }
    for (const ps::PropertyView& p : section.properties) {
      if (p.id == ps::kPidCodePage) continue;
      if (p.id == ps::kPidDictionary) {
        DecodeDictionary(p);
        continue;
      }
      auto owned = std::make_unique<OwnedValue>();
      Reader r(p.data, p.size, code_page_);
      VARTYPE vt = static_cast<VARTYPE>(p.type);
      if (p.type > 0xFFFF || !DecodeScalar(r, vt, &owned->v, false)) {
        // A value of a type this layer does not carry, or one cut short, reads as absent.
        PropVariantClear(&owned->v);
        continue;
      }
      if (vt & VT_VECTOR) owned->v.vt = vt;
      values_[p.id] = std::move(owned);
    }
    return S_OK;
  }

  void DecodeDictionary(const ps::PropertyView& p) {
    Reader r(p.data, p.size, code_page_);
    uint32_t count;
    if (!r.U32(&count) || count > r.left() / 8) return;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t id, length;
      if (!r.U32(&id) || !r.U32(&length)) return;
      const uint8_t* b;
      if (code_page_ == ps::kCodePageUnicode) {
        if (length > r.left() / 2 || !r.Bytes(static_cast<size_t>(length) * 2, &b)) return;
        std::u16string name;
        for (uint32_t k = 0; k < length; ++k) name.push_back(static_cast<char16_t>(little_endian::U16(b + 2 * k)));
        while (!name.empty() && name.back() == 0) name.pop_back();
        names_[id] = name;
        r.Align4();
      } else {
        if (!r.Bytes(length, &b)) return;
        size_t n = length;
        while (n > 0 && b[n - 1] == 0) --n;
        names_[id] = Utf8ToUtf16(ps::DecodeText(b, n, code_page_));
      }
    }
  }

  HRESULT Flush() {
    // Another set of the same stream may have been written since this one was read.
    if (HRESULT hr = ReadSections(false, false); FAILED(hr) && hr != STG_E_INVALIDHEADER) return hr;
    if (ours_index_ < 0 && fmtid_ == FMTID_UserDefinedProperties) PlaceAfter(FMTID_DocSummaryInformation);
    std::vector<ps::RawProperty> props;
    if (!names_.empty()) {
      Writer w(code_page_);
      w.U32(static_cast<uint32_t>(names_.size()));
      for (const auto& [id, name] : names_) {
        w.U32(id);
        if (code_page_ == ps::kCodePageUnicode) {
          w.U32(static_cast<uint32_t>(name.size() + 1));
          for (char16_t c : name) w.U16(c);
          w.U16(0);
          w.Align4();
        } else {
          std::vector<uint8_t> text = ps::EncodeText(Utf16ToUtf8(name), code_page_);
          w.U32(static_cast<uint32_t>(text.size() + 1));
          w.Bytes(text.data(), text.size());
          w.out.push_back(0);
        }
      }
      props.push_back({ps::kPidDictionary, 0, std::move(w.out)});
    }
    {
      Writer w(code_page_);
      w.U16(static_cast<uint16_t>(code_page_));
      props.push_back({ps::kPidCodePage, VT_I2, std::move(w.out)});
    }
    for (const auto& [id, value] : values_) {
      Writer w(code_page_);
      if (!EncodeValue(w, value->v, false)) continue;
      props.push_back({id, value->v.vt, std::move(w.out)});
    }
    std::vector<ps::Section> sections = others_;
    ps::Section ours{fmtid_, std::move(props)};
    if (ours_index_ >= 0 && static_cast<size_t>(ours_index_) < sections.size()) {
      sections[ours_index_] = std::move(ours);
    } else {
      ours_index_ = static_cast<int>(sections.size());
      sections.push_back(std::move(ours));
      others_.push_back({fmtid_, {}});
    }
    ps::StreamHeader header = header_;
    header.clsid = clsid_;
    std::vector<uint8_t> bytes = ps::Encode(header, sections);
    LARGE_INTEGER zero{};
    if (HRESULT hr = stream_->Seek(zero, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
    ULONG put = 0;
    if (HRESULT hr = stream_->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &put); FAILED(hr)) return hr;
    ULARGE_INTEGER size;
    size.QuadPart = bytes.size();
    if (HRESULT hr = stream_->SetSize(size); FAILED(hr)) return hr;
    dirty_ = false;
    return S_OK;
  }

  ComPtr<IStream> stream_;
  FMTID fmtid_;
  DWORD mode_;
  DWORD flags_;
  CLSID clsid_{};
  uint32_t code_page_ = ps::kCodePageUnicode;
  ps::StreamHeader header_;
  std::map<PROPID, std::unique_ptr<OwnedValue>> values_;
  std::map<PROPID, std::u16string> names_;
  std::vector<ps::Section> others_;  // every section of the stream in order; ours is a placeholder
  int ours_index_ = -1;
  bool dirty_ = false;
};

struct PropertyItems : ArrayWhenCountedArguments<STG_E_INVALIDPOINTER> {
  using Item = STATPROPSTG;
  using Stored = PropertyStorageImpl::Listed;
  static HRESULT Hand(const Stored& e, Item* out) {
    out->propid = e.id;
    out->vt = e.vt;
    out->lpwstrName = nullptr;
    if (e.named && !(out->lpwstrName = AllocWide(e.name))) return STG_E_INSUFFICIENTMEMORY;
    return S_OK;
  }
  static void Take(Item& item) {
    CoTaskMemFree(item.lpwstrName);
    item.lpwstrName = nullptr;
  }
};
using PropertyEnum = SnapshotEnumerator<IEnumSTATPROPSTG, PropertyItems>;

HRESULT PropertyStorageImpl::Enum(IEnumSTATPROPSTG** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  try {
    *out = PropertyEnum::Create(List());
  } catch (const std::bad_alloc&) {
    *out = nullptr;
  }
  return *out ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

struct PropertySetItems : ArrayWhenCountedArguments<STG_E_INVALIDPOINTER> {
  using Item = STATPROPSETSTG;
  using Stored = STATPROPSETSTG;
  static HRESULT Hand(const Stored& stat, Item* out) {
    *out = stat;
    return S_OK;
  }
  static void Take(Item&) {}
};
using PropertySetEnumImpl = SnapshotEnumerator<IEnumSTATPROPSETSTG, PropertySetItems>;

class PropertySetStorageImpl final : public ComObject<IPropertySetStorage> {
 public:
  explicit PropertySetStorageImpl(ComPtr<IStorage> storage) : storage_(std::move(storage)) {}
  HRESULT Create(REFFMTID rfmtid, const CLSID* pclsid, DWORD flags, DWORD mode, IPropertyStorage** out) override {
    return PropertySetCreate(storage_.get(), rfmtid, pclsid, flags, mode, out);
  }
  HRESULT Open(REFFMTID rfmtid, DWORD mode, IPropertyStorage** out) override {
    return PropertySetOpen(storage_.get(), rfmtid, mode, out);
  }
  HRESULT Delete(REFFMTID rfmtid) override { return PropertySetDelete(storage_.get(), rfmtid); }
  HRESULT Enum(IEnumSTATPROPSETSTG** out) override { return PropertySetEnum(storage_.get(), out); }

 private:
  ComPtr<IStorage> storage_;
};

std::u16string StreamNameOf(const FMTID& fmtid) {
  OLECHAR name[32];
  FmtIdToPropStgName(&fmtid, name);
  return std::u16string(name);
}

}  // namespace

HRESULT PropertySetCreate(IStorage* storage, REFFMTID rfmtid, const CLSID* pclsid, DWORD flags, DWORD mode,
                          IPropertyStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (flags & PROPSETFLAG_NONSIMPLE) return STG_E_UNIMPLEMENTEDFUNCTION;
  if ((mode & 3) == STGM_READ) return STG_E_INVALIDFLAG;
  std::u16string name = StreamNameOf(rfmtid);
  const bool second = rfmtid == FMTID_UserDefinedProperties;
  ComPtr<IStream> stream;
  DWORD access = (mode & 3) == STGM_WRITE ? STGM_READWRITE : (mode & 3);
  HRESULT hr;
  if (second) {
    // The user-defined set is the second section of the document summary stream.
    hr = storage->OpenStream(name.c_str(), nullptr, access | STGM_SHARE_EXCLUSIVE, 0, stream.put());
    if (FAILED(hr)) hr = storage->CreateStream(name.c_str(), access | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put());
  } else {
    hr = storage->CreateStream(name.c_str(), access | STGM_SHARE_EXCLUSIVE | (mode & STGM_CREATE), 0, 0, stream.put());
  }
  if (FAILED(hr)) return hr;
  try {
    auto* ps = new PropertyStorageImpl(std::move(stream), rfmtid, mode, flags);
    ComPtr<IPropertyStorage> keep = ComPtr<IPropertyStorage>::Adopt(ps);
    if (second) {
      if (HRESULT h = ps->Load(false); FAILED(h)) return h;
      ps->PlaceAfter(FMTID_DocSummaryInformation);
    }
    ps->StartEmpty(pclsid);
    if (HRESULT h = ps->Commit(0); FAILED(h)) return h;
    *out = keep.Detach();
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

HRESULT PropertySetOpen(IStorage* storage, REFFMTID rfmtid, DWORD mode, IPropertyStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  std::u16string name = StreamNameOf(rfmtid);
  ComPtr<IStream> stream;
  DWORD access = mode & 3;
  if (HRESULT hr = storage->OpenStream(name.c_str(), nullptr, access | STGM_SHARE_EXCLUSIVE, 0, stream.put());
      FAILED(hr))
    return hr;
  try {
    auto* ps = new PropertyStorageImpl(std::move(stream), rfmtid, mode, 0);
    ComPtr<IPropertyStorage> keep = ComPtr<IPropertyStorage>::Adopt(ps);
    if (HRESULT hr = ps->Load(true); FAILED(hr)) return hr;
    *out = keep.Detach();
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

HRESULT PropertySetDelete(IStorage* storage, REFFMTID rfmtid) {
  std::u16string name = StreamNameOf(rfmtid);
  return storage->DestroyElement(name.c_str());
}

HRESULT PropertySetEnum(IStorage* storage, IEnumSTATPROPSETSTG** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  ComPtr<IEnumSTATSTG> elements;
  if (HRESULT hr = storage->EnumElements(0, nullptr, 0, elements.put()); FAILED(hr)) return hr;
  PropertySetEnumImpl::List list;
  STATSTG st;
  while (elements->Next(1, &st, nullptr) == S_OK) {
    FMTID fmtid;
    if (st.type == STGTY_STREAM && st.pwcsName && st.pwcsName[0] == 5 &&
        SUCCEEDED(PropStgNameToFmtId(st.pwcsName, &fmtid))) {
      ComPtr<IPropertyStorage> set;
      if (SUCCEEDED(PropertySetOpen(storage, fmtid, STGM_READ | STGM_SHARE_EXCLUSIVE, set.put()))) {
        STATPROPSETSTG stat;
        set->Stat(&stat);
        list.push_back(stat);
      }
    }
    CoTaskMemFree(st.pwcsName);
  }
  *out = PropertySetEnumImpl::Create(std::move(list));
  return *out ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

}  // namespace lumen::storage

using namespace lumen::storage;

HRESULT StgCreatePropSetStg(IStorage* pStorage, DWORD dwReserved, IPropertySetStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!pStorage) return STG_E_INVALIDPOINTER;
  if (dwReserved) return STG_E_INVALIDPARAMETER;
  try {
    *out = new PropertySetStorageImpl(lumen::ComPtr<IStorage>(pStorage));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

namespace {
// The 32 characters of the base-32 names of property-set streams.
constexpr char16_t kNameAlphabet[] = u"abcdefghijklmnopqrstuvwxyz012345";
}  // namespace

HRESULT FmtIdToPropStgName(const FMTID* pfmtid, LPOLESTR oszName) {
  if (!pfmtid || !oszName) return E_INVALIDARG;
  std::u16string name;
  if (*pfmtid == FMTID_SummaryInformation) {
    name = u"\x05SummaryInformation";
  } else if (*pfmtid == FMTID_DocSummaryInformation || *pfmtid == FMTID_UserDefinedProperties) {
    name = u"\x05" u"DocumentSummaryInformation";
  } else {
    // The 128 bits of the identifier as stored, five at a time from the lowest bit of the first byte.
    uint8_t bytes[16];
    lumen::cfb::PutGuid(bytes, *pfmtid);
    name = u"\x05";
    for (int i = 0; i < 26; ++i) {
      int bit = i * 5;
      uint32_t v = bytes[bit / 8] >> (bit % 8);
      if (bit / 8 + 1 < 16) v |= static_cast<uint32_t>(bytes[bit / 8 + 1]) << (8 - bit % 8);
      name.push_back(kNameAlphabet[v & 31]);
    }
  }
  std::copy(name.begin(), name.end(), oszName);
  oszName[name.size()] = 0;
  return S_OK;
}

HRESULT PropStgNameToFmtId(const LPOLESTR oszName, FMTID* pfmtid) {
  if (!oszName || !pfmtid) return E_INVALIDARG;
  std::u16string name(oszName, WideLength(oszName));
  if (name == u"\x05SummaryInformation") {
    *pfmtid = FMTID_SummaryInformation;
    return S_OK;
  }
  if (name == u"\x05" u"DocumentSummaryInformation") {
    *pfmtid = FMTID_DocSummaryInformation;
    return S_OK;
  }
  if (name.size() != 27 || name[0] != 5) return STG_E_INVALIDNAME;
  uint8_t bytes[16] = {};
  for (int i = 0; i < 26; ++i) {
    char16_t c = name[i + 1];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    const char16_t* at = std::char_traits<char16_t>::find(kNameAlphabet, 32, c);
    if (!at) return STG_E_INVALIDNAME;
    uint32_t v = static_cast<uint32_t>(at - kNameAlphabet);
    int bit = i * 5;
    bytes[bit / 8] |= static_cast<uint8_t>(v << (bit % 8));
    if (bit / 8 + 1 < 16) bytes[bit / 8 + 1] |= static_cast<uint8_t>(v >> (8 - bit % 8));
  }
  *pfmtid = lumen::cfb::GetGuid(bytes);
  return S_OK;
}
