// The Options sheet's pages as a user works them: the General page's options tree (check boxes that
// carry their children, radio buttons, the edit, folder and colour items) and the format page's
// measure unit and scale, each read back from the control state, the profile or the format settings.
#include <gtest/gtest.h>

#include <QImage>

#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include "control/core/control_state.h"
#include "control/core/format_settings.h"
#include "control/frame/options_format_page.h"
#include "control/frame/options_general_page.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::testing::ItemText;
using lumen::ui::testing::WindowText;

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;


// Runs a sheet with the pages; `work` acts on the shown sheet, then OK is pressed.
void RunSheet(TestDriver& driver, std::vector<CPropertyPage*> pages, const std::function<void(HWND)>& work,
              int button = IDOK) {
  // The sheet holds pointers to pages that live in the test body, so the pages must outlive
  // DoModal. The tests can therefore read a page's members from inside `work`.
  CPropertySheet sheet("Options");
  for (CPropertyPage* page : pages) sheet.AddPage(page);
  // The expectation is queued before DoModal because that call blocks until the sheet closes; the
  // callback runs in between, so its by-reference captures are still alive.
  driver.Expect(ModalKind::kPropertySheet, [&](const ModalRequest& r) {
    // An ASSERT that fails inside `work` returns from `work` alone. The button below is still
    // clicked, and the checks after RunSheet still run.
    work(r.window);
    driver.ClickButton(r.window, button);
    return ModalAnswer{};
  });
  sheet.DoModal();
}

// Runs the General page against a control state built afresh for each test. Items are addressed by
// number, the same number that labels them in translation group 7: string 7-11 is the text of
// Item(11).
class GeneralPageTest : public ::testing::Test {
 protected:
  // Clicks the check box or radio button of the item, as a user who scrolled to it.
  void ClickItem(COptionsGeneral& page, int number) {
    CTreeOptionsCtrl::HITEM item = page.Item(number);
    ASSERT_NE(item, nullptr) << number;
    // The click goes to client coordinates of the tree, so the row has to be scrolled into view
    // before its button rectangle is taken.
    page.m_ctrlTree.EnsureVisible(item);
    RECT box{};
    ASSERT_TRUE(page.m_ctrlTree.GetButtonRect(item, &box)) << number;
    driver_.Click(page.m_ctrlTree.m_hWnd, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }
  bool Checked(COptionsGeneral& page, int number) {
    BOOL checked = FALSE;
    EXPECT_TRUE(page.m_ctrlTree.GetCheckBox(page.Item(number), checked)) << number;
    return checked != FALSE;
  }
  TestDriver driver_;
  CControlState state_;
};

TEST_F(GeneralPageTest, TreeShowsTheTableInOrderWithTranslatedLabels) {
  state_.Translation.LoadText("7-0 \"Viewer options\"\n7-11 \"Fill them\"\n7-46 \"Folder \"\n");
  // Item 48 shows the inverse of its field, so 0 must come up as a checked box. RasterScaleType 2
  // below corresponds to radio item 19.
  state_.UseExtPen = 0;
  state_.RasterScaleType = 2;
  COptionsGeneral page;
  page.State = &state_;
  RunSheet(driver_, {&page}, [&](HWND) {
    EXPECT_EQ(WindowText(::GetDlgItem(page.m_hWnd, COptionsGeneral::IDC_HEADING)), "Viewer options");
    EXPECT_EQ(page.m_ctrlTree.GetItemText(page.Item(11)), "Fill them");
    // FolderItems counts from 0 while the labels count from 1, so index 4 reads "Folder 5". The
    // label joins string 7-46, the number and the ": " separator, with no path after it yet.
    EXPECT_EQ(page.m_ctrlTree.GetItemText(page.FolderItems[4]), "Folder 5: ");
    EXPECT_TRUE(Checked(page, 48)) << "checked while UseExtPen is 0";
    BOOL third = FALSE;
    page.m_ctrlTree.GetRadioButton(page.Item(19), third);
    EXPECT_TRUE(third);
    // Groups are open but the measure box keeps its child folded away.
    RECT row{};
    // GetItemRect fails for a row hidden under a closed parent, which makes it the test for open
    // or folded: item 29 has a rectangle, item 50 has none.
    EXPECT_TRUE(page.m_ctrlTree.GetItemRect(page.Item(29), &row));
    EXPECT_FALSE(page.m_ctrlTree.GetItemRect(page.Item(50), &row));
    EXPECT_EQ(page.Item(33), nullptr) << "the sixth snap preference has no item";
  }, IDCANCEL);
}

// Each group shows its own picture where a check box would stand: the pictures of different groups
// differ, and none is the bare folder tab drawn for an item without one.
TEST_F(GeneralPageTest, EachGroupShowsItsOwnPicture) {
  COptionsGeneral page;
  page.State = &state_;
  std::vector<QImage> pictures;
  RunSheet(driver_, {&page}, [&](HWND) {
    // One grab serves the four groups, and the button rectangles index straight into it. Scrolling
    // between groups would make the image stale.
    const QImage tree = driver_.Grab(page.m_ctrlTree.m_hWnd);
    for (int group : {10, 15, 21, 23}) {
      RECT box{};
      ASSERT_TRUE(page.m_ctrlTree.GetButtonRect(page.Item(group), &box)) << group;
      // The cut-out starts 2 pixels above and left of the button rectangle, so 16 x 16 pixels take
      // in the picture with a little of its surroundings.
      const QImage picture = tree.copy(box.left - 2, box.top - 2, 16, 16);
      int drawn = 0, tab = 0;
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
          const QRgb pixel = picture.pixel(x, y);
          // Dark pixels are counted to prove that something is drawn. The tab colour E6BE5A has a
          // grey value of 188, below 200, so a bare tab would pass this count too; that is why it
          // is counted separately by its exact colour, with alpha masked off.
          drawn += qGray(pixel) < 200 ? 1 : 0;
          tab += (pixel & 0xFFFFFF) == 0xE6BE5A ? 1 : 0;
        }
      }
      EXPECT_GT(drawn, 12) << "group " << group << " shows no picture";
      EXPECT_EQ(tab, 0) << "group " << group << " shows the bare folder tab";
      // Comparing with the pictures gathered so far covers each pair once: 0 + 1 + 2 + 3 = 6
      // comparisons for four groups.
      for (const QImage& other : pictures) EXPECT_NE(picture, other) << "group " << group;
      pictures.push_back(picture);
    }
  }, IDCANCEL);
  // A failed ASSERT in the callback would end the loop early without stopping the test; the count
  // shows that the four groups were really compared.
  EXPECT_EQ(pictures.size(), 4u);
}

