/*
 * Checks the translation of Windows paths to native ones, the matching of names against wildcards,
 * and the splitting and joining of paths. The fixture builds a small folder tree and points the
 * drive and share variables at it, so expected results are put together from the temporary folder.
 * Several tests walk a table and print the input of a row that fails. Environment and current
 * folder belong to the whole process, so tests that change them put them back.
 */
#include "kernel/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "testing/test_support.h"

namespace lumen {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class NativePathTest : public ::testing::Test {
 protected:
  // Folders come first, since writing a file does not create its parent. Having both c/Data and
  // c/DATA needs a file system that tells case apart.
  void SetUp() override {
    for (const char* dir : {"c/Drawings", "c/Data", "c/DATA", "d", "unc/Server/Share", "rel/Images"}) {
      std::filesystem::create_directories(tmp_ / dir);
    }
    testing::WriteText(tmp_ / "c/Drawings/Plan.DGN", "x");
    testing::WriteText(tmp_ / "unc/Server/Share/Doc.txt", "x");
    drive_c_ = std::make_unique<ScopedEnv>("LUMEN_DRIVE_C", (tmp_ / "c").c_str());
    drive_d_ = std::make_unique<ScopedEnv>("LUMEN_DRIVE_D", (tmp_ / "d/").c_str());
    drive_e_ = std::make_unique<ScopedEnv>("LUMEN_DRIVE_E", nullptr);
    unc_ = std::make_unique<ScopedEnv>("LUMEN_UNC_ROOT", (tmp_ / "unc").c_str());
  }

  TempDir tmp_;
  // Declared after tmp_ and so destroyed before it: the variables are restored while the folder
  // still exists. Pointers let SetUp create them once the paths are known.
  std::unique_ptr<ScopedEnv> drive_c_, drive_d_, drive_e_, unc_;
};

TEST_F(NativePathTest, MapsDrivesUncAndCaseOfExistingNames) {
  const std::string c = tmp_ / "c";
  const std::string unc = tmp_ / "unc";
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"C:\\Drawings\\Plan.DGN", c + "/Drawings/Plan.DGN"},
      {"c:/drawings/plan.dgn", c + "/Drawings/Plan.DGN"},                // both separators, any case
      {"C:\\DRAWINGS\\New File.dgn", c + "/Drawings/New File.dgn"},      // a new name keeps its own case
      {"C:\\Missing\\Sub\\x.dgn", c + "/Missing/Sub/x.dgn"},
      {"C:\\..\\..\\Drawings\\.\\plan.dgn", c + "/Drawings/Plan.DGN"},   // never above the drive root
      {"C:\\Drawings\\..\\Drawings\\Plan.DGN", c + "/Drawings/Plan.DGN"},
      {"\\Drawings\\PLAN.dgn", c + "/Drawings/Plan.DGN"},                // root of the current drive
      {"C:Drawings", c + "/Drawings"},                                   // drive-relative
      {"C:", c},
      {"C:\\", c},
      {"D:\\file.txt", tmp_ / "d/file.txt"},                             // root given with a slash
      {"\\\\server\\share\\doc.TXT", unc + "/Server/Share/Doc.txt"},
      {"//SERVER/Share/Sub/../Doc.txt", unc + "/Server/Share/Doc.txt"},
      {"\\\\server\\share\\..\\..\\x", unc + "/Server/Share/x"},         // ".." stops at the share
      {"\\\\?\\C:\\Drawings\\Plan.DGN", c + "/Drawings/Plan.DGN"},
      {"\\\\?\\UNC\\server\\share\\Doc.txt", unc + "/Server/Share/Doc.txt"},
      {"/usr/lib", "/usr/lib"},                                          // native paths stay native
  };
  for (const Case& k : cases) {
    // Starts non-zero, so the check for 0 below shows that success writes the error too.
    DWORD error = 1;
    EXPECT_EQ(NativePath(k.in, &error), k.out) << k.in;
    EXPECT_EQ(error, 0u) << k.in;
  }
}

// The two names first differ in their second byte, where 'A' (0x41) is below 'a' (0x61), so DATA
// is taken. The missing x is kept as given.
TEST_F(NativePathTest, AmbiguousCaseMatchIsStable) {
  // "Data" and "DATA" both exist: the first in byte order wins, whatever the directory order.
  EXPECT_EQ(NativePath("C:\\data\\x"), (tmp_ / "c/DATA/x"));
}

