/*
 * Checks path splitting and joining, file type detection, copying to the temp folder and a few
 * system helpers. The path tests work on strings alone and stress the fixed-size buffers, where a
 * result that does not fit must leave an empty string. The file tests build their input in a
 * temporary folder and run external programs for folders, listings and real archives. Environment
 * variables are overridden only within a scope, because the temp folder and the measurement system
 * depend on them.
 */
#include "control/core/file_routines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/hresult.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::TempDir;

// The folder part keeps its trailing separator, and a colon separates too, so "C:name" splits into
// "C:" and "name". A path without any separator comes back whole as both parts, so the folder
// result alone does not prove that there is a folder.
TEST(PathRoutinesTest, FileFolderAndExtensionParts) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
  } cases[] = {
      {"C:\\a\\b.txt", "b.txt", "C:\\a\\"},
      {"C:name", "name", "C:"},
      {"name", "name", "name"},
      {"http://host/dir/file.dwg", "file.dwg", "http://host/dir/"},
      {"/home/u/x", "x", "/home/u/"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(GetFileNamePart(c.path), c.name) << c.path;
    char folder[kPathBufferSize];
    EXPECT_TRUE(GetFolderPart(c.path, folder));
    EXPECT_STREQ(folder, c.folder) << c.path;
  }
  // Only the last dot counts, so "c.tar.gz" gives ".gz". Without an extension the result is null
  // rather than an empty string, and callers must test for that before using it.
  EXPECT_STREQ(GetExtensionPart("C:\\a.b\\c.tar.gz"), ".gz");
  EXPECT_EQ(GetExtensionPart("C:\\a\\b"), nullptr);

  // Results that do not fit the buffer are refused, never written past it.
  std::string long_path(300, 'x');
  // With the backslash the folder part comes to 301 characters.
  long_path += "\\y";
  char small[kPathBufferSize];
  EXPECT_FALSE(GetFolderPart(long_path.c_str(), small));
  EXPECT_STREQ(small, "");
}

TEST(PathRoutinesTest, JoinPath) {
  char buffer[kPathBufferSize];
  EXPECT_STREQ(JoinPath(buffer, "C:\\a\\", "b"), "C:\\a\\b");
  EXPECT_STREQ(JoinPath(buffer, "C:\\a", "b"), "C:\\a\\b");
  EXPECT_STREQ(JoinPath(buffer, "", "b"), "b");
  // The folder may be the buffer itself.
  std::strcpy(buffer, "C:\\x");
  EXPECT_STREQ(JoinPath(buffer, buffer, "y.dgn"), "C:\\x\\y.dgn");
  // This name alone is as long as the buffer, which leaves no room for the terminator.
  std::string name(kPathBufferSize, 'n');
  EXPECT_STREQ(JoinPath(buffer, "C:\\a", name.c_str()), "");
  // Six bytes hold "ab\cd" exactly: five characters and the terminator. One more character needs
  // seven, and the result is emptied instead of cut.
  char tiny[6];
  EXPECT_STREQ(JoinPath(tiny, "ab", "cd", sizeof tiny), "ab\\cd");
  EXPECT_STREQ(JoinPath(tiny, "ab", "cde", sizeof tiny), "");
}

