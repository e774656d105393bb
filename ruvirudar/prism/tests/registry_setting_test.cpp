/*
 * Runs the settings classes against real keys under the current user. A setting is built from a
 * path, a default, an open mode and flags; it reads the stored value, converts it to the view
 * asked for and falls back to the default. Values are stored and inspected by helpers that call
 * the registry directly, so what a setting writes is not checked through its own reader. The tests
 * share one key, and the first one expects it to be absent when it starts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "registry_setting.h"
#include "settings_readers.h"
#include "testing/test_support.h"

namespace prism {
namespace {

const char* const kKey = "Software\\Lumen Test\\Settings";

bool KeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// An ASSERT in a helper ends the helper, not the test that called it.
void Store(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

std::vector<uint8_t> Stored(const char* name, DWORD* type) {
  HKEY key = nullptr;
  std::vector<uint8_t> bytes(600);
  DWORD size = static_cast<DWORD>(bytes.size());
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  // A value longer than the 600 bytes fails the query as well, and like a missing one comes back
  // empty.
  if (RegQueryValueEx(key, name, nullptr, type, bytes.data(), &size) != ERROR_SUCCESS) size = 0;
  RegCloseKey(key);
  bytes.resize(size);
  return bytes;
}

// Slashes separate the root, the key and the value name, while the key keeps its own backslashes
// inside.
std::string PathOf(const char* name) { return std::string("HKEY_CURRENT_USER/") + kKey + "/" + name; }

TEST(RegistrySettingTest, OpenModesDecideWhetherTheDefaultIsWritten) {
  // Mode 2 opens what exists: the default is answered, but the setting is not valid and no key is
  // created. Mode 0 below creates the key and writes the default.
  RegistrySetting existingOnly(PathOf("Mask"), DWORD(127), 2, 0);
  EXPECT_EQ(existingOnly.AsInteger(), 127);
  EXPECT_FALSE(existingOnly.valid());
  EXPECT_FALSE(KeyExists());

  RegistrySetting create(PathOf("Mask"), DWORD(127), 0, 0);
  EXPECT_TRUE(create.defaultWritten());
  DWORD type = 0;
  auto bytes = Stored("Mask", &type);
  EXPECT_EQ(type, REG_DWORD);
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 127);
  EXPECT_EQ(create.keyPath(), kKey);
  EXPECT_EQ(create.valueName(), "Mask");
}

TEST(RegistrySettingTest, ViewsConvertTheStoredType) {
  // Sizes of text values count the closing zero.
  Store("Text", REG_SZ, "12", 3);
  const uint8_t binary[] = {1, 2, 3, 4};
  Store("Binary", REG_BINARY, binary, 4);
  Store("Double", REG_SZ, "2.5", 4);
  RegistrySetting text(PathOf("Text"), "0", 2, 0);
  EXPECT_EQ(text.AsInteger(), 12);
  RegistrySetting asBinary(PathOf("Binary"), DWORD(0), 2, 0);
  // Binary bytes are read with the first one highest. Stored as a REG_DWORD, the same four bytes
  // are 0x04030201, the 67305985 at the end of this test.
  EXPECT_EQ(static_cast<uint32_t>(asBinary.AsInteger()), 0x01020304u);
  EXPECT_EQ(asBinary.kind(), 3);
  RegistrySetting number(PathOf("Double"), 0.0, 2, 0);
  EXPECT_DOUBLE_EQ(number.AsDouble(), 2.5);
  // The value was stored as text and is written back as text, with six decimals.
  EXPECT_EQ(number.SetDouble(0.25), ERROR_SUCCESS);
  DWORD type = 0;
  auto bytes = Stored("Double", &type);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data())), "0.250000");
  // Binary data has no text form, so a fixed placeholder is answered.
  EXPECT_EQ(asBinary.AsText(), "<UNDEFINED>");
  RegistrySetting count(PathOf("Binary"), DWORD(0), 2, 0);
  // The type changes after count was built; without kReadOnce the next view reads the registry
  // again and follows it.
  Store("Binary", REG_DWORD, binary, 4);
  EXPECT_EQ(count.AsText(), "67305985");
}

TEST(RegistrySettingTest, ReadOnceKeepsItsFirstAnswerAndOversizedValuesCountAsMissing) {
  DWORD value = 5;
  Store("Once", REG_DWORD, &value, 4);
  RegistrySetting once(PathOf("Once"), DWORD(1), 2, RegistrySetting::kReadOnce);
  value = 9;
  Store("Once", REG_DWORD, &value, 4);
  // No view was asked for before 9 was stored, so the 5 must have been read by the constructor.
  EXPECT_EQ(once.AsInteger(), 5);
  RegistrySetting everyTime(PathOf("Once"), DWORD(1), 2, 0);
  value = 11;
  Store("Once", REG_DWORD, &value, 4);
  EXPECT_EQ(everyTime.AsInteger(), 11);

  // With its closing zero the value takes 601 bytes.
  std::string big(600, 'x');
  Store("Big", REG_SZ, big.c_str(), static_cast<DWORD>(big.size() + 1));
  RegistrySetting oversized(PathOf("Big"), "fallback", 2, 0);
  EXPECT_EQ(oversized.AsText(), "fallback");
  EXPECT_FALSE(oversized.valid());
}

TEST(RegistrySettingTest, WritesTruncateAndRecordsKeepTheirWords) {
  struct Case {
    double x;
    int32_t stored;
  } cases[] = {{2.9, 2}, {-2.9, -2}, {1e12, 0}};
  for (const auto& c : cases) {
    RegistrySetting setting(PathOf("Count"), DWORD(0), 0, 0);
    EXPECT_EQ(setting.SetDouble(c.x), ERROR_SUCCESS);
    DWORD type = 0;
    auto bytes = Stored("Count", &type);
    ASSERT_EQ(bytes.size(), 4u);
    int32_t stored = 0;
    std::memcpy(&stored, bytes.data(), 4);
    EXPECT_EQ(stored, c.stored) << c.x;
  }
  WritePrefValue("Colour", "Edge", 0x123456);
  EXPECT_EQ(ReadPrefInteger("Colour", "Edge", 0), 0x123456u);
  // The integer record converts to a double; the default applies to names that are not stored.
  EXPECT_DOUBLE_EQ(ReadPrefDouble("Colour", "Edge", 1.5), double(0x123456));
  EXPECT_DOUBLE_EQ(ReadPrefDouble("Colour", "Missing", 1.5), 1.5);
}

TEST(SettingsReadersTest, DebugSwitchesReadWithoutCreatingAnything) {
  EXPECT_EQ(DebugBranch(), "HKEY_CURRENT_USER/SOFTWARE/Daridarider Solutions/Ruvir Udar/Version 20/DEBUG");
  EXPECT_EQ(ReadDebugSwitch("ENABLE_LOD_LOAD_MASK", 127), 127u);
  HKEY key = nullptr;
  // Reading the switch above must not have created any part of the branch.
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Daridarider Solutions", 0, KEY_READ, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Daridarider Solutions\\Ruvir Udar\\Version 20\\DEBUG", 0,
                           nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, "ENABLE_LOD_LOAD_MASK", 0, REG_SZ, reinterpret_cast<const BYTE*>("4"), 2);
  DWORD three = 3;
  RegSetValueEx(key, "ENABLE_LOD_SAVE_MASK", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 4);
  RegSetValueEx(key, "IMAGE_PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>("/from/registry"), 15);
  RegCloseKey(key);
  // A switch stored as text answers 0: neither the 4 it spells nor the default of 127.
  EXPECT_EQ(ReadDebugSwitch("ENABLE_LOD_LOAD_MASK", 127), 0u);
  EXPECT_EQ(ReadDebugSwitch("ENABLE_LOD_SAVE_MASK", 7), 3u);
  EXPECT_TRUE(ReadDebugFlag("ENABLE_LOD_SAVE_MASK", 0));
  EXPECT_EQ(ReadDebugText("IMAGE_PATH", "..\\Images"), "/from/registry");

  // The search path is kept after the first lookup, so it is reset before each source is tried.
  // The environment comes before the registry.
  ResetImageSearchPath();
  {
    lumen::testing::ScopedEnv env("JRENDER_IMAGEPATH", "/from/environment");
    EXPECT_EQ(ImageSearchPath(), "/from/environment");
  }
  EXPECT_EQ(ImageSearchPath(), "/from/environment");  // looked up once
  ResetImageSearchPath();
  lumen::testing::ScopedEnv none("JRENDER_IMAGEPATH", nullptr);
  EXPECT_EQ(ImageSearchPath(), "/from/registry");
  // Later tests would otherwise get the path cached here.
  ResetImageSearchPath();
}

}  // namespace
}  // namespace prism
