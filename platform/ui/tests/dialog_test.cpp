// Dialogs from templates: controls at the template's positions in dialog units, data exchange both
// ways with its validation, modal runs answered by the test driver, property sheets, message boxes
// and list controls.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>

#include "test_resources.h"
#include "ui/app.h"
#include "ui/common_controls.h"
#include "ui/dialog.h"
#include "ui/dialog_window.h"
#include "ui/test_driver.h"

namespace {

using namespace ui_test;
using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

class OptionsDialog : public CDialog {
 public:
  OptionsDialog() : CDialog(kOptionsDialog) {}
  std::string name = "plan.dgn";
  int count = 12;
  int grid = 1;
  int size = 1;
  int slider = 30;
  int units = 2;
  BOOL OnInitDialog() override {
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(kUnits));
    for (const char* u : {"mm", "cm", "m", "in"}) ::SendMessageA(combo->m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u));
    ::SendDlgItemMessageA(m_hWnd, kSlider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 99));
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kName, name);
    DDV_MaxChars(dx, name, 20);
    DDX_Text(dx, kCount, count);
    DDV_MinMaxInt(dx, count, 1, 99);
    DDX_Check(dx, kGrid, grid);
    DDX_Radio(dx, kSmall, size);
    DDX_Slider(dx, kSlider, slider);
    DDX_CBIndex(dx, kUnits, units);
  }
};

