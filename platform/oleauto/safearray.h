// SAFEARRAY, the automation array, under the Windows function names. Bounds are given leftmost dimension
// first and kept in the descriptor in reverse, as Windows keeps them; dimension numbers (nDim) count from
// 1 for the leftmost dimension, and index arrays (rgIndices) hold the leftmost dimension's index first,
// which is also the one that varies fastest in memory. Elements of type BSTR, VARIANT, IUnknown* and
// IDispatch* are owned by the array.
#pragma once

#include "oleauto/types.h"

// Descriptors without data, for arrays whose cbElements and fFeatures the caller fills in.
HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** ppsaOut);
// A descriptor set up for elements of type vt.
HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** ppsaOut);
// Zeroed data for the descriptor's bounds. E_OUTOFMEMORY when the size overflows or passes
// lumen::kMaxSafeArrayBytes.
HRESULT SafeArrayAllocData(SAFEARRAY* psa);
HRESULT SafeArrayDestroyData(SAFEARRAY* psa);
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa);

// Null when the type cannot be an element type, a dimension count is 0, or the size is too large.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Frees the elements, the data and the descriptor; DISP_E_ARRAYISLOCKED while the array is locked.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);

UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
// DISP_E_BADINDEX for a dimension outside 1..cDims.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
HRESULT SafeArrayGetIID(SAFEARRAY* psa, GUID* pguid);
HRESULT SafeArraySetIID(SAFEARRAY* psa, REFGUID guid);

HRESULT SafeArrayLock(SAFEARRAY* psa);
// E_UNEXPECTED when the array is not locked.
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

// The address of one element; DISP_E_BADINDEX when an index lies outside its dimension.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* rgIndices, void** ppvData);
// pv points to the value; for BSTR, IUnknown and IDispatch elements pv is the BSTR or the interface
// pointer itself. The array stores a copy (BSTR copied, interface AddRef'ed, VARIANT VariantCopy'd) and
// frees the element it replaces.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv);
// Writes a copy of the element to *pv, which the caller then owns; the old contents of *pv are
// overwritten, not freed.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);

// A deep copy with no locks; a null source gives a null copy.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
// Copies the elements into an array of the same shape and element type, freeing the target's elements.
HRESULT SafeArrayCopyData(SAFEARRAY* psaSource, SAFEARRAY* psaTarget);
// Changes the bounds of the last (rightmost, slowest-varying) dimension, keeping the elements that
// still fit and freeing the ones that do not.
HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* psaboundNew);

namespace lumen {

// The largest data block of one array, in bytes.
inline constexpr uint64_t kMaxSafeArrayBytes = uint64_t{1} << 29;

// The element size of an array of type vt; 0 when vt cannot be an element type.
UINT SafeArrayElementSize(VARTYPE vt);

// The number of elements of an array (the product of its dimensions).
uint64_t SafeArrayCellCount(const SAFEARRAY* psa);

}  // namespace lumen
