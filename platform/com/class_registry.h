// Reading the classes registered under HKEY_CLASSES_ROOT: the server module of a class, its ProgID and
// description, the list of all in-process classes; and the ProgID <-> CLSID calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/guid.h"

namespace lumen {

// One class as the registry describes it; texts are empty when their key is missing.
struct RegisteredClass {
  CLSID clsid{};
  std::string progId;       // CLSID\{clsid}\ProgID
  std::string modulePath;   // CLSID\{clsid}\InprocServer32, default value
  std::string description;  // CLSID\{clsid}, default value
};

// The key of a class under HKEY_CLASSES_ROOT: CLSID\{clsid}.
std::string ClassKeyOf(REFCLSID clsid);

// The module of an in-process class: the default value of CLSID\{clsid}\InprocServer32, with the quotes
// some installers put around paths taken off. REGDB_E_CLASSNOTREG when the class key, the
// InprocServer32 key or its value is missing or empty.
HRESULT InprocServerPathOf(REFCLSID clsid, std::string* path);

std::optional<RegisteredClass> FindRegisteredClass(REFCLSID clsid);
// Every class with an InprocServer32 key, sorted by class id; sub keys of CLSID that are not class ids
// are skipped.
std::vector<RegisteredClass> ListRegisteredClasses();

// The class of a ProgID: HKCR\<progId>\CLSID, following CurVer when a version-independent ProgID has no
// CLSID of its own. A braced class id string is taken as it is. CO_E_CLASSSTRING when the name is
// unknown, has no usable CLSID or is not a valid key name; E_INVALIDARG for a null out pointer.
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);
// The ProgID of a class: HKCR\CLSID\{clsid}\ProgID. REGDB_E_CLASSNOTREG when the class or its ProgID
// key is missing.
HRESULT ProgIDFromCLSID(REFCLSID clsid, std::string* progId);

}  // namespace lumen

// The UTF-16 forms; ProgIDFromCLSID's string is allocated with CoTaskMemAlloc and freed by the caller.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
