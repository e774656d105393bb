#include "unzip/kv_unzip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "kernel/module.h"
#include "testing/test_support.h"

namespace {

using lumen::testing::CommandResult;
using lumen::testing::ReadText;
using lumen::testing::RunCommand;
using lumen::testing::TempDir;
using lumen::testing::WriteText;

// The library as the control takes it: loaded by its Windows name from the modules' folder and
// called through its ordinals.
class KvUnzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA((std::string(LUMEN_BINARY_DIR) + "/lib/KvUnzip.dll").c_str());
    ASSERT_NE(module_, nullptr) << lumen::LastLoaderError();
    close_ = reinterpret_cast<kvunzip::CloseFunction>(GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalClose)));
    extract_ = reinterpret_cast<kvunzip::ExtractFunction>(GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalExtract)));
    count_ = reinterpret_cast<kvunzip::CountFunction>(GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalCount)));
    entry_ = reinterpret_cast<kvunzip::EntryFunction>(GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalEntry)));
    open_ = reinterpret_cast<kvunzip::OpenFunction>(GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalOpen)));
    ASSERT_TRUE(close_ && extract_ && count_ && entry_ && open_);
    std::filesystem::create_directories(tmp_ / "out");
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  struct Entry {
    std::string name;
    int folder = -1, size = -1, time = -1;
  };
  std::vector<Entry> List(void* archive) {
    std::vector<Entry> entries;
    for (int i = 0; i < count_(archive); ++i) {
      char name[kvunzip::kNameSize];
      Entry e;
      EXPECT_EQ(entry_(archive, i, name, &e.folder, &e.size, &e.time), 1);
      e.name = name;
      entries.push_back(e);
    }
    return entries;
  }
  void Python(const std::string& script) {
    WriteText(tmp_ / "make.py", script);
    CommandResult python = RunCommand({"python3", "make.py"}, {.workDir = tmp_.path()});
    ASSERT_EQ(python.status, 0) << python.err;
  }
  // Everything under the test folder except the archives and scripts the test made itself.
  std::vector<std::string> FilesOutside(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::recursive_directory_iterator(tmp_.path())) {
      std::string path = item.path().string();
      if (path.rfind(folder, 0) == 0 || item.path().extension() == ".zip" || item.path().extension() == ".py") continue;
      found.push_back(path);
    }
    return found;
  }

  TempDir tmp_;
  HMODULE module_ = nullptr;
  kvunzip::CloseFunction close_ = nullptr;
  kvunzip::ExtractFunction extract_ = nullptr;
  kvunzip::CountFunction count_ = nullptr;
  kvunzip::EntryFunction entry_ = nullptr;
  kvunzip::OpenFunction open_ = nullptr;
};

