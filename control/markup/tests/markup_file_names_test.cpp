// Markup file names: the table of file and folder types in both separator styles, numbered names,
// the search pattern, and which names from scripts and hosts stay in the markup places.
#include "control/markup/markup_file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/markup/markup_context.h"
#include "control/markup/markup_file_transport.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

// The folder defaults to "markup" even for folder type 0, where it plays no part in composing a
// name but still counts as an allowed subfolder when a script's name is resolved.
MarkupFileSettings Settings(int file_type, int folder_type, std::string folder = "markup", std::string ext = "XCM") {
  MarkupFileSettings s;
  s.file_type = file_type;
  s.folder_type = folder_type;
  s.folder = std::move(folder);
  s.extension = std::move(ext);
  return s;
}

TEST(MarkupFileNamesTest, TheNameTableInBothSeparatorStyles) {
  // File types 0, 1 and 2 replace the document's extension and type 3 adds to it, so plan.dwg
  // becomes plan.XCM or plan.dwg.XCM. Types 1 and 2 get no number at this step. Folder type 0 is
  // the document's own folder, 1 a subfolder of it and 2 a folder given by its full path. The
  // separator added follows the style of the path. A subfolder must be a single name, and ".." is
  // refused in both folder types that use the setting.
  struct Case {
    const char* document;
    int file_type, folder_type;
    const char* folder;
    const char* expected;
  } cases[] = {
      {"C:\\docs\\plan.dwg", 0, 0, "", "C:\\docs\\plan.XCM"},
      {"C:\\docs\\plan.dwg", 0, 1, "markup", "C:\\docs\\markup\\plan.XCM"},
      {"C:\\docs\\plan.dwg", 0, 1, "markup\\", "C:\\docs\\markup\\plan.XCM"},
      {"C:\\docs\\plan.dwg", 0, 2, "D:\\redlines", "D:\\redlines\\plan.XCM"},
      {"C:\\docs\\plan.dwg", 3, 0, "", "C:\\docs\\plan.dwg.XCM"},
      {"C:\\docs\\plan.dwg", 3, 1, "markup", "C:\\docs\\markup\\plan.dwg.XCM"},
      {"C:\\docs\\plan.dwg", 3, 2, "D:\\redlines\\", "D:\\redlines\\plan.dwg.XCM"},
      {"C:\\docs\\plan.dwg", 1, 0, "", "C:\\docs\\plan.XCM"},
      {"C:\\docs\\plan.dwg", 2, 1, "markup", "C:\\docs\\markup\\plan.XCM"},
      {"/home/anna/docs/plan.dwg", 0, 0, "", "/home/anna/docs/plan.XCM"},
      {"/home/anna/docs/plan.dwg", 0, 1, "markup", "/home/anna/docs/markup/plan.XCM"},
      {"/home/anna/docs/plan.dwg", 3, 1, "markup", "/home/anna/docs/markup/plan.dwg.XCM"},
      {"/home/anna/docs/plan.dwg", 1, 2, "/srv/redlines", "/srv/redlines/plan.XCM"},
      // No extension: a dot and the markup extension are added; dots in folders do not count.
      {"C:\\my.docs\\plan", 0, 0, "", "C:\\my.docs\\plan.XCM"},
      {"/my.docs/plan", 3, 0, "", "/my.docs/plan.XCM"},
      {"plan.v2.dwg", 0, 0, "", "plan.v2.XCM"},
      {"http://host/docs/plan.dwg", 0, 1, "markup", "http://host/docs/markup/plan.XCM"},
      // Settings that make no place.
      {"C:\\docs\\plan.dwg", 4, 0, "", ""},
      {"C:\\docs\\plan.dwg", 0, 3, "", ""},
      {"C:\\docs\\plan.dwg", 0, 1, "", ""},
      {"C:\\docs\\plan.dwg", 0, 1, "..\\other", ""},
      {"C:\\docs\\plan.dwg", 0, 1, "a\\b", ""},
      {"C:\\docs\\plan.dwg", 0, 2, "", ""},
      {"C:\\docs\\plan.dwg", 0, 2, "D:\\redlines\\..\\windows", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeMarkupFileName(c.document, Settings(c.file_type, c.folder_type, c.folder)), c.expected)
        << c.document << " type " << c.file_type << " folder " << c.folder_type << " " << c.folder;
  }
  // An extension is required and may not contain a separator: "a\\b" would turn the end of the
  // name into a further folder level.
  EXPECT_EQ(ComposeMarkupFileName("C:\\docs\\plan.dwg", Settings(0, 0, "", "")), "");
  EXPECT_EQ(ComposeMarkupFileName("C:\\docs\\plan.dwg", Settings(0, 0, "", "a\\b")), "");
}

