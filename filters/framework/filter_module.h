// What a filter module does for its entry points: its type library (named after the module, holding
// the filter's coclass and the filter interfaces), and its registration through the class's registry
// script with the module's path and product version.
#pragma once

#include <string>
#include <string_view>

#include "com/class_factory.h"
#include "com/server_module.h"
#include "oleauto/type_library.h"

namespace lumen {

// The product version of a module file as "%u.%u.%u.%u" (most significant word first), or "0.0.0.0"
// when the file has no version block or it cannot be read.
std::string ModuleProductVersion(std::string_view path);

struct FilterModuleDescription {
  const char* moduleName;  // "Gannet"
  GUID libraryId;
  CLSID classId;
  const char* className;  // "KvFilterSTL"
  std::string_view registryScript;
};

class FilterModule {
 public:
  FilterModule(const ServerModule& classes, FilterModuleDescription description)
      : classes_(classes), description_(description) {}

  // "<MODULE>Lib" 1.0, help "<Module> 1.0 Type Library", with the coclass ("<Class> Class") and the
  // interfaces of the filter family.
  HRESULT TypeLibrary(ITypeLib** lib) const;

  // Runs the registry script with MODULE and VERSION bound.
  HRESULT UpdateRegistry(bool install) const;

  // DllRegisterServer: the type library, then the script. DllUnregisterServer: the script, then the
  // type library.
  HRESULT Register() const;
  HRESULT Unregister() const;

  std::string ModulePath() const { return classes_.ModulePath(); }

 private:
  const ServerModule& classes_;
  FilterModuleDescription description_;
};

}  // namespace lumen

// The class table and the five entry points of a module that serves one filter class, named
// "<module>.<class>.1": one line at the end of the filter's source file.
#define LUMEN_FILTER_MODULE(FilterClass, module_name, class_name, class_id, library_id, script, script_size) \
  LUMEN_FILTER_MODULE_WITH_CLASSES(FilterClass, module_name, class_name, class_id, library_id, script, script_size)

// The same for a module that serves further classes beside its filter (ServerClass entries), such as
// the filter's setup page.
#define LUMEN_FILTER_MODULE_WITH_CLASSES(FilterClass, module_name, class_name, class_id, library_id, script,     \
                                         script_size, ...)                                                      \
  namespace {                                                                                                   \
  const ::lumen::ServerClass kFilterClasses[] = {                                                               \
      {.clsid = class_id,                                                                                       \
       .progId = module_name "." class_name ".1",                                                               \
       .versionIndependentProgId = module_name "." class_name,                                                  \
       .description = class_name " Class",                                                                      \
       .getClassObject = &::lumen::ClassFactory<FilterClass>::GetClassObject,                                   \
       .typeLib = library_id},                                                                                  \
      __VA_ARGS__};                                                                                             \
  const ::lumen::ServerModule kFilterServer(kFilterClasses);                                                    \
  const ::lumen::FilterModule& TheFilterModule() {                                                              \
    static const ::lumen::FilterModule module(                                                                  \
        kFilterServer,                                                                                          \
        ::lumen::FilterModuleDescription{module_name, library_id, class_id, class_name,                         \
                                         std::string_view(reinterpret_cast<const char*>(script), script_size)}); \
    return module;                                                                                              \
  }                                                                                                             \
  }                                                                                                             \
  LUMEN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {                          \
    return kFilterServer.GetClassObject(clsid, riid, object);                                                   \
  }                                                                                                             \
  LUMEN_EXPORT HRESULT DllCanUnloadNow() { return ::lumen::ServerModule::CanUnloadNow(); }                      \
  LUMEN_EXPORT HRESULT DllGetTypeLibrary(ITypeLib** lib) { return TheFilterModule().TypeLibrary(lib); }         \
  LUMEN_EXPORT HRESULT DllRegisterServer() { return TheFilterModule().Register(); }                             \
  LUMEN_EXPORT HRESULT DllUnregisterServer() { return TheFilterModule().Unregister(); }
