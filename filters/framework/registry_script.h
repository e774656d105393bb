// Registry scripts in the registrar's language, the form a COM class keeps its registration in:
//
//   HKCR
//   {
//     NoRemove CLSID
//     {
//       ForceRemove {0B5055EF-EDC9-11D3-BFAF-00A0C9442C18} = s 'KvFilterSTL Class'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'Apartment'
//         }
//       }
//     }
//   }
//
// Roots HKCR, HKCU, HKLM, HKU (or their long names). A key is a bare or quoted name, optionally
// "= type 'value'" for its default value, optionally a block of keys and "val name = type 'value'"
// entries. Types: s (text), d (DWORD, decimal or 0x hex), b (hex bytes). Texts are in single quotes,
// '' standing for one quote. %NAME% is replaced from the variables, %% by %.
//
// Registering creates the keys and sets the values; a ForceRemove key is deleted first, a Delete key
// is deleted and nothing else. Unregistering deletes every key without NoRemove, with all below it;
// in a NoRemove key it goes on with the keys inside and deletes the named values the script lists.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/hresult.h"

namespace lumen {

using RegistryScriptVariables = std::vector<std::pair<std::string, std::string>>;

// DISP_E_EXCEPTION for a script that does not parse or names an unknown variable (nothing is then
// written); REGDB_E_WRITEREGDB when a key or value cannot be written. Unregistering keys that are not
// there is no failure.
HRESULT RunRegistryScript(std::string_view script, bool install, const RegistryScriptVariables& variables,
                          std::string* error = nullptr);

}  // namespace lumen
