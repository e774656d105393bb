#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kernel/module.h"
#include "kit/oxu_kit.h"
#include "kit/oxu_kit_private.h"
#include "testing/test_support.h"

namespace {

using lumen::testing::ScopedEnv;
using lumen::testing::TempDir;
using lumen::testing::WriteText;

std::string found(const char* name, const char* env = nullptr) {
  char* path = oxu_find_data_file(name, env);
  std::string text = path != nullptr ? path : "(null)";
  std::free(path);
  return text;
}

TEST(DataFiles, SearchesTheRootEntriesInOrder) {
  TempDir first, second;
  std::filesystem::create_directories(second / "ETC/win");
  std::filesystem::create_directories(first / "ETC");
  WriteText(second / "ETC/win/probe.dat", "x");
  WriteText(first / "ETC/other.dat", "x");
  ScopedEnv root("OXU_ROOT", (first.path() + ";" + second.path()).c_str());
  EXPECT_EQ(found("probe.dat"), second / "ETC/win/probe.dat");
  EXPECT_EQ(found("other.dat"), first / "ETC/other.dat");
  EXPECT_EQ(found("missing.dat"), "(null)");
}

TEST(DataFiles, EnvironmentValueIsReturnedUnchecked) {
  ScopedEnv font("OXU_TEST_DATA", "/nowhere/oxufonts.dat");
  EXPECT_EQ(found("oxufonts.dat", "OXU_TEST_DATA"), "/nowhere/oxufonts.dat");
}

TEST(DataFiles, NeverTakesAFilePlantedInTheCurrentFolder) {
  TempDir here;
  WriteText(here / "iges_04.dbt", "planted");
  ScopedEnv root("OXU_ROOT", nullptr);
  ScopedEnv description("OXU_IGES_DESCRIPTION", nullptr);
  std::string before = std::filesystem::current_path();
  std::filesystem::current_path(here.path());
  std::string result = found("iges_04.dbt", "OXU_IGES_DESCRIPTION");
  int32_t rc = oxu_descriptions_init();
  std::filesystem::current_path(before);
  EXPECT_EQ(result, "(null)");
  EXPECT_EQ(rc, OXU_E_NOT_FOUND);
}

TEST(DataFiles, FindsFilesUnderTheKitRootBesideTheModule) {
  std::string folder = lumen::ModuleFolderOf(reinterpret_cast<const void*>(&oxu_root_folder));
  std::string data = folder + "/Vezuvov/ETC";
  std::filesystem::create_directories(data);
  char root[4096];
  oxu_root_folder(nullptr, nullptr, nullptr, root, sizeof root);
  EXPECT_EQ(std::string(root), std::filesystem::canonical(folder + "/Vezuvov").string());
  std::string name = "kit_root_probe_" + std::to_string(getpid()) + ".dat";
  WriteText(data + "/" + name, "x");
  ScopedEnv none("OXU_ROOT", nullptr);
  EXPECT_EQ(found(name.c_str()), data + "/" + name);
  std::filesystem::remove(data + "/" + name);
}

TEST(DataFiles, TheKitRootIsEmptyWithoutAVezuvovFolderAndNothingIsLookedForAtTheTop) {
  TempDir module;
  EXPECT_EQ(oxu_kit_root_in(module.path()), "");
  std::filesystem::create_directories(module / "Vezuvov/ETC");
  EXPECT_EQ(oxu_kit_root_in(module.path()), std::filesystem::canonical(module / "Vezuvov").string());
}

TEST(DataFiles, HelpFilesUseColonSeparatedRoots) {
  TempDir first, second;
  std::filesystem::create_directories(second / "help");
  WriteText(second / "help/index.htm", "x");
  ScopedEnv root("OXU_ROOT", (first.path() + ":" + second.path()).c_str());
  char* path = oxu_find_help_file("index.htm", nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), second / "help/index.htm");
  std::free(path);
}

}  // namespace
