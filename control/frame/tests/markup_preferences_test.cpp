// The Markup Preferences sheet worked by clicks and typing: the file page's
// lists and what it stores (a bare extension, a tidy folder, choices in range),
// the advanced page's six preferences, and what Cancel leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "control/core/control_state.h"
#include "control/frame/markup_preference_pages.h"
#include "control/frame/markup_preferences_sheet.h"
#include "control/frame/redline_general_page.h"
#include "control/markup/markup_facade.h"
#include "registry/testing/scoped_registry_root.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::testing::ItemText;

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

// The page window of the sheet that holds control `id`.
HWND PageWith(HWND sheet, int id) {
  // Tries the sheet's direct children in turn and returns null when none holds the control. A
  // property sheet normally creates a page when it is first shown, so tests switch to a later page
  // before asking for it.
  for (HWND child = ::GetWindow(sheet, GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgItem(child, id))
      return child;
  return nullptr;
}

int ComboCount(HWND page, int id) {
  return static_cast<int>(::SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0));
}
// Gives the zero-based choice, or -1 (CB_ERR) when nothing is chosen.
int ComboChoice(HWND page, int id) {
  return static_cast<int>(::SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0));
}

// Shared by the page tests: each run opens a new sheet over the same state_, so what one OK stored
// is what the next sheet shows.
class MarkupPreferencesTest : public ::testing::Test {
protected:
  // Runs the sheet; `work` gets the sheet, which it ends.
  void Run(const std::function<void(HWND sheet)> &work) {
    // Registered before the sheet opens, since the call below returns only once the sheet has
    // ended. Capturing work by reference is enough because it is used within that call.
    driver_.Expect(ModalKind::kPropertySheet, [&](const ModalRequest &r) {
      work(r.window);
      return ModalAnswer{};
    });
    RunMarkupPreferences(&state_, nullptr, nullptr);
  }
  void ShowPage(HWND sheet, int index) {
    // Page changes go through the sheet object found from its window handle. If the handle has no
    // such object nothing happens, and the caller's page lookup is what notices.
    if (auto *s = dynamic_cast<CPropertySheet *>(CWnd::FromHandle(sheet)))
      s->SetActivePage(index);
  }

  TestDriver driver_;
  CControlState state_;
};

TEST_F(MarkupPreferencesTest,
       TheFilePageListsTheKindsAndStoresWhatTheMarkupEngineCanUse) {
  state_.FileType = 2;
  state_.FolderType = 1;
  state_.FileExt = "xcm";
  // Pairs what is typed with what must be stored. The first case loses its dot, spaces, doubled
  // separator and trailing one. The other two extensions contain a slash and are refused, so "xcm"
  // stays. The leading double backslash of a network path survives the tidying.
  struct Case {
    const char *extension;
    const char *folder;
    const char *stored_extension;
    const char *stored_folder;
  } cases[] = {
      {".rdl ", "  C:\\marks\\\\sub\\ ", "rdl", "C:\\marks\\sub"},
      {"../evil", "\\\\server\\share\\marks\\", "xcm",
       "\\\\server\\share\\marks"},
      {"a/b", "/srv/marks//", "xcm", "/srv/marks"},
  };
  for (const Case &c : cases) {
    // Put back for each case: the first one stores "rdl", and a refused extension keeps whatever
    // was there before, so the later cases would otherwise end with "rdl".
    state_.FileExt = "xcm";
    // The -1 values match no expected choice. A failed ASSERT inside the handler leaves just the
    // handler, so the checks after Run still execute and need starting values that fail.
    int file_kinds = 0, folder_kinds = 0, file_shown = -1, folder_shown = -1;
    Run([&](HWND sheet) {
      ShowPage(sheet, 1);
      HWND page = PageWith(sheet, CRedPrefFile::IDC_FILE_TYPE);
      ASSERT_NE(page, nullptr);
      file_kinds = ComboCount(page, CRedPrefFile::IDC_FILE_TYPE);
      folder_kinds = ComboCount(page, CRedPrefFile::IDC_FOLDER_TYPE);
      file_shown = ComboChoice(page, CRedPrefFile::IDC_FILE_TYPE);
      folder_shown = ComboChoice(page, CRedPrefFile::IDC_FOLDER_TYPE);
      // Index 3 is the last of the four file kinds and index 2 the last of the three folder kinds.
      driver_.SelectComboItem(page, CRedPrefFile::IDC_FILE_TYPE, 3);
      driver_.SelectComboItem(page, CRedPrefFile::IDC_FOLDER_TYPE, 2);
      driver_.TypeText(page, CRedPrefFile::IDC_EXTENSION, c.extension);
      driver_.TypeText(page, CRedPrefFile::IDC_FOLDER, c.folder);
      driver_.ClickButton(sheet, IDOK);
    });
    EXPECT_EQ(file_kinds, 4);
    EXPECT_EQ(folder_kinds, 3);
    // The first sheet shows the 2 and 1 set above; later ones show the 3 and 2 that the previous
    // pass stored, which proves that OK carries over to the next sheet.
    EXPECT_EQ(file_shown, &c == &cases[0] ? 2 : 3);
    EXPECT_EQ(folder_shown, &c == &cases[0] ? 1 : 2);
    EXPECT_EQ(state_.FileType, 3);
    EXPECT_EQ(state_.FolderType, 2);
    EXPECT_EQ(state_.FileExt, c.stored_extension) << c.extension;
    EXPECT_EQ(state_.Folder, c.stored_folder) << c.folder;
  }
  // A stored kind the lists do not have leaves them without a choice, and OK
  // keeps it.
  state_.FileType = 7;
  Run([&](HWND sheet) {
    ShowPage(sheet, 1);
    HWND page = PageWith(sheet, CRedPrefFile::IDC_FILE_TYPE);
    // With four entries the valid choices run from 0 to 3, so 7 selects nothing. Writing the -1
    // back on OK would destroy the stored kind.
    EXPECT_EQ(ComboChoice(page, CRedPrefFile::IDC_FILE_TYPE), -1);
    driver_.ClickButton(sheet, IDOK);
  });
  EXPECT_EQ(state_.FileType, 7);
}

