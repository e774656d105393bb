#include "oleauto/safearray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "oleauto/bstr.h"
#include "oleauto/variant.h"

namespace {

// Every descriptor is preceded by 16 bytes that hold the element's IID (FADF_HAVEIID) or, in their
// last four bytes, its VARTYPE (FADF_HAVEVARTYPE).
constexpr size_t kDescriptorPrefix = 16;
constexpr USHORT kOwnedKinds = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT | FADF_RECORD;
// Data that the array does not own the memory of.
constexpr USHORT kForeignData = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;
constexpr ULONG kMaxLocks = 65535;

SAFEARRAYBOUND* Bounds(SAFEARRAY* psa) { return psa->rgsabound; }
const SAFEARRAYBOUND* Bounds(const SAFEARRAY* psa) { return psa->rgsabound; }

unsigned char* PrefixOf(SAFEARRAY* psa) { return reinterpret_cast<unsigned char*>(psa) - kDescriptorPrefix; }

void StoreVartype(SAFEARRAY* psa, VARTYPE vt) {
  const DWORD value = vt;
  std::memcpy(PrefixOf(psa) + kDescriptorPrefix - sizeof(DWORD), &value, sizeof value);
}

VARTYPE LoadVartype(SAFEARRAY* psa) {
  DWORD value;
  std::memcpy(&value, PrefixOf(psa) + kDescriptorPrefix - sizeof(DWORD), sizeof value);
  return static_cast<VARTYPE>(value);
}

// The byte size of the data, or false when it overflows or passes the limit.
bool DataBytes(const SAFEARRAY* psa, uint64_t* bytes) {
  const uint64_t cells = lumen::SafeArrayCellCount(psa);
  if (cells == UINT64_MAX) return false;
  if (psa->cbElements != 0 && cells > lumen::kMaxSafeArrayBytes / psa->cbElements) return false;
  *bytes = cells * psa->cbElements;
  return true;
}

bool BoundsFitLong(const SAFEARRAYBOUND& b) {
  const int64_t upper = int64_t{b.lLbound} + int64_t{b.cElements} - 1;
  return upper <= INT32_MAX;
}

// Checks that an array of these features has the element size its kind needs.
bool ElementSizeFits(const SAFEARRAY* psa) {
  if (psa->fFeatures & FADF_RECORD) return false;  // records are not supported
  if (psa->fFeatures & FADF_BSTR) return psa->cbElements == sizeof(BSTR);
  if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) return psa->cbElements == sizeof(IUnknown*);
  if (psa->fFeatures & FADF_VARIANT) return psa->cbElements == sizeof(VARIANT);
  return psa->cbElements != 0;
}

// Frees the owned elements of cells [first, first + count) and zeroes them.
void ReleaseCells(SAFEARRAY* psa, uint64_t first, uint64_t count) {
  if (!psa->pvData || count == 0) return;
  auto* data = static_cast<unsigned char*>(psa->pvData) + first * psa->cbElements;
  if (!ElementSizeFits(psa)) {
    // A hand-made descriptor whose element size does not match its kind: nothing is read as owned.
  } else if (psa->fFeatures & FADF_BSTR) {
    auto* cells = reinterpret_cast<BSTR*>(data);
    for (uint64_t i = 0; i < count; ++i) SysFreeString(cells[i]);
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* cells = reinterpret_cast<IUnknown**>(data);
    for (uint64_t i = 0; i < count; ++i)
      if (cells[i]) cells[i]->Release();
  } else if (psa->fFeatures & FADF_VARIANT) {
    auto* cells = reinterpret_cast<VARIANT*>(data);
    for (uint64_t i = 0; i < count; ++i) VariantClear(&cells[i]);
  }
  std::memset(data, 0, count * psa->cbElements);
}

// Copies one cell of an array with these features, taking references of its own.
HRESULT CopyCell(USHORT features, ULONG size, void* target, const void* source) {
  if (features & FADF_BSTR) {
    BSTR from;
    std::memcpy(&from, source, sizeof from);
    BSTR copy = lumen::Bstr::FromBstr(from).Detach();
    if (from && !copy) return E_OUTOFMEMORY;
    std::memcpy(target, &copy, sizeof copy);
  } else if (features & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* from;
    std::memcpy(&from, source, sizeof from);
    if (from) from->AddRef();
    std::memcpy(target, &from, sizeof from);
  } else if (features & FADF_VARIANT) {
    auto* to = static_cast<VARIANT*>(target);
    VariantInit(to);
    HRESULT hr = VariantCopy(to, static_cast<const VARIANT*>(source));
    if (FAILED(hr)) return hr;
  } else {
    std::memcpy(target, source, size);
  }
  return S_OK;
}


}  // namespace

