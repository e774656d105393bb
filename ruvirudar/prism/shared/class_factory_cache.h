// An in-process creation path that keeps the class factories it finds, so that repeated creation of
// the same class asks the registry and the loader once. The product's class-registration library is
// not loaded: classes come from the registry of this system.
#pragma once

#include <string>

#include "com/activation.h"
#include "registry/registry.h"

namespace prism {

// HKEY_LOCAL_MACHINE\<version key>\CLSID\{...}[\sub key], else (unless local only)
// HKEY_CLASSES_ROOT\CLSID\{...}[\sub key]: 0 when a key opened, 1 when none did.
HRESULT JGetCLSIDKeyEx(REFCLSID clsid, HKEY* key, const char* sub_key, bool local_only);
// The upper-cased default value of the class's "InProcServer32" key, cut to `capacity` characters.
HRESULT GetInProcServer32FromRegistry(std::string* path, REFCLSID clsid, size_t capacity, bool local_only);
// Only CLSCTX_INPROC_SERVER is served (else E_INVALIDARG). With `cache`, the factory is kept (with
// one reference and one LockServer(TRUE)) until TeardownClassFactoryCache.
HRESULT GetClassFactoryObject(REFCLSID clsid, REFCLSID create, DWORD context, REFIID riid, void** out, bool cache);
HRESULT JCoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** out, bool cache);
// Releases every kept factory (LockServer(FALSE), then Release), factories before their modules.
void TeardownClassFactoryCache();
size_t CachedFactoryCount();

}  // namespace prism