// The extension of documents that a registered format filter opens is refused with a message: markup
// saved under it would replace the drawings.
TEST_F(MarkupPreferencesTest, TheFilePageRefusesTheExtensionOfDocuments) {
  // Must outlive the run below, because the registered filters are looked up while the sheet
  // handles OK.
  lumen::testing::ScopedRegistryRoot shipped(lumen::testing::ScopedRegistryRoot::kWithBuildMachineHives);
  state_.FileExt = "xcm";
  std::string message;
  Run([&](HWND sheet) {
    ShowPage(sheet, 1);
    HWND page = PageWith(sheet, CRedPrefFile::IDC_EXTENSION);
    ASSERT_NE(page, nullptr);
    driver_.TypeText(page, CRedPrefFile::IDC_EXTENSION, ".vsd");
    // The message box opens during the OK click, so its answer has to be registered before the
    // click and from inside the sheet's handler.
    driver_.Expect(ModalKind::kMessageBox, [&](const ModalRequest &r) {
      message = r.text;
      return ModalAnswer{true, IDOK};
    });
    driver_.ClickButton(sheet, IDOK);
  });
  EXPECT_EQ(state_.FileExt, "xcm");
  // The message quotes "vsd" although ".vsd" was typed, so the dot is removed before the extension
  // is checked.
  EXPECT_NE(message.find("\"vsd\""), std::string::npos) << message;
}

