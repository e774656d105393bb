// GUIDs (CLSID, IID, CATID) and their registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <compare>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "com/hresult.h"

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
  friend constexpr std::strong_ordering operator<=>(const GUID& a, const GUID& b) {
    if (auto c = a.Data1 <=> b.Data1; c != 0) return c;
    if (auto c = a.Data2 <=> b.Data2; c != 0) return c;
    if (auto c = a.Data3 <=> b.Data3; c != 0) return c;
    for (int i = 0; i < 8; ++i)
      if (auto c = a.Data4[i] <=> b.Data4[i]; c != 0) return c;
    return std::strong_ordering::equal;
  }
};

using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFCATID = const CATID&;
using LPCLSID = CLSID*;

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

namespace lumen {

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; the braces are required, hex digits in any case.
std::optional<GUID> ParseGuid(std::string_view text);
// Formats with braces and upper-case digits, as the registry holds class ids.
std::string FormatGuid(const GUID& guid);

// A GUID from its text at compile time, for constants: MakeGuid("{...}").
consteval GUID MakeGuid(const char (&t)[39]) {
  auto hex = [](char c) -> uint32_t {
    return c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
           : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                  : throw "bad GUID digit";
  };
  auto field = [&](int from, int count) -> uint32_t {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 4) | hex(t[from + i]);
    return v;
  };
  if (t[0] != '{' || t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-' || t[37] != '}') throw "bad GUID";
  GUID g{field(1, 8), static_cast<uint16_t>(field(10, 4)), static_cast<uint16_t>(field(15, 4)), {}};
  g.Data4[0] = static_cast<uint8_t>(field(20, 2));
  g.Data4[1] = static_cast<uint8_t>(field(22, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<uint8_t>(field(25 + 2 * i, 2));
  return g;
}

}  // namespace lumen

// The UTF-16 forms that COM calls take.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// Writes the braced form and its NUL; returns the characters written including the NUL, 0 if too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity);
BOOL IsEqualGUID(REFGUID a, REFGUID b);
// The braced form in memory from CoTaskMemAlloc, which the caller frees with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// A new GUID from the system's random source (RFC 4122 version 4), as Windows makes them.
HRESULT CoCreateGuid(GUID* guid);
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