RECT ChildRect(HWND dialog, int id) {
  RECT r;
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

TEST(DialogTest, TheDialogFontHasTheBaseUnitsOfItsFace) {
  // MS Sans Serif 8 is drawn with the Arial-compatible face at 11 pixels to the em. Its height by hand
  // from the face's metrics (ascent 1854, descent 434 of 2048 units): 9.96 and 2.33 rounded, 12.
  // The letters average a little under 6 pixels.
  lumen::ui::DialogBaseUnits u = lumen::ui::BaseUnitsOfFont("MS Sans Serif", 8);
  EXPECT_EQ(u.cx, 6);
  EXPECT_EQ(u.cy, 12);
  lumen::ui::DialogBaseUnits tahoma = lumen::ui::BaseUnitsOfFont("Tahoma", 8);
  EXPECT_EQ(tahoma.cx, u.cx);
  EXPECT_EQ(tahoma.cy, u.cy);
}

TEST(DialogTest, ControlsStandAtTheTemplatePositions) {
  TestDriver driver;
  OptionsDialog dlg;
  RECT name{}, ok{}, slider{}, client{};
  std::string caption;
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    name = ChildRect(r.window, kName);
    ok = ChildRect(r.window, IDOK);
    slider = ChildRect(r.window, kSlider);
    ::GetClientRect(r.window, &client);
    char text[32];
    ::GetWindowTextA(r.window, text, sizeof(text));
    caption = text;
    return ModalAnswer{true, IDCANCEL};
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // x * 6 / 4 and y * 12 / 8, halves rounded up: by hand from the template.
  EXPECT_EQ(CRect(name), CRect(75, 11, 75 + 150, 11 + 21));
  EXPECT_EQ(CRect(ok), CRect(135, 150, 135 + 75, 150 + 21));
  EXPECT_EQ(CRect(slider), CRect(11, 113, 11 + 150, 113 + 23));
  EXPECT_EQ(CRect(client), CRect(0, 0, 300, 180));
  EXPECT_EQ(caption, "Options");
  RECT map{7, 9, 47, 17};
  HWND probe = lumen::ui::CreateDialogWindow(lumen::ui::FindDialogResource(nullptr, kOptionsDialog)->dialog, nullptr, nullptr);
  ASSERT_TRUE(::MapDialogRect(probe, &map));
  EXPECT_EQ(CRect(map), CRect(11, 14, 71, 26));
  ::DestroyWindow(probe);
}

// A template leaves 11 dialog units above a group's first control, as for a caption across the
// frame line; Qt draws the caption above the line. Each group's controls go down together, nested
// groups with them, until the first clears the caption and the frame's edge (two pixels); a group
// whose last control would reach its bottom frame grows; what lies outside every group stays.
TEST(DialogTest, GroupControlsStartBelowTheGroupCaption) {
  using namespace lumen::ui;
  const DialogResourceTemplate tmpl = DialogTemplate(
      "Groups", 0, 0, 170, 130,
      {GroupBox("Outer", 10, 7, 7, 150, 70), AutoCheckBox("Check", 11, 14, 18, 100, 10),
       GroupBox("Inner", 12, 14, 30, 136, 40), AutoRadioButton("One", 13, 21, 41, 100, 10, WS_GROUP),
       AutoRadioButton("Two", 14, 21, 56, 100, 10), PushButton("Below", 15, 7, 100, 50, 14)},
      WS_POPUP | WS_CAPTION);
  HWND dialog = CreateDialogWindow(tmpl, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  auto contentsTop = [dialog](int id) {
    auto* box = qobject_cast<QGroupBox*>(lumen::ui::detail::Find(::GetDlgItem(dialog, id))->widget);
    return ChildRect(dialog, id).top + box->contentsRect().top() + 2;
  };
  EXPECT_GE(ChildRect(dialog, 11).top, contentsTop(10));
  EXPECT_GE(ChildRect(dialog, 12).top, ChildRect(dialog, 11).bottom);
  EXPECT_GE(ChildRect(dialog, 13).top, contentsTop(12));
  // The radio buttons keep their distance: rows 41 and 56 at 12 / 8 pixels a unit, 62 and 84.
  EXPECT_EQ(ChildRect(dialog, 14).top - ChildRect(dialog, 13).top, 22);
  EXPECT_GT(ChildRect(dialog, 12).bottom, ChildRect(dialog, 14).bottom);
  EXPECT_GT(ChildRect(dialog, 10).bottom, ChildRect(dialog, 12).bottom);
  EXPECT_EQ(CRect(ChildRect(dialog, 15)), CRect(11, 150, 11 + 75, 150 + 21));
  ::DestroyWindow(dialog);
}

TEST(DialogTest, DataGoesIntoTheControlsAndComesBackOnOk) {
  TestDriver driver;
  OptionsDialog dlg;
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    HWND d = r.window;
    // What the dialog shows first is the data it was given.
    char text[64];
    ::GetDlgItemTextA(d, kName, text, sizeof(text));
    EXPECT_STREQ(text, "plan.dgn");
    EXPECT_EQ(::GetDlgItemInt(d, kCount, nullptr, TRUE), 12u);
    EXPECT_EQ(::IsDlgButtonChecked(d, kGrid), 1u);
    EXPECT_EQ(::IsDlgButtonChecked(d, kLarge), 1u);
    EXPECT_EQ(::SendDlgItemMessageA(d, kSlider, TBM_GETPOS, 0, 0), 30);
    EXPECT_EQ(::SendDlgItemMessageA(d, kUnits, CB_GETCURSEL, 0, 0), 2);
    // The user changes everything and presses OK.
    driver.TypeText(d, kName, "section.dgn");
    driver.TypeText(d, kCount, "42");
    driver.ClickButton(d, kGrid);
    driver.ClickButton(d, kSmall);
    driver.MoveSlider(d, kSlider, 77);
    driver.SelectComboItem(d, kUnits, 3);
    driver.ClickButton(d, IDOK);
    return ModalAnswer{};
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.name, "section.dgn");
  EXPECT_EQ(dlg.count, 42);
  EXPECT_EQ(dlg.grid, 0);
  EXPECT_EQ(dlg.size, 0);
  EXPECT_EQ(dlg.slider, 77);
  EXPECT_EQ(dlg.units, 3);
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST(DialogTest, ValidationKeepsTheDialogOpenWithItsMessage) {
  TestDriver driver;
  OptionsDialog dlg;
  struct Case {
    const char* count;
    const char* message;
  };
  for (Case c : {Case{"abc", "Please enter an integer."}, Case{"120", "Please enter an integer between 1 and 99."},
                 Case{"99999999999", "Please enter an integer."}}) {
    std::string shown;
    bool stillOpen = false;
    driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      driver.TypeText(r.window, kCount, c.count);
      driver.Expect(ModalKind::kMessageBox, [&](const ModalRequest& box) {
        shown = box.text;
        EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONEXCLAMATION);
        return ModalAnswer{true, IDOK};
      });
      driver.ClickButton(r.window, IDOK);
      stillOpen = ::IsWindowVisible(r.window);
      driver.TypeText(r.window, kCount, "5");
      driver.ClickButton(r.window, IDOK);
      return ModalAnswer{};
    });
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.count;
    EXPECT_EQ(shown, c.message) << c.count;
    EXPECT_TRUE(stillOpen) << c.count;
    EXPECT_EQ(dlg.count, 5);
  }
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST(DialogTest, EscapeAndEnterEndTheDialog) {
  TestDriver driver;
  OptionsDialog dlg;
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    driver.PressKey(r.window, VK_ESCAPE);
    return ModalAnswer{};
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    driver.PressKey(r.window, VK_RETURN);
    return ModalAnswer{};
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // A script that forgets to end the dialog does not hang the test: it is cancelled.
  driver.Expect(ModalKind::kDialog, [](const ModalRequest&) { return ModalAnswer{}; });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(DialogTest, ModelessDialogLivesUntilDestroyed) {
  TestDriver driver;
  OptionsDialog dlg;
  ASSERT_TRUE(dlg.Create(kOptionsDialog));
  EXPECT_NE(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.GetDlgItemText(kName), "plan.dgn");
  dlg.ShowWindow(SW_SHOW);
  driver.TypeText(dlg.m_hWnd, kName, "x");
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.name, "x");
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_TRUE(driver.Requests().empty());
}