TEST(PathRoutinesTest, IsUrl) {
  struct Case {
    const char* path;
    bool url;
  } cases[] = {
      {"HTTPS://host/x", true}, {"http:/x", true},  {"http:/", true},       {"Ftp://h", true},
      {"file://x", false},      {"http:x", false},  {"C:\\http://", false}, {"", false},
      {"https:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUrl(c.path), c.url) << c.path;
}

TEST(FileTypeTest, SignaturesAndExtensions) {
  TempDir dir;
  // The signature is fifteen capital letters and a zero byte, sixteen bytes in all. The files
  // below each break one part of it: the case, the final zero or the length.
  lumen::testing::WriteBytes(dir / "stream.kvc",
                             {'K', 'V', 'C', 'O', 'N', 'T', 'E', 'N', 'T', 'S', 'T', 'R', 'E', 'A', 'M', 0, 1, 2});
  lumen::testing::WriteText(dir / "lower.kvc", std::string("kvcontentstream\0", 16));
  lumen::testing::WriteText(dir / "nozero.kvc", "KVCONTENTSTREAMX");
  lumen::testing::WriteText(dir / "short.kvc", "KVCONTENT");
  lumen::testing::WriteText(dir / "member.txt", "hello");
  lumen::testing::WriteText(dir / "a.zip", "just text");
  lumen::testing::WriteText(dir / "model.sat", "AC 700");
  lumen::testing::WriteText(dir / "a.txt", "A");

  EXPECT_TRUE(IsContentStreamFile((dir / "stream.kvc").c_str()));
  EXPECT_FALSE(IsContentStreamFile((dir / "lower.kvc").c_str()));
  EXPECT_FALSE(IsContentStreamFile((dir / "nozero.kvc").c_str()));
  EXPECT_FALSE(IsContentStreamFile((dir / "short.kvc").c_str()));
  EXPECT_FALSE(IsContentStreamFile((dir / "missing.kvc").c_str()));
  EXPECT_TRUE(HasACSignature((dir / "model.sat").c_str()));
  EXPECT_FALSE(HasACSignature((dir / "a.txt").c_str()));
  // Name and content must both fit: this file has the right extension but holds plain text, while
  // the real archive named "a.jar" further down is refused for its extension.
  EXPECT_FALSE(IsZipFile((dir / "a.zip").c_str()));
  EXPECT_FALSE(IsZipFile((dir / "noextension").c_str()));

  // Real archives from the zip program.
  std::string zip = lumen::testing::FindProgram("zip");
  // The skip comes after the checks that need no archive, so those still run on a machine without
  // zip.
  if (zip.empty()) GTEST_SKIP() << "zip is not installed";
  lumen::testing::CommandOptions in_dir;
  in_dir.workDir = dir.path();
  ASSERT_EQ(lumen::testing::RunCommand({zip, "-q", "Real.ZIP", "member.txt"}, in_dir).status, 0);
  ASSERT_EQ(lumen::testing::RunCommand({zip, "-q", "a.jar", "member.txt"}, in_dir).status, 0);
  EXPECT_TRUE(IsZipFile((dir / "Real.ZIP").c_str()));
  EXPECT_FALSE(IsZipFile((dir / "a.jar").c_str()));
}

TEST(CopyToTempFileTest, CopyKeepsTheExtensionAndTheTempFolder) {
  TempDir dir;
  // The space in the folder name checks that the temp path is used unsplit. The folder has to
  // exist before TMPDIR points to it.
  std::string temp = dir / "Temp Folder";
  ASSERT_EQ(lumen::testing::RunCommand({"mkdir", temp}).status, 0);
  lumen::testing::ScopedEnv tmpdir("TMPDIR", temp.c_str());

  std::string content;
  // Since 7 is odd, the low byte of i * 7 runs through all 256 values, zero included, and a copy
  // that stopped at a zero byte or changed line ends would differ.
  for (int i = 0; i < 40000; ++i) content.push_back(static_cast<char>(i * 7));
  lumen::testing::WriteText(dir / "Pipes.KVSL", content);
  std::string copy;
  ASSERT_EQ(CopyToTempFile((dir / "Pipes.KVSL").c_str(), &copy), S_OK);
  EXPECT_EQ(copy.rfind(temp + "/kvv", 0), 0u) << copy;
  ASSERT_GT(copy.size(), 5u);
  EXPECT_EQ(copy.substr(copy.size() - 5), ".KVSL");
  // Cuts out the bare name: the start skips the folder and its slash, and the 6 taken off the
  // length is that slash plus the five characters of ".KVSL".
  std::string name = copy.substr(temp.size() + 1, copy.size() - temp.size() - 6);
  for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << copy;
  EXPECT_EQ(lumen::testing::ReadText(copy), content);
  // The reserved ".tmp" name is gone.
  auto listing = lumen::testing::RunCommand({"ls", temp});
  EXPECT_EQ(listing.out.find(".tmp"), std::string::npos) << listing.out;

  // A dot in a folder name is no extension.
  ASSERT_EQ(lumen::testing::RunCommand({"mkdir", dir / "v1.2"}).status, 0);
  lumen::testing::WriteText(dir / "v1.2/README", "r");
  ASSERT_EQ(CopyToTempFile((dir / "v1.2/README").c_str(), &copy), S_OK);
  ASSERT_EQ(copy.rfind(temp + "/", 0), 0u) << copy;
  // Only the copy's own name is looked at: the random test folders may hold anything.
  const std::string copy_name = copy.substr(temp.size() + 1);
  EXPECT_EQ(copy_name.find("README"), std::string::npos) << copy;
  EXPECT_EQ(copy_name.find('/'), std::string::npos) << copy;
  EXPECT_EQ(copy_name.find(".2"), std::string::npos) << copy;
  EXPECT_EQ(lumen::testing::ReadText(copy), "r");

  EXPECT_EQ(CopyToTempFile((dir / "missing.dgn").c_str(), &copy), E_FAIL);
}

TEST(SystemRoutinesTest, PlatformAndMeasurementSystem) {
  EXPECT_TRUE(IsWindowsNT());
  EXPECT_TRUE(IsWindowsXPOrLater());
  {
    // LC_ALL overrides the other locale variables, so the result does not depend on the machine's
    // own settings. Here 1 stands for the metric system and 2 for the US one.
    lumen::testing::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(GetMeasurementSystem(), 1);
  }
  {
    lumen::testing::ScopedEnv all("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(GetMeasurementSystem(), 2);
  }
}

// The larger offset decides. If the smaller one is under half of it, the point drops onto the
// axis: (10, 4) becomes (10, 0). If it is over half, both take the larger length and keep their
// signs: (-10, -6) becomes (-10, -10). No case here lies exactly on the half.
TEST(SystemRoutinesTest, SnapToAxisOrDiagonal) {
  struct Case {
    int x, y, snapped_x, snapped_y;
  } cases[] = {
      {10, 4, 10, 0}, {10, 6, 10, 10}, {-3, 10, 0, 10}, {-10, -6, -10, -10}, {0, 0, 0, 0}, {7, -7, 7, -7},
  };
  for (const Case& c : cases) {
    int x = c.x;
    int y = c.y;
    SnapToAxisOrDiagonal(0, 0, &x, &y);
    EXPECT_EQ(x, c.snapped_x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.snapped_y) << c.x << "," << c.y;
  }
  int x = 105;
  int y = 206;
  SnapToAxisOrDiagonal(100, 200, &x, &y);  // dx 5, dy 6: diagonal from the start point
  EXPECT_EQ(x, 106);
  EXPECT_EQ(y, 206);
}

TEST(SystemRoutinesTest, DateTimeValue) {
  SYSTEMTIME noon{};
  noon.wYear = 2000;
  noon.wMonth = 1;
  noon.wDay = 1;
  noon.wHour = 12;
  CDateTimeValue value(noon);
  EXPECT_EQ(value.m_status, CDateTimeValue::valid);
  EXPECT_DOUBLE_EQ(value.m_dt, 36526.5);  // days from 1899-12-30, counted by hand
  // An impossible date is reported through m_status, so m_dt should be read only after checking
  // it.
  SYSTEMTIME bad = noon;
  bad.wMonth = 13;
  EXPECT_EQ(CDateTimeValue(bad).m_status, CDateTimeValue::invalid);
}

}  // namespace
}  // namespace lumen::control
