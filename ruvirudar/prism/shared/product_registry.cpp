#include "product_registry.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "com/hresult.h"
#include "registry/registry.h"

namespace prism {

const std::string& ProductKey() {
  static const std::string key = std::string("SOFTWARE\\Daridarider Solutions") + "\\" + "Ruvir Udar";
  return key;
}

const std::string& ProductVersionKey() {
  static const std::string key = ProductKey() + "\\" + "Version 20";
  return key;
}

const std::string& ProductDebugKey() {
  static const std::string key = ProductVersionKey() + "\\" + "DEBUG";
  return key;
}

DWORD ReadProductSwitch(const char* name, DWORD fallback, const char* sub_key, bool create, bool write) {
  std::string path = ProductDebugKey();
  if (sub_key && *sub_key) path += std::string("\\") + sub_key;
  HKEY key = nullptr;
  REGSAM writeAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
  LONG status = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, const_cast<char*>("REG_DWORD"),
                                        REG_OPTION_NON_VOLATILE, writeAccess, nullptr, &key, nullptr)
                       : RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, write ? writeAccess : KEY_READ, &key);
  if (status != ERROR_SUCCESS) return fallback;
  DWORD type = 0, value = 0, size = sizeof value;
  status = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  bool present = status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value;
  if (!present || write) {
    if (create || write)
      RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fallback), sizeof fallback);
    value = fallback;
  }
  RegCloseKey(key);
  return value;
}

HRESULT JGetRuvirUdarCurrentVersion(DWORD* major, std::string* text, bool short_form) {
  if (!major && !text) return E_INVALIDARG;
  const DWORD parts[4] = {kProductVersion >> 24, (kProductVersion >> 16) & 0xFF, (kProductVersion >> 8) & 0xFF,
                          kProductVersion & 0xFF};
  if (major) *major = parts[0];
  if (text) {
    char buffer[64];
    if (short_form) {
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(parts[0]));
    } else {
      std::string joined;
      for (int i = 0; i < 4; ++i) {
        std::snprintf(buffer, sizeof buffer, parts[i] < 100 ? "%.2d" : "%d", static_cast<int>(parts[i]));
        if (i) joined += ".";
        joined += buffer;
      }
      std::snprintf(buffer, sizeof buffer, "%s", joined.c_str());
    }
    *text = buffer;
  }
  return S_OK;
}

namespace {

struct Topology {
  DWORD logical = 1, cores = 1, packages = 1;
};

// Packages and cores from the CPU topology the kernel publishes; the online processor count when
// that cannot be read.
Topology ReadTopology() {
  Topology t;
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  DWORD processors = online > 0 ? static_cast<DWORD>(online) : 1;
  std::set<std::string> packages, cores;
  for (DWORD cpu = 0; cpu < processors && cpu < 4096; ++cpu) {
    std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    std::ifstream package(base + "physical_package_id"), core(base + "core_id");
    std::string p, c;
    if (!(package >> p) || !(core >> c)) continue;
    packages.insert(p);
    cores.insert(p + ":" + c);
  }
  if (packages.empty()) {
    t.packages = processors;
    return t;
  }
  t.packages = static_cast<DWORD>(packages.size());
  t.cores = static_cast<DWORD>(cores.size()) / t.packages;
  t.logical = processors / t.packages;
  if (t.cores == 0) t.cores = 1;
  if (t.logical == 0) t.logical = 1;
  return t;
}

}  // namespace

int ProcessorCount(DWORD* logical_per_package, DWORD* cores, DWORD* packages) {
  if (!logical_per_package || !cores || !packages) return 4;
  static const Topology topology = [] {
    Topology t;
    DWORD physical = ReadProductSwitch("CPUCOUNT_PHYSICAL", 0);
    DWORD core = ReadProductSwitch("CPUCOUNT_CORE", 0);
    DWORD logical = ReadProductSwitch("CPUCOUNT_LOGICAL", 0);
    if (physical && core && logical) {
      t.packages = physical;
      t.cores = core;
      t.logical = logical;
      return t;
    }
    return ReadTopology();
  }();
  *logical_per_package = topology.logical;
  *cores = topology.cores;
  *packages = topology.packages;
  return 0;
}

}  // namespace prism