namespace lumen {

UINT SafeArrayElementSize(VARTYPE vt) {
  // The scalar types take what a VARIANT gives their value; arrays of VARIANT are arrays of the whole.
  return vt == VT_VARIANT ? UINT(sizeof(VARIANT)) : UINT(VariantValueSize(vt));
}

uint64_t SafeArrayCellCount(const SAFEARRAY* psa) {
  if (!psa || psa->cDims == 0) return 0;
  uint64_t cells = 1;
  bool overflow = false;
  for (USHORT i = 0; i < psa->cDims; ++i) {
    const uint64_t n = Bounds(psa)[i].cElements;
    if (n == 0) return 0;
    if (cells > UINT64_MAX / n) overflow = true;
    else cells *= n;
  }
  return overflow ? UINT64_MAX : cells;
}

}  // namespace lumen

HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (cDims == 0 || cDims > 0xFFFF) return E_INVALIDARG;
  const size_t size = kDescriptorPrefix + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
  void* block = std::calloc(1, size);
  if (!block) return E_OUTOFMEMORY;
  auto* psa = new (static_cast<unsigned char*>(block) + kDescriptorPrefix) SAFEARRAY{};
  psa->cDims = static_cast<USHORT>(cDims);
  *ppsaOut = psa;
  return S_OK;
}

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** ppsaOut) {
  const UINT size = lumen::SafeArrayElementSize(vt);
  if (ppsaOut) *ppsaOut = nullptr;
  if (size == 0) return E_INVALIDARG;
  HRESULT hr = SafeArrayAllocDescriptor(cDims, ppsaOut);
  if (FAILED(hr)) return hr;
  SAFEARRAY* psa = *ppsaOut;
  psa->cbElements = size;
  switch (vt) {
    case VT_BSTR:
      psa->fFeatures = FADF_HAVEVARTYPE | FADF_BSTR;
      break;
    case VT_VARIANT:
      psa->fFeatures = FADF_HAVEVARTYPE | FADF_VARIANT;
      break;
    case VT_UNKNOWN:
      psa->fFeatures = FADF_HAVEIID | FADF_UNKNOWN;
      break;
    case VT_DISPATCH:
      psa->fFeatures = FADF_HAVEIID | FADF_DISPATCH;
      break;
    default:
      psa->fFeatures = FADF_HAVEVARTYPE;
      break;
  }
  if (psa->fFeatures & FADF_HAVEIID) {
    SafeArraySetIID(psa, vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown);
  } else {
    StoreVartype(psa, vt);
  }
  return S_OK;
}

HRESULT SafeArrayAllocData(SAFEARRAY* psa) {
  if (!psa || psa->cDims == 0) return E_INVALIDARG;
  if (psa->pvData) return E_UNEXPECTED;  // the old block would be lost
  if (!ElementSizeFits(psa)) return E_INVALIDARG;
  uint64_t bytes;
  if (!DataBytes(psa, &bytes)) return E_OUTOFMEMORY;
  psa->pvData = std::calloc(1, bytes ? static_cast<size_t>(bytes) : 1);
  return psa->pvData ? S_OK : E_OUTOFMEMORY;
}

