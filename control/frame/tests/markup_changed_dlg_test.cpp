// The Markup Changed question: the file name it shows, its texts from the translation table, and the
// "Don't Ask Again" choice read back whichever button ends it.
#include "control/frame/markup_changed_dlg.h"

#include <gtest/gtest.h>

#include "control/core/control_state.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::testing::WindowText;

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;


TEST(MarkupChangedDialog, ShowsTheFileNamePartOfPathsAndAddresses) {
  TestDriver driver;
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      {"C:\\docs\\plan.dwg", "plan.dwg"},
      {"/home/anna/site plan.dxf", "site plan.dxf"},
      {"http://srv/files/b.dwg", "b.dwg"},
      {"plan.dwg", "plan.dwg"},
  };
  for (const Case& c : cases) {
    CMarkupChangedDlg dialog;
    dialog.m_strFileName = c.path;
    std::string shown;
    driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      shown = WindowText(::GetDlgItem(r.window, CMarkupChangedDlg::IDC_FILE_NAME));
      return ModalAnswer{true, IDOK};
    });
    dialog.DoModal();
    EXPECT_EQ(shown, c.shown) << c.path;
  }
}

TEST(MarkupChangedDialog, TranslatedTextsAndTheDontAskChoice) {
  TestDriver driver;
  CControlState state;
  state.Translation.LoadText("13-0 \"Markups changed\"\n13-4 \"Save them\"\n13-5 \"Discard\"\n");
  struct Case {
    bool untick;
    int button;
    int dont_ask;
  } cases[] = {{false, IDOK, 1}, {true, IDCANCEL, 0}, {true, IDOK, 0}, {false, IDCANCEL, 1}};
  for (const Case& c : cases) {
    CMarkupChangedDlg dialog;
    dialog.State = &state;
    dialog.m_strFileName = "/d/plan.dwg";
    std::string caption, yes, no, dont_ask;
    driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      caption = WindowText(r.window);
      yes = WindowText(::GetDlgItem(r.window, IDOK));
      no = WindowText(::GetDlgItem(r.window, IDCANCEL));
      dont_ask = WindowText(::GetDlgItem(r.window, CMarkupChangedDlg::IDC_DONT_ASK));
      EXPECT_EQ(::IsDlgButtonChecked(r.window, CMarkupChangedDlg::IDC_DONT_ASK), 1u);
      if (c.untick) driver.ClickButton(r.window, CMarkupChangedDlg::IDC_DONT_ASK);
      driver.ClickButton(r.window, c.button);
      return ModalAnswer{};
    });
    EXPECT_EQ(dialog.DoModal(), c.button);
    EXPECT_EQ(dialog.m_bDontAsk, c.dont_ask) << c.untick << " " << c.button;
    EXPECT_EQ(caption, "Markups changed");
    EXPECT_EQ(yes, "Save them");
    EXPECT_EQ(no, "Discard");
    EXPECT_EQ(dont_ask, "&Don't Ask Again") << "a text the table lacks keeps the resource's";
  }
  EXPECT_TRUE(driver.Unexpected().empty());
}

}  // namespace
}  // namespace lumen::control
