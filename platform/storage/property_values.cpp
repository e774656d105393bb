// PROPVARIANT values decoded from and encoded into the property-set format.
#include "storage/property_values.h"

#include <new>

#include "com/task_memory.h"

namespace lumen::storage {

namespace ps = lumen::propset;

// Copies into task memory, because PropVariantClear has to be able to free the result. Returns
// null when the allocation fails.
LPSTR AllocNarrow(const std::string& s) {
  LPSTR out = TaskAlloc<char>(s.size() + 1);
  if (!out) return nullptr;
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = 0;
  return out;
}

LPWSTR AllocWide(const std::u16string& s) { return TaskMemCopy(s); }

// Counts units up to the terminator, so u"ab" gives 2. The pointer must not be null; callers test
// it first.
size_t WideLength(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

namespace {

// Reads a count and then that many elements through each, which fills one slot and returns false
// on bad data. min_size is the least an element can take: with 20 bytes left and a minimum of 8, a
// count above 2 is refused before anything is allocated.
template <class T, class F>
bool DecodeVector(PropertyReader& r, PropCountedArray<T>* array, size_t min_size, F&& each) {
  uint32_t count;
  if (!r.U32(&count)) return false;
  // Every element takes some bytes, so the count is bounded by what remains.
  if (min_size && count > r.left() / min_size) return false;
  array->cElems = 0;
  array->pElems = TaskAlloc<T>(count);
  if (!array->pElems) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!each(&array->pElems[i])) return false;
    // Raised only after the element is complete. If a later one fails, clearing the vector visits
    // the finished elements and not the uninitialized memory behind them.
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
    // A VARIANT_BOOL is a 16-bit value, unlike a C++ bool.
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
      // Sends the caller to the separately stored types, where an unsupported type is turned down.
      return -1;
  }
}

// Reads by width alone, since signed, unsigned and floating members of one size share their bytes
// in the union. The comma expression makes the assignment run only after a successful read.
bool DecodeFixed(PropertyReader& r, int size, PROPVARIANT* v) {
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

bool DecodeClipData(PropertyReader& r, PROPVARIANT* v) {
  const uint8_t* b;
  uint32_t size, format;
  // The size includes the 4-byte format word. Testing for less than 4 comes first, because 3 - 4
  // would wrap to a huge unsigned length.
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
bool DecodeAllocated(PropertyReader& r, VARTYPE vt, PROPVARIANT* v, bool in_vector) {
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
      // Elements of a vector start on 4-byte boundaries: a 4-byte length and 5 bytes of text end
      // at 9, and the next element begins at 12. A text outside a vector has nothing after it to
      // align.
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
      // The bytes are fetched before the allocation, so a length the reader cannot satisfy
      // allocates nothing.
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
bool DecodeVariantVector(PropertyReader& r, PROPVARIANT* v) {
  // The minimum of 4 is the type word that precedes each element.
  return DecodeVector(r, &v->capropvar, 4, [&](PROPVARIANT* e) {
    *e = PROPVARIANT{};
    uint32_t type;
    if (!r.U32(&type)) return false;
    VARTYPE inner = static_cast<VARTYPE>(type);
    // Variants hold scalars; nested vectors are no part of the sets met here.
    if (inner & VT_VECTOR) return false;
    if (!DecodePropertyValue(r, inner, e, true)) return false;
    e->vt = inner;
    // An element's value may end off a boundary: a VT_I2 takes 4 bytes of type and 2 of value,
    // then 2 of padding.
    r.Align4();
    return true;
  });
}

// Types of equal width share one array member, such as caui for VT_I2, VT_UI2 and VT_BOOL. Numbers
// are packed, so three VT_I2 elements take 6 bytes after the count.
bool DecodeVectorValue(PropertyReader& r, VARTYPE vt, PROPVARIANT* v) {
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
        // Copies the bit pattern; an assignment would convert the integer to a floating value.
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
        // A temporary that only carries the string. PROPVARIANT has no destructor, so the pointer
        // passes to the array, which owns it from then on.
        PROPVARIANT one;
        if (!DecodePropertyValue(r, VT_LPSTR, &one, true)) return false;
        *e = one.pszVal;
        return true;
      });
    case VT_VECTOR | VT_LPWSTR:
      return DecodeVector(r, &v->calpwstr, 4, [&](LPWSTR* e) {
        PROPVARIANT one;
        if (!DecodePropertyValue(r, VT_LPWSTR, &one, true)) return false;
        *e = one.pwszVal;
        return true;
      });
    case VT_VECTOR | VT_VARIANT:
      return DecodeVariantVector(r, v);
    default:
      return false;
  }
}


}  // namespace

