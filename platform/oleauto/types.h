// The automation types: BSTR, VARIANT, SAFEARRAY, DISPPARAMS, EXCEPINFO and IDispatch, laid out with
// Windows' member names so that code reads as automation code does.
#pragma once

#include "com/unknown.h"
#include "kernel/locale_info.h"

using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

// Currency: a 64-bit integer scaled by 10,000.
union CY {
  // Lo comes first because the target is little-endian and must overlay the low half of int64. 1.5
  // is int64 15000, so Lo is 15000 and Hi is 0; -0.0001 is int64 -1, so both halves have all bits
  // set.
  struct {
    ULONG Lo;
    LONG Hi;
  } s;
  LONGLONG int64;
};

// A VARTYPE is one base type in the low 12 bits, optionally combined with flag bits from 0x2000
// up. A byte array is VT_ARRAY | VT_UI1 = 0x2011, and a pointer to a BSTR is VT_BYREF | VT_BSTR =
// 0x4008.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  VT_SAFEARRAY = 27,
  VT_CARRAY = 28,
  VT_USERDEFINED = 29,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_RESERVED = 0x8000,
  // Strips the flags: 0x2011 & 0x0FFF is 0x11, which is 17, VT_UI1.
  VT_TYPEMASK = 0x0FFF,
};

struct IDispatch;
struct ITypeInfo;
struct SAFEARRAY;
struct VARIANT;

// vt says which union member is live, so the two must change together. The struct has no
// destructor: whoever holds one that owns a BSTR, array or interface has to call VariantClear.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    CY* pcyVal;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    // Overlays the typed pointers above and below, so one null test here serves every VT_BYREF
    // type.
    void* byref;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    CHAR* pcVal;
    USHORT* puiVal;
    ULONG* pulVal;
    ULONGLONG* pullVal;
    INT* pintVal;
    UINT* puintVal;
  };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
using LPVARIANTARG = VARIANT*;

// Valid indices run from lLbound to lLbound + cElements - 1: a lower bound of 1 with 3 elements
// covers 1 to 3.
struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// Feature flags of a SAFEARRAY.
enum : USHORT {
  FADF_AUTO = 0x0001,
  FADF_STATIC = 0x0002,
  FADF_EMBEDDED = 0x0004,
  FADF_FIXEDSIZE = 0x0010,
  FADF_RECORD = 0x0020,
  FADF_HAVEIID = 0x0040,
  FADF_HAVEVARTYPE = 0x0080,
  FADF_BSTR = 0x0100,
  FADF_UNKNOWN = 0x0200,
  FADF_DISPATCH = 0x0400,
  FADF_VARIANT = 0x0800,
};

// rgsabound holds cDims bounds, the leftmost dimension last, as Windows stores them.
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  PVOID pvData;
  // Declared with one entry but followed in memory by the rest when cDims exceeds 1, so
  // sizeof(SAFEARRAY) is enough for a single dimension only.
  SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

struct DISPPARAMS {
  VARIANTARG* rgvarg;        // arguments in reverse order: the last argument first
  // Named arguments come first in rgvarg: entry i here names rgvarg[i], for i below cNamedArgs.
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

// Invoke flags.
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// Reserved DISPIDs.
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
// Names the argument that carries the new value in a property put.
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID DISPID_EVALUATE = -5;
inline constexpr DISPID DISPID_CONSTRUCTOR = -6;
inline constexpr DISPID DISPID_DESTRUCTOR = -7;
inline constexpr DISPID DISPID_ABOUTBOX = -552;


// Slots 0 to 2 come from IUnknown. The order of declaration is the binary interface, so reordering
// or inserting a method breaks existing callers.
struct IDispatch : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;                                  // slot 3
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;          // slot 4
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                DISPID* dispids) = 0;                                 // slot 5
  virtual HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepinfo, UINT* arg_error) = 0;  // slot 6

 protected:
  // Protected, so nobody can delete an object through an IDispatch pointer; lifetime is governed
  // by AddRef and Release.
  ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;
inline constexpr IID IID_IDispatch = IDispatch::kIid;
