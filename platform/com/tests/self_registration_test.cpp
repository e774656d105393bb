// A module's self-registration as regsvr and the hosts run it: the answer of its entry point, a
// missing entry point, and its registry changes reaching the hive files together once it returns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "com/registry_value.h"
#include "com/self_registration.h"
#include "registry/registry_location.h"
#include "testing/test_support.h"

namespace {

TEST(SelfRegistration, ChangesReachTheHiveFilesTogetherWhenTheEntryPointReturns) {
  HMODULE module = LoadLibrary(COM_TEST_SELF_REGISTERING_SERVER);
  ASSERT_NE(module, nullptr) << lumen::LastLoaderError();
  const lumen::SelfRegistration done = lumen::CallSelfRegistration(module);
  EXPECT_TRUE(done.found);
  EXPECT_EQ(done.result, S_OK);
  auto seen = reinterpret_cast<bool (*)()>(GetProcAddress(module, "FirstValueWasOnDiskDuringTheCall"));
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(seen()) << "the first value was saved before the registration ended";
  std::string hives;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    if (const std::string file = lumen::registry::HiveFilePath(root); std::filesystem::exists(file))
      hives += lumen::testing::ReadText(file);
  EXPECT_NE(hives.find("\"first\""), std::string::npos) << hives;
  EXPECT_NE(hives.find("\"second\""), std::string::npos) << hives;
  EXPECT_EQ(lumen::RegReadString(HKEY_CLASSES_ROOT, "Lumen.SelfRegistered\\CLSID").value_or(""), "second");

  // The module has no DllUnregisterServer; no module at all has no entry point either.
  EXPECT_FALSE(lumen::CallSelfRegistration(module, true).found);
  EXPECT_FALSE(lumen::CallSelfRegistration(nullptr).found);
  FreeLibrary(module);
}

}  // namespace