TEST_F(KvUnzipTest, ListsAndExtractsAnArchiveMadeByZip) {
  std::filesystem::create_directories(tmp_ / "src/docs/sub");
  std::string plan;
  for (int i = 0; i < 30000; ++i) plan += static_cast<char>((i * 7919) % 251);
  WriteText(tmp_ / "src/top.txt", "top level\n");
  WriteText(tmp_ / "src/docs/plan.dgn", plan);
  WriteText(tmp_ / "src/docs/sub/readme.txt", "");
  CommandResult touch =
      RunCommand({"touch", "-d", "2020-06-15 10:20:30 UTC", "top.txt", "docs/plan.dgn", "docs/sub/readme.txt"},
                 {.workDir = tmp_ / "src"});
  ASSERT_EQ(touch.status, 0) << touch.err;
  CommandResult zip = RunCommand({"zip", "-q", "-r", "../a.zip", "top.txt", "docs"}, {.workDir = tmp_ / "src"});
  ASSERT_EQ(zip.status, 0) << zip.err;

  void* archive = open_((tmp_ / "a.zip").c_str());
  ASSERT_NE(archive, nullptr);
  std::vector<Entry> entries = List(archive);
  // The same entries, in the same order, as the unzip program lists.
  std::string listing = RunCommand({"unzip", "-Z1", tmp_ / "a.zip"}).out;
  std::vector<std::string> names;
  for (const Entry& e : entries) names.push_back(e.name);
  std::string ours;
  for (const std::string& n : names) ours += n + "\n";
  EXPECT_EQ(ours, listing);
  ASSERT_EQ(entries.size(), 5u);
  for (const Entry& e : entries) {
    bool folder = e.name.back() == '/';
    EXPECT_EQ(e.folder, folder ? 1 : 0) << e.name;
    if (!folder) {
      EXPECT_EQ(e.time, 1592216430) << e.name;  // 2020-06-15 10:20:30 UTC, whatever the local zone
      EXPECT_EQ(e.size, static_cast<int>(std::filesystem::file_size(tmp_ / ("src/" + e.name)))) << e.name;
    }
  }
  EXPECT_EQ(entry_(archive, 5, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(entry_(archive, -1, nullptr, nullptr, nullptr, nullptr), 0);

  // Each file goes to the folder under the file part of its name, with its bytes and time.
  std::string out = tmp_ / "out";
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const Entry& e = entries[static_cast<size_t>(i)];
    std::string leaf = e.name.substr(e.name.find_last_of('/') + 1);
    if (e.folder) {
      EXPECT_EQ(extract_(archive, i, out.c_str(), e.name.c_str()), 0);
      continue;
    }
    ASSERT_EQ(extract_(archive, i, out.c_str(), leaf.c_str()), 1) << e.name;
    EXPECT_TRUE(ReadText(out + "/" + leaf) == RunCommand({"unzip", "-p", tmp_ / "a.zip", e.name}).out)
        << e.name;
    struct stat st;
    ASSERT_EQ(stat((out + "/" + leaf).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1592216430);
  }
  EXPECT_EQ(ReadText(out + "/plan.dgn"), plan);
  EXPECT_EQ(std::filesystem::directory_iterator(out) == std::filesystem::directory_iterator(), false);
  EXPECT_EQ(close_(archive), 1);
  EXPECT_EQ(close_(archive), 0);  // closed already
}

TEST_F(KvUnzipTest, NamesAreUtf8AndCutAtACharacter) {
  Python(
      "import zipfile\n"
      "with zipfile.ZipFile('n.zip', 'w') as z:\n"
      "    z.writestr('\\u00dcn\\u00efcode \\u56f3\\u9762.dgn', b'x')\n"
      "    z.writestr('d/' + '\\u00e9' * 200 + '.txt', b'y')\n");
  void* archive = open_((tmp_ / "n.zip").c_str());
  ASSERT_NE(archive, nullptr);
  struct {
    char name[kvunzip::kNameSize];
    char guard[16];
  } out;
  std::memset(&out, 0x5A, sizeof(out));
  int folder, size, time;
  ASSERT_EQ(entry_(archive, 0, out.name, &folder, &size, &time), 1);
  EXPECT_STREQ(out.name, "\xC3\x9Cn\xC3\xAF" "code \xE5\x9B\xB3\xE9\x9D\xA2.dgn");
  ASSERT_EQ(entry_(archive, 1, out.name, &folder, &size, &time), 1);
  EXPECT_EQ(std::strlen(out.name), 254u);  // "d/" and 126 two-byte characters: the next would not fit
  EXPECT_EQ(std::string(out.name, 2), "d/");
  for (char c : out.guard) EXPECT_EQ(c, 0x5A);
  close_(archive);
}

TEST_F(KvUnzipTest, NamesCannotLeaveTheFolder) {
  Python(
      "import zipfile\n"
      "with zipfile.ZipFile('t.zip', 'w') as z:\n"
      "    for n in ['../../evil.txt', '/tmp/abs.txt', '..\\\\..\\\\win.txt', 'a/../../up.txt', 'C:\\\\drive.txt']:\n"
      "        z.writestr(zipfile.ZipInfo(n), n.encode())\n");
  void* archive = open_((tmp_ / "t.zip").c_str());
  ASSERT_NE(archive, nullptr);
  std::vector<Entry> entries = List(archive);
  ASSERT_EQ(entries.size(), 5u);
  std::string out = tmp_ / "out";
  for (int i = 0; i < 5; ++i) {
    // A careless caller passes the stored path itself.
    EXPECT_EQ(extract_(archive, i, out.c_str(), entries[static_cast<size_t>(i)].name.c_str()), 1) << entries[static_cast<size_t>(i)].name;
  }
  for (const char* leaf : {"evil.txt", "abs.txt", "win.txt", "up.txt", "drive.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(out + "/" + leaf)) << leaf;
  }
  EXPECT_EQ(FilesOutside(out), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists("/tmp/abs.txt") && ReadText("/tmp/abs.txt") == "/tmp/abs.txt");
  for (const char* bad : {"", ".", "..", "dir/", "a/.."}) EXPECT_EQ(extract_(archive, 0, out.c_str(), bad), 0) << bad;
  EXPECT_EQ(extract_(archive, 0, (tmp_ / "missing").c_str(), "x.txt"), 0);
  EXPECT_EQ(extract_(archive, 0, nullptr, "x.txt"), 0);

  // An existing link of the target name is replaced, not written through.
  std::filesystem::remove(out + "/evil.txt");
  std::filesystem::create_symlink(tmp_ / "victim", out + "/evil.txt");
  WriteText(tmp_ / "victim", "keep");
  EXPECT_EQ(extract_(archive, 0, out.c_str(), "evil.txt"), 1);
  EXPECT_EQ(ReadText(tmp_ / "victim"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(out + "/evil.txt"));
  close_(archive);
}

TEST_F(KvUnzipTest, RefusesBombsAndLyingSizes) {
  Python(
      "import zipfile, struct\n"
      "text = bytes(range(32, 127)) * 1100\n"
      "with zipfile.ZipFile('b.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    z.writestr('zeros.bin', bytes(24 << 20))\n"     // 24 MB of zeros: a ratio near 1000
      "    z.writestr('ok.txt', text)\n"
      "    z.writestr('small.txt', text)\n"
      "    z.writestr('huge.txt', text)\n"
      "data = bytearray(open('b.zip', 'rb').read())\n"
      "def patch(name, size):\n"
      "    start = data.find(name.encode()) - 30\n"           // the local header comes first
      "    struct.pack_into('<I', data, start + 22, size)\n"
      "    central = data.find(b'PK\\x01\\x02')\n"
      "    while central >= 0:\n"
      "        n = struct.unpack_from('<H', data, central + 28)[0]\n"
      "        if data[central + 46:central + 46 + n] == name.encode():\n"
      "            struct.pack_into('<I', data, central + 24, size)\n"
      "        central = data.find(b'PK\\x01\\x02', central + 4)\n"
      "patch('small.txt', 1000)\n"          // claims less than it holds
      "patch('huge.txt', 0xFFFFFFF0)\n"     // claims 4 GB
      "open('b.zip', 'wb').write(data)\n");
  void* archive = open_((tmp_ / "b.zip").c_str());
  ASSERT_NE(archive, nullptr);
  std::vector<Entry> entries = List(archive);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].size, 24 << 20);
  EXPECT_EQ(entries[2].size, 1000);
  EXPECT_EQ(entries[3].size, INT32_MAX);  // bounded to what the int can say
  std::string out = tmp_ / "out";
  EXPECT_EQ(extract_(archive, 0, out.c_str(), "zeros.bin"), 0);
  EXPECT_EQ(extract_(archive, 1, out.c_str(), "ok.txt"), 1);
  EXPECT_EQ(extract_(archive, 2, out.c_str(), "small.txt"), 0);
  EXPECT_EQ(extract_(archive, 3, out.c_str(), "huge.txt"), 0);
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(out)) left.push_back(item.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"ok.txt"});  // no partial file, no temporary file
  close_(archive);
}

