// The Reg* calls: sizes, errors, names, enumeration, deletion, handles, access and the merged
// HKEY_CLASSES_ROOT view. Expected bytes and orders are worked out by hand from Windows' rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "registry/testing/scoped_registry_root.h"
#include "registry_test_util.h"

using registry_test::Bytes;
using registry_test::GetText;
using registry_test::SetText;

namespace {

// Tests here compare whole lists, such as Software holding only "a/b", so they rely on root_
// giving each of them a registry without keys left by another test.
class RegistryApi : public ::testing::Test {
 protected:
  // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. After
  // a failure the test goes on with a null handle. The caller closes the returned key.
  HKEY Create(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, sam, nullptr, &key, nullptr), ERROR_SUCCESS) << path;
    return key;
  }
  // Opens for reading unless told otherwise; a test that writes through the handle has to pass its
  // own rights. The caller closes it.
  HKEY Open(HKEY root, const char* path, REGSAM sam = KEY_READ) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(root, path, 0, sam, &key), ERROR_SUCCESS) << path;
    return key;
  }
  // The loop ends at the first result other than success, so an error looks like the end of the
  // list. The buffer exceeds the longest key name accepted, 255 bytes.
  static std::vector<std::string> SubKeys(HKEY key) {
    std::vector<std::string> names;
    char name[300];
    for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
    return names;
  }
  static std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    char name[300];
    // RegEnumValue uses this both for the buffer size going in and the name length coming out, so
    // it is reset after each name. Without that, the empty default name would leave 0 and the next
    // call would fail, cutting the list short.
    DWORD chars = sizeof name;
    for (DWORD i = 0; RegEnumValue(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
      names.push_back(name);
      chars = sizeof name;
    }
    return names;
  }

  lumen::testing::ScopedRegistryRoot root_;
};

// given and stored differ only where a text type is completed with terminators.
struct SizeCase {
  const char* label;
  DWORD type;
  std::string given;   // bytes handed to RegSetValueEx
  std::string stored;  // bytes a query returns
};

