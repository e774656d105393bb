// The Markup Preferences sheet worked by clicks and typing: the file page's lists and what it stores
// (a bare extension, a tidy folder, choices in range), the advanced page's six preferences, and what
// Cancel leaves alone.
#include <gtest/gtest.h>

#include "control/core/control_state.h"
#include "control/frame/markup_preference_pages.h"
#include "control/frame/markup_preferences_sheet.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

// The page window of the sheet that holds control `id`.
HWND PageWith(HWND sheet, int id) {
  for (HWND child = ::GetWindow(sheet, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgItem(child, id)) return child;
  return nullptr;
}

int ComboCount(HWND page, int id) { return static_cast<int>(::SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0)); }
int ComboChoice(HWND page, int id) { return static_cast<int>(::SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }

class MarkupPreferencesTest : public ::testing::Test {
 protected:
  // Runs the sheet; `work` gets the sheet, which it ends.
  void Run(const std::function<void(HWND sheet)>& work) {
    driver_.Expect(ModalKind::kPropertySheet, [&](const ModalRequest& r) {
      work(r.window);
      return ModalAnswer{};
    });
    RunMarkupPreferences(&state_, nullptr, nullptr);
  }
  void ShowPage(HWND sheet, int index) {
    if (auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(sheet))) s->SetActivePage(index);
  }

  TestDriver driver_;
  CControlState state_;
};

TEST_F(MarkupPreferencesTest, TheFilePageListsTheKindsAndStoresWhatTheMarkupEngineCanUse) {
  state_.FileType = 2;
  state_.FolderType = 1;
  state_.FileExt = "xcm";
  struct Case {
    const char* extension;
    const char* folder;
    const char* stored_extension;
    const char* stored_folder;
  } cases[] = {
      {".rdl ", "  C:\\marks\\\\sub\\ ", "rdl", "C:\\marks\\sub"},
      {"../evil", "\\\\server\\share\\marks\\", "xcm", "\\\\server\\share\\marks"},
      {"a/b", "/srv/marks//", "xcm", "/srv/marks"},
  };
  for (const Case& c : cases) {
    state_.FileExt = "xcm";
    int file_kinds = 0, folder_kinds = 0, file_shown = -1, folder_shown = -1;
    Run([&](HWND sheet) {
      HWND page = PageWith(sheet, CRedPrefFile::IDC_FILE_TYPE);
      ASSERT_NE(page, nullptr);
      file_kinds = ComboCount(page, CRedPrefFile::IDC_FILE_TYPE);
      folder_kinds = ComboCount(page, CRedPrefFile::IDC_FOLDER_TYPE);
      file_shown = ComboChoice(page, CRedPrefFile::IDC_FILE_TYPE);
      folder_shown = ComboChoice(page, CRedPrefFile::IDC_FOLDER_TYPE);
      driver_.SelectComboItem(page, CRedPrefFile::IDC_FILE_TYPE, 3);
      driver_.SelectComboItem(page, CRedPrefFile::IDC_FOLDER_TYPE, 2);
      driver_.TypeText(page, CRedPrefFile::IDC_EXTENSION, c.extension);
      driver_.TypeText(page, CRedPrefFile::IDC_FOLDER, c.folder);
      driver_.ClickButton(sheet, IDOK);
    });
    EXPECT_EQ(file_kinds, 4);
    EXPECT_EQ(folder_kinds, 3);
    EXPECT_EQ(file_shown, &c == &cases[0] ? 2 : 3);
    EXPECT_EQ(folder_shown, &c == &cases[0] ? 1 : 2);
    EXPECT_EQ(state_.FileType, 3);
    EXPECT_EQ(state_.FolderType, 2);
    EXPECT_EQ(state_.FileExt, c.stored_extension) << c.extension;
    EXPECT_EQ(state_.Folder, c.stored_folder) << c.folder;
  }
  // A stored kind the lists do not have leaves them without a choice, and OK keeps it.
  state_.FileType = 7;
  Run([&](HWND sheet) {
    HWND page = PageWith(sheet, CRedPrefFile::IDC_FILE_TYPE);
    EXPECT_EQ(ComboChoice(page, CRedPrefFile::IDC_FILE_TYPE), -1);
    driver_.ClickButton(sheet, IDOK);
  });
  EXPECT_EQ(state_.FileType, 7);
}

TEST_F(MarkupPreferencesTest, TheAdvancedPageShowsAndStoresItsSixPreferencesAndCancelStoresNothing) {
  state_.HideMeasureText = 1;
  state_.DimensionTextPos = 2;
  int hide_shown = 0, below_shown = 0;
  Run([&](HWND sheet) {
    ShowPage(sheet, 1);
    HWND page = PageWith(sheet, CMarkupvanced::IDC_PERIMETER);
    ASSERT_NE(page, nullptr);
    hide_shown = static_cast<int>(::IsDlgButtonChecked(page, CMarkupvanced::IDC_HIDE_TEXT));
    below_shown = static_cast<int>(::IsDlgButtonChecked(page, CMarkupvanced::IDC_BELOW));
    driver_.ClickButton(page, CMarkupvanced::IDC_PERIMETER);
    driver_.ClickButton(page, CMarkupvanced::IDC_ABOVE);
    driver_.ClickButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(hide_shown, 1);
  EXPECT_EQ(below_shown, 1);
  EXPECT_EQ(state_.IncludePerimeter, 0) << "Cancel stores nothing";
  EXPECT_EQ(state_.DimensionTextPos, 2);

  Run([&](HWND sheet) {
    ShowPage(sheet, 1);
    HWND page = PageWith(sheet, CMarkupvanced::IDC_PERIMETER);
    ASSERT_NE(page, nullptr);
    for (int box : {CMarkupvanced::IDC_HIDE_TEXT, CMarkupvanced::IDC_REVCLOUD, CMarkupvanced::IDC_PERIMETER,
                    CMarkupvanced::IDC_ROTATE, CMarkupvanced::IDC_TRANSPARENT, CMarkupvanced::IDC_ABOVE})
      driver_.ClickButton(page, box);
    driver_.ClickButton(sheet, IDOK);
  });
  EXPECT_EQ(state_.HideMeasureText, 0);
  EXPECT_EQ(state_.RevCloudStyle, 1);
  EXPECT_EQ(state_.IncludePerimeter, 1);
  EXPECT_EQ(state_.RotateDimText, 1);
  EXPECT_EQ(state_.TranspMeasureText, 1);
  EXPECT_EQ(state_.DimensionTextPos, 1);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

TEST(MarkupFileValues, ExtensionsAreBareNamesAndFoldersAreTidy) {
  EXPECT_EQ(BareMarkupExtension("xcm"), "xcm");
  EXPECT_EQ(BareMarkupExtension("..xcm"), "xcm");
  EXPECT_EQ(BareMarkupExtension(".."), "");
  EXPECT_EQ(BareMarkupExtension("c:x"), "");
  EXPECT_EQ(BareMarkupExtension("x\\y"), "");
  EXPECT_EQ(NormalisedMarkupFolder("C:\\"), "C:\\");
  EXPECT_EQ(NormalisedMarkupFolder("marks/"), "marks");
  EXPECT_EQ(NormalisedMarkupFolder(""), "");
}

}  // namespace
}  // namespace lumen::control
