// Hives on disk: values survive the process, other processes' changes are seen, concurrent writers lose
// nothing, damaged files are reported and kept, and large hives are read and saved whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "registry/regedit_format.h"
#include "registry/registry.h"
#include "registry/registry_location.h"
#include "registry/testing/hive_write_counter.h"
#include "registry/testing/scoped_registry_root.h"
#include "registry_test_util.h"
#include "testing/test_support.h"

using namespace std::string_literals;
using namespace lumen::testing;
using registry_test::Child;
using registry_test::GetText;
using registry_test::SetText;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts on empty hives in a
// folder of its own. The paths are put together from that folder, not asked of the library, which
// lets the first test check HiveFilePath against them.
class HiveFiles : public ::testing::Test {
 protected:
  std::string UserHive() const { return root_.user_folder() + "/" + lumen::registry::kUserHiveFile; }
  std::string MachineHive() const { return root_.machine_folder() + "/" + lumen::registry::kMachineHiveFile; }

  lumen::testing::ScopedRegistryRoot root_;
};

TEST_F(HiveFiles, LiveInTheFoldersOfTheRoot) {
  EXPECT_EQ(lumen::registry::HiveFilePath(HKEY_CURRENT_USER), UserHive());
  EXPECT_EQ(lumen::registry::HiveFilePath(HKEY_LOCAL_MACHINE), MachineHive());
  EXPECT_EQ(lumen::registry::HiveFilePath(HKEY_USERS), root_.machine_folder() + "/HKEY_USERS.reg");
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\T", "v", "1"), ERROR_SUCCESS);
  struct stat st;
  ASSERT_EQ(stat(UserHive().c_str(), &st), 0);
  // The mask drops the file type bits of st_mode; 0600 leaves reading and writing to the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the user's settings are private";
  // Only the hive and its lock file: no temporary file is left behind.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_.user_folder())) {
    ++files;
    EXPECT_TRUE(entry.path() == UserHive() || entry.path() == UserHive() + ".lock") << entry.path();
  }
  // The loop shows that nothing unexpected is there, and the count that both expected files are:
  // the lock file stays after the save.
  EXPECT_EQ(files, 2u);
}

TEST_F(HiveFiles, SurviveTheProcessBothWays) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvanto\\Filters", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  // REG_DWORD data is little-endian, so these four bytes are the number 10.
  const BYTE dword[] = {0x0a, 0, 0, 0};
  // The literal's own ending NUL completes the list: a, NUL, b, c, NUL, NUL make 6 bytes, which
  // sizeof counts. The text is therefore stored as given, with no NUL to add.
  const BYTE multi[] = "a\0bc\0";
  // 20 characters and their NUL make 21 bytes.
  ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Kelvanto COM Filters"), 21), 0);
  ASSERT_EQ(RegSetValueEx(key, "Setup", 0, REG_DWORD, dword, 4), 0);
  ASSERT_EQ(RegSetValueEx(key, "List", 0, REG_MULTI_SZ, multi, sizeof multi), 0);
  // Only the first two bytes of the array are stored, which the dump shows as 0a00.
  ASSERT_EQ(RegSetValueEx(key, "Raw", 0, REG_BINARY, dword, 2), 0);
  RegCloseKey(key);
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvanto\\Filters\\KvFilterSTL", "ProgID", "Gannet.KvFilterSTL"), 0);

  // A fresh process reads what this one wrote.
  auto child = RunCommand(Child({"dump", "HKLM", "SOFTWARE\\Kelvanto\\Filters"}));
  ASSERT_EQ(child.status, 0);
  // Each value is printed as name|type|data in hex, in the order the values were first set, and
  // the sub keys follow. The first line starts with a bar because the default value has an empty
  // name.
  EXPECT_EQ(child.out,
            "|1|4b656c76616e746f20434f4d2046696c7465727300\n"
            "Setup|4|0a000000\n"
            "List|7|6100626300" "00\n"
            "Raw|3|0a00\n"
            "key KvFilterSTL\n");

  // And this process sees what another one wrote, through a handle it opened before.
  HKEY prefs;
  // The handle is opened before the child writes and is kept open, so the query below succeeds
  // only if a call on an old handle notices that the file has changed.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kelvanto\\ZurerU", 0, nullptr, 0, KEY_READ, nullptr, &prefs,
                           nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RunCommand(Child({"set-text", "HKCU", "Software\\Kelvanto\\ZurerU", "SavePath", "D:\\Out"})).status, 0);
  char text[32];
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueEx(prefs, "SavePath", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "D:\\Out");
  RegCloseKey(prefs);
}

