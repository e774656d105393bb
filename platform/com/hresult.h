// HRESULT codes and the tests on them: success is any value that is not negative.
#pragma once

#include "kernel/wintypes.h"

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_FROM_WIN32(x) \
  (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x) \
                                : static_cast<HRESULT>((static_cast<uint32_t>(x) & 0x0000FFFF) | 0x80070000u))
#define MAKE_HRESULT(sev, fac, code) \
  (static_cast<HRESULT>((static_cast<uint32_t>(sev) << 31) | (static_cast<uint32_t>(fac) << 16) | static_cast<uint32_t>(code)))
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)

constexpr HRESULT ComCode(uint32_t value) { return static_cast<HRESULT>(value); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_UNEXPECTED = ComCode(0x8000FFFF);
inline constexpr HRESULT E_NOTIMPL = ComCode(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = ComCode(0x80004002);
inline constexpr HRESULT E_POINTER = ComCode(0x80004003);
inline constexpr HRESULT E_ABORT = ComCode(0x80004004);
inline constexpr HRESULT E_FAIL = ComCode(0x80004005);
inline constexpr HRESULT E_ACCESSDENIED = ComCode(0x80070005);
inline constexpr HRESULT E_HANDLE = ComCode(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = ComCode(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = ComCode(0x80070057);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = ComCode(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = ComCode(0x80040111);
inline constexpr HRESULT CLASS_E_NOTLICENSED = ComCode(0x80040112);
inline constexpr HRESULT REGDB_E_READREGDB = ComCode(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = ComCode(0x80040151);
inline constexpr HRESULT REGDB_E_KEYMISSING = ComCode(0x80040152);
inline constexpr HRESULT REGDB_E_INVALIDVALUE = ComCode(0x80040153);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = ComCode(0x80040154);
inline constexpr HRESULT REGDB_E_IIDNOTREG = ComCode(0x80040155);
inline constexpr HRESULT SELFREG_E_TYPELIB = ComCode(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = ComCode(0x80040201);
inline constexpr HRESULT CO_E_NOTINITIALIZED = ComCode(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = ComCode(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = ComCode(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = ComCode(0x800401F9);
inline constexpr HRESULT CO_E_OBJNOTREG = ComCode(0x800401FB);
inline constexpr HRESULT RPC_E_CHANGED_MODE = ComCode(0x80010106);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = ComCode(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = ComCode(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = ComCode(0x80040202);
inline constexpr HRESULT CONNECT_E_OVERRIDDEN = ComCode(0x80040203);

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = ComCode(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = ComCode(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = ComCode(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = ComCode(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = ComCode(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = ComCode(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = ComCode(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = ComCode(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = ComCode(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = ComCode(0x8002000B);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = ComCode(0x8002000C);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = ComCode(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = ComCode(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = ComCode(0x8002000F);
inline constexpr HRESULT DISP_E_BADCALLEE = ComCode(0x80020010);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = ComCode(0x80020011);
inline constexpr HRESULT DISP_E_DIVBYZERO = ComCode(0x80020012);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = ComCode(0x8002802B);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = ComCode(0x8002801D);
inline constexpr HRESULT CTL_E_SETNOTSUPPORTED = ComCode(0x800A017F);
inline constexpr HRESULT CTL_E_GETNOTSUPPORTED = ComCode(0x800A018A);
