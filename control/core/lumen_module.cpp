// The Lumen module: the four entry points of the in-process server, and the type library for
// LoadTypeLib. The control itself lives in the control library this module is linked with.
#include "com/class_factory.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_ctrl.h"
#include "control/core/lumen_prop_page.h"
#include "kernel/module.h"
#include "oleauto/type_library.h"

namespace {

using lumen::control::CLumenCtrl;
using lumen::control::CLumenPropPage;

// The module's own handle and path: the control's data files lie beside it, and the registration
// names it.
HINSTANCE ThisModule() { return lumen::ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule)); }

void InitializeModule() {
  static const bool done = [] {
    lumen::control::SetLumenModule(ThisModule());
    lumen::control::TheLumenApp();
    return true;
  }();
  (void)done;
}

}  // namespace

LUMEN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  InitializeModule();
  HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
  if (clsid == lumen::control::CLSID_Lumen) {
    hr = lumen::ClassFactory<CLumenCtrl>::GetClassObject(riid, object);
  } else if (clsid == lumen::control::CLSID_LumenPropPage) {
    hr = lumen::ClassFactory<CLumenPropPage>::GetClassObject(riid, object);
  }
  // What the factories do not serve is answered as an empty object table answers it.
  return hr == S_OK ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}

LUMEN_EXPORT HRESULT DllCanUnloadNow() {
  // The controls and pages count in the control library; the factories and locks here.
  return lumen::g_moduleLockCount.load() == 0 && lumen::control::LiveLumenObjects() == 0 ? S_OK : S_FALSE;
}

LUMEN_EXPORT HRESULT DllGetTypeLibrary(ITypeLib** lib) { return lumen::control::CreateLumenTypeLibrary(lib); }

LUMEN_EXPORT HRESULT DllRegisterServer() {
  InitializeModule();
  const std::string path = lumen::ModulePathOf(reinterpret_cast<const void*>(&ThisModule));
  lumen::ComPtr<ITypeLib> lib;
  if (FAILED(lumen::control::CreateLumenTypeLibrary(lib.put())) ||
      FAILED(lumen::RegisterTypeLibrary(lib.get(), path)))
    return SELFREG_E_TYPELIB;
  // Both factories are asked, in this order, even when the first fails.
  bool ok = lumen::control::RegisterControlClass(path);
  ok = lumen::control::RegisterPropertyPageClass(path) && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

LUMEN_EXPORT HRESULT DllUnregisterServer() {
  InitializeModule();
  if (FAILED(UnRegisterTypeLib(lumen::control::LIBID_LUMENLib, lumen::control::kTypeLibMajor,
                               lumen::control::kTypeLibMinor, 0, SYS_WIN32)))
    return SELFREG_E_TYPELIB;
  bool ok = lumen::control::UnregisterControlClass();
  ok = lumen::control::UnregisterPropertyPageClass() && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}