// Names are looked up from the current folder, rel/Images: ".." leads to rel, where IMAGES finds
// Images. In the second path x and the ".." after it cancel although x does not exist; the first
// two ".." have nothing before them to cancel and stay.
TEST_F(NativePathTest, RelativePathsKeepTheirLeadingDotDot) {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(tmp_ / "rel/Images");
  EXPECT_EQ(NativePath("..\\IMAGES\\a.bmp"), "../Images/a.bmp");
  EXPECT_EQ(NativePath("..\\..\\x\\..\\y"), "../../y");
  EXPECT_EQ(NativePath("."), ".");
  // A failed EXPECT does not leave the test, so this line is still reached. Without it later tests
  // would start in a folder that the fixture has deleted.
  std::filesystem::current_path(old);
}

TEST_F(NativePathTest, RefusesWhatCannotBeMapped) {
  struct Case {
    // A std::string because one input has a null byte inside: the length 3 keeps all of it, where
    // a C string would end after the "a".
    std::string in;
    DWORD error;
  } cases[] = {
      {"E:\\x", ERROR_PATH_NOT_FOUND},          // a drive without a root
      {"1:\\x", ERROR_SUCCESS},                 // no drive letter: a relative name "1:" (checked below)
      {"\\\\server", ERROR_BAD_NETPATH},        // no share
      {"\\\\.\\PhysicalDrive0", ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND},
      {std::string("a\0b", 3), ERROR_INVALID_NAME},
      {"C:\\" + std::string(5000, 'x'), ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case& k : cases) {
    DWORD error = 0;
    std::string out = NativePath(k.in, &error);
    EXPECT_EQ(error, k.error) << k.in.substr(0, 40);
    EXPECT_EQ(out.empty(), k.error != ERROR_SUCCESS) << k.in.substr(0, 40);
  }
  ScopedEnv no_unc("LUMEN_UNC_ROOT", nullptr);
  DWORD error = 0;
  EXPECT_EQ(NativePath("\\\\server\\share\\x", &error), "");
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_BAD_NETPATH));
}

TEST(NativePath, DriveCDefaultsToTheRoot) {
  ScopedEnv drive("LUMEN_DRIVE_C", nullptr);
  EXPECT_EQ(NativePath("C:\\tmp"), "/tmp");
  EXPECT_EQ(NativePath("c:\\"), "/");
  EXPECT_EQ(DriveRoot('c'), "/");
  EXPECT_EQ(DriveRoot('Q'), "");
}

// A "?" takes one character, or none at the end or before a dot. For "file?.txt" against
// "file12.txt" it takes the 1, then the dot meets the 2 and the match fails; against "file.txt" it
// takes nothing.
TEST(WildcardMatch, FollowsFindFirstFileRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "a", true},
      {"*", "..", true},
      {"*.*", "README", true},                 // "*.*" is every name, with a dot or not
      {"*.*", "a.b.c", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.b.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"*.kvsl", "Symbols.KVSL", true},
      {"B.*", "b.kvsl", true},
      {"B.*", "b", true},                      // ".*" also matches no extension
      {"B.*", "bc", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"file?", "file", true},                 // "?" at the end may match nothing
      {"file?.txt", "file.txt", true},         // ... and before a dot
      {"file?.txt", "file12.txt", false},
      {"???", "ab", true},
      {"???", "abcd", false},
      {"*.", "readme", true},                  // "*." is names without an extension
      {"*.", "read.me", false},
      {"abc", "ABC", true},
      {"abc", "abcd", false},
      {"*.DGN", "Plän.dgn", true},
      {"ÄB*", "äbc", true},                    // case-insensitive beyond ASCII
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const Case& k : cases) EXPECT_EQ(WildcardMatch(k.pattern, k.name), k.match) << k.pattern << " " << k.name;
}

TEST(WildcardMatch, StaysLinearOnHostilePatterns) {
  // Backtracking matchers take exponential time here; this one is pattern length times name length.
  std::string name(20000, 'a');
  std::string pattern;
  // With the final b this makes 401 characters. The name has no b, so a backtracking matcher would
  // try every placement of the stars. No time is measured: such a matcher shows as a test that
  // does not end.
  for (int i = 0; i < 200; ++i) pattern += "*a";
  pattern += "b";
  EXPECT_FALSE(WildcardMatch(pattern, name));
}

