// Type libraries in the registry: registering and unregistering them, finding a registered one by its
// id, version and locale, and loading one from the module that holds it.
#include <cstdio>
#include <optional>
#include <string>

#include "com/registry_value.h"
#include "kernel/module.h"
#include "kernel/unicode.h"
#include "oleauto/bstr.h"
#include "oleauto/type_library.h"

namespace {

std::string Utf8Of(LPCOLESTR text) { return text ? lumen::Utf16ToUtf8(std::u16string_view(text, lumen::Utf16Length(text))) : std::string(); }

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

std::string VersionText(WORD major, WORD minor) { return Hex(major) + "." + Hex(minor); }

std::string LibraryKey(REFGUID libid) { return "TypeLib\\" + lumen::FormatGuid(libid); }

std::string VersionKey(REFGUID libid, WORD major, WORD minor) {
  return LibraryKey(libid) + "\\" + VersionText(major, minor);
}

const char* PlatformName(SYSKIND syskind) {
  switch (syskind) {
    case SYS_WIN16:
      return "win16";
    case SYS_MAC:
      return "mac";
    case SYS_WIN64:
      return "win64";
    default:
      return "win32";
  }
}

std::optional<uint32_t> ParseHex(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

std::string FolderOf(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string TakeText(BSTR text) {
  std::string utf8 = lumen::Utf8FromBstr(text);
  SysFreeString(text);
  return utf8;
}

// The registered module path for the best matching version and locale; empty when there is none.
std::string FindRegisteredPath(REFGUID libid, WORD major, WORD minor, LCID lcid) {
  std::optional<uint32_t> best_minor;
  std::string best_name;
  for (const std::string& name : lumen::RegSubKeyNames(HKEY_CLASSES_ROOT, LibraryKey(libid))) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    std::optional<uint32_t> maj = ParseHex(std::string_view(name).substr(0, dot));
    std::optional<uint32_t> min = ParseHex(std::string_view(name).substr(dot + 1));
    if (!maj || !min || *maj != major || *min < minor) continue;
    if (!best_minor || *min > *best_minor) {
      best_minor = *min;
      best_name = name;
    }
  }
  if (!best_minor) return {};
  const std::string version_key = LibraryKey(libid) + "\\" + best_name;
  for (LCID candidate : {lcid, static_cast<LCID>(lcid & 0x3FF), static_cast<LCID>(0)}) {
    std::optional<std::string> path =
        lumen::RegReadString(HKEY_CLASSES_ROOT, version_key + "\\" + Hex(candidate) + "\\win32");
    if (path && !path->empty()) return *path;
  }
  return {};
}

bool IsRegisteredInterface(const TYPEATTR& attr) {
  return attr.typekind == TKIND_DISPATCH ||
         (attr.typekind == TKIND_INTERFACE && (attr.wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)));
}

}  // namespace

namespace lumen {

HRESULT RegisterTypeLibrary(ITypeLib* lib, std::string_view module_path, std::string_view help_dir) {
  if (!lib || module_path.empty()) return E_INVALIDARG;
  TLIBATTR* attr_ptr = nullptr;
  HRESULT hr = lib->GetLibAttr(&attr_ptr);
  if (FAILED(hr) || !attr_ptr) return FAILED(hr) ? hr : E_FAIL;
  const TLIBATTR attr = *attr_ptr;
  lib->ReleaseTLibAttr(attr_ptr);
  BSTR name_text = nullptr;
  BSTR doc_text = nullptr;
  hr = lib->GetDocumentation(-1, &name_text, &doc_text, nullptr, nullptr);
  if (FAILED(hr)) return hr;
  const std::string name = TakeText(name_text);
  const std::string doc = TakeText(doc_text);

  const std::string version = VersionText(attr.wMajorVerNum, attr.wMinorVerNum);
  const std::string version_key = VersionKey(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum);
  bool ok = RegWriteString(HKEY_CLASSES_ROOT, version_key, nullptr, doc.empty() ? name : doc);
  ok = RegWriteString(HKEY_CLASSES_ROOT, version_key + "\\" + Hex(attr.lcid) + "\\" + PlatformName(attr.syskind),
                      nullptr, module_path) && ok;
  ok = RegWriteString(HKEY_CLASSES_ROOT, version_key + "\\FLAGS", nullptr, std::to_string(attr.wLibFlags)) && ok;
  ok = RegWriteString(HKEY_CLASSES_ROOT, version_key + "\\HELPDIR", nullptr,
                      help_dir.empty() ? FolderOf(module_path) : std::string(help_dir)) && ok;

  const std::string libid_text = FormatGuid(attr.guid);
  const std::string proxy = FormatGuid(CLSID_PSOAInterface);
  for (UINT i = 0, n = lib->GetTypeInfoCount(); i < n; ++i) {
    ComPtr<ITypeInfo> info;
    if (FAILED(lib->GetTypeInfo(i, info.put())) || !info) {
      ok = false;
      continue;
    }
    TYPEATTR* type_attr = nullptr;
    if (FAILED(info->GetTypeAttr(&type_attr)) || !type_attr) {
      ok = false;
      continue;
    }
    const TYPEATTR type = *type_attr;
    info->ReleaseTypeAttr(type_attr);
    if (!IsRegisteredInterface(type)) continue;
    BSTR type_name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &type_name, nullptr, nullptr, nullptr);
    const std::string key = "Interface\\" + FormatGuid(type.guid);
    ok = RegWriteString(HKEY_CLASSES_ROOT, key, nullptr, TakeText(type_name)) && ok;
    ok = RegWriteString(HKEY_CLASSES_ROOT, key + "\\ProxyStubClsid", nullptr, proxy) && ok;
    ok = RegWriteString(HKEY_CLASSES_ROOT, key + "\\ProxyStubClsid32", nullptr, proxy) && ok;
    ok = RegWriteString(HKEY_CLASSES_ROOT, key + "\\TypeLib", nullptr, libid_text) && ok;
    ok = RegWriteString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "Version", version) && ok;
  }
  return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // namespace lumen

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR full_path, LPCOLESTR help_dir) {
  if (!full_path) return E_INVALIDARG;
  return lumen::RegisterTypeLibrary(lib, Utf8Of(full_path), Utf8Of(help_dir));
}

HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind) {
  const std::string version = VersionText(major, minor);
  const std::string version_key = VersionKey(libid, major, minor);
  const std::string locale_key = version_key + "\\" + Hex(lcid);
  const std::string platform_key = locale_key + "\\" + PlatformName(syskind);
  if (!lumen::RegKeyExists(HKEY_CLASSES_ROOT, platform_key)) return TYPE_E_REGISTRYACCESS;
  bool ok = lumen::RegRemoveTree(HKEY_CLASSES_ROOT, platform_key) == ERROR_SUCCESS;
  lumen::RegRemoveIfEmpty(HKEY_CLASSES_ROOT, locale_key);

  // The version stays while another locale of it is registered.
  for (const std::string& name : lumen::RegSubKeyNames(HKEY_CLASSES_ROOT, version_key))
    if (!EqualNoCase(name, "FLAGS") && !EqualNoCase(name, "HELPDIR")) return ok ? S_OK : TYPE_E_REGISTRYACCESS;

  for (const std::string& iid : lumen::RegSubKeyNames(HKEY_CLASSES_ROOT, "Interface")) {
    const std::string key = "Interface\\" + iid + "\\TypeLib";
    std::optional<std::string> owner = lumen::RegReadString(HKEY_CLASSES_ROOT, key);
    if (!owner) continue;
    std::optional<GUID> owner_id = lumen::ParseGuid(*owner);
    std::optional<std::string> owner_version = lumen::RegReadString(HKEY_CLASSES_ROOT, key, "Version");
    if (!owner_id || !(*owner_id == libid) || !owner_version || !EqualNoCase(*owner_version, version)) continue;
    LONG result = lumen::RegRemoveTree(HKEY_CLASSES_ROOT, "Interface\\" + iid);
    ok = (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) && ok;
  }
  LONG result = lumen::RegRemoveTree(HKEY_CLASSES_ROOT, version_key);
  ok = (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) && ok;
  lumen::RegRemoveIfEmpty(HKEY_CLASSES_ROOT, LibraryKey(libid));
  return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT QueryPathOfRegTypeLib(REFGUID libid, USHORT major, USHORT minor, LCID lcid, BSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  std::string found = FindRegisteredPath(libid, major, minor, lcid);
  if (found.empty()) return TYPE_E_LIBNOTREGISTERED;
  *path = lumen::BstrFromUtf8(found);
  return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  if (!file || !*file) return E_INVALIDARG;
  const std::string path = Utf8Of(file);
  HMODULE module = LoadLibrary(path.c_str());
  if (!module) return TYPE_E_CANTLOADLIBRARY;
  auto get = reinterpret_cast<PFN_DllGetTypeLibrary>(GetProcAddress(module, lumen::kTypeLibraryExport));
  if (!get) {
    FreeLibrary(module);
    return TYPE_E_CANTLOADLIBRARY;
  }
  ITypeLib* loaded = nullptr;
  HRESULT hr = get(&loaded);
  if (FAILED(hr) || !loaded) {
    if (loaded) loaded->Release();
    FreeLibrary(module);
    return FAILED(hr) ? hr : TYPE_E_CANTLOADLIBRARY;
  }
  // The module stays loaded: the library it handed out may be its own code.
  *lib = loaded;
  return S_OK;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  std::string path = FindRegisteredPath(libid, major, minor, lcid);
  if (path.empty()) return TYPE_E_LIBNOTREGISTERED;
  std::u16string wide = lumen::Utf8ToUtf16(path);
  lumen::ComPtr<ITypeLib> loaded;
  HRESULT hr = LoadTypeLib(wide.c_str(), loaded.put());
  if (FAILED(hr)) return hr;
  TLIBATTR* attr = nullptr;
  if (FAILED(loaded->GetLibAttr(&attr)) || !attr) return TYPE_E_LIBNOTREGISTERED;
  const bool same = attr->guid == libid;
  loaded->ReleaseTLibAttr(attr);
  if (!same) return TYPE_E_LIBNOTREGISTERED;
  *lib = loaded.Detach();
  return S_OK;
}