bool DecodePropertyValue(PropertyReader& r, VARTYPE vt, PROPVARIANT* v, bool in_vector) {
  *v = PROPVARIANT{};
  // A vector carries its type from the start, so that clearing frees whatever was decoded.
  if (vt & VT_VECTOR) {
    v->vt = vt;
    return DecodeVectorValue(r, vt, v);
  }
  const int size = FixedSize(vt);
  // The type is set only after success, so a scalar that fails to decode is left as VT_EMPTY.
  if (!(size >= 0 ? DecodeFixed(r, size, v) : DecodeAllocated(r, vt, v, in_vector))) return false;
  v->vt = vt;
  return true;
}

namespace {

// Counterpart of DecodeFixed: the width alone picks the union member, and size 0 writes nothing.
void EncodeFixed(PropertyWriter& w, int size, const PROPVARIANT& v) {
  switch (size) {
    case 0: return;
    case 1: w.Bytes(&v.bVal, 1); return;
    case 2: w.U16(v.uiVal); return;
    case 4: w.U32(v.ulVal); return;
    default: w.U64(v.uhVal.QuadPart); return;
  }
}

// Values the variant points to: a class id, texts, blobs and clipboard data.
bool EncodeAllocated(PropertyWriter& w, const PROPVARIANT& v, bool in_vector) {
  // A false result means the value cannot be stored, because its type is not supported or its
  // pointer and size do not fit together.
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
      // A null pointer is fine for an empty blob, but not with a size that promises data.
      if (!v.blob.pBlobData && v.blob.cbSize) return false;
      w.U32(v.blob.cbSize);
      w.Bytes(v.blob.pBlobData, v.blob.cbSize);
      return true;
    case VT_CF:
      // A size below 4 would make the subtraction two lines further down wrap around.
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
  // The element borrows its pointer from the vector, so it must not be cleared; the vector still
  // owns the memory.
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
bool EncodeVectorValue(PropertyWriter& w, const PROPVARIANT& v) {
  // Removes the flag to get the element type: 0x101E becomes 0x1E, VT_LPSTR.
  VARTYPE base = v.vt & ~VT_VECTOR;
  // Read through cai whatever the element type, since the counted arrays all begin with the count
  // and then the pointer.
  ULONG n = v.cai.cElems;
  if (n && !v.cai.pElems) return false;
  w.U32(n);
  for (ULONG i = 0; i < n; ++i) {
    if (base == VT_VARIANT) {
      const PROPVARIANT& inner = v.capropvar.pElems[i];
      // Matches the decoder, which refuses a vector inside a variant element; writing one would
      // produce a value that cannot be read back.
      if (inner.vt & VT_VECTOR) return false;
      w.U32(inner.vt);
      if (!EncodePropertyValue(w, inner, true)) return false;
      w.Align4();
      continue;
    }
    PROPVARIANT e;
    if (!VectorElement(v, base, i, &e) || !EncodePropertyValue(w, e, true)) return false;
  }
  return true;
}

}  // namespace

// On failure w may already hold part of the value, so the caller has to discard its output, as
// Flush does by skipping the property.
bool EncodePropertyValue(PropertyWriter& w, const PROPVARIANT& v, bool in_vector) {
  if (v.vt & VT_VECTOR) return EncodeVectorValue(w, v);
  const int size = FixedSize(v.vt);
  if (size < 0) return EncodeAllocated(w, v, in_vector);
  EncodeFixed(w, size, v);
  return true;
}

// Encodes into a writer that is thrown away, so the check applies the very rules Flush will apply.
// VT_EMPTY passes and VT_STREAM does not. The code page chosen here has no influence on the
// answer.
bool Storable(const PROPVARIANT& v) {
  PropertyWriter w(ps::kCodePageUnicode);
  return EncodePropertyValue(w, v, false);
}

}  // namespace lumen::storage