HRESULT SafeArrayDestroyData(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  if (!psa->pvData) return S_OK;
  ReleaseCells(psa, 0, lumen::SafeArrayCellCount(psa));
  if (!(psa->fFeatures & kForeignData)) {
    std::free(psa->pvData);
    psa->pvData = nullptr;
  }
  return S_OK;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  std::free(PrefixOf(psa));
  return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound) {
  if (!rgsabound || cDims == 0) return nullptr;
  for (UINT i = 0; i < cDims; ++i)
    if (!BoundsFitLong(rgsabound[i])) return nullptr;
  SAFEARRAY* psa = nullptr;
  if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &psa))) return nullptr;
  for (UINT i = 0; i < cDims; ++i) Bounds(psa)[cDims - 1 - i] = rgsabound[i];
  if (FAILED(SafeArrayAllocData(psa))) {
    SafeArrayDestroyDescriptor(psa);
    return nullptr;
  }
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  SAFEARRAYBOUND bound{cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  HRESULT hr = SafeArrayDestroyData(psa);
  if (FAILED(hr)) return hr;
  return SafeArrayDestroyDescriptor(psa);
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = Bounds(psa)[psa->cDims - nDim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = Bounds(psa)[psa->cDims - nDim];
  *plUbound = static_cast<LONG>(int64_t{b.lLbound} + int64_t{b.cElements} - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  if (psa->fFeatures & FADF_HAVEVARTYPE) {
    *pvt = LoadVartype(psa);
  } else if (psa->fFeatures & FADF_BSTR) {
    *pvt = VT_BSTR;
  } else if (psa->fFeatures & FADF_UNKNOWN) {
    *pvt = VT_UNKNOWN;
  } else if (psa->fFeatures & FADF_DISPATCH) {
    *pvt = VT_DISPATCH;
  } else if (psa->fFeatures & FADF_VARIANT) {
    *pvt = VT_VARIANT;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT SafeArrayGetIID(SAFEARRAY* psa, GUID* pguid) {
  if (!psa || !pguid) return E_INVALIDARG;
  if (!(psa->fFeatures & FADF_HAVEIID)) return E_INVALIDARG;
  std::memcpy(pguid, PrefixOf(psa), sizeof(GUID));
  return S_OK;
}

HRESULT SafeArraySetIID(SAFEARRAY* psa, REFGUID guid) {
  if (!psa || !(psa->fFeatures & FADF_HAVEIID)) return E_INVALIDARG;
  std::memcpy(PrefixOf(psa), &guid, sizeof(GUID));
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks >= kMaxLocks) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) {
    *ppvData = nullptr;
    return hr;
  }
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* rgIndices, void** ppvData) {
  if (!psa || !rgIndices || !ppvData) return E_INVALIDARG;
  *ppvData = nullptr;
  if (psa->cDims == 0) return E_INVALIDARG;
  // rgIndices[k] belongs to dimension k + 1, kept at the mirrored slot of the descriptor.
  uint64_t cell = 0;
  uint64_t stride = 1;
  for (USHORT k = 0; k < psa->cDims; ++k) {
    const SAFEARRAYBOUND& b = Bounds(psa)[psa->cDims - 1 - k];
    const int64_t offset = int64_t{rgIndices[k]} - b.lLbound;
    if (offset < 0 || offset >= int64_t{b.cElements}) return DISP_E_BADINDEX;
    cell += static_cast<uint64_t>(offset) * stride;
    stride *= b.cElements;  // bounded: the data of this size exists, or an index above failed
  }
  if (!psa->pvData) return E_UNEXPECTED;
  *ppvData = static_cast<unsigned char*>(psa->pvData) + cell * psa->cbElements;
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv) {
  if (!psa || !rgIndices) return E_INVALIDARG;
  const bool pointer_kind = psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH);
  if (!pv && !pointer_kind) return E_INVALIDARG;
  if (psa->fFeatures & FADF_RECORD) return E_NOTIMPL;
  void* cell = nullptr;
  HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &cell);
  if (FAILED(hr)) return hr;
  hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  if (psa->fFeatures & FADF_BSTR) {
    BSTR copy = lumen::Bstr::FromBstr(static_cast<BSTR>(const_cast<void*>(pv))).Detach();
    if (pv && !copy) {
      hr = E_OUTOFMEMORY;
    } else {
      BSTR old;
      std::memcpy(&old, cell, sizeof old);
      SysFreeString(old);
      std::memcpy(cell, &copy, sizeof copy);
    }
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* fresh = static_cast<IUnknown*>(const_cast<void*>(pv));
    if (fresh) fresh->AddRef();
    IUnknown* old;
    std::memcpy(&old, cell, sizeof old);
    std::memcpy(cell, &fresh, sizeof fresh);
    if (old) old->Release();
  } else if (psa->fFeatures & FADF_VARIANT) {
    hr = VariantCopy(static_cast<VARIANT*>(cell), static_cast<const VARIANT*>(pv));
  } else {
    std::memmove(cell, pv, psa->cbElements);
  }
  SafeArrayUnlock(psa);
  return hr;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  if (!psa || !rgIndices || !pv) return E_INVALIDARG;
  if (psa->fFeatures & FADF_RECORD) return E_NOTIMPL;
  void* cell = nullptr;
  HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &cell);
  if (FAILED(hr)) return hr;
  hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  hr = CopyCell(psa->fFeatures, psa->cbElements, pv, cell);
  SafeArrayUnlock(psa);
  return hr;
}

