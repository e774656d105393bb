#include "com/class_registry.h"

#include <algorithm>
#include <cstring>

#include "com/registry_value.h"
#include "com/task_memory.h"
#include "kernel/unicode.h"

namespace lumen {

std::string ClassKeyOf(REFCLSID clsid) { return "CLSID\\" + FormatGuid(clsid); }

namespace {

// Version-independent ProgID -> CurVer -> ... is one hop in practice; a few more allow for odd
// registrations, and the bound stops a circle.
constexpr int kMaxCurVerHops = 4;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

bool UsableKeyName(std::string_view name) { return !name.empty() && name.find('\\') == std::string_view::npos; }

}  // namespace

HRESULT InprocServerPathOf(REFCLSID clsid, std::string* path) {
  if (!path) return E_POINTER;
  path->clear();
  auto value = RegReadString(HKEY_CLASSES_ROOT, ClassKeyOf(clsid) + "\\InprocServer32");
  if (!value) return REGDB_E_CLASSNOTREG;
  std::string_view trimmed = Trimmed(*value);
  if (trimmed.empty()) return REGDB_E_CLASSNOTREG;
  *path = std::string(trimmed);
  return S_OK;
}

std::optional<RegisteredClass> FindRegisteredClass(REFCLSID clsid) {
  const std::string key = ClassKeyOf(clsid);
  if (!RegKeyExists(HKEY_CLASSES_ROOT, key)) return std::nullopt;
  RegisteredClass found;
  found.clsid = clsid;
  found.description = RegReadString(HKEY_CLASSES_ROOT, key).value_or("");
  found.progId = RegReadString(HKEY_CLASSES_ROOT, key + "\\ProgID").value_or("");
  InprocServerPathOf(clsid, &found.modulePath);
  return found;
}

std::vector<RegisteredClass> ListRegisteredClasses() {
  std::vector<RegisteredClass> classes;
  for (const std::string& name : RegSubKeyNames(HKEY_CLASSES_ROOT, "CLSID")) {
    auto clsid = ParseGuid(name);
    if (!clsid) continue;
    if (!RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + name + "\\InprocServer32")) continue;
    if (auto found = FindRegisteredClass(*clsid)) classes.push_back(std::move(*found));
  }
  std::sort(classes.begin(), classes.end(),
            [](const RegisteredClass& a, const RegisteredClass& b) { return a.clsid < b.clsid; });
  classes.erase(std::unique(classes.begin(), classes.end(),
                            [](const RegisteredClass& a, const RegisteredClass& b) { return a.clsid == b.clsid; }),
                classes.end());
  return classes;
}

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = GUID_NULL;
  if (!progId.empty() && progId.front() == '{') {
    auto parsed = ParseGuid(progId);
    if (!parsed) return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
  }
  std::string name(progId);
  for (int hop = 0; hop <= kMaxCurVerHops; ++hop) {
    if (!UsableKeyName(name) || !RegKeyExists(HKEY_CLASSES_ROOT, name)) return CO_E_CLASSSTRING;
    if (auto text = RegReadString(HKEY_CLASSES_ROOT, name + "\\CLSID")) {
      auto parsed = ParseGuid(Trimmed(*text));
      if (!parsed) return CO_E_CLASSSTRING;
      *clsid = *parsed;
      return S_OK;
    }
    auto current = RegReadString(HKEY_CLASSES_ROOT, name + "\\CurVer");
    if (!current) return CO_E_CLASSSTRING;
    std::string next(Trimmed(*current));
    if (next == name) return CO_E_CLASSSTRING;
    name = std::move(next);
  }
  return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, std::string* progId) {
  if (!progId) return E_INVALIDARG;
  progId->clear();
  auto value = RegReadString(HKEY_CLASSES_ROOT, ClassKeyOf(clsid) + "\\ProgID");
  if (!value || value->empty()) return REGDB_E_CLASSNOTREG;
  *progId = std::move(*value);
  return S_OK;
}

}  // namespace lumen

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  return lumen::CLSIDFromProgID(lumen::Utf16ToUtf8(progId), clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
  if (!progId) return E_INVALIDARG;
  *progId = nullptr;
  std::string text;
  HRESULT hr = lumen::ProgIDFromCLSID(clsid, &text);
  if (FAILED(hr)) return hr;
  std::u16string wide = lumen::Utf8ToUtf16(text);
  *progId = lumen::TaskMemCopy(wide);
  return *progId ? S_OK : E_OUTOFMEMORY;
}
