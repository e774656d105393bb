// The translation file: its line syntax, first occurrence wins, lookups, and loading from a path, a
// file URL and a location that does not exist.
#include <gtest/gtest.h>

#include <fstream>

#include "control/core/control_state.h"
#include "testing/test_support.h"
#include "control/core/translation_table.h"
#include "ui/modal.h"

namespace {

using lumen::control::CTranslationTable;

TEST(TranslationFile, LineRules) {
  struct Case {
    const char* line;
    bool valid;
    int section, number;
    const char* text;
  };
  // A valid line has two numbers joined by a dash and then a text in quotes, with blanks allowed
  // around each part and anything after the closing quote ignored. A third number, a missing one,
  // an open quote or a number too large for an int rejects the line.
  const Case cases[] = {
      {"16-1 \"Password\"", true, 16, 1, "Password"},
      {"3 - 7 \"x\"", true, 3, 7, "x"},
      {"   12-5 \"\"   ", true, 12, 5, ""},
      {"1-1 \"Yes\" ; comment", true, 1, 1, "Yes"},
      {"2-3x \"cut\"", true, 2, 3, "cut"},  // reading stops at the first non-digit
      {"4-4 \"C:\\path\\n\"", true, 4, 4, "C:\\path\\n"},  // no escapes: backslashes stay
      {"5-5 \"tab\there\"\r", true, 5, 5, "tab\there"},
      {"3-7-1 \"x\"", false, 0, 0, ""},
      {"-7 \"x\"", false, 0, 0, ""},
      {"3- \"x\"", false, 0, 0, ""},
      {"a7-1 \"x\"", false, 0, 0, ""},
      {"3-7 \"unterminated", false, 0, 0, ""},
      {"3-7 no quotes", false, 0, 0, ""},
      {" \"only text\"", false, 0, 0, ""},
      {"; 1-1 \"comment\"", false, 0, 0, ""},
      {"", false, 0, 0, ""},
      {"99999999999-1 \"too big\"", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    // These start values differ from the numbers in the valid cases, so a result that was never
    // written shows up.
    int section = -1, number = -1;
    std::string text = "unchanged";
    EXPECT_EQ(lumen::control::ParseTranslationLine(c.line, &section, &number, &text), c.valid) << c.line;
    if (c.valid) {
      EXPECT_EQ(section, c.section) << c.line;
      EXPECT_EQ(number, c.number) << c.line;
      EXPECT_EQ(text, c.text) << c.line;
    }
  }
}

TEST(TranslationFile, FirstOccurrenceLookupsAndLongLines) {
  CTranslationTable table;
  std::string long_text(400, 'L');
  // One text covers both kinds of line ending, a repeated key, an empty line, a line of over 400
  // characters and a last line without a newline.
  table.LoadText("; texts\r\n3-7 \"Open\"\r\n3-7 \"Close\"\r\n\r\n0-2 \"" + long_text + "\" 9-9 \"tail\"\n12-5 \"\"");
  EXPECT_EQ(table.Loaded(), 1);
  EXPECT_EQ(table.GetText(3, 7), "Open");
  EXPECT_EQ(table.GetText(0, 2), long_text);
  EXPECT_EQ(table.GetText(9, 9), "");  // the tail of a long line is not a line of its own
  std::string text = "keep";
  // The return value tells an empty text from a missing one: 12-5 is present and overwrites the
  // old string with nothing.
  EXPECT_EQ(table.GetText(12, 5, &text), 1);
  EXPECT_EQ(text, "");
  text = "keep";
  EXPECT_EQ(table.GetText(12, 6, &text), 0);
  EXPECT_EQ(table.GetText(40, 1, &text), 0);
  // Neither failed lookup, in a known section or an unknown one, touches the caller's string.
  EXPECT_EQ(text, "keep");
  // Sections 3, 0 and 12 are counted. Asking for section 40 or 9 does not create it.
  EXPECT_EQ(table.SectionCount(), 3u);
}

class TranslationLoad : public ::testing::Test {
 protected:
  lumen::testing::TempDir dir_;
  const std::string folder_ = dir_.path() + "/";
};

TEST_F(TranslationLoad, PathsUrlsAndMissingFiles) {
  std::ofstream(folder_ + "Lumen.txt") << "16-1 \"Password\"\n0-1 \"Ready\"\n";
  CTranslationTable table;
  EXPECT_EQ(table.Load(folder_ + "missing.txt"), 0);
  EXPECT_EQ(table.SectionCount(), 0u);
  EXPECT_EQ(table.Loaded(), 0);
  // The same file is reached through a URL, whose scheme is removed to get the path.
  EXPECT_EQ(table.Load("file://" + folder_ + "Lumen.txt"), 1);
  EXPECT_EQ(table.GetText(16, 1), "Password");
  // A failed load keeps the texts already held.
  EXPECT_EQ(table.Load(folder_ + "missing.txt"), 0);
  EXPECT_EQ(table.GetText(0, 1), "Ready");
  EXPECT_EQ(table.Loaded(), 1);

  lumen::control::CControlState state(folder_);
  EXPECT_EQ(state.LoadDefaultTranslation(), 1);
  // The state records which file it loaded, built from its folder and the default name.
  EXPECT_EQ(state.TextFileUrl, folder_ + "Lumen.txt");
  EXPECT_EQ(state.GetTranslatedText(16, 1), "Password");
  std::string out;
  EXPECT_EQ(state.GetTranslatedString(0, 1, &out), 1);
  EXPECT_EQ(out, "Ready");
  // A missing default file is told to the user, with the control's message caption.
  std::vector<lumen::ui::ModalRequest> asked;
  // The hook records each request and answers OK at once, so no message box waits for a user.
  lumen::ui::ModalHook previous = lumen::ui::SetModalHook([&](const lumen::ui::ModalRequest& request) {
    asked.push_back(request);
    return lumen::ui::ModalAnswer{true, IDOK};
  });
  lumen::control::CControlState elsewhere(folder_ + "none/");
  EXPECT_EQ(elsewhere.LoadDefaultTranslation(), 0);
  // Put back before the assertions, because a failing ASSERT leaves the test at once and the hook
  // refers to the local list.
  lumen::ui::SetModalHook(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, lumen::ui::ModalKind::kMessageBox);
  EXPECT_EQ(asked[0].text, "The required translation file is missing!");
  EXPECT_EQ(asked[0].caption, "PanorelServer");
  // The type also carries the button flags, so the mask leaves only the icon to compare.
  EXPECT_EQ(asked[0].type & MB_ICONMASK, MB_ICONERROR);
}

}  // namespace