HRESULT SafeArrayCopyData(SAFEARRAY* psaSource, SAFEARRAY* psaTarget) {
  if (!psaSource || !psaTarget) return E_INVALIDARG;
  if (psaSource == psaTarget) return S_OK;
  if (psaSource->cDims != psaTarget->cDims || psaSource->cbElements != psaTarget->cbElements ||
      (psaSource->fFeatures & kOwnedKinds) != (psaTarget->fFeatures & kOwnedKinds))
    return E_INVALIDARG;
  for (USHORT i = 0; i < psaSource->cDims; ++i)
    if (Bounds(psaSource)[i].cElements != Bounds(psaTarget)[i].cElements) return E_INVALIDARG;
  if (psaSource->fFeatures & FADF_RECORD) return E_NOTIMPL;
  const uint64_t cells = lumen::SafeArrayCellCount(psaSource);
  if (cells == 0) return S_OK;
  if (!psaSource->pvData || !psaTarget->pvData) return E_INVALIDARG;
  ReleaseCells(psaTarget, 0, cells);
  const auto* from = static_cast<const unsigned char*>(psaSource->pvData);
  auto* to = static_cast<unsigned char*>(psaTarget->pvData);
  const ULONG size = psaSource->cbElements;
  for (uint64_t i = 0; i < cells; ++i) {
    HRESULT hr = CopyCell(psaSource->fFeatures, size, to + i * size, from + i * size);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (!psa) return S_OK;
  if (psa->fFeatures & FADF_RECORD) return E_NOTIMPL;
  SAFEARRAY* copy = nullptr;
  HRESULT hr = SafeArrayAllocDescriptor(psa->cDims, &copy);
  if (FAILED(hr)) return hr;
  std::memcpy(PrefixOf(copy), PrefixOf(psa), kDescriptorPrefix);
  copy->fFeatures = psa->fFeatures & ~(kForeignData | FADF_FIXEDSIZE);
  copy->cbElements = psa->cbElements;
  for (USHORT i = 0; i < psa->cDims; ++i) Bounds(copy)[i] = Bounds(psa)[i];
  if (psa->pvData) {
    hr = SafeArrayAllocData(copy);
    if (SUCCEEDED(hr)) hr = SafeArrayCopyData(psa, copy);
    if (FAILED(hr)) {
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* psaboundNew) {
  if (!psa || !psaboundNew || psa->cDims == 0) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  if (psa->fFeatures & (FADF_FIXEDSIZE | kForeignData)) return E_INVALIDARG;
  if (!BoundsFitLong(*psaboundNew)) return E_INVALIDARG;

  // The last dimension is kept first in the descriptor and varies slowest, so a change of its size
  // only cuts or extends the end of the data.
  SAFEARRAYBOUND& last = Bounds(psa)[0];
  const uint64_t old_cells = lumen::SafeArrayCellCount(psa);
  const SAFEARRAYBOUND old_bound = last;
  last = *psaboundNew;
  uint64_t new_bytes;
  if (!DataBytes(psa, &new_bytes)) {
    last = old_bound;
    return E_OUTOFMEMORY;
  }
  if (!psa->pvData) return S_OK;
  const uint64_t new_cells = psa->cbElements ? new_bytes / psa->cbElements : 0;
  if (new_cells < old_cells) {
    // Freeing first keeps the dropped elements from leaking whatever realloc does.
    ReleaseCells(psa, new_cells, old_cells - new_cells);
  }
  void* data = std::realloc(psa->pvData, new_bytes ? static_cast<size_t>(new_bytes) : 1);
  if (!data) {
    if (new_cells < old_cells) return S_OK;  // the old block still holds the kept elements
    last = old_bound;
    return E_OUTOFMEMORY;
  }
  psa->pvData = data;
  if (new_cells > old_cells) {
    std::memset(static_cast<unsigned char*>(data) + old_cells * psa->cbElements, 0,
                static_cast<size_t>((new_cells - old_cells) * psa->cbElements));
  }
  return S_OK;
}
