// A server module for the tests of CallSelfRegistration: its DllRegisterServer writes two values and
// notes whether a hive file already held the first before the second was written. It has
// no DllUnregisterServer.
#include <fstream>
#include <sstream>
#include <string>

#include "com/registry_value.h"
#include "com/unknown.h"
#include "registry/registry_location.h"

namespace {

bool g_first_was_on_disk = false;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

LUMEN_EXPORT HRESULT DllRegisterServer() {
  if (!lumen::RegWriteString(HKEY_CLASSES_ROOT, "Lumen.SelfRegistered", nullptr, "first")) return E_FAIL;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    if (FileText(lumen::registry::HiveFilePath(root)).find("Lumen.SelfRegistered") != std::string::npos)
      g_first_was_on_disk = true;
  if (!lumen::RegWriteString(HKEY_CLASSES_ROOT, "Lumen.SelfRegistered\\CLSID", nullptr, "second")) return E_FAIL;
  return S_OK;
}

LUMEN_EXPORT bool FirstValueWasOnDiskDuringTheCall() { return g_first_was_on_disk; }