TEST_F(GeneralPageTest, UntickingStoreServerAddressesEmptiesTheStoredAddressesAtOnce) {
  state_.StoreISAPI = 1;
  state_.IsapiUrl = "http://srv/isapi.dll";
  state_.UploadUrl = "http://srv/upload";
  // Writes the addresses to the profile first, so that the empty strings read at the end are a
  // change made by the page and not the starting condition.
  state_.SerializePreferences(true);
  ASSERT_EQ(state_.Profile().GetProfileString("Preferences", "ISAPI", ""), "http://srv/isapi.dll");
  COptionsGeneral page;
  page.State = &state_;
  RunSheet(driver_, {&page}, [&](HWND) {
    ASSERT_TRUE(Checked(page, 49));
    EXPECT_FALSE(page.IsModified());
    ClickItem(page, 49);
    EXPECT_FALSE(Checked(page, 49));
    EXPECT_TRUE(page.IsModified()) << "Apply is enabled";
  });
  EXPECT_EQ(state_.StoreISAPI, 0);
  // The default "kept" tells an emptied entry from a missing one: a missing entry would return
  // "kept", so "" means the entry was written empty. The test does not call SerializePreferences
  // again after OK.
  EXPECT_EQ(state_.Profile().GetProfileString("Preferences", "ISAPI", "kept"), "");
  EXPECT_EQ(state_.Profile().GetProfileString("Preferences", "Upload", "kept"), "");
}