TEST(MarkupFileNamesTest, NumberedExtensionsAndThePattern) {
  // Type 1 is three decimal digits. Type 2 is X, a decimal digit and a base-36 digit: 35 is 0 * 36
  // + 35, giving X0Z, 36 gives X10 and 359 is 9 * 36 + 35, giving X9Z. That makes 10 * 36 = 360
  // names. An index out of range or a type without numbers gives an empty string.
  struct Case {
    int index, file_type;
    const char* extension;
  } cases[] = {{0, 1, "000"},   {7, 1, "007"},   {999, 1, "999"}, {1000, 1, ""},  {0, 2, "X00"},
               {9, 2, "X09"},   {10, 2, "X0A"},  {35, 2, "X0Z"},  {36, 2, "X10"}, {359, 2, "X9Z"},
               {360, 2, ""},    {-1, 1, ""},     {0, 0, ""},      {0, 3, ""}};
  for (const Case& c : cases) EXPECT_EQ(NumberedExtension(c.index, c.file_type), c.extension) << c.index;
  EXPECT_EQ(NumberedNameCount(1), 1000);
  EXPECT_EQ(NumberedNameCount(2), 360);
  EXPECT_EQ(CMarkupFileTransport::ReplaceExtension("C:\\docs\\plan.XCM", "001"), "C:\\docs\\plan.001");
  // Only the part after the last dot is replaced, so the "v2" in the name survives.
  EXPECT_EQ(CMarkupFileTransport::ReplaceExtension("/docs/plan.v2.XCM", "X10"), "/docs/plan.v2.X10");
  CMarkupContext context(nullptr, nullptr);
  CMarkupFileTransport split(&context);
  split.SplitPath("C:\\docs\\plan.dwg");
  // The drive keeps its colon, the folder has a leading separator but no trailing one, and the
  // extension keeps its dot, unlike the extension in the settings.
  EXPECT_EQ(split.Drive(), "C:");
  EXPECT_EQ(split.Folder(), "\\docs");
  EXPECT_EQ(split.BaseName(), "plan");
  EXPECT_EQ(split.Extension(), ".dwg");
  // The pattern also matches the document itself, plan.dwg, so a hit is not yet a markup file.
  // File type 0 has one fixed name and nothing to search for, hence the empty pattern below.
  EXPECT_EQ(MarkupSearchPattern("C:\\docs\\plan.dwg", Settings(1, 0)), "C:\\docs\\plan.*");
  EXPECT_EQ(MarkupSearchPattern("/docs/plan.dwg", Settings(2, 1)), "/docs/markup/plan.*");
  EXPECT_EQ(MarkupSearchPattern("/docs/plan.dwg", Settings(0, 0)), "");
}

TEST(MarkupFileNamesTest, TheSubfolderIsMadeOneLevelDeep) {
  lumen::testing::TempDir dir;
  std::string document = dir / "plan.dwg";
  EXPECT_EQ(MarkupSubfolder(document, Settings(0, 1)), dir / "markup");
  EXPECT_TRUE(EnsureMarkupSubfolder(document, Settings(0, 1)));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "markup"));
  // An existing folder counts as success, so the call can be repeated before each save. With
  // folder type 0 there is nothing to make and the answer is also true.
  EXPECT_TRUE(EnsureMarkupSubfolder(document, Settings(0, 1)));
  EXPECT_TRUE(EnsureMarkupSubfolder(document, Settings(0, 0)));
  // The document's own folder is missing here; it is not created along the way, and the call
  // fails.
  EXPECT_FALSE(EnsureMarkupSubfolder(dir / "missing/plan.dwg", Settings(0, 1)));
}

