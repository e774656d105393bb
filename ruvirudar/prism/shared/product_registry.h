// What ties the library to the installed CAD product: its registry keys, its per-user switches
// under the DEBUG key, its version and the processor count.
#pragma once

#include <cstdint>
#include <string>

#include "com/hresult.h"
#include "kernel/wintypes.h"

namespace prism {

// "SOFTWARE\Daridarider Solutions\Ruvir Udar", its "Version 20" key and that key's "DEBUG" key.
const std::string& ProductKey();
const std::string& ProductVersionKey();
const std::string& ProductDebugKey();

// A DWORD switch under HKEY_CURRENT_USER\<debug key>[\<sub key>]. A missing key gives the default;
// a value that is missing or of another type gives the default, stored when `create` is set; with
// `write` the default is stored over what is there and returned.
DWORD ReadProductSwitch(const char* name, DWORD fallback, const char* sub_key = nullptr, bool create = false,
                        bool write = false);

// 20.0.0.96: the major number and the text "20.00.00.96" (each part "%.2d" below 100), or with
// `short_form` the major alone. E_INVALIDARG when both outputs are null.
inline constexpr DWORD kProductVersion = 0x14000060;
HRESULT JGetRuvirUdarCurrentVersion(DWORD* major, std::string* text, bool short_form);

// The processor topology: logical processors per package, cores per package and packages. The
// answer is 4 when an output is null, else 0; read once from the switches "CPUCOUNT_PHYSICAL",
// "CPUCOUNT_CORE" and "CPUCOUNT_LOGICAL" when all three are set, else from the system (sysconf and
// the CPU topology of /sys). The process's affinity is never changed.
int ProcessorCount(DWORD* logical_per_package, DWORD* cores, DWORD* packages);

}  // namespace prism
