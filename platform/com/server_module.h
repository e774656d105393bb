// In-process server support. ServerClass describes one class a module serves (identity, registry keys,
// class object); ServerModule is the module's table of them and does the work of the four entry points
// DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "com/class_factory.h"

namespace lumen {

// Values of InprocServer32\ThreadingModel.
inline constexpr const char* kThreadingApartment = "Apartment";
inline constexpr const char* kThreadingBoth = "Both";
inline constexpr const char* kThreadingFree = "Free";
inline constexpr const char* kThreadingNeutral = "Neutral";

// One class of a server module. Null texts and unset options write no key.
struct ServerClass {
  CLSID clsid{};
  const char* progId = nullptr;                    // "Module.Class.1"
  const char* versionIndependentProgId = nullptr;  // "Module.Class", with CurVer = progId
  const char* description = nullptr;               // default value of the class and ProgID keys
  const char* threadingModel = kThreadingApartment;
  ClassObjectGetter getClassObject = nullptr;  // e.g. &ClassFactory<T>::GetClassObject

  // Further keys under CLSID\{clsid}.
  std::optional<GUID> typeLib = std::nullopt;  // TypeLib = {libid}
  const char* version = nullptr;    // Version, e.g. "1.0"
  bool programmable = false;        // Programmable
  bool control = false;             // Control
  bool insertable = false;          // Insertable, under the class and under its ProgID
  std::optional<DWORD> miscStatus = std::nullopt;  // MiscStatus = "0" and MiscStatus\1 = the value in decimal
  int toolboxBitmap = 0;            // when > 0: ToolboxBitmap32 = "<module path>, <id>"
};

// Writes the keys of one class under HKEY_CLASSES_ROOT: CLSID\{clsid} (replacing what was there, so a
// second registration leaves exactly one), InprocServer32 = modulePath, and the ProgID keys. False when
// modulePath is empty or any key could not be written.
bool RegisterClassKeys(const ServerClass& entry, std::string_view modulePath);

// Removes CLSID\{clsid} and the ProgID keys that name this class (a ProgID that another server has taken
// over since is left alone). True only when the class key was there and everything could be deleted:
// unregistering a class that is not registered fails, which a module reports as SELFREG_E_CLASS.
bool UnregisterClassKeys(const ServerClass& entry);

// The classes of one server module. Keep the table in static storage of the module itself: its address
// tells which shared library is the module (for InprocServer32).
class ServerModule {
 public:
  constexpr explicit ServerModule(std::span<const ServerClass> classes) : classes_(classes) {}

  std::span<const ServerClass> Classes() const { return classes_; }
  const ServerClass* Find(REFCLSID clsid) const;

  // DllGetClassObject: CLASS_E_CLASSNOTAVAILABLE for a class id the table does not hold.
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object) const;

  // DllCanUnloadNow: S_FALSE while objects, factories or server locks of the module are alive. Inline
  // on purpose: it must read the count of the module it is compiled into.
  static HRESULT CanUnloadNow() { return g_moduleLockCount.load() == 0 ? S_OK : S_FALSE; }

  // Full path of the shared library that holds the table; empty when it cannot be told.
  std::string ModulePath() const;

  // The class step of DllRegisterServer / DllUnregisterServer: every class is (un)registered even after
  // one has failed; S_OK, or SELFREG_E_CLASS when any failed.
  HRESULT RegisterClasses() const;
  HRESULT UnregisterClasses() const;

 private:
  std::span<const ServerClass> classes_;
};

}  // namespace lumen

// The four entry points of a module that serves just the classes of `module` (a ServerModule of the
// module's own static storage): one line at the end of its source file.
#define LUMEN_SERVER_MODULE_ENTRY_POINTS(module)                                          \
  LUMEN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {   \
    return (module).GetClassObject(clsid, riid, object);                                 \
  }                                                                                      \
  LUMEN_EXPORT HRESULT DllCanUnloadNow() { return ::lumen::ServerModule::CanUnloadNow(); } \
  LUMEN_EXPORT HRESULT DllRegisterServer() { return (module).RegisterClasses(); }         \
  LUMEN_EXPORT HRESULT DllUnregisterServer() { return (module).UnregisterClasses(); }
