#include "class_factory_cache.h"

#include <cstring>
#include <map>

#include "com/task_memory.h"
#include "kernel/text_case.h"
#include "kernel/unicode.h"
#include "product_registry.h"

namespace prism {
namespace {

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};
std::map<GUID, lumen::ComPtr<IClassFactory>, GuidLess> g_factories;

}  // namespace

HRESULT JGetCLSIDKeyEx(REFCLSID clsid, HKEY* key, const char* sub_key, bool local_only) {
  if (!key) return E_INVALIDARG;
  *key = nullptr;
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(clsid, &text)) || !text) return E_FAIL;
  std::string path = "CLSID\\" + lumen::Utf16ToUtf8(text);
  CoTaskMemFree(text);
  if (sub_key) path += std::string("\\") + sub_key;
  REGSAM access = sub_key ? KEY_QUERY_VALUE : KEY_READ;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, (ProductVersionKey() + "\\" + path).c_str(), 0, access, key) == ERROR_SUCCESS)
    return 0;
  if (!local_only && RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, access, key) == ERROR_SUCCESS) return 0;
  return 1;
}

HRESULT GetInProcServer32FromRegistry(std::string* path, REFCLSID clsid, size_t capacity, bool local_only) {
  if (!path) return E_INVALIDARG;
  path->clear();
  HKEY key = nullptr;
  HRESULT found = JGetCLSIDKeyEx(clsid, &key, "InProcServer32", local_only);
  if (found != 0) return found;
  char value[1024] = {};
  DWORD type = 0, size = sizeof value - 1;
  LONG status = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return E_FAIL;
  *path = lumen::ToUpperUtf8(value);
  if (path->size() > capacity) path->resize(capacity);
  return 0;
}

HRESULT GetClassFactoryObject(REFCLSID clsid, REFCLSID create, DWORD context, REFIID riid, void** out, bool cache) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (context != CLSCTX_INPROC_SERVER) return E_INVALIDARG;
  auto kept = g_factories.find(create);
  if (kept != g_factories.end()) return kept->second->QueryInterface(riid, out);
  lumen::ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(create, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void());
  if (FAILED(hr)) return hr;
  if (cache) {
    factory->LockServer(TRUE);
    g_factories[create] = factory;
    if (!(clsid == create)) {
      factory->LockServer(TRUE);
      g_factories[clsid] = factory;
    }
  }
  return factory->QueryInterface(riid, out);
}

HRESULT JCoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** out, bool cache) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  lumen::ComPtr<IClassFactory> factory;
  HRESULT hr = GetClassFactoryObject(clsid, clsid, context, IID_IClassFactory, factory.put_void(), cache);
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, riid, out);
}

void TeardownClassFactoryCache() {
  for (auto& [clsid, factory] : g_factories) factory->LockServer(FALSE);
  g_factories.clear();
}

size_t CachedFactoryCount() { return g_factories.size(); }

}  // namespace prism
