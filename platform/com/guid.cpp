#include "com/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

#include "com/task_memory.h"

#include "kernel/unicode.h"

namespace lumen {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<GUID> ParseGuid(std::string_view t) {
  if (t.size() != 38 || t[0] != '{' || t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-' || t[37] != '}')
    return std::nullopt;
  auto field = [&](size_t from, int count, uint32_t& out) {
    out = 0;
    for (int i = 0; i < count; ++i) {
      int d = HexDigit(t[from + i]);
      if (d < 0) return false;
      out = (out << 4) | static_cast<uint32_t>(d);
    }
    return true;
  };
  GUID g{};
  uint32_t v = 0;
  if (!field(1, 8, v)) return std::nullopt;
  g.Data1 = v;
  if (!field(10, 4, v)) return std::nullopt;
  g.Data2 = static_cast<uint16_t>(v);
  if (!field(15, 4, v)) return std::nullopt;
  g.Data3 = static_cast<uint16_t>(v);
  for (int i = 0; i < 2; ++i) {
    if (!field(20 + 2 * i, 2, v)) return std::nullopt;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  for (int i = 0; i < 6; ++i) {
    if (!field(25 + 2 * i, 2, v)) return std::nullopt;
    g.Data4[2 + i] = static_cast<uint8_t>(v);
  }
  return g;
}

std::string FormatGuid(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

}  // namespace lumen

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!text) {
    *clsid = GUID_NULL;
    return S_OK;
  }
  auto g = lumen::ParseGuid(lumen::Utf16ToUtf8(text));
  if (!g) return CO_E_CLASSSTRING;
  *clsid = *g;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
  HRESULT hr = CLSIDFromString(text, iid);
  return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity) {
  std::string s = lumen::FormatGuid(guid);
  if (!buffer || capacity < static_cast<int>(s.size()) + 1) return 0;
  for (size_t i = 0; i < s.size(); ++i) buffer[i] = static_cast<OLECHAR>(s[i]);
  buffer[s.size()] = 0;
  return static_cast<int>(s.size()) + 1;
}

BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b ? TRUE : FALSE; }

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  constexpr int kChars = 39;  // 38 and the NUL
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(kChars * sizeof(OLECHAR)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(clsid, *text, kChars);
  return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  uint8_t bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    }
    got += static_cast<size_t>(n);
  }
  guid->Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
  guid->Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  // Version 4 in the top nibble of Data3, variant 10 in the top bits of Data4[0].
  guid->Data3 = static_cast<uint16_t>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
  guid->Data4[0] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  for (int i = 1; i < 8; ++i) guid->Data4[i] = bytes[8 + i];
  return S_OK;
}
