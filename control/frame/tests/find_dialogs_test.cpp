// The find dialogs as the view's services run them: the lines a page offers once each, the text and
// options typed, Cancel, the markup search's places, and their texts from the translation table.
#include "control/frame/find_dialogs.h"

#include <gtest/gtest.h>

#include "control/core/control_state.h"
#include "control/view/view_services.h"
#include "ui/common_controls.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::testing::WindowText;

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;


// Reads the list back through the control's own messages, so the result keeps the order the user
// would see. CB_GETLBTEXT takes no buffer size, so the lines a test puts on its page must stay
// below 256 characters including the terminator.
std::vector<std::string> ComboLines(HWND combo) {
  std::vector<std::string> lines;
  const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char line[256] = {};
    ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(line));
    lines.push_back(line);
  }
  return lines;
}

// The handler given to the driver runs while the modal call is still open, so it copies what the
// dialog shows into locals and the checks on them follow once the call has returned.
TEST(FindDialogs, ThePageOffersEachDistinctLineOnceAndTheTypedTextComesBack) {
  TestDriver driver;
  ViewServices services;
  InstallFindDialogs(&services);
  CControlState state;
  state.Translation.LoadText("11-0 \"Search\"\n11-4 \"Go\"\n");
  // The first page has five non-blank lines but two entries: "Valve", "  valve " and "VALVE" fold
  // into one once trimmed and compared without case, the first spelling stays, the blank line is
  // dropped, and Pump comes before Valve although it stands later in the text.
  struct Case {
    std::string page;
    std::vector<std::string> offered;
  } cases[] = {
      {"Valve\r\n  valve \r\nPump\r\n\r\nVALVE\r\nPump\r\n", {"Pump", "Valve"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> offered;
    std::string caption, find;
    // The answer has to be queued before the service is called, because the call does not return
    // until the dialog is closed.
    driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      offered = ComboLines(::GetDlgItem(r.window, CFindDialogBase::IDC_FIND_TEXT));
      caption = WindowText(r.window);
      find = WindowText(::GetDlgItem(r.window, IDOK));
      ::SetDlgItemTextA(r.window, CFindDialogBase::IDC_FIND_TEXT, "Pump");
      driver.ClickButton(r.window, CFindDialogBase::IDC_MATCH_WORD);
      driver.ClickButton(r.window, IDOK);
      return ModalAnswer{};
    });
    std::string text;
    // Both options start at 0, so the 1 expected in match_word can come only from the click in the
    // handler, while match_case shows that an untouched box is returned as it was.
    int match_case = 0, match_word = 0;
    ASSERT_TRUE(services.find_text_dialog(&state, nullptr, &c.page, &text, &match_case, &match_word));
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(caption, "Search");
    EXPECT_EQ(find, "Go");
    EXPECT_EQ(text, "Pump");
    EXPECT_EQ(match_case, 0);
    EXPECT_EQ(match_word, 1);
  }

  // The plain dialog for other documents; Cancel gives nothing back.
  std::string text = "kept";
  // Starting match_case at 1 proves that the dialog takes its ticks from the caller's values; the
  // handler checks the box before it cancels.
  int match_case = 1, match_word = 0;
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    driver.TypeText(r.window, CFindDialogBase::IDC_FIND_TEXT, "other");
    EXPECT_EQ(::IsDlgButtonChecked(r.window, CFindDialogBase::IDC_MATCH_CASE), 1u);
    driver.ClickButton(r.window, IDCANCEL);
    return ModalAnswer{};
  });
  // A null page text asks for the dialog without offered lines. "other" was typed before Cancel,
  // so "kept" shows that the typed text is dropped and not merely missing.
  EXPECT_FALSE(services.find_text_dialog(&state, nullptr, nullptr, &text, &match_case, &match_word));
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST(FindDialogs, TheMarkupSearchShowsAndReturnsItsPlaces) {
  TestDriver driver;
  ViewServices services;
  InstallFindDialogs(&services);
  CControlState state;
  state.Translation.LoadText("10-0 \"Find markup\"\n10-5 \"Texts\"\n");
  std::string caption, markup_label;
  // 9 is no state a check box reports, so a handler that never ran could not satisfy the checks
  // below.
  unsigned entity = 9, note = 9, markup = 9;
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    caption = WindowText(r.window);
    markup_label = WindowText(::GetDlgItem(r.window, CFindMarkupDlg::IDC_MARKUP_TEXT));
    entity = ::IsDlgButtonChecked(r.window, CFindMarkupDlg::IDC_ENTITY_NAMES);
    note = ::IsDlgButtonChecked(r.window, CFindMarkupDlg::IDC_NOTE_CONTENTS);
    markup = ::IsDlgButtonChecked(r.window, CFindMarkupDlg::IDC_MARKUP_TEXT);
    EXPECT_EQ(WindowText(::GetDlgItem(r.window, CFindDialogBase::IDC_FIND_TEXT)), "") << "the text starts empty";
    driver.TypeText(r.window, CFindDialogBase::IDC_FIND_TEXT, "REV*");
    driver.ClickButton(r.window, CFindMarkupDlg::IDC_ENTITY_NAMES);
    driver.ClickButton(r.window, CFindMarkupDlg::IDC_MARKUP_TEXT);
    driver.ClickButton(r.window, CFindDialogBase::IDC_MATCH_CASE);
    driver.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  // Scope is a bit set: entity names 4, note contents 2, markup text 1. Starting from 6, the
  // handler's clicks clear 4 and set 1, which leaves 2 + 1 = 3. MatchCase is clicked from false to
  // true and MatchWord is left alone.
  MarkupFindSettings settings{"old text", false, true, 0b110};  // note contents and entity names
  ASSERT_TRUE(services.find_markup_dialog(&state, nullptr, &settings));
  EXPECT_EQ(caption, "Find markup");
  EXPECT_EQ(markup_label, "Texts");
  EXPECT_EQ(entity, 1u);
  EXPECT_EQ(note, 1u);
  EXPECT_EQ(markup, 0u);
  EXPECT_EQ(settings.Text, "REV*");
  EXPECT_TRUE(settings.MatchCase);
  EXPECT_TRUE(settings.MatchWord);
  EXPECT_EQ(settings.Scope, 0b011) << "entity names off, markup text on";

  // Scope is set to 5, which differs from the 3 of the first run, so a cancelled dialog that wrote
  // anything back would show.
  driver.AnswerDialog(IDCANCEL);
  settings.Scope = 5;
  EXPECT_FALSE(services.find_markup_dialog(&state, nullptr, &settings));
  EXPECT_EQ(settings.Scope, 5);
  EXPECT_EQ(settings.Text, "REV*");
  EXPECT_TRUE(driver.Unexpected().empty());
}

}  // namespace
}  // namespace lumen::control
