// A hive of 10,000 values in 100 keys: the first read loads the file, a change saves it whole, and
// repeated reads must come from the loaded tree, not from parsing the file again.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "registry/regedit_format.h"
#include "registry/registry.h"
#include "registry/testing/scoped_registry_root.h"

namespace {

lumen::registry::KeyTree MakeBulkTree() {
  lumen::registry::KeyTree tree;
  for (int k = 0; k < 100; ++k) {
    auto& key = tree.CreatePath({"Software", "Bulk", "Key" + std::to_string(k)}, nullptr);
    for (int v = 0; v < 100; ++v) {
      std::string text = "C:\\Some\\Path\\Value" + std::to_string(v) + "\\file.dgn";
      key.SetValue("Value" + std::to_string(v), REG_SZ,
                   std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1));
    }
  }
  return tree;
}

bool ReadValue(const char* path, const char* name) {
  HKEY key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char buffer[512];
  DWORD size = sizeof buffer, type = 0;
  LONG rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// Load on first read, then one change that saves the hive.
void BM_LoadChangeSave(benchmark::State& state) {
  const std::string text = lumen::registry::WriteRegedit4(MakeBulkTree(), "HKEY_CURRENT_USER");
  for (auto _ : state) {
    state.PauseTiming();
    lumen::testing::ScopedRegistryRoot root;
    lumen::testing::WriteText(root.user_folder() + "/" + lumen::registry::kUserHiveFile, text);
    state.ResumeTiming();
    if (!ReadValue("Software\\Bulk\\Key99", "Value99")) state.SkipWithError("read failed");
    HKEY key;
    RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Bulk\\Key0", 0, KEY_ALL_ACCESS, &key);
    RegSetValueEx(key, "Added", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    RegCloseKey(key);
  }
}
BENCHMARK(BM_LoadChangeSave)->Unit(benchmark::kMillisecond);

void BM_ReadLoadedHive(benchmark::State& state) {
  lumen::testing::ScopedRegistryRoot root;
  lumen::testing::WriteText(root.user_folder() + "/" + lumen::registry::kUserHiveFile,
                            lumen::registry::WriteRegedit4(MakeBulkTree(), "HKEY_CURRENT_USER"));
  ReadValue("Software\\Bulk\\Key0", "Value0");
  for (auto _ : state) benchmark::DoNotOptimize(ReadValue("Software\\Bulk\\Key50", "Value3"));
}
BENCHMARK(BM_ReadLoadedHive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