TEST_F(HiveFiles, ConcurrentWritersLoseNothing) {
  constexpr int kEach = 200;
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Race", "mine", "kept"), ERROR_SUCCESS);
  // Both children add values to the same key while this process writes below it. A save replaces
  // the whole hive file, so a writer that saved from an outdated copy would wipe out what the
  // others had added; the counts below would then fall short.
  ChildProcess a(Child({"set-dwords", "Software\\Race", "a", std::to_string(kEach)}));
  ChildProcess b(Child({"set-dwords", "Software\\Race", "b", std::to_string(kEach)}));
  // This process writes at the same time, to a key of its own.
  for (int i = 0; i < 50; ++i) {
    const std::string name = std::string("p") + std::to_string(i);
    ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Race\\Parent", name.c_str(), "x"), 0);
  }
  // Both children must have ended before anything is counted, or values still to come would be
  // missed.
  EXPECT_EQ(a.Wait().status, 0);
  EXPECT_EQ(b.Wait().status, 0);

  HKEY key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0, sub_values = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  // 200 values from each child and "mine" make 401. The 50 written by this process lie in the sub
  // key Parent and are counted separately.
  EXPECT_EQ(values, 2u * kEach + 1);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kEach; ++i) {
      std::string name = prefix + std::to_string(i);
      // The start value is one that no child writes, so a query that succeeded without filling `v`
      // would be noticed.
      DWORD v = 0xFFFFFFFF, size = 4;
      ASSERT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), 0) << name;
      EXPECT_EQ(v, static_cast<DWORD>(i));
    }
  }
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Race", "mine"), "kept");
  HKEY parent;
  ASSERT_EQ(RegOpenKeyEx(key, "Parent", 0, KEY_READ, &parent), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryInfoKey(parent, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &sub_values, nullptr,
                            nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(sub_values, 50u);
  RegCloseKey(parent);
  RegCloseKey(key);
}

TEST_F(HiveFiles, DamagedHiveIsReportedAndKeptAside) {
  // "zz" is not a hex byte, and it stands on the third line, which is the line number expected in
  // the report. The two lines before it are well formed.
  const std::string damaged = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\x]\r\n\"a\"=hex:01,zz\r\n";
  WriteText(UserHive(), damaged);
  ::testing::internal::CaptureStderr();
  HKEY key;
  // The key's own header line is valid, yet the key is not found: a damaged hive is not loaded in
  // part.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\x", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
      << "the hive starts empty";
  std::string said = ::testing::internal::GetCapturedStderr();

  auto problems = lumen::registry::HiveProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, UserHive());
  EXPECT_EQ(problems[0].line, 3u);
  EXPECT_NE(problems[0].message.find("zz"), std::string::npos) << problems[0].message;
  const std::string kept = problems[0].kept_as;
  // rfind with position 0 tests for a prefix. What follows ".damaged-" is left open, so the test
  // does not depend on how the name is made unique.
  EXPECT_EQ(kept.rfind(UserHive() + ".damaged-", 0), 0u) << kept;
  EXPECT_EQ(ReadText(kept), damaged) << "the damaged file is kept as it was";
  EXPECT_NE(said.find(UserHive() + ", line 3"), std::string::npos) << said;
  EXPECT_NE(said.find(kept), std::string::npos) << said;

  // New settings go to a new file; the damaged one is never overwritten.
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\y", "b", "fresh"), ERROR_SUCCESS);
  EXPECT_EQ(ReadText(kept), damaged);
  // Reset drops the loaded hive and the recorded problems, so the value below has to come from the
  // new file. The list staying empty after that read shows that the file kept aside is not taken
  // for the hive.
  lumen::registry::Reset();
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\y", "b"), "fresh");
  EXPECT_TRUE(lumen::registry::HiveProblems().empty());

  // A file damaged by someone else while we run is noticed at the next read as well.
  WriteText(MachineHive(), "not a registry file");
  ::testing::internal::CaptureStderr();
  // GetText returns a failure as text; 2 is ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", "x"), "<error 2>");
  ::testing::internal::GetCapturedStderr();
  problems = lumen::registry::HiveProblems();
  // The earlier problem was forgotten at the Reset, so this one stands alone in the list.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, 1u);
  EXPECT_EQ(ReadText(problems[0].kept_as), "not a registry file");
}