TEST_F(GeneralPageTest, MeasureBoxAndInvertScaleStayTied) {
  COptionsGeneral page;
  page.State = &state_;
  // The click sequence below depends on both settings starting at 1. Items 25 and 50 then go from
  // on/on to off/off, back to on/on, and end off/off.
  ASSERT_EQ(state_.DisplayMeasureBox, 1);
  ASSERT_EQ(state_.InvertScale, 1);
  RunSheet(driver_, {&page}, [&](HWND) {
    // The user opens the measure box item by its expander and unticks its child.
    CTreeOptionsCtrl::HITEM box = page.Item(25);
    page.m_ctrlTree.EnsureVisible(box);
    RECT row{};
    ASSERT_TRUE(page.m_ctrlTree.GetItemRect(box, &row));
    const int depth = 2;  // under "Display" and "Measuring"
    // Aims at the expander, not the check box: the left margin of 2, two indents for the depth,
    // then 7 pixels into the expander's cell. A click on the check box would change the state
    // instead of opening the item.
    driver_.Click(page.m_ctrlTree.m_hWnd, 2 + depth * CTreeOptionsCtrl::kIndent + 7, (row.top + row.bottom) / 2);
    ASSERT_TRUE(page.m_ctrlTree.GetItemRect(page.Item(50), &row));
    ClickItem(page, 50);
    EXPECT_FALSE(Checked(page, 50));
    EXPECT_FALSE(Checked(page, 25)) << "a parent without a checked child is unchecked";
    ClickItem(page, 25);
    EXPECT_TRUE(Checked(page, 50)) << "the parent hands its state to its child";
    // Unticks the child once more so that OK stores 0 for both; without this click the parent's
    // click would leave both at 1.
    ClickItem(page, 50);
  });
  EXPECT_EQ(state_.InvertScale, 0);
  EXPECT_EQ(state_.DisplayMeasureBox, 0);
}

TEST_F(GeneralPageTest, RadioEditFolderAndColourItemsReachTheState) {
  // Starting from 1 leaves item 48 unchecked, so the click on it checks the box and must store 0.
  state_.UseExtPen = 1;
  COptionsGeneral page;
  page.State = &state_;
  RunSheet(driver_, {&page}, [&](HWND) {
    ClickItem(page, 48);
    ClickItem(page, 19);
    BOOL first = TRUE;
    page.m_ctrlTree.GetRadioButton(page.Item(18), first);
    EXPECT_FALSE(first) << "radio buttons beside it are unchecked";
    // The tolerance edits in place; the text is the part after the separator.
    ClickItem(page, 34);
    HWND tree = page.m_ctrlTree.m_hWnd;
    EXPECT_EQ(WindowText(::GetDlgItem(tree, CTreeOptionsCtrl::kEditorId)), "10");
    ASSERT_TRUE(driver_.TypeText(tree, CTreeOptionsCtrl::kEditorId, "15"));
    // The second reference folder through the folder browser, preselecting its text.
    ClickItem(page, 46);
    page.m_ctrlTree.SelectItem(page.FolderItems[1]);
    // The folder dialog is modal and opens inside ClickButton, so its answer has to be queued
    // before the button is clicked.
    driver_.Expect(ModalKind::kFolder, [](const ModalRequest& r) {
      EXPECT_EQ(r.caption, "Please specify a folder");
      ModalAnswer answer{true, 1};
      answer.folder = "/srv/xrefs";
      return answer;
    });
    ASSERT_TRUE(driver_.ClickButton(tree, CTreeOptionsCtrl::kBrowseId));
    EXPECT_EQ(page.m_ctrlTree.GetItemText(page.FolderItems[1]), page.FolderItems[1]->label + ": /srv/xrefs");
    // The background colour from the colour popup: blue is its fourteenth cell.
    ClickItem(page, 13);
    // The same browse button id serves folder and colour items; what it opens depends on the
    // selected item. The colour popup is a menu, not a modal dialog, so it is reached through
    // ColourPopup and needs no queued answer.
    ASSERT_TRUE(driver_.ClickButton(tree, CTreeOptionsCtrl::kBrowseId));
    QMenu* popup = page.m_ctrlTree.ColourPopup();
    ASSERT_NE(popup, nullptr);
    // Cell names count from 0, so the fourteenth cell is "colour-13".
    auto* blue = popup->findChild<QToolButton*>("colour-13");
    ASSERT_NE(blue, nullptr);
    blue->click();
  });
  EXPECT_EQ(state_.UseExtPen, 0);
  EXPECT_EQ(state_.RasterScaleType, 2);
  EXPECT_EQ(state_.SnapTolerance, 15);
  EXPECT_EQ(state_.XRefFolders[1], "/srv/xrefs");
  EXPECT_EQ(state_.CustomBackColor, RGB(0, 0, 255));
  EXPECT_TRUE(driver_.Unexpected().empty());
}