TEST_F(KvUnzipTest, RefusesWhatIsNoArchive) {
  WriteText(tmp_ / "text.zip", "this is not an archive");
  WriteText(tmp_ / "empty.zip", "");
  WriteText(tmp_ / "f.txt", std::string(5000, 'q'));
  CommandResult good_zip = RunCommand({"zip", "-q", "good.zip", "f.txt"}, {.workDir = tmp_.path()});
  ASSERT_EQ(good_zip.status, 0) << good_zip.err;
  CommandResult locked_zip = RunCommand({"zip", "-q", "-P", "secret", "locked.zip", "f.txt"}, {.workDir = tmp_.path()});
  ASSERT_EQ(locked_zip.status, 0) << locked_zip.err;
  std::string good = ReadText(tmp_ / "good.zip");
  WriteText(tmp_ / "cut.zip", good.substr(0, good.size() / 2));
  std::string counted = good;
  size_t end = counted.rfind("PK\x05\x06");
  ASSERT_NE(end, std::string::npos);
  counted[end + 8] = counted[end + 9] = counted[end + 10] = counted[end + 11] = '\xFF';  // 65535 entries
  WriteText(tmp_ / "counted.zip", counted);
  for (const char* name : {"text.zip", "empty.zip", "cut.zip", "counted.zip", "missing.zip"}) {
    void* archive = open_((tmp_ / name).c_str());
    EXPECT_EQ(archive, nullptr) << name;
    if (archive) close_(archive);
  }
  EXPECT_EQ(open_(nullptr), nullptr);
  EXPECT_EQ(open_(""), nullptr);
  EXPECT_EQ(open_(tmp_.path().c_str()), nullptr);  // a folder

  // An encrypted entry is listed but not extracted.
  void* locked = open_((tmp_ / "locked.zip").c_str());
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(List(locked).size(), 1u);
  EXPECT_EQ(extract_(locked, 0, (tmp_ / "out").c_str(), "f.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp_ / "out/f.txt"));
  close_(locked);

  // Handles that name no open archive are refused, never followed.
  int local = 0;
  for (void* bogus : {static_cast<void*>(&local), static_cast<void*>(nullptr), locked}) {
    EXPECT_EQ(count_(bogus), 0);
    EXPECT_EQ(entry_(bogus, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(extract_(bogus, 0, (tmp_ / "out").c_str(), "f.txt"), 0);
    EXPECT_EQ(close_(bogus), 0);
  }
}

// Archives the fuzz target found interesting, replayed as the archive open drives the library: every
// one opens or is refused, lists and extracts without harm, and writes nothing beyond its folder or
// beyond the size its entry declares.
TEST_F(KvUnzipTest, FuzzFixturesAreListedAndExtractedWithinBounds) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(LUMEN_SOURCE_DIR) / "platform/unzip/tests/fuzz_fixtures/kv_unzip";
  int replayed = 0, opened = 0, extracted = 0;
  for (const auto& fixture : fs::directory_iterator(folder)) {
    SCOPED_TRACE(fixture.path().filename().string());
    const std::string out = tmp_ / ("out/" + std::to_string(replayed++));
    fs::create_directories(out);
    void* archive = open_(fixture.path().c_str());
    if (!archive) continue;
    ++opened;
    for (int i = 0; i < count_(archive); ++i) {
      char name[kvunzip::kNameSize];
      int folder_flag = 0, size = 0, time = 0;
      if (!entry_(archive, i, name, &folder_flag, &size, &time) || folder_flag) continue;
      EXPECT_LT(std::strlen(name), static_cast<size_t>(kvunzip::kNameSize));
      const std::string leaf = "entry" + std::to_string(i);
      if (!extract_(archive, i, out.c_str(), leaf.c_str())) continue;
      ++extracted;
      EXPECT_LE(fs::file_size(out + "/" + leaf), static_cast<uintmax_t>(size));
    }
    EXPECT_EQ(close_(archive), 1);
    EXPECT_EQ(FilesOutside(tmp_ / "out"), std::vector<std::string>{});
  }
  EXPECT_GT(replayed, 0);
  EXPECT_GT(opened, 0);  // the fixtures reach the library's reading, not only its refusal
  EXPECT_GT(extracted, 0);
}

TEST(KvUnzipModule, HasItsVersionAndOrdinals) {
  std::string path = std::string(LUMEN_BINARY_DIR) + "/lib/KvUnzip.so";
  HMODULE module = LoadLibraryA("kvunzip.dll");  // by bare name, beside our libraries
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(5)), GetProcAddress(module, "KvUnzipOpen"));
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(6)), nullptr);
  char file[4096];
  DWORD length = GetModuleFileNameA(module, file, sizeof(file));
  EXPECT_EQ(std::string(file, length), path);
  FreeLibrary(module);
}

}  // namespace
