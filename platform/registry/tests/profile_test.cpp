// The application profile: where values go, wrong types read as missing, deletions and defaults.
#include <gtest/gtest.h>

#include <string>

#include "registry/profile.h"
#include "registry/registry.h"
#include "registry/testing/scoped_registry_root.h"
#include "registry_test_util.h"

using registry_test::GetText;

namespace {

// Members are built in declaration order and the constructor body runs after both, so the scoped
// root is already standing when SetRegistryKey is called. It is also torn down last, after app_.
class Profile : public ::testing::Test {
 protected:
  // The application name has to be set before SetRegistryKey, because the profile name is taken at
  // that call. The pair gives the path Software\Kelvanto\ZurerU.
  Profile() : app_("ZurerU") { app_.SetRegistryKey("Kelvanto"); }

  // Plants bytes under a chosen type without going through AppProfile, so a test can store data
  // whose type or length does not match what the profile getters expect. The size is data.size(),
  // so text must bring its own NUL. The first error is returned, and the key is closed whether or
  // not the write worked.
  static LONG SetRaw(const char* section_path, const char* name, DWORD type, const std::string& data) {
    HKEY key;
    LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, section_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return rc;
  }

  lumen::testing::ScopedRegistryRoot root_;
  lumen::AppProfile app_;
};

// Has to match what app_ builds for the section "Preferences"; if the names given in the
// constructor change, the raw reads and writes here miss the profile's values.
constexpr const char* kPrefs = "Software\\Kelvanto\\ZurerU\\Preferences";

TEST_F(Profile, ValuesLiveUnderTheRegistryKeyAndProfileName) {
  EXPECT_EQ(app_.ProfileName(), "ZurerU");
  EXPECT_EQ(app_.AppKeyPath(), "Software\\Kelvanto\\ZurerU");
  ASSERT_TRUE(app_.WriteProfileInt("Preferences", "InvertScale", 0));
  ASSERT_TRUE(app_.WriteProfileInt("Preferences", "ThumbColor", 0xFFFFFF));
  ASSERT_TRUE(app_.WriteProfileString("Preferences", "SavePath", "D:\\Out"));
  // The zero in the middle shows that binary data is kept by its length, 3 bytes, and is not cut
  // at a NUL.
  const BYTE blob[] = {1, 0, 2};
  ASSERT_TRUE(app_.WriteProfileBinary("Print", "DevMode", blob, sizeof blob));

  HKEY key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kPrefs, 0, KEY_READ, &key), ERROR_SUCCESS);
  // The start values 0 and 7 differ from what is expected, so a query that succeeded without
  // filling them would fail the checks below.
  DWORD type = 0, value = 7, size = 4;
  ASSERT_EQ(RegQueryValueEx(key, "ThumbColor", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 0xFFFFFFu);
  RegCloseKey(key);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, kPrefs, "SavePath"), "D:\\Out");

  // The stored 0 differs from the default 1, so a value that was not found cannot pass as a stored
  // zero.
  EXPECT_EQ(app_.GetProfileInt("Preferences", "InvertScale", 1), 0u);
  EXPECT_EQ(app_.GetProfileString("Preferences", "SavePath", "none"), "D:\\Out");
  std::vector<BYTE> back;
  ASSERT_TRUE(app_.GetProfileBinary("Print", "DevMode", &back));
  EXPECT_EQ(back, std::vector<BYTE>(blob, blob + sizeof blob));
  // Negative numbers come back as the same 32 bits.
  ASSERT_TRUE(app_.WriteProfileInt("Print", "Offset", -14));
  // GetProfileInt returns an unsigned number: -14 is stored as 0xFFFFFFF2 and the cast turns it
  // back into -14.
  EXPECT_EQ(static_cast<int>(app_.GetProfileInt("Print", "Offset", 0)), -14);

  // The profile name is the application name at the time of SetRegistryKey.
  lumen::AppProfile other("First");
  other.SetRegistryKey("Maker");
  other.SetAppName("Second");
  EXPECT_EQ(other.ProfileName(), "First");
}

