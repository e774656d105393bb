// The COM library calls that make objects: initialisation per thread, CoGetClassObject and
// CoCreateInstance by class id, class objects registered at run time, and unloading the in-process
// servers nobody uses any more. Only in-process servers exist: a request that allows an in-process
// server, an in-process handler or a local server loads the module named by the class's
// InprocServer32 key and calls its DllGetClassObject.
#pragma once

#include <string_view>

#include "com/class_registry.h"
#include "com/unknown.h"

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_INPROC_SERVER16 = 0x8,
  CLSCTX_REMOTE_SERVER = 0x10,
};
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                    CLSCTX_REMOTE_SERVER;

enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum REGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
};

// Names a remote machine; there are none here, so it is only passed through as null.
struct COSERVERINFO;

// Counted per thread: the first call gives S_OK, later ones S_FALSE, and every successful call needs
// its CoUninitialize. A thread keeps the concurrency model of its first call (RPC_E_CHANGED_MODE).
// Objects can be made without initialising, as the single-threaded system never needs an apartment.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// The last CoUninitialize of a thread unloads the servers that agree to go (CoFreeUnusedLibraries).
void CoUninitialize();
// OleInitialize initialises COM apartment-threaded and then OLE; S_FALSE when COM was initialised on
// the thread already.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

// Errors: E_POINTER for a null out pointer, E_INVALIDARG for no context, REGDB_E_CLASSNOTREG when the
// class or its InprocServer32 is not registered (or only contexts outside this process are allowed),
// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) when the module cannot be loaded, CO_E_ERRORINDLL when it
// lacks DllGetClassObject; otherwise what the module's DllGetClassObject answers.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO* serverInfo, REFIID riid, void** object);
// CoGetClassObject for IClassFactory, then IClassFactory::CreateInstance.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** object);

// Makes a class object known to this process under a class id, ahead of the registry, until revoked;
// a single-use class object serves one CoGetClassObject. CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD clsContext, DWORD flags, LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// Asks each loaded server module's DllCanUnloadNow and unloads those answering S_OK. A module without
// DllCanUnloadNow stays loaded, as does one whose DllGetClassObject is being called at that moment.
void CoFreeUnusedLibraries();
void CoFreeUnusedLibrariesEx(DWORD unloadDelay, DWORD reserved);

namespace lumen {

// Server modules that CoGetClassObject has loaded and not yet unloaded, for diagnostics and tests.
size_t LoadedServerModuleCount();

// CLSIDFromProgID then CoCreateInstance; the HRESULT is that of whichever step failed.
HRESULT CreateInstanceByProgID(std::string_view progId, DWORD clsContext, REFIID riid, void** object);

template <class T>
HRESULT CreateInstance(REFCLSID clsid, DWORD clsContext, ComPtr<T>* out) {
  if (!out) return E_POINTER;
  return ::CoCreateInstance(clsid, nullptr, clsContext, T::kIid, out->put_void());
}

template <class T>
HRESULT CreateInstanceByProgID(std::string_view progId, DWORD clsContext, ComPtr<T>* out) {
  if (!out) return E_POINTER;
  return CreateInstanceByProgID(progId, clsContext, T::kIid, out->put_void());
}

}  // namespace lumen