class NamePage : public CPropertyPage {
 public:
  NamePage() : CPropertyPage(kPageOne, kPageOne) {}
  std::string name = "first";
  bool refuse = false;
  int applied = 0;
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kName, name); }
  BOOL OnKillActive() override { return refuse ? FALSE : CPropertyPage::OnKillActive(); }
  void OnOK() override { ++applied; }
};

class GridPage : public CPropertyPage {
 public:
  GridPage() : CPropertyPage(kPageTwo) {}
  int grid = 0;
  int activated = 0;
  void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, kGrid, grid); }
  BOOL OnSetActive() override {
    ++activated;
    return TRUE;
  }
};

class Sheet : public CPropertySheet {
 public:
  Sheet() : CPropertySheet("Preferences") { m_psh.dwFlags |= PSH_NOAPPLYNOW; }
  CButton extra;
  BOOL OnInitDialog() override {
    CPropertySheet::OnInitDialog();
    // As the sheets of the system do: Cancel hidden, OK in its place, a button of our own.
    RECT cancel;
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDCANCEL), &cancel);
    ScreenToClient(&cancel);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDCANCEL), SW_HIDE);
    ::MoveWindow(::GetDlgItem(m_hWnd, IDOK), cancel.left, cancel.top, cancel.right - cancel.left, cancel.bottom - cancel.top, TRUE);
    extra.Create("&Defaults", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, cancel.top, 90, cancel.bottom), this, 5000);
    extra.SetFont(GetFont());
    return TRUE;
  }
};

