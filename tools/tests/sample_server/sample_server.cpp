// A small in-process server for the tools' tests: one class, made by its class factory, with a type
// library, registered in the order controls register (type library, classes, categories).
#include <atomic>

#include "com/component_categories.h"
#include "com/server_module.h"
#include "oleauto/type_library.h"
#include "sample_calculator.h"

namespace {

std::atomic<LONG> g_live{0};

class Calculator final : public lumen::ComObject<ISampleCalculator> {
 public:
  Calculator() { ++g_live; }
  ~Calculator() override { --g_live; }

  HRESULT Add(LONG a, LONG b, LONG* sum) override {
    if (!sum) return E_POINTER;
    *sum = static_cast<LONG>(static_cast<int64_t>(a) + b);
    return S_OK;
  }
  HRESULT Divide(LONG a, LONG b, LONG* quotient) override {
    if (!quotient) return E_POINTER;
    // INT32_MIN / -1 does not fit either.
    if (b == 0 || (b == -1 && a == INT32_MIN)) return E_INVALIDARG;
    *quotient = a / b;
    return S_OK;
  }
  HRESULT LiveObjects(LONG* count) override {
    if (!count) return E_POINTER;
    *count = g_live;
    return S_OK;
  }
};

const lumen::ServerClass kClasses[] = {
    {.clsid = sample::kCalculatorClsid,
     .progId = sample::kProgId,
     .versionIndependentProgId = sample::kVersionIndependentProgId,
     .description = sample::kDescription,
     .threadingModel = lumen::kThreadingApartment,
     .getClassObject = &lumen::ClassFactory<Calculator>::GetClassObject,
     .typeLib = sample::kLibraryId,
     .programmable = true},
};
const lumen::ServerModule kModule(kClasses);

HRESULT MakeTypeLibrary(ITypeLib** lib) {
  lumen::TypeLibraryDescription description;
  description.libid = sample::kLibraryId;
  description.major = 1;
  description.minor = 0;
  description.lcid = 0;
  description.name = "LUMENSAMPLELib";
  description.help = "Lumen Sample 1.0 Type Library";
  lumen::CoClassDescription coclass;
  coclass.clsid = sample::kCalculatorClsid;
  coclass.name = "Calculator";
  coclass.help = sample::kDescription;
  description.coclasses.push_back(std::move(coclass));
  return lumen::CreateTypeLibrary(description, lib);
}

}  // namespace

LUMEN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return kModule.GetClassObject(clsid, riid, object);
}

LUMEN_EXPORT HRESULT DllCanUnloadNow() { return lumen::ServerModule::CanUnloadNow(); }

LUMEN_EXPORT HRESULT DllGetTypeLibrary(ITypeLib** lib) {
  if (!lib) return E_POINTER;
  return MakeTypeLibrary(lib);
}

LUMEN_EXPORT HRESULT DllRegisterServer() {
  lumen::ComPtr<ITypeLib> lib;
  if (FAILED(MakeTypeLibrary(lib.put())) || FAILED(lumen::RegisterTypeLibrary(lib.get(), kModule.ModulePath())))
    return SELFREG_E_TYPELIB;
  if (FAILED(kModule.RegisterClasses())) return SELFREG_E_CLASS;
  // Category failures leave the class registered and are not reported.
  if (SUCCEEDED(lumen::CreateComponentCategory(CATID_SafeForScripting, "Controls that are safely scriptable")))
    lumen::RegisterCLSIDInCategory(sample::kCalculatorClsid, CATID_SafeForScripting);
  if (SUCCEEDED(lumen::CreateComponentCategory(CATID_SafeForInitializing,
                                               "Controls safely initializable from persistent data")))
    lumen::RegisterCLSIDInCategory(sample::kCalculatorClsid, CATID_SafeForInitializing);
  return S_OK;
}

LUMEN_EXPORT HRESULT DllUnregisterServer() {
  if (FAILED(UnRegisterTypeLib(sample::kLibraryId, 1, 0, 0, SYS_WIN32))) return SELFREG_E_TYPELIB;
  lumen::UnRegisterCLSIDInCategory(sample::kCalculatorClsid, CATID_SafeForInitializing);
  lumen::UnRegisterCLSIDInCategory(sample::kCalculatorClsid, CATID_SafeForScripting);
  if (FAILED(kModule.UnregisterClasses())) return SELFREG_E_CLASS;
  return S_OK;
}
