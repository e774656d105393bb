// The per-test registry that lumen_registry_testing gives every test of a program it is linked into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "registry/registry.h"
#include "registry/registry_location.h"
#include "registry/testing/scoped_registry_root.h"
#include "registry_test_util.h"
#include "testing/test_support.h"

namespace {

TEST(FreshRegistry, EachTestHasAnEmptyRegistryOfItsOwn) {
  const char* root = std::getenv("LUMEN_REGISTRY_ROOT");
  ASSERT_NE(root, nullptr);
  const char* tmp = std::getenv("LUMEN_TEST_TMP");
  if (tmp != nullptr) {
    EXPECT_EQ(std::string(root).rfind(tmp, 0), 0u) << root;
  }
  EXPECT_EQ(lumen::registry::CurrentRegistryLocation().user_folder, std::string(root) + "/user");
  EXPECT_EQ(registry_test::GetText(HKEY_CURRENT_USER, "Software\\Anything", "x"), "<error 2>");

  // A nested root replaces it for its scope and gives it back afterwards, with what was written there.
  ASSERT_EQ(registry_test::SetText(HKEY_CURRENT_USER, "Software\\Outer", "v", "outer"), ERROR_SUCCESS);
  std::string nested_path;
  {
    lumen::testing::ScopedRegistryRoot nested;
    nested_path = nested.path();
    EXPECT_NE(nested_path, root);
    EXPECT_EQ(registry_test::GetText(HKEY_CURRENT_USER, "Software\\Outer", "v"), "<error 2>");
  }
  EXPECT_FALSE(std::filesystem::exists(nested_path)) << "the folder is removed";
  EXPECT_STREQ(std::getenv("LUMEN_REGISTRY_ROOT"), root);
  EXPECT_EQ(registry_test::GetText(HKEY_CURRENT_USER, "Software\\Outer", "v"), "outer");
}

TEST(FreshRegistry, CanStartFromTheBuildMachineHives) {
  // Whatever the build tree's registry holds now is copied, byte for byte; a missing hive stays missing.
  lumen::testing::ScopedRegistryRoot seeded(lumen::testing::ScopedRegistryRoot::kWithBuildMachineHives);
  for (const char* name : {lumen::registry::kMachineHiveFile, lumen::registry::kUsersHiveFile}) {
    std::string from = lumen::registry::BuildMachineRegistryFolder() + "/" + name;
    std::string to = seeded.machine_folder() + "/" + name;
    ASSERT_EQ(std::filesystem::exists(from), std::filesystem::exists(to)) << name;
    if (std::filesystem::exists(from)) {
      EXPECT_EQ(lumen::testing::ReadText(from), lumen::testing::ReadText(to)) << name;
    }
  }
  EXPECT_EQ(lumen::registry::HiveFilePath(HKEY_LOCAL_MACHINE), seeded.machine_folder() + "/HKEY_LOCAL_MACHINE.reg");
}

}  // namespace