TEST(MarkupFileNamesTest, NamesFromScriptsStayInTheMarkupPlaces) {
  // A relative name is joined to the document's folder and may name the markup subfolder, but no
  // other and none deeper. Rooted paths, "..", a colon after the file name and extensions that are
  // not markup ones are refused. The accepted name keeps its spelling, "./" and letter case
  // included. A URL with a login passes with https and is refused with http.
  struct Case {
    const char* name;
    const char* resolved;  // null: refused
  } cases[] = {
      {"review.XCM", "C:\\docs\\review.XCM"},
      {"review.xcm", "C:\\docs\\review.xcm"},
      {"markup\\review.XCM", "C:\\docs\\markup\\review.XCM"},
      {"./markup/review.XCM", "C:\\docs\\./markup/review.XCM"},
      {"https://anna:pw@host/m/plan.000", "https://anna:pw@host/m/plan.000"},
      {"http://host/m/plan.000", "http://host/m/plan.000"},
      {"http://anna:pw@host/m/plan.000", nullptr},
      {"review.dwg", nullptr},
      {"review", nullptr},
      {"C:\\windows\\win.XCM", nullptr},
      {"\\windows\\win.XCM", nullptr},
      {"/etc/passwd.XCM", nullptr},
      {"..\\other\\plan.XCM", nullptr},
      {"markup\\..\\..\\plan.XCM", nullptr},
      {"other\\plan.XCM", nullptr},
      {"markup\\deeper\\plan.XCM", nullptr},
      {"plan.XCM:stream", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string path;
    bool ok = ResolveMarkupTargetName("C:\\docs\\plan.dwg", Settings(0, 0), c.name, &path);
    EXPECT_EQ(ok, c.resolved != nullptr) << c.name;
    // Also stops when a name was wrongly accepted: c.resolved is null then, and comparing a string
    // with a null pointer is undefined.
    if (!ok || !c.resolved) continue;
    EXPECT_EQ(path, c.resolved) << c.name;
  }
}

TEST(MarkupFileNamesTest, OnlyMarkupFilesInTheMarkupPlacesMayBeReplacedOrDeleted) {
  // Case and separator style do not matter in the comparison, so c:/DOCS/plan.xcm matches. The
  // folder counts only when the folder type uses it: D:\redlines is allowed with type 2 and not
  // with type 0. A path with ".." is refused although it starts with the markup folder, and
  // ".0001" has one digit too many. URLs are not places here, though ResolveMarkupTargetName
  // accepts them.
  struct Case {
    const char* path;
    MarkupFileSettings settings;
    bool allowed;
  } cases[] = {
      {"C:\\docs\\plan.XCM", Settings(0, 0), true},
      {"c:/DOCS/plan.xcm", Settings(0, 0), true},
      {"C:\\docs\\plan.007", Settings(1, 0), true},
      {"C:\\docs\\plan.X1Z", Settings(2, 0), true},
      {"C:\\docs\\markup\\plan.XCM", Settings(0, 1), true},
      {"D:\\redlines\\plan.XCM", Settings(0, 2, "D:\\redlines"), true},
      {"D:\\redlines\\plan.XCM", Settings(0, 0, "D:\\redlines"), false},
      {"C:\\docs\\plan.dwg", Settings(0, 0), false},
      {"C:\\docs\\plan.0001", Settings(1, 0), false},
      {"C:\\other\\plan.XCM", Settings(0, 0), false},
      {"C:\\docs\\markup\\..\\..\\plan.XCM", Settings(0, 1), false},
      {"http://host/docs/plan.XCM", Settings(0, 0), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInMarkupPlace("C:\\docs\\plan.dwg", c.settings, c.path), c.allowed) << c.path;
}

TEST(MarkupFileNamesTest, SettingsComeFromTheContext) {
  CMarkupContext context(nullptr, nullptr);
  MarkupFileSettings defaults = MarkupFileSettingsOf(context);
  EXPECT_EQ(defaults.file_type, 0);
  EXPECT_EQ(defaults.folder_type, 0);
  EXPECT_EQ(defaults.extension, "XCM");
  context.FileType = 2;
  context.FolderType = 1;
  context.Folder = "redlines";
  context.FileExtension = "RED";
  // The type 2 set above does not show in the result: the composed name takes the context's
  // extension as it is.
  EXPECT_EQ(ComposeMarkupFileName("/docs/plan.dwg", MarkupFileSettingsOf(context)), "/docs/redlines/plan.RED");
}

}  // namespace
}  // namespace lumen::control
