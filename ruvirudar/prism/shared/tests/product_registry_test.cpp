#include <gtest/gtest.h>

#include "class_factory_cache.h"
#include "product_registry.h"
#include "storage_test_util.h"

namespace prism {
namespace {

DWORD StoredSwitch(const char* name, bool* present) {
  HKEY key = nullptr;
  *present = false;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, ProductDebugKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD type = 0, value = 0, size = sizeof value;
  *present = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return value;
}

TEST(ProductRegistryTest, SwitchReaderCreatesAndWritesOnlyWhenAsked) {
  bool present = true;
  EXPECT_EQ(ReadProductSwitch("ENABLE_FILEOPEN", 1), 1u);
  StoredSwitch("ENABLE_FILEOPEN", &present);
  EXPECT_FALSE(present);
  EXPECT_EQ(ReadProductSwitch("ENABLE_FILEOPEN", 1, nullptr, true), 1u);
  EXPECT_EQ(StoredSwitch("ENABLE_FILEOPEN", &present), 1u);
  EXPECT_TRUE(present);
  testing::SetDebugSwitch("CPUCOUNT_CORE", 7);
  EXPECT_EQ(ReadProductSwitch("CPUCOUNT_CORE", 0), 7u);
  EXPECT_EQ(ReadProductSwitch("CPUCOUNT_CORE", 3, nullptr, false, true), 3u);
  EXPECT_EQ(StoredSwitch("CPUCOUNT_CORE", &present), 3u);
}

TEST(ProductRegistryTest, VersionTexts) {
  DWORD major = 0;
  std::string text;
  ASSERT_EQ(JGetRuvirUdarCurrentVersion(&major, &text, false), S_OK);
  EXPECT_EQ(major, 20u);
  EXPECT_EQ(text, "20.00.00.96");
  ASSERT_EQ(JGetRuvirUdarCurrentVersion(nullptr, &text, true), S_OK);
  EXPECT_EQ(text, "20");
  EXPECT_EQ(JGetRuvirUdarCurrentVersion(nullptr, nullptr, false), E_INVALIDARG);
}

TEST(ProductRegistryTest, ProcessorCountMatchesTheSystem) {
  DWORD logical = 0, cores = 0, packages = 0;
  EXPECT_EQ(ProcessorCount(nullptr, &cores, &packages), 4);
  ASSERT_EQ(ProcessorCount(&logical, &cores, &packages), 0);
  EXPECT_GE(logical, 1u);
  EXPECT_GE(cores, 1u);
  EXPECT_EQ(logical * packages, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(ProductRegistryTest, ClassFactoryCacheServesOnlyInProcessAndTearsDown) {
  void* out = reinterpret_cast<void*>(1);
  const CLSID unknown = lumen::MakeGuid("{0B70E783-C796-11D4-A3B1-00C04FA15400}");
  EXPECT_EQ(GetClassFactoryObject(unknown, unknown, CLSCTX_LOCAL_SERVER, IID_IClassFactory, &out, true),
            E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(FAILED(JCoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out, true)));
  EXPECT_EQ(CachedFactoryCount(), 0u);
  HKEY key = nullptr;
  EXPECT_EQ(JGetCLSIDKeyEx(unknown, &key, nullptr, false), 1);
  TeardownClassFactoryCache();
}

}  // namespace
}  // namespace prism