TEST_F(Profile, MissingOrWrongTypeGivesTheDefault) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes: "5\0"s is two bytes long, while a plain literal turned into
  // a string would stop at the first NUL.
  ASSERT_EQ(SetRaw(kPrefs, "IntAsText", REG_SZ, "5\0"s), ERROR_SUCCESS);
  ASSERT_EQ(SetRaw(kPrefs, "IntAsBinary", REG_BINARY, "\x05\0\0\0"s), ERROR_SUCCESS);
  // Right type but only two of the four bytes, so the length is checked as well as the type.
  ASSERT_EQ(SetRaw(kPrefs, "ShortDword", REG_DWORD, "\x05\0"s), ERROR_SUCCESS);
  ASSERT_EQ(SetRaw(kPrefs, "TextAsDword", REG_DWORD, "\x05\0\0\0"s), ERROR_SUCCESS);
  ASSERT_EQ(SetRaw(kPrefs, "TextAsExpand", REG_EXPAND_SZ, "%X%\0"s), ERROR_SUCCESS);
  ASSERT_EQ(SetRaw(kPrefs, "BinaryAsText", REG_SZ, "ab\0"s), ERROR_SUCCESS);
  // Six bytes with a NUL after "ab"; the read further down ends at that NUL and drops "cd".
  ASSERT_EQ(SetRaw(kPrefs, "TextWithNul", REG_SZ, "ab\0cd\0"s), ERROR_SUCCESS);

  for (const char* entry : {"IntAsText", "IntAsBinary", "ShortDword", "Absent"}) {
    EXPECT_EQ(app_.GetProfileInt("Preferences", entry, 42), 42u) << entry;
  }
  // The default goes through the same unsigned return type, so -1 comes back as 0xFFFFFFFF.
  EXPECT_EQ(app_.GetProfileInt("NoSuchSection", "x", -1), 0xFFFFFFFFu);
  for (const char* entry : {"TextAsDword", "TextAsExpand", "Absent"}) {
    EXPECT_EQ(app_.GetProfileString("Preferences", entry, "dflt"), "dflt") << entry;
  }
  EXPECT_EQ(app_.GetProfileString("Preferences", "Absent"), "") << "a null default is the empty text";
  EXPECT_EQ(app_.GetProfileString("Preferences", "TextWithNul", "dflt"), "ab");
  // Starts with one byte so that the emptiness check shows a failed read clears the caller's
  // vector.
  std::vector<BYTE> data = {9};
  EXPECT_FALSE(app_.GetProfileBinary("Preferences", "BinaryAsText", &data));
  EXPECT_TRUE(data.empty());

  // Without a registry key nothing is read or written.
  lumen::AppProfile bare("ZurerU");
  // This entry exists under app_'s path as a REG_DWORD of 5, so getting 3 means the unconfigured
  // profile did not look there.
  EXPECT_EQ(bare.GetProfileInt("Preferences", "TextAsDword", 3), 3u);
  EXPECT_FALSE(bare.WriteProfileInt("Preferences", "x", 1));
}

TEST_F(Profile, NullsDeleteEntriesAndSections) {
  ASSERT_TRUE(app_.WriteProfileString("Redline", "Folder", "C:\\Markups"));
  ASSERT_TRUE(app_.WriteProfileInt("Redline", "FileType", 1));
  ASSERT_TRUE(app_.WriteProfileInt("Stamp", "Date", 1));

  EXPECT_TRUE(app_.WriteProfileString("Redline", "Folder", nullptr));
  EXPECT_EQ(app_.GetProfileString("Redline", "Folder", "gone"), "gone");
  EXPECT_EQ(app_.GetProfileInt("Redline", "FileType", 0), 1u) << "only that entry goes";
  EXPECT_FALSE(app_.WriteProfileString("Redline", "Folder", nullptr)) << "nothing left to delete";

  // A null entry name widens the deletion to the whole section, including the FileType entry that
  // is still in it.
  EXPECT_TRUE(app_.WriteProfileString("Redline", nullptr, nullptr));
  HKEY key;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelvanto\\ZurerU\\Redline", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(app_.GetProfileInt("Stamp", "Date", 0), 1u) << "other sections stay";
  // Deleting an entry of a missing section creates nothing.
  EXPECT_FALSE(app_.WriteProfileString("Magnifier", "Left", nullptr));
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelvanto\\ZurerU\\Magnifier", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(Profile, SectionNamesCannotReachOtherSections) {
  // Section names come from format names; a '\' must not address a sub key or another section.
  ASSERT_TRUE(app_.WriteProfileInt("Print", "Copies", 2));
  // The backslash is stored as %5C, which makes this a sibling of Print with its own Copies value;
  // the reads below must give 2 and 5, not one shared number.
  ASSERT_TRUE(app_.WriteProfileInt("Print\\..", "Copies", 5));
  ASSERT_TRUE(app_.WriteProfileInt("100% CAD", "BackColor", 1));
  EXPECT_EQ(app_.GetProfileInt("Print", "Copies", 0), 2u);
  EXPECT_EQ(app_.GetProfileInt("Print\\..", "Copies", 0), 5u);
  EXPECT_EQ(app_.SectionKeyPath("Print\\.."), "Software\\Kelvanto\\ZurerU\\Print%5C..");
  // The percent sign is escaped too. Otherwise a section literally named "Print%5C.." would land
  // on the same key as "Print\..".
  EXPECT_EQ(app_.SectionKeyPath("100% CAD"), "Software\\Kelvanto\\ZurerU\\100%25 CAD");
  HKEY key;
  // Uses the unescaped path directly: Print exists, but nothing named ".." was made below it.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelvanto\\ZurerU\\Print\\..", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  // Deleting the section with the odd name must take only its own key, so Print still reads 2
  // afterwards.
  EXPECT_TRUE(app_.WriteProfileString("Print\\..", nullptr, nullptr));
  EXPECT_EQ(app_.GetProfileInt("Print", "Copies", 0), 2u);
  // An empty section would be the application key itself: refused.
  EXPECT_FALSE(app_.WriteProfileInt("", "x", 1));
  EXPECT_FALSE(app_.WriteProfileString("", nullptr, nullptr));
  EXPECT_EQ(app_.GetProfileInt("Print", "Copies", 0), 2u);
}

}  // namespace
