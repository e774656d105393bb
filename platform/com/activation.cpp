#include "com/activation.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "com/class_factory.h"
#include "com/component_categories.h"
#include "kernel/module.h"

namespace {

constexpr DWORD kInprocessContexts = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// Classes that are part of this library rather than of a server module.
struct BuiltinClass {
  const CLSID& clsid;
  lumen::ClassObjectGetter getClassObject;
};
const BuiltinClass kBuiltinClasses[] = {
    {CLSID_StdComponentCategoriesMgr, &lumen::GetComponentCategoriesManagerClassObject},
};

struct LoadedModule {
  std::string path;
  HMODULE handle = nullptr;
  PFN_DllGetClassObject getClassObject = nullptr;
  PFN_DllCanUnloadNow canUnloadNow = nullptr;
  // Calls into the module that are under way; the module is not unloaded under them.
  int busy = 0;
};

struct ClassObjectEntry {
  DWORD cookie = 0;
  CLSID clsid{};
  lumen::ComPtr<IUnknown> object;
  DWORD context = 0;
  bool singleUse = false;
  bool used = false;
};

// Recursive: loading a module runs its static constructors, and those may create objects in turn.
struct Runtime {
  std::recursive_mutex mutex;
  std::vector<std::unique_ptr<LoadedModule>> modules;
  std::vector<ClassObjectEntry> classObjects;
  DWORD nextCookie = 1;
};

// Never destroyed: modules are not unloaded while the process ends, since their objects may still be
// referenced from other static objects being destroyed.
Runtime& TheRuntime() {
  static Runtime* runtime = new Runtime;
  return *runtime;
}

struct ThreadInit {
  int comCount = 0;
  int oleCount = 0;
  DWORD model = 0;
};
thread_local ThreadInit t_init;

HRESULT FromLastError(DWORD fallback) {
  DWORD error = GetLastError();
  return HRESULT_FROM_WIN32(error != 0 ? error : fallback);
}

// Finds or loads the module and marks it busy; the caller calls ReleaseModule when done with it.
HRESULT AcquireModule(const std::string& path, LoadedModule** out) {
  Runtime& rt = TheRuntime();
  std::lock_guard lock(rt.mutex);
  for (auto& module : rt.modules) {
    if (module->path == path) {
      ++module->busy;
      *out = module.get();
      return S_OK;
    }
  }
  SetLastError(0);
  HMODULE handle = LoadLibrary(path.c_str());
  if (!handle) return FromLastError(ERROR_MOD_NOT_FOUND);
  // Another spelling of a path already loaded: one entry per module, so that it is asked and unloaded
  // once.
  for (auto& module : rt.modules) {
    if (module->handle == handle) {
      FreeLibrary(handle);
      ++module->busy;
      *out = module.get();
      return S_OK;
    }
  }
  auto getClassObject = reinterpret_cast<PFN_DllGetClassObject>(GetProcAddress(handle, "DllGetClassObject"));
  if (!getClassObject) {
    FreeLibrary(handle);
    return CO_E_ERRORINDLL;
  }
  auto module = std::make_unique<LoadedModule>();
  module->path = path;
  module->handle = handle;
  module->getClassObject = getClassObject;
  module->canUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(GetProcAddress(handle, "DllCanUnloadNow"));
  module->busy = 1;
  *out = module.get();
  rt.modules.push_back(std::move(module));
  return S_OK;
}

void ReleaseModule(LoadedModule* module) {
  std::lock_guard lock(TheRuntime().mutex);
  --module->busy;
}

// A class object registered at run time, when one fits the request.
bool FindRegisteredClassObject(REFCLSID clsid, DWORD context, lumen::ComPtr<IUnknown>* found) {
  Runtime& rt = TheRuntime();
  std::lock_guard lock(rt.mutex);
  for (ClassObjectEntry& entry : rt.classObjects) {
    if (entry.clsid != clsid || !(entry.context & context & kInprocessContexts)) continue;
    if (entry.singleUse && entry.used) continue;
    entry.used = true;
    *found = entry.object;
    return true;
  }
  return false;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
  constexpr DWORD kKnownFlags =
      COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
  if (reserved || (coInit & ~kKnownFlags)) return E_INVALIDARG;
  const DWORD model = coInit & COINIT_APARTMENTTHREADED;
  if (t_init.comCount > 0) {
    if (t_init.model != model) return RPC_E_CHANGED_MODE;
    ++t_init.comCount;
    return S_FALSE;
  }
  t_init.model = model;
  t_init.comCount = 1;
  return S_OK;
}

void CoUninitialize() {
  if (t_init.comCount == 0) return;
  if (--t_init.comCount == 0) CoFreeUnusedLibraries();
}

HRESULT OleInitialize(LPVOID reserved) {
  if (reserved) return E_INVALIDARG;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  ++t_init.oleCount;
  return hr;
}

void OleUninitialize() {
  if (t_init.oleCount == 0) return;
  --t_init.oleCount;
  CoUninitialize();
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO* serverInfo, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsContext == 0) return E_INVALIDARG;
  if (serverInfo) return E_INVALIDARG;  // no other machines to ask
  if (!(clsContext & kInprocessContexts)) return REGDB_E_CLASSNOTREG;