TEST_F(GeneralPageTest, ANonNumericToleranceKeepsTheSheetOpen) {
  COptionsGeneral page;
  page.State = &state_;
  RunSheet(driver_, {&page}, [&](HWND sheet) {
    ClickItem(page, 34);
    ASSERT_TRUE(driver_.TypeText(page.m_ctrlTree.m_hWnd, CTreeOptionsCtrl::kEditorId, "ten"));
    // Queued ahead of the OK click, since the message box about "ten" appears while that click is
    // being handled.
    driver_.AnswerMessageBox(IDOK);
    driver_.ClickButton(sheet, IDOK);
    EXPECT_TRUE(::IsWindow(sheet));
    EXPECT_EQ(driver_.Requests().back().kind, ModalKind::kMessageBox);
    // Puts a valid number in place so that the OK which RunSheet presses next is accepted and
    // DoModal can return. The stored 12 comes from this second OK.
    page.m_ctrlTree.SetEditText(page.Item(34), "12");
  });
  EXPECT_EQ(state_.SnapTolerance, 12);
}

// The settings keep a pointer to the control state, so `state_` is declared first: members are
// destroyed in reverse order, and the state outlives the settings.
class FormatPageTest : public ::testing::Test {
 protected:
  TestDriver driver_;
  CControlState state_;
  CFormatSettings settings_{&state_, "Test drawing", 3};
};

TEST_F(FormatPageTest, InchesShowTheScaleInInchesAndATypedValueGoesBackToMillimetres) {
  settings_.MeasureType = 1;
  // The scale is stored per millimetre whatever unit is shown. 2.0 per mm shows as 2.0 x 25.4 =
  // 50.8000 per inch, and typing 25.4 per inch stores 25.4 / 25.4 = 1.0.
  settings_.UnitsPerMM = 2.0;
  settings_.DecPrecision = 4;
  COptionsFormat page;
  page.State = &state_;
  page.Settings = &settings_;
  RunSheet(driver_, {&page}, [&](HWND) {
    HWND p = page.m_hWnd;
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_VALUE)), "2.0000");
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_EQUALS)), "One mm equals:");
    // The combo index equals the MeasureType stored on OK: 0 pixels, 1 millimetres, 2 inches, 3
    // the custom unit.
    ASSERT_TRUE(driver_.SelectComboItem(p, COptionsFormat::IDC_UNIT, 2));
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_VALUE)), "50.8000");
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_EQUALS)), "One inch equals:");
    ASSERT_TRUE(driver_.TypeText(p, COptionsFormat::IDC_VALUE, "25.4"));
  });
  EXPECT_EQ(settings_.MeasureType, 2);
  EXPECT_DOUBLE_EQ(settings_.UnitsPerMM, 1.0);
}