// The folder runs up to and including the last separator, and the extension starts at the last
// dot. So "file.name.ext" gives "file.name" and ".ext", while ".hidden" is all extension. In these
// rows the parts joined again give the input.
TEST(SplitPath, SplitsAsTheRuntimeLibraryDoes) {
  struct Case {
    const char* in;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  } cases[] = {
      {"C:\\dir\\sub\\file.name.ext", "C:", "\\dir\\sub\\", "file.name", ".ext"},
      {"/usr/lib/KvUnzip.so", "", "/usr/lib/", "KvUnzip", ".so"},
      {"\\\\server\\share\\x.txt", "", "\\\\server\\share\\", "x", ".txt"},
      {".hidden", "", "", "", ".hidden"},
      {"file.", "", "", "file", "."},
      {"C:file", "C:", "", "file", ""},
      {"dir/", "", "dir/", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& k : cases) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(k.in, drive, dir, fname, ext);
    EXPECT_STREQ(drive, k.drive) << k.in;
    EXPECT_STREQ(dir, k.dir) << k.in;
    EXPECT_STREQ(fname, k.fname) << k.in;
    EXPECT_STREQ(ext, k.ext) << k.in;
  }
  _splitpath("C:\\a\\b.c", nullptr, nullptr, nullptr, nullptr);  // every part may be left out
}

TEST(SplitPath, CutsPartsToTheirBuffers) {
  std::string long_dir = "C:\\" + std::string(400, 'd') + "\\" + std::string(400, 'f') + "." + std::string(400, 'e');
  // Char arrays need no padding, so each guard starts right after its buffer. The parts are 402,
  // 400 and 401 characters long, separators and dot counted. Even a terminating null written one
  // byte too far would change a guard's 0x5A.
  struct Guarded {
    char dir[_MAX_DIR];
    char guard1[8];
    char fname[_MAX_FNAME];
    char guard2[8];
    char ext[_MAX_EXT];
    char guard3[8];
  } out;
  std::memset(&out, 0x5A, sizeof(out));
  _splitpath(long_dir.c_str(), nullptr, out.dir, out.fname, out.ext);
  EXPECT_EQ(std::strlen(out.dir), _MAX_DIR - 1);
  EXPECT_EQ(std::strlen(out.fname), _MAX_FNAME - 1);
  EXPECT_EQ(std::strlen(out.ext), _MAX_EXT - 1);
  for (char c : out.guard1) EXPECT_EQ(c, 0x5A);
  for (char c : out.guard2) EXPECT_EQ(c, 0x5A);
  for (char c : out.guard3) EXPECT_EQ(c, 0x5A);
}

TEST(MakePath, JoinsPartsWithTheFoldersSeparator) {
  // The 8 spare bytes keep a small overrun inside the array, where the check of path[_MAX_PATH]
  // can see it.
  char path[_MAX_PATH + 8];
  _makepath(path, "C", "\\dir", "file", "txt");
  EXPECT_STREQ(path, "C:\\dir\\file.txt");
  _makepath(path, "C:", "\\dir\\", "file", ".txt");
  EXPECT_STREQ(path, "C:\\dir\\file.txt");
  // The added separator is the kind the folder already uses, here "/". Colon, separator and dot
  // are added only where the parts lack them.
  _makepath(path, "", "/work/lib", "KvUnzip", ".dll");
  EXPECT_STREQ(path, "/work/lib/KvUnzip.dll");
  _makepath(path, nullptr, nullptr, "name", nullptr);
  EXPECT_STREQ(path, "name");
  std::memset(path, 0x5A, sizeof(path));
  _makepath(path, "C", "\\d", std::string(600, 'n').c_str(), "ext");
  EXPECT_EQ(std::strlen(path), _MAX_PATH - 1);
  EXPECT_EQ(path[_MAX_PATH], 0x5A);
  EXPECT_EQ(FileNamePart("C:\\a\\b.dgn"), "b.dgn");
  EXPECT_EQ(FileNamePart("C:b.dgn"), "b.dgn");
  EXPECT_EQ(FileNamePart("a/b\\c"), "c");
}

}  // namespace
}  // namespace lumen