TEST_F(MarkupPreferencesTest,
       TheAdvancedPageShowsAndStoresItsSixPreferencesAndCancelStoresNothing) {
  // Two values that differ from their defaults, so the page must read the state to show them.
  // Position 2 corresponds to the Below button and, as the second run shows, 1 to Above.
  state_.HideMeasureText = 1;
  state_.DimensionTextPos = 2;
  int hide_shown = 0, below_shown = 0;
  Run([&](HWND sheet) {
    ShowPage(sheet, 2);
    HWND page = PageWith(sheet, CMarkupvanced::IDC_PERIMETER);
    ASSERT_NE(page, nullptr);
    hide_shown = static_cast<int>(
        ::IsDlgButtonChecked(page, CMarkupvanced::IDC_HIDE_TEXT));
    below_shown =
        static_cast<int>(::IsDlgButtonChecked(page, CMarkupvanced::IDC_BELOW));
    // Changes two controls before cancelling, so the checks below compare against edits that were
    // really made on the page.
    driver_.ClickButton(page, CMarkupvanced::IDC_PERIMETER);
    driver_.ClickButton(page, CMarkupvanced::IDC_ABOVE);
    driver_.ClickButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(hide_shown, 1);
  EXPECT_EQ(below_shown, 1);
  EXPECT_EQ(state_.IncludePerimeter, 0) << "Cancel stores nothing";
  EXPECT_EQ(state_.DimensionTextPos, 2);

  Run([&](HWND sheet) {
    ShowPage(sheet, 2);
    HWND page = PageWith(sheet, CMarkupvanced::IDC_PERIMETER);
    ASSERT_NE(page, nullptr);
    // A click flips a check box, so the result depends on the start: the hide-text box was on and
    // ends at 0, while the four that were off end at 1. Above is a choice and replaces Below,
    // taking the position from 2 to 1.
    for (int box : {CMarkupvanced::IDC_HIDE_TEXT, CMarkupvanced::IDC_REVCLOUD,
                    CMarkupvanced::IDC_PERIMETER, CMarkupvanced::IDC_ROTATE,
                    CMarkupvanced::IDC_TRANSPARENT, CMarkupvanced::IDC_ABOVE})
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

// Writes down what the General page tells the markup engine.
class RecordingFacade : public CMarkupFacade {
public:
  RecordingFacade() : CMarkupFacade(nullptr, nullptr) {}
  HRESULT SetColor(COLORREF colour) override {
    return Note("colour " + std::to_string(colour));
  }
  HRESULT SetLayer(int32_t layer) override {
    return Note("layer " + std::to_string(layer));
  }
  HRESULT SetFontName(std::string_view face) override {
    return Note("font " + std::string(face));
  }
  HRESULT SetFontHeight(int32_t height) override {
    return Note("height " + std::to_string(height));
  }
  HRESULT ApplyToAll(int16_t mode) override {
    return Note("all " + std::to_string(mode));
  }
  std::vector<std::string> calls;

private:
  // Answers S_OK so that the caller sees success and goes on to its next call.
  HRESULT Note(std::string call) {
    calls.push_back(std::move(call));
    return S_OK;
  }
};

// Adds a filled state and the recording facade to the sheet fixture. The facade belongs to this
// derived class and is destroyed before the inherited state_, so TearDown detaches it first.
class MarkupGeneralPageTest : public MarkupPreferencesTest {
protected:
  void SetUp() override {
    state_.Facade = &facade_;
    state_.MarkupLayerCount = 3;
    const char *names[] = {"Walls", "Doors", "Notes"};
    for (int i = 0; i < 3; ++i)
      state_.LayerInfo[static_cast<size_t>(i)].Name = names[i];
    state_.MarkupLayer = 1;
    // The colour dialog is expected to open with this red, and the font dialog with the face set
    // below.
    state_.MarkupColor = RGB(255, 0, 0);
    std::strcpy(state_.TextFont.lfFaceName, "Liberation Sans");
    // A negative height asks for the character height, a positive one for the height of the whole
    // cell; the sign must survive the trip to the engine.
    state_.TextFont.lfHeight = -12;
    state_.UserName = "anna";
  }
  void TearDown() override { state_.Facade = nullptr; }
  RecordingFacade facade_;
};

// OK with nothing changed sends nothing to every markup; the layer list and the
// font's face show the state. (The sheet's OK hands the preferences to the
// engine for the next markup, whatever changed.)
TEST_F(MarkupGeneralPageTest, WhatIsShownIsTheStateAndUnchangedValuesAreNotPassedOn) {
  std::string face, signature;
  int layers = 0, layer = -1;
  Run([&](HWND sheet) {
    // No page switch is needed here, as the sheet opens with this page.
    HWND page = PageWith(sheet, CRedPrefGen::IDC_SIGNATURE);
    ASSERT_NE(page, nullptr);
    face = ItemText(page, CRedPrefGen::IDC_TEXT_FACE);
    signature = ItemText(page, CRedPrefGen::IDC_SIGNATURE);
    layers = ComboCount(page, CRedPrefGen::IDC_LAYER);
    layer = ComboChoice(page, CRedPrefGen::IDC_LAYER);
    driver_.ClickButton(sheet, IDOK);
  });
  EXPECT_EQ(face, "Liberation Sans");
  EXPECT_EQ(signature, "anna");
  EXPECT_EQ(layers, 3);
  EXPECT_EQ(layer, 1);
  // Counts just the calls that reach existing markups. The remaining calls are allowed, so
  // comparing the whole list with an empty one would be wrong.
  EXPECT_EQ(
      std::count_if(facade_.calls.begin(), facade_.calls.end(),
                    [](const std::string &c) { return c.starts_with("all"); }),
      0);
  EXPECT_EQ(state_.UserName, "anna");
}

// A new colour, layer and text font with "apply to all": each goes to the
// engine and then to every markup; the sheet's OK applies the page and then
// closes it, so the changed font is passed twice.
TEST_F(MarkupGeneralPageTest, ChangesGoToTheEngineAndWithApplyAllToEveryMarkup) {
  std::string face;
  Run([&](HWND sheet) {
    HWND page = PageWith(sheet, CRedPrefGen::IDC_SIGNATURE);
    ASSERT_NE(page, nullptr);
    // Both answers are registered before the clicks that open the dialogs, in the order in which
    // they will open.
    driver_.Expect(ModalKind::kColor, [](const ModalRequest &r) {
      EXPECT_EQ(r.color, RGB(255, 0, 0));
      ModalAnswer answer{true, 1};
      answer.color = RGB(0, 128, 0);
      return answer;
    });
    driver_.Expect(ModalKind::kFont, [](const ModalRequest &r) {
      EXPECT_STREQ(r.font.lfFaceName, "Liberation Sans");
      ModalAnswer answer{true, 1};
      // Starts from the font the page passed in and replaces the face and height, so the remaining
      // fields go back unchanged.
      answer.font = r.font;
      std::strcpy(answer.font.lfFaceName, "DejaVu Serif");
      answer.font.lfHeight = -20;
      return answer;
    });
    driver_.ClickButton(page, CRedPrefGen::IDC_APPLY_ALL);
    driver_.ClickButton(page, CRedPrefGen::IDC_COLOUR);
    driver_.SelectComboItem(page, CRedPrefGen::IDC_LAYER, 2);
    driver_.ClickButton(page, CRedPrefGen::IDC_TEXT_FONT);
    face = ItemText(page, CRedPrefGen::IDC_TEXT_FACE);
    driver_.ClickButton(page, CRedPrefGen::IDC_ABSOLUTE);
    driver_.ClickButton(sheet, IDOK);
  });
  EXPECT_EQ(face, "DejaVu Serif");
  // One pass of the font is three calls: face, height, then the call that spreads it to existing
  // markups.
  const std::vector<std::string> font = {"font DejaVu Serif", "height -20",
                                         "all 5"};
  // Colour and layer are each followed at once by their own "all" call, with 2 and 3 as the modes.
  // These four calls and two font passes of three make ten expected calls.
  std::vector<std::string> expected = {
      "colour " + std::to_string(RGB(0, 128, 0)), "all 2", "layer 2", "all 3"};
  expected.insert(expected.end(), font.begin(), font.end());
  expected.insert(expected.end(), font.begin(), font.end());
  // Guards the range below, which would run past the end with fewer than ten calls. Longer lists
  // are fine, because the sheet's OK adds calls of its own and just the first ten are compared.
  ASSERT_GE(facade_.calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(facade_.calls.begin(),
                                     facade_.calls.begin() + expected.size()),
            expected);
  EXPECT_EQ(state_.MarkupColor, RGB(0, 128, 0));
  EXPECT_EQ(state_.MarkupLayer, 2);
  EXPECT_STREQ(state_.TextFont.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(state_.MarkupUnitDisplay, 0);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// The signature is the user's name, cut to 99 bytes between characters.
TEST_F(MarkupGeneralPageTest, ALongSignatureIsCutBetweenCharacters) {
  // The 98 letters fit, but the next one needs bytes 99 and 100. A cut at exactly 99 would leave
  // half a character, so the whole letter goes, and the tail with it.
  std::string typed = std::string(98, 'a') + "\xc3\xa9" +
                      "tail"; // the 2-byte letter would end at byte 100
  Run([&](HWND sheet) {
    HWND page = PageWith(sheet, CRedPrefGen::IDC_SIGNATURE);
    ASSERT_NE(page, nullptr);
    driver_.TypeText(page, CRedPrefGen::IDC_SIGNATURE, typed);
    driver_.ClickButton(sheet, IDOK);
  });
  EXPECT_EQ(state_.UserName, std::string(98, 'a'));
  // Opens a second sheet on the shortened name and types another, to show that the page's text
  // reaches the state through OK and not while typing.
  Run([&](HWND sheet) {
    HWND page = PageWith(sheet, CRedPrefGen::IDC_SIGNATURE);
    driver_.TypeText(page, CRedPrefGen::IDC_SIGNATURE, "bob");
    driver_.ClickButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(state_.UserName, std::string(98, 'a')) << "Cancel keeps the name";
}

// Tests the two helper functions directly, without a sheet, for the edge values that the page test
// does not type.
TEST(MarkupFileValues, ExtensionsAreBareNamesAndFoldersAreTidy) {
  EXPECT_EQ(BareMarkupExtension("xcm"), "xcm");
  // Leading dots are all removed, not just one, so a value of dots alone ends up empty.
  EXPECT_EQ(BareMarkupExtension("..xcm"), "xcm");
  EXPECT_EQ(BareMarkupExtension(".."), "");
  // A colon or a path separator makes the whole value unusable and gives an empty result; the
  // usable part is not picked out.
  EXPECT_EQ(BareMarkupExtension("c:x"), "");
  EXPECT_EQ(BareMarkupExtension("x\\y"), "");
  // The root of a drive keeps its backslash, since "C:" alone means the current folder on that
  // drive. Elsewhere the trailing separator goes, as with "marks/".
  EXPECT_EQ(NormalisedMarkupFolder("C:\\"), "C:\\");
  EXPECT_EQ(NormalisedMarkupFolder("marks/"), "marks");
  EXPECT_EQ(NormalisedMarkupFolder(""), "");
}

} // namespace
} // namespace lumen::control