TEST_F(FormatPageTest, PixelsDisableTheScaleAndCustomUnitsNameTheLabel) {
  settings_.MeasureType = 3;
  settings_.CustomUnitName = "ft";
  settings_.UnitsPerMM = 1.0;
  // The value shown for a custom unit is UnitsPerMM times MMPerCustomUnit: 1.0 x 304.8 gives
  // "304.8000".
  settings_.MMPerCustomUnit = 304.8;
  state_.Translation.LoadText("14-6 \"Measuring\"\n14-20 \"Pixels\"\n");
  COptionsFormat page;
  page.State = &state_;
  page.Settings = &settings_;
  RunSheet(driver_, {&page}, [&](HWND) {
    HWND p = page.m_hWnd;
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_MEASURE)), "Measuring");
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_EQUALS)), "One ft equals:");
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_VALUE)), "304.8000");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(p, COptionsFormat::IDC_CUSTOM_NAME)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(p, COptionsFormat::IDC_CALIBRATE))) << "no document is open";
    ASSERT_TRUE(driver_.SelectComboItem(p, COptionsFormat::IDC_UNIT, 0));
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_EQUALS)), "One pixel equals:");
    // The custom name was enabled a moment ago for unit 3, so finding it disabled here shows that
    // choosing pixels updates the controls at once.
    for (int id : {COptionsFormat::IDC_VALUE, COptionsFormat::IDC_EQUALS, COptionsFormat::IDC_VALUE_UNIT,
                   COptionsFormat::IDC_USE_UPI, COptionsFormat::IDC_CUSTOM_NAME, COptionsFormat::IDC_CALIBRATE})
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(p, id))) << id;
    ASSERT_TRUE(driver_.ClickButton(p, COptionsFormat::IDC_MONO));
    // The background from the colour button's popup, where the user picks red.
    driver_.Expect(ModalKind::kColor, [](const ModalRequest&) {
      ModalAnswer answer{true, 1};
      answer.color = RGB(255, 0, 0);
      return answer;
    });
    ASSERT_TRUE(driver_.ClickButton(p, COptionsFormat::IDC_BACK_COLOR));
  });
  EXPECT_EQ(settings_.MeasureType, 0);
  EXPECT_EQ(settings_.MonoDrawing, 1);
  EXPECT_EQ(settings_.BackColor, RGB(255, 0, 0));
}

// Opened over a model, the page's colour button sets the background of the format's models and leaves
// the page colour of its drawings.
TEST_F(FormatPageTest, OverAModelTheColourIsTheModelsBackground) {
  COptionsFormat page;
  page.State = &state_;
  page.Settings = &settings_;
  // Set before the sheet runs, this flag sends the picked colour to ModelBackColor. The drawing
  // colour must still be white afterwards.
  page.Model = true;
  RunSheet(driver_, {&page}, [&](HWND) {
    driver_.Expect(ModalKind::kColor, [](const ModalRequest&) {
      ModalAnswer answer{true, 1};
      answer.color = RGB(0, 0, 255);
      return answer;
    });
    ASSERT_TRUE(driver_.ClickButton(page.m_hWnd, COptionsFormat::IDC_BACK_COLOR));
  });
  EXPECT_EQ(settings_.ModelBackColor, RGB(0, 0, 255));
  EXPECT_EQ(settings_.BackColor, RGB(255, 255, 255));
}

TEST_F(FormatPageTest, AZeroCustomUnitKeepsTheScaleAndABadValueChangesNothing) {
  settings_.MeasureType = 3;
  settings_.UnitsPerMM = 3.0;
  // With 0 mm per custom unit the shown value is 3.0 x 0 = 0, and a typed 5 could only be turned
  // back by dividing by zero, so the page must keep 3.0.
  settings_.MMPerCustomUnit = 0.0;
  COptionsFormat page;
  page.State = &state_;
  page.Settings = &settings_;
  RunSheet(driver_, {&page}, [&](HWND) {
    HWND p = page.m_hWnd;
    EXPECT_EQ(WindowText(::GetDlgItem(p, COptionsFormat::IDC_VALUE)), "") << "a value of exactly 0 shows no text";
    ASSERT_TRUE(driver_.TypeText(p, COptionsFormat::IDC_VALUE, "5"));
    EXPECT_DOUBLE_EQ(page.m_dUnitsPerMM, 3.0);
    ASSERT_TRUE(driver_.SelectComboItem(p, COptionsFormat::IDC_UNIT, 1));
    driver_.Expect(ModalKind::kMessageBox, [](const ModalRequest& r) {
      EXPECT_EQ(r.text, "Please enter a decimal number.");
      return ModalAnswer{true, IDOK};
    });
    // Text that is no number brings up the message while it is being typed and leaves the scale at
    // 3.0. The unit chosen before it is still stored when OK closes the sheet.
    ASSERT_TRUE(driver_.TypeText(p, COptionsFormat::IDC_VALUE, "two"));
  });
  EXPECT_DOUBLE_EQ(settings_.UnitsPerMM, 3.0);
  EXPECT_EQ(settings_.MeasureType, 1);
}

}  // namespace
}  // namespace lumen::control