  lumen::ComPtr<IUnknown> registered;
  if (FindRegisteredClassObject(clsid, clsContext, &registered)) return registered->QueryInterface(riid, object);
  for (const BuiltinClass& builtin : kBuiltinClasses)
    if (builtin.clsid == clsid) return builtin.getClassObject(riid, object);

  std::string path;
  HRESULT hr = lumen::InprocServerPathOf(clsid, &path);
  if (FAILED(hr)) return hr;
  LoadedModule* module = nullptr;
  hr = AcquireModule(path, &module);
  if (FAILED(hr)) return hr;
  hr = module->getClassObject(clsid, riid, object);
  ReleaseModule(module);
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  lumen::ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, clsContext, nullptr, IID_IClassFactory, factory.put_void());
  if (FAILED(hr)) return hr;
  if (!factory) return E_UNEXPECTED;
  hr = factory->CreateInstance(outer, riid, object);
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD clsContext, DWORD flags, LPDWORD cookie) {
  if (!classObject || !cookie) return E_INVALIDARG;
  *cookie = 0;
  if (flags > REGCLS_MULTI_SEPARATE) return E_INVALIDARG;
  Runtime& rt = TheRuntime();
  std::lock_guard lock(rt.mutex);
  ClassObjectEntry entry;
  // Cookies stay unique for the life of the process; 0 is never one.
  entry.cookie = rt.nextCookie++;
  if (rt.nextCookie == 0) rt.nextCookie = 1;
  entry.clsid = clsid;
  entry.object = lumen::ComPtr<IUnknown>(classObject);
  entry.context = clsContext;
  entry.singleUse = flags == REGCLS_SINGLEUSE;
  *cookie = entry.cookie;
  rt.classObjects.push_back(std::move(entry));
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  lumen::ComPtr<IUnknown> released;
  {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    auto it = std::find_if(rt.classObjects.begin(), rt.classObjects.end(),
                           [cookie](const ClassObjectEntry& e) { return e.cookie == cookie; });
    if (cookie == 0 || it == rt.classObjects.end()) return CO_E_OBJNOTREG;
    released = std::move(it->object);
    rt.classObjects.erase(it);
  }
  // Released outside the lock: the class object's destructor may call back into the library.
  return S_OK;
}

void CoFreeUnusedLibraries() {
  Runtime& rt = TheRuntime();
  std::lock_guard lock(rt.mutex);
  for (size_t i = 0; i < rt.modules.size();) {
    LoadedModule& module = *rt.modules[i];
    if (module.busy == 0 && module.canUnloadNow && module.canUnloadNow() == S_OK) {
      // Out of the list before it goes: its static destructors may call back into this library.
      std::unique_ptr<LoadedModule> gone = std::move(rt.modules[i]);
      rt.modules.erase(rt.modules.begin() + static_cast<std::ptrdiff_t>(i));
      FreeLibrary(gone->handle);
    } else {
      ++i;
    }
  }
}

void CoFreeUnusedLibrariesEx(DWORD, DWORD) { CoFreeUnusedLibraries(); }

namespace lumen {

size_t LoadedServerModuleCount() {
  Runtime& rt = TheRuntime();
  std::lock_guard lock(rt.mutex);
  return rt.modules.size();
}

HRESULT CreateInstanceByProgID(std::string_view progId, DWORD clsContext, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) return hr;
  return ::CoCreateInstance(clsid, nullptr, clsContext, riid, object);
}

}  // namespace lumen