TEST_F(RegistryApi, StoredSizesAndMoreData) {
  using namespace std::string_literals;
  // Plain and expandable text gain one NUL if they have none, and multi text is filled up to two:
  // "a\0b" grows by two bytes and "a\0b\0" by one. Empty text becomes a single NUL, while binary
  // and REG_NONE data stay as given.
  const SizeCase cases[] = {
      {"text with its NUL", REG_SZ, "abc\0"s, "abc\0"s},
      {"text without NUL", REG_SZ, "abc"s, "abc\0"s},
      {"empty text, size 0", REG_SZ, ""s, "\0"s},
      {"expandable text", REG_EXPAND_SZ, "%TEMP%\\x"s, "%TEMP%\\x\0"s},
      {"multi text", REG_MULTI_SZ, "a\0bc\0\0"s, "a\0bc\0\0"s},
      {"multi text without terminators", REG_MULTI_SZ, "a\0b"s, "a\0b\0\0"s},
      {"multi text with one terminator", REG_MULTI_SZ, "a\0b\0"s, "a\0b\0\0"s},
      {"dword 10", REG_DWORD, "\x0a\0\0\0"s, "\x0a\0\0\0"s},
      {"binary", REG_BINARY, "\x01\x02\xff"s, "\x01\x02\xff"s},
      {"empty binary", REG_BINARY, ""s, ""s},
      {"none", REG_NONE, "\x05"s, "\x05"s},
  };
  // The cases share one key and one value name, so each write also has to replace the type and
  // length left by the case before.
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Sizes");
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(RegSetValueEx(key, "v", 0, c.type, reinterpret_cast<const BYTE*>(c.given.data()),
                            static_cast<DWORD>(c.given.size())),
              ERROR_SUCCESS);
    // Passing a null buffer with a size asks only for type and length. The start values 99 and 0
    // make sure that the call fills them in.
    DWORD type = 99, size = 0;
    ASSERT_EQ(RegQueryValueEx(key, "v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.stored.size());

    // Four bytes larger than needed, so the returned size must shrink from the capacity to the
    // true length.
    std::vector<BYTE> buffer(c.stored.size() + 4, 0xEE);
    size = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(RegQueryValueEx(key, "v", nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + size), c.stored);

    // An empty value has no shorter buffer to try, and size() - 1 would wrap around.
    if (!c.stored.empty()) {
      std::fill(buffer.begin(), buffer.end(), 0xEE);
      size = static_cast<DWORD>(c.stored.size() - 1);
      EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
      EXPECT_EQ(size, c.stored.size()) << "the size needed is written back";
      EXPECT_EQ(buffer[0], 0xEE) << "nothing is copied into a short buffer";
    }
  }
  // Existence check with neither buffer nor size; a buffer without a size is refused.
  EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  BYTE b[4];
  EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, b, nullptr), ERROR_INVALID_PARAMETER);
  // Null data is refused when the size claims there are bytes to read.
  EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryApi, DefaultValueAndMissingThings) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Defaults");
  // A key without a default value: RegQueryValueEx does not find it, RegQueryValue reads "".
  EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  char text[16];
  LONG size = sizeof text;
  EXPECT_EQ(RegQueryValue(key, nullptr, text, &size), ERROR_SUCCESS);
  // The empty text still counts its NUL.
  EXPECT_EQ(size, 1);
  EXPECT_STREQ(text, "");

  // null and "" name the same default value.
  const BYTE data[] = "first";
  // sizeof includes the NUL of the literal, so the text is stored already terminated.
  ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, data, sizeof data), ERROR_SUCCESS);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Defaults", ""), "first");
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Defaults", "", "second"), ERROR_SUCCESS);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Defaults", nullptr), "second");
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{""});

  // RegSetValue creates the sub key and takes the length from the text, not from its size argument.
  ASSERT_EQ(RegSetValue(key, "Sub\\Deeper", REG_SZ, "deep", 1), ERROR_SUCCESS);
  // "deep" needs 5 bytes with its NUL; the call with 3 fails and writes 5 back, which also shows
  // that the size argument 1 above did not cut the text.
  size = 3;
  EXPECT_EQ(RegQueryValue(key, "Sub\\Deeper", text, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5);
  size = sizeof text;
  EXPECT_EQ(RegQueryValue(key, "Sub\\Deeper", text, &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "deep");
  // RegSetValue takes REG_SZ and no other type here.
  EXPECT_EQ(RegSetValue(key, "Sub", REG_DWORD, "x", 2), ERROR_INVALID_PARAMETER);

  // Missing keys and values.
  EXPECT_EQ(RegQueryValueEx(key, "absent", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // Starts as a non-null value so that the check below can tell whether the failed open really
  // cleared it.
  HKEY none = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyEx(key, "No\\Such\\Key", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(none, nullptr) << "a failed open leaves no handle";
  size = sizeof text;
  // A missing key is an error, unlike the missing default value of an existing key, which read as
  // "" above.
  EXPECT_EQ(RegQueryValue(key, "NoSuchKey", text, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryApi, NamesAreCaseInsensitiveAndKeepTheirCase) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\MyCo\\Alpha");
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\MyCo\\Alpha", "Name", "v1"), ERROR_SUCCESS);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "SOFTWARE\\myco\\ALPHA", "NAME"), "v1");
  // Writing through another spelling changes the same value and keeps the first spelling.
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "software\\MYCO\\alpha", "nAmE", "v2"), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Name"});
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\MyCo\\Alpha", "Name"), "v2");

  HKEY again;
  // 0 is neither of the two dispositions, so the check cannot pass if the call leaves it alone.
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\MYCO\\ALPHA", 0, nullptr, 0, KEY_READ, nullptr, &again,
                           &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  HKEY myco = Open(HKEY_CURRENT_USER, "software\\myco");
  // The differently spelled creates made no second key, and the name shown is the one used first.
  EXPECT_EQ(SubKeys(myco), std::vector<std::string>{"Alpha"});

  // Letters beyond ASCII fold too: Latin-1, Latin Extended-A, Greek and Cyrillic.
  for (auto [made, asked] : {std::pair{"Ärger", "äRGER"}, std::pair{"Łódź", "łÓDŹ"}, std::pair{"Σοφία", "ΣΟΦΊΑ"},
                             std::pair{"Привет", "пРИВЕТ"}}) {
    std::string path = std::string("Software\\MyCo\\") + made;
    std::string other = std::string("Software\\MyCo\\") + asked;
    // The value's data is the key's own name, so each pair must find its own key and not one left
    // from an earlier round.
    ASSERT_EQ(SetText(HKEY_CURRENT_USER, path.c_str(), "x", made), ERROR_SUCCESS);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, other.c_str(), "X"), made) << made;
  }
  RegCloseKey(key);
  RegCloseKey(again);
  RegCloseKey(myco);
}

TEST_F(RegistryApi, KeyPathsAndNames) {
  // '/' is an ordinary character: "a/b" is one key.
  HKEY slash = Create(HKEY_CURRENT_USER, "Software\\a/b");
  // Listing the parent shows that the slash made one key named "a/b" and no key "a".
  HKEY software = Open(HKEY_CURRENT_USER, "Software");
  EXPECT_EQ(SubKeys(software), std::vector<std::string>{"a/b"});
  HKEY k;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\a", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  // One trailing '\' is accepted; a null or empty sub key opens the key itself.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\a/b\\", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyEx(slash, "", 0, KEY_READ, &k), ERROR_SUCCESS);
  // Opening with an empty sub key gives a new handle to the same key, so both handles have to be
  // closed.
  EXPECT_NE(k, slash);
  RegCloseKey(k);

  const std::string long_name(256, 'n');
  // 255 bytes is the longest key name accepted and 256 is refused, so the two strings sit on
  // either side of the limit.
  const std::string longest_name(255, 'n');
  // In order: a leading backslash, an empty part between two backslashes, two control characters,
  // bytes that are not UTF-8, and a name one byte too long.
  const char* bad_paths[] = {"\\Software\\x", "Software\\\\x", "Software\\tab\there", "Software\\line\nbreak",
                             "Software\\bad\xff\xfeutf8", long_name.c_str()};
  for (const char* path : bad_paths) {
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_INVALID_PARAMETER)
        << path;
  }
  HKEY longest = Create(HKEY_CURRENT_USER, longest_name.c_str());
  RegCloseKey(longest);
  const std::string huge_value_name(16384, 'v');
  const BYTE one = 1;
  // The name is too long as well, but the rights of the handle are checked first; the same call on
  // a writable handle below reports the bad name.
  EXPECT_EQ(RegSetValueEx(software, huge_value_name.c_str(), 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED)
      << "the handle was opened for reading";
  HKEY writable = Open(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS);
  EXPECT_EQ(RegSetValueEx(writable, huge_value_name.c_str(), 0, REG_BINARY, &one, 1), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(writable, "a\nb", 0, REG_BINARY, &one, 1), ERROR_INVALID_PARAMETER);
  // Dropping one character leaves 16383, the longest value name accepted.
  EXPECT_EQ(RegSetValueEx(writable, huge_value_name.substr(1).c_str(), 0, REG_BINARY, &one, 1), ERROR_SUCCESS);
  for (HKEY h : {slash, software, writable}) RegCloseKey(h);
}

TEST_F(RegistryApi, EnumerationOrderAndBuffers) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Enum");
  for (const char* name : {"beta", "Alpha", "gamma", "_x", "ALPHA2", "1st"}) RegCloseKey(Create(key, name));
  // Sub keys in the order of their upper-cased names: '_' (0x5F) comes after the letters.
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"1st", "Alpha", "ALPHA2", "beta", "gamma", "_x"}));
  // Values in the order they were first set; changing one keeps its place.
  for (const char* name : {"zeta", "alpha", "mu"}) ASSERT_EQ(SetText(key, nullptr, name, "12345"), ERROR_SUCCESS);
  // The other spelling finds the existing value, so it keeps both its first place and its name
  // "zeta".
  ASSERT_EQ(SetText(key, nullptr, "ZETA", "changed"), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"zeta", "alpha", "mu"}));

  char name[8];
  DWORD chars = 5;  // "gamma" needs 6 with its NUL
  EXPECT_EQ(RegEnumKeyEx(key, 4, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(chars, 6u);
  // Reuses the 6 written back by the failed call, the way a caller would grow its buffer and try
  // again.
  EXPECT_EQ(RegEnumKeyEx(key, 4, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(chars, 5u) << "success counts the name without its NUL";
  EXPECT_STREQ(name, "gamma");
  // RegEnumKey takes its buffer size by value, so the same shortage is reported without a needed
  // length.
  EXPECT_EQ(RegEnumKey(key, 4, name, 5), ERROR_MORE_DATA);
  // Six sub keys have the indexes 0 to 5, so 6 is the first one past the end.
  EXPECT_EQ(RegEnumKey(key, 6, name, sizeof name), ERROR_NO_MORE_ITEMS);
  // Filled beforehand so that the empty text and the length 0 checked below must come from the
  // call.
  char key_class[4] = "xx";
  DWORD class_chars = sizeof key_class;
  FILETIME written{0, 0};
  chars = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(key, 0, name, &chars, nullptr, key_class, &class_chars, &written), ERROR_SUCCESS);
  EXPECT_STREQ(key_class, "");
  EXPECT_EQ(class_chars, 0u);
  EXPECT_GT(written.dwHighDateTime, 0x01D00000u) << "a time after 2014";

  // A value whose data does not fit: ERROR_MORE_DATA with both sizes needed.
  BYTE data[4];
  DWORD size = sizeof data, type = 0;
  chars = sizeof name;
  // The name "zeta" fits; only the data is too long for the 4 bytes offered.
  EXPECT_EQ(RegEnumValue(key, 0, name, &chars, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);  // "changed" and its NUL
  EXPECT_EQ(type, REG_SZ);
  chars = 2;
  size = sizeof data;
  // Name and data are both asked about in one call: "alpha" and "12345" each need 6 with the NUL,
  // and both sizes come back even though the name buffer is too short.
  EXPECT_EQ(RegEnumValue(key, 1, name, &chars, nullptr, &type, nullptr, &size), ERROR_MORE_DATA);
  EXPECT_EQ(chars, 6u);
  EXPECT_EQ(size, 6u);
  chars = sizeof name;
  EXPECT_EQ(RegEnumValue(key, 3, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  DWORD sub_keys = 0, longest_key = 0, values = 0, longest_value_name = 0, longest_data = 0;
  // The name lengths leave out the NUL, while the data length counts it: "alpha" gives 5 and
  // "changed" gives 8. A buffer for names needs one more than reported.
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &sub_keys, &longest_key, nullptr, &values,
                            &longest_value_name, &longest_data, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(sub_keys, 6u);
  EXPECT_EQ(longest_key, 6u);  // "ALPHA2"
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(longest_value_name, 5u);  // "alpha"
  EXPECT_EQ(longest_data, 8u);
  RegCloseKey(key);
}

TEST_F(RegistryApi, DeleteRulesAndDeletedHandles) {
  HKEY parent = Create(HKEY_CURRENT_USER, "Software\\Del\\Parent");
  // This handle stays open while its key is deleted further down, which is what the
  // ERROR_KEY_DELETED checks need.
  HKEY child = Create(parent, "Child");
  ASSERT_EQ(SetText(child, nullptr, "v", "x"), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Del\\Parent"), ERROR_ACCESS_DENIED) << "it has a sub key";
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Del\\Nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(child, "absent"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(parent, "CHILD"), ERROR_SUCCESS);

  // Every use of a handle on the deleted key says so, even after a key of that name is made again.
  BYTE data[8];
  DWORD size = sizeof data;
  char name[16];
  HKEY sub;
  EXPECT_EQ(RegQueryValueEx(child, "v", nullptr, nullptr, data, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueEx(child, "v", 0, REG_BINARY, data, 1), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKey(child, 0, name, sizeof name), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyEx(child, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
  // Makes a different key under the old name: the old handle must not attach to it, and the new
  // key must not bring back the old value "v".
  HKEY remade = Create(parent, "Child");
  EXPECT_EQ(RegQueryValueEx(child, "v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueEx(remade, "v", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS) << "a handle on a deleted key still closes";

  // RegDeleteTree takes everything below; with a null sub key it empties the key itself.
  RegCloseKey(Create(remade, "A\\B\\C"));
  ASSERT_EQ(SetText(parent, nullptr, "keep?", "no"), ERROR_SUCCESS);
  // Child has sub keys again at this point, so RegDeleteKey would refuse it while RegDeleteTree
  // takes it whole.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Del\\Parent\\Child"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(parent, "Child", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Del\\Parent\\Child"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(Create(parent, "X\\Y"));
  EXPECT_EQ(RegDeleteTree(parent, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(parent).empty());
  EXPECT_TRUE(ValueNames(parent).empty());
  // ERROR_FILE_NOT_FOUND instead of ERROR_KEY_DELETED tells that the key is alive and merely has
  // no default value.
  EXPECT_EQ(RegQueryValueEx(parent, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND)
      << "the emptied key itself stays";

  // RegDeleteKey with an empty sub key deletes the handle's own key.
  EXPECT_EQ(RegDeleteKey(parent, ""), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Del\\Parent", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);

  // The keys every registry has cannot go.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_USERS, ".DEFAULT"), ERROR_ACCESS_DENIED);
  // An empty sub key means the handle's own key, which here is the predefined root itself.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  // Both handles now refer to deleted keys but are still open and have to be closed.
  RegCloseKey(parent);
  RegCloseKey(remade);
}

TEST_F(RegistryApi, HandlesAndAccess) {
  // The hives have their standard keys from the start.
  for (auto [root, path] : {std::pair{HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"}, std::pair{HKEY_CURRENT_USER, "Software"},
                            std::pair{HKEY_USERS, ".DEFAULT"}}) {
    HKEY k;
    EXPECT_EQ(RegOpenKeyEx(root, path, 0, KEY_READ, &k), ERROR_SUCCESS) << path;
    RegCloseKey(k);
  }
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Handles");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is refused from then on, both by a second close and by a query.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  HKEY k;
  // Covers a null handle, an arbitrary number, and a number with the high bit set that is not
  // accepted as a root here.
  for (HKEY bad : {static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(0x12345678), reinterpret_cast<HKEY>(0x80000005)}) {
    EXPECT_EQ(RegOpenKeyEx(bad, "Software", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_SUCCESS)
      << "closing a predefined key changes nothing";
  RegCloseKey(k);

  // A handle carries the rights it was opened with.
  HKEY reader = Open(HKEY_CURRENT_USER, "Software\\Handles", KEY_READ);
  const BYTE one = 1;
  EXPECT_EQ(RegSetValueEx(reader, "v", 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);
  // "v" has not been written yet, so the missing right is reported before the missing value.
  EXPECT_EQ(RegDeleteValue(reader, "v"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyEx(reader, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_ACCESS_DENIED);
  // KEY_SET_VALUE alone allows writing but not reading, which the query through the same handle
  // confirms.
  HKEY writer = Open(HKEY_CURRENT_USER, "Software\\Handles", KEY_SET_VALUE);
  EXPECT_EQ(RegSetValueEx(writer, "v", 0, REG_BINARY, &one, 1), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(writer, "v", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  // The reader was opened before the value was written and still finds it: handles on one key
  // share its contents and differ only in rights.
  EXPECT_EQ(RegQueryValueEx(reader, "v", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  HKEY any;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Handles", &any), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(any, "w", 0, REG_BINARY, &one, 1), ERROR_SUCCESS) << "RegOpenKey asks for every right";
  for (HKEY h : {reader, writer, any}) RegCloseKey(h);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\V", 0, nullptr, 1 /* volatile */, KEY_ALL_ACCESS, nullptr, &k,
                           nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryApi, ClassesRootMergesUserOverMachine) {
  // Sets up the three situations used below: .stl on both sides with different defaults and letter
  // case, .dgn only for the machine, and .igs only for the user.
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.stl", "", "Machine.Stl"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.stl", "Content Type", "model/stl"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.dgn", "", "Machine.Dgn"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Classes\\.STL", "", "User.Stl"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Classes\\.igs", "", "User.Igs"), ERROR_SUCCESS);

  // Reads see the per-user key first, then the machine key.
  EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, ".stl", ""), "User.Stl");
  // The merge works value by value: the per-user .stl key has no "Content Type", so the machine's
  // is shown although the default came from the user.
  EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, ".stl", "Content Type"), "model/stl");
  EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, ".dgn", ""), "Machine.Dgn");
  EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, ".igs", ""), "User.Igs");
  HKEY stl = Open(HKEY_CLASSES_ROOT, ".stl", KEY_ALL_ACCESS);
  // The default value exists on both sides but is listed once.
  EXPECT_EQ(ValueNames(stl), (std::vector<std::string>{"", "Content Type"}));
  // Enumeration merges both sides in name order, each name once, the per-user spelling first.
  HKEY classes = Open(HKEY_CLASSES_ROOT, "");
  EXPECT_EQ(SubKeys(classes), (std::vector<std::string>{".dgn", ".igs", ".STL"}));
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKey(classes, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  // Counts names after merging: the two sides hold four keys, but .stl and .STL are one.
  EXPECT_EQ(count, 3u);

  // Writes go to the per-user key where one exists, else to the machine key.
  ASSERT_EQ(SetText(stl, nullptr, "Perceived", "model"), ERROR_SUCCESS);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Classes\\.stl", "Perceived"), "model");
  // GetText puts the error code into its text, and 2 is ERROR_FILE_NOT_FOUND: the write must not
  // have reached the machine's side too.
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.stl", "Perceived"), "<error 2>");
  ASSERT_EQ(SetText(HKEY_CLASSES_ROOT, ".dgn", "Perceived", "drawing"), ERROR_SUCCESS);
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.dgn", "Perceived"), "drawing");
  // New keys: below a per-user key in the user's classes; at the top or below a machine key in the
  // machine's classes.
  ASSERT_EQ(SetText(HKEY_CLASSES_ROOT, ".stl\\ShellNew", "", "u"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(HKEY_CLASSES_ROOT, ".dgn\\ShellNew", "", "m"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(HKEY_CLASSES_ROOT, "Gannet.KvFilterSTL\\CLSID", "", "{0B5055EF-EDC9-11D3-BFAF-00A0C9442C18}"),
            ERROR_SUCCESS);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Classes\\.stl\\ShellNew", ""), "u");
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.dgn\\ShellNew", ""), "m");
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Gannet.KvFilterSTL\\CLSID", ""),
            "{0B5055EF-EDC9-11D3-BFAF-00A0C9442C18}");

  // Deleting a value that both sides have removes the per-user one; the machine's then shows.
  ASSERT_EQ(RegDeleteValue(stl, ""), ERROR_SUCCESS);
  EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, ".stl", ""), "Machine.Stl");
  // RegDeleteTree removes the key from both sides.
  RegCloseKey(stl);
  // The per-user .stl has the sub key ShellNew by now, so this also takes a key that is not empty.
  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, ".stl"), ERROR_SUCCESS);
  HKEY gone;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".stl", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  // Looks at the machine's side directly, without relying on the merged view that was just
  // checked.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\.stl", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  // RegDeleteKey goes one side at a time: the per-user key, then the machine key.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".igs"), ERROR_SUCCESS);
  // .igs existed only for the user, so no machine key is left for the second call to delete.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".igs"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(classes);
}

}  // namespace
