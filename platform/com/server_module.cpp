#include "com/server_module.h"

#include "com/class_registry.h"
#include "com/registry_value.h"
#include "kernel/module.h"

namespace lumen {

namespace {

// A ProgID becomes a key name directly under HKEY_CLASSES_ROOT: one with a separator would name a key
// somewhere else.
bool UsableProgId(const char* progId) {
  if (!progId || !*progId) return false;
  return std::string_view(progId).find('\\') == std::string_view::npos;
}


}  // namespace

bool RegisterClassKeys(const ServerClass& entry, std::string_view modulePath) {
  if (modulePath.empty()) return false;
  if ((entry.progId && !UsableProgId(entry.progId)) ||
      (entry.versionIndependentProgId && !UsableProgId(entry.versionIndependentProgId)))
    return false;

  const std::string clsidText = FormatGuid(entry.clsid);
  const std::string classKey = ClassKeyOf(entry.clsid);
  bool ok = true;
  auto put = [&](const std::string& key, const char* name, std::string_view value) {
    ok = RegWriteString(HKEY_CLASSES_ROOT, key, name, value) && ok;
  };
  auto create = [&](const std::string& key) { ok = RegCreatePath(HKEY_CLASSES_ROOT, key) && ok; };

  // Keys left from an earlier registration of the class (another module path, an option since dropped)
  // must not survive this one.
  LONG removed = RegRemoveTree(HKEY_CLASSES_ROOT, classKey);
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) return false;

  if (entry.description)
    put(classKey, nullptr, entry.description);
  else
    create(classKey);
  put(classKey + "\\InprocServer32", nullptr, modulePath);
  if (entry.threadingModel) put(classKey + "\\InprocServer32", "ThreadingModel", entry.threadingModel);
  if (entry.progId) put(classKey + "\\ProgID", nullptr, entry.progId);
  if (entry.versionIndependentProgId) put(classKey + "\\VersionIndependentProgID", nullptr, entry.versionIndependentProgId);
  if (entry.programmable) create(classKey + "\\Programmable");
  if (entry.typeLib) put(classKey + "\\TypeLib", nullptr, FormatGuid(*entry.typeLib));
  if (entry.version) put(classKey + "\\Version", nullptr, entry.version);
  if (entry.control) create(classKey + "\\Control");
  if (entry.insertable) create(classKey + "\\Insertable");
  if (entry.miscStatus) {
    put(classKey + "\\MiscStatus", nullptr, "0");
    put(classKey + "\\MiscStatus\\1", nullptr, std::to_string(*entry.miscStatus));
  }
  if (entry.toolboxBitmap > 0)
    put(classKey + "\\ToolboxBitmap32", nullptr, std::string(modulePath) + ", " + std::to_string(entry.toolboxBitmap));

  const char* description = entry.description ? entry.description : "";
  if (entry.progId) {
    const std::string progId = entry.progId;
    put(progId, nullptr, description);
    put(progId + "\\CLSID", nullptr, clsidText);
    if (entry.insertable) create(progId + "\\Insertable");
  }
  if (entry.versionIndependentProgId) {
    const std::string independent = entry.versionIndependentProgId;
    put(independent, nullptr, description);
    put(independent + "\\CLSID", nullptr, clsidText);
    // CurVer naming the key itself would send every lookup through it in a circle.
    if (entry.progId && independent != entry.progId) put(independent + "\\CurVer", nullptr, entry.progId);
  }
  return ok;
}

bool UnregisterClassKeys(const ServerClass& entry) {
  const std::string classKey = ClassKeyOf(entry.clsid);
  bool ok = RegKeyExists(HKEY_CLASSES_ROOT, classKey);
  LONG rc = RegRemoveTree(HKEY_CLASSES_ROOT, classKey);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) ok = false;

  for (const char* name : {entry.progId, entry.versionIndependentProgId}) {
    if (!UsableProgId(name)) continue;
    const std::string key = name;
    if (!RegKeyExists(HKEY_CLASSES_ROOT, key)) continue;
    if (auto owner = RegReadString(HKEY_CLASSES_ROOT, key + "\\CLSID")) {
      auto clsid = ParseGuid(*owner);
      if (!clsid || *clsid != entry.clsid) continue;
    }
    rc = RegRemoveTree(HKEY_CLASSES_ROOT, key);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) ok = false;
  }
  return ok;
}

const ServerClass* ServerModule::Find(REFCLSID clsid) const {
  for (const ServerClass& entry : classes_)
    if (entry.clsid == clsid) return &entry;
  return nullptr;
}

HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID riid, void** object) const {
  if (!object) return E_POINTER;
  *object = nullptr;
  const ServerClass* entry = Find(clsid);
  if (!entry || !entry->getClassObject) return CLASS_E_CLASSNOTAVAILABLE;
  return entry->getClassObject(riid, object);
}

std::string ServerModule::ModulePath() const {
  if (classes_.empty()) return {};
  return ModulePathOf(classes_.data());
}

HRESULT ServerModule::RegisterClasses() const {
  const std::string path = ModulePath();
  bool ok = !path.empty();
  for (const ServerClass& entry : classes_) ok = RegisterClassKeys(entry, path) && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT ServerModule::UnregisterClasses() const {
  bool ok = true;
  for (const ServerClass& entry : classes_) ok = UnregisterClassKeys(entry) && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace lumen