TEST_F(HiveFiles, EditsOfTheFileAreSeen) {
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Edit\\Sub", "v", "old"), ERROR_SUCCESS);
  HKEY sub, edit;
  // Both handles are opened before the file is rewritten: one on the key that will disappear, one
  // on its parent, which stays.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Edit\\Sub", 0, KEY_READ, &sub), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Edit", 0, KEY_READ, &edit), ERROR_SUCCESS);
  // Someone rewrites the file in place, dropping the sub key (same size as a value would not do).
  WriteText(UserHive(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Edit]\n\"w\"=\"new\"\n");
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Edit", "w"), "new");
  // With every output null the query asks only whether the value can be reached. The handle
  // reports its key as deleted, not the value as missing, so a caller can tell the two apart.
  EXPECT_EQ(RegQueryValueEx(sub, "v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueEx(edit, "w", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS)
      << "a handle on a key that is still there stays valid across the reload";
  RegCloseKey(sub);
  RegCloseKey(edit);
}

TEST_F(HiveFiles, BatchWritesTheHiveOnceAndLosesNoOtherWriter) {
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Kelvanto", "before", "1"), ERROR_SUCCESS);
  // Counting starts after the first write, so that save is not included.
  HiveWriteCounter counter(root_.user_folder(), lumen::registry::kUserHiveFile);
  ASSERT_TRUE(counter.ok());
  // The three texts differ on purpose: setting a value to what it already holds would not count as
  // a change, as the end of this test shows.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Kelvanto", "plain", std::to_string(i)), 0);
  EXPECT_EQ(counter.Saves(), 3) << "without a batch every change is a save";

  // Declared outside the batch's scope because the child is started inside it and can be waited
  // for only after the batch has saved.
  std::optional<ChildProcess> other;
  {
    lumen::registry::WriteBatch batch;
    for (int i = 0; i < 150; ++i) {
      const std::string name = std::string("v").append(std::to_string(i));
      ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Kelvanto\\ZurerU\\Preferences", name.c_str(), name), 0);
    }
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Kelvanto\\ZurerU\\Preferences", "v149"), "v149")
        << "this process sees its changes at once";
    EXPECT_EQ(counter.Saves(), 0);
    // RunCommand returns once the child has ended, so this also shows that a reader does not wait
    // for the batch. The key is new in this batch and not yet in the file, hence error 2 on
    // opening it.
    EXPECT_EQ(RunCommand(Child({"dump", "HKCU", "Software\\Kelvanto\\ZurerU\\Preferences"})).out, "open failed 2\n")
        << "other processes see nothing before the save";
    // Another writer waits for the batch and then writes over what it saved.
    other.emplace(Child({"set-text", "HKCU", "Software\\Kelvanto", "other", "x"}));
    // Ending the batch by hand makes its result available to check; the destructor then has
    // nothing left to save. The other writer must not be waited for before this line, since it
    // waits for the lock the batch holds.
    EXPECT_EQ(batch.End(), ERROR_SUCCESS);
  }
  EXPECT_EQ(other->Wait().status, 0);
  // Saves counts from the previous call, which was made inside the batch, and the child has ended
  // by now, so both saves are included.
  EXPECT_EQ(counter.Saves(), 2) << "one save for the batch, one for the other writer";
  const std::string dump = RunCommand(Child({"dump", "HKCU", "Software\\Kelvanto\\ZurerU\\Preferences"})).out;
  // The data is the value's own name in hex with its NUL: v0 is 76 30 00, and v149 is 76 31 34 39
  // 00.
  EXPECT_NE(dump.find("v0|1|763000\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("v149|1|7631343900\n"), std::string::npos) << dump;
  // "other" and the batch's values are both present, so the child wrote on top of the batch's save
  // and not over an older state. "before" shows that the batch kept what the file already held.
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Kelvanto", "other"), "x");
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Kelvanto", "before"), "1");

  // A batch that changes nothing writes nothing.
  { lumen::registry::WriteBatch unchanged; SetText(HKEY_CURRENT_USER, "Software\\Kelvanto", "other", "x"); }
  // The text set was the one already stored, so the hive did not count as changed.
  EXPECT_EQ(counter.Saves(), 0);
}

// 10,000 values in 100 keys, as text, dword and binary.
lumen::registry::KeyTree MakeBulkTree() {
  lumen::registry::KeyTree tree;
  for (int k = 0; k < 100; ++k) {
    auto& key = tree.CreatePath({"Software", "Bulk", "Key" + std::to_string(k)}, nullptr);
    for (int v = 0; v < 100; ++v) {
      std::string name = "Value" + std::to_string(v);
      // The remainder picks the type, so each key gets 34 texts, 33 dwords and 33 binaries. Value3
      // and Value99 are divisible by 3 and so are texts, which the test below relies on.
      if (v % 3 == 0) {
        std::string text = "C:\\Some\\Path\\" + name + "\\file.dgn";
        // The range runs one past the text to take in its NUL, as REG_SZ data is stored with it.
        key.SetValue(name, REG_SZ, std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1));
      } else if (v % 3 == 1) {
        key.SetValue(name, REG_DWORD, {static_cast<BYTE>(v), 0, 0, 0});
      } else {
        key.SetValue(name, REG_BINARY, std::vector<BYTE>(40, static_cast<BYTE>(v)));
      }
    }
  }
  return tree;
}

TEST_F(HiveFiles, LargeHiveLoadsAndSavesWhole) {
  // The timing of the same work is in bench/registry.
  WriteText(UserHive(), lumen::registry::WriteRegedit4(MakeBulkTree(), "HKEY_CURRENT_USER"));
  // This is the last value added to the last key, far from the start of the tree.
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Bulk\\Key99", "Value99"), "C:\\Some\\Path\\Value99\\file.dgn");
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Software\\Bulk\\Key0", "Added", "x"), ERROR_SUCCESS);
  // The saved hive holds every value that was there besides the new one.
  lumen::registry::KeyTree saved;
  // The file is parsed directly, so the count comes from what was saved and not from the copy the
  // library has loaded.
  ASSERT_TRUE(lumen::registry::ParseRegedit4(ReadText(UserHive()), "HKEY_CURRENT_USER", &saved, nullptr));
  EXPECT_EQ(saved.ValueCount(), 10001u);
  // Key50 was not touched by the change, and repeated reads after the save must keep giving its
  // old value.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Bulk\\Key50", "Value3"), "C:\\Some\\Path\\Value3\\file.dgn");
}

// No fixture is needed: the location is only computed, and no hive is opened. The cases cover a
// root that wins over everything, an empty root that counts as unset, the default below HOME, a
// relative XDG_CONFIG_HOME that is ignored, and a root that needs normalising. Where `build` is
// expected, the test relies on there being no share/lumen/registry folder in the tree the library
// is loaded from, as that would be chosen first.
TEST(RegistryLocation, FollowsTheEnvironment) {
  const std::string build = lumen::registry::BuildMachineRegistryFolder();
  const struct {
    const char* root;
    const char* xdg;
    const char* home;
    std::string machine, user;
  } cases[] = {
      {"/srv/reg", "/cfg", "/home/u", "/srv/reg/machine", "/srv/reg/user"},
      {"", "/cfg", "/home/u", build, "/cfg/lumen/registry"},
      {nullptr, nullptr, "/home/u", build, "/home/u/.config/lumen/registry"},
      {nullptr, "relative/cfg", "/home/u", build, "/home/u/.config/lumen/registry"},
      {"/srv/a/../reg/", nullptr, "/home/u", "/srv/reg/machine", "/srv/reg/user"},
  };
  for (const auto& c : cases) {
    // All three variables are set for each case, so the environment the tests were started in has
    // no effect on the result.
    ScopedEnv root("LUMEN_REGISTRY_ROOT", c.root);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto location = lumen::registry::ResolveRegistryLocation();
    EXPECT_EQ(location.machine_folder, c.machine) << (c.root ? c.root : "(no root)");
    EXPECT_EQ(location.user_folder, c.user) << (c.xdg ? c.xdg : "(no XDG_CONFIG_HOME)");
  }
}

}  // namespace