TEST(DialogTest, PropertySheetWithoutApplyShowsItsPages) {
  TestDriver driver;
  Sheet sheet;
  NamePage one;
  GridPage two;
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  driver.Expect(ModalKind::kPropertySheet, [&](const ModalRequest& r) {
    HWND s = r.window;
    EXPECT_EQ(::GetDlgItem(s, ID_APPLY_NOW), nullptr);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(s, IDCANCEL)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(s, 5000)));
    EXPECT_EQ(sheet.GetActivePage(), &one);
    EXPECT_EQ(one.Title(), "General");
    EXPECT_EQ(two.Title(), "Display");
    EXPECT_EQ(two.m_hWnd, nullptr);  // pages get windows when first shown
    EXPECT_EQ(::GetParent(one.m_hWnd), s);
    // The page sits in the page area of the sheet.
    RECT page;
    ::GetWindowRect(one.m_hWnd, &page);
    ::MapWindowPoints(nullptr, s, reinterpret_cast<LPPOINT>(&page), 2);
    EXPECT_EQ(CRect(page), CRect(sheet.PageRect()));
    driver.TypeText(one.m_hWnd, kName, "second");
    one.refuse = true;
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    one.refuse = false;
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(two.activated, 1);
    EXPECT_FALSE(::IsWindowVisible(one.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(two.m_hWnd));
    driver.ClickButton(two.m_hWnd, kGrid);
    driver.ClickButton(s, IDOK);
    return ModalAnswer{};
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(one.name, "second");
  EXPECT_EQ(two.grid, 1);
  EXPECT_EQ(one.applied, 1);
}

TEST(DialogTest, MessageBoxesAnswerWithTheButtonsTheyHave) {
  TestDriver driver;
  struct Case {
    UINT type;
    int answer;
    int expected;
  };
  for (Case c : {Case{MB_OK, IDOK, IDOK}, Case{MB_OKCANCEL, IDCANCEL, IDCANCEL}, Case{MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
                 Case{MB_YESNOCANCEL, IDYES, IDYES}, Case{MB_YESNO, IDOK, IDNO}, Case{MB_OK | MB_ICONERROR, IDYES, IDOK}}) {
    driver.AnswerMessageBox(c.answer);
    EXPECT_EQ(::MessageBoxA(nullptr, "text", "caption", c.type), c.expected) << c.type;
  }
  driver.AnswerMessageBox(IDOK);
  ::MessageBoxA(nullptr, "The required translation file is missing!", nullptr, MB_OK | MB_ICONERROR);
  ASSERT_FALSE(driver.Requests().empty());
  EXPECT_EQ(driver.Requests().back().caption, "Error");
  EXPECT_EQ(driver.Requests().back().text, "The required translation file is missing!");
  EXPECT_TRUE(driver.Unexpected().empty());
}

int CALLBACK_ByData(LPARAM a, LPARAM b, LPARAM descending) {
  int r = a < b ? -1 : a > b ? 1 : 0;
  return descending ? -r : r;
}

TEST(DialogTest, ListControlSortsByItemDataAndReportsSelection) {
  TestDriver driver;
  struct ListDialog : CDialog {
    ListDialog() : CDialog(kListDialog) {}
    CListCtrl list;
    std::vector<int> changed;
    std::vector<int> activated;
    std::vector<int> columns;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kList, list); }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->idFrom == static_cast<UINT_PTR>(kList)) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
        if (hdr->code == LVN_ITEMCHANGED && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
          changed.push_back(nm->iItem);
        if (hdr->code == LVN_ITEMACTIVATE) activated.push_back(nm->iItem);
        if (hdr->code == LVN_COLUMNCLICK) columns.push_back(nm->iSubItem);
      }
      return CDialog::OnNotify(wParam, lParam, result);
    }
  } dlg;
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest&) {
    CListCtrl& l = dlg.list;
    l.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    EXPECT_EQ(l.GetExtendedStyle(), LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    EXPECT_EQ(l.InsertColumn(0, "Name", LVCFMT_LEFT, 100), 0);
    EXPECT_EQ(l.InsertColumn(1, "Size", LVCFMT_RIGHT, 60), 1);
    const char* names[] = {"b.dgn", "c.dgn", "a.dgn"};
    LPARAM sizes[] = {20, 30, 10};
    for (int i = 0; i < 3; ++i) {
      int at = l.InsertItem(i, names[i]);
      l.SetItemText(at, 1, std::to_string(sizes[i]).c_str());
      l.SetItemData(at, static_cast<DWORD_PTR>(sizes[i]));
    }
    EXPECT_EQ(l.GetItemCount(), 3);
    EXPECT_TRUE(l.SortItems(&CALLBACK_ByData, 0));
    EXPECT_EQ(l.GetItemText(0, 0), "a.dgn");
    EXPECT_EQ(l.GetItemText(2, 1), "30");
    EXPECT_EQ(l.GetItemData(1), 20u);
    l.SortItems(&CALLBACK_ByData, 1);
    EXPECT_EQ(l.GetItemText(0, 0), "c.dgn");
    l.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(l.GetSelectedCount(), 1u);
    POSITION pos = l.GetFirstSelectedItemPosition();
    EXPECT_EQ(l.GetNextSelectedItem(pos), 1);
    EXPECT_EQ(pos, nullptr);
    // Single selection: selecting another drops the first.
    l.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(l.GetSelectedCount(), 1u);
    LVFINDINFOA find{LVFI_PARAM, nullptr, 10, {}, 0};
    EXPECT_EQ(l.FindItem(&find), 2);
    int order[2];
    EXPECT_TRUE(l.GetColumnOrderArray(order, 2));
    EXPECT_EQ(order[0], 0);
    int swapped[2] = {1, 0};
    EXPECT_TRUE(l.SetColumnOrderArray(2, swapped));
    EXPECT_TRUE(l.GetColumnOrderArray(order, 2));
    EXPECT_EQ(order[0], 1);
    EXPECT_TRUE(l.DeleteItem(0));
    EXPECT_EQ(l.GetItemCount(), 2);
    EXPECT_FALSE(l.DeleteItem(5));
    return ModalAnswer{true, IDOK};
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.changed, (std::vector<int>{1, 2}));
}

TEST(DialogTest, EditsTakeReadOnlyAndLimits) {
  TestDriver driver;
  struct Edit : CDialog {
    Edit() : CDialog(kListDialog) {}
    CEdit edit;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kNote, edit); }
  } dlg;
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    dlg.edit.LimitText(5);
    EXPECT_EQ(dlg.edit.GetLimitText(), 5u);
    driver.TypeText(r.window, kNote, "abcdefgh");
    EXPECT_EQ(dlg.edit.GetWindowText(), "abcde");
    dlg.edit.SetReadOnly(TRUE);
    EXPECT_TRUE(dlg.edit.GetStyle() & ES_READONLY);
    EXPECT_FALSE(driver.TypeText(r.window, kNote, "zz"));
    EXPECT_EQ(dlg.edit.GetWindowText(), "abcde");
    dlg.edit.SetSel(1, 3);
    int a, b;
    dlg.edit.GetSel(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    return ModalAnswer{true, IDCANCEL};
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
