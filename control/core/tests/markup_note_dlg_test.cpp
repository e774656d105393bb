// The Markup Note dialog: its text in and out, the read-only mode, and the layout that keeps the edit
// control's margins and the button pair's gap when the dialog is resized (pictures of the resized
// dialog are written to the test's temporary folder).
#include "control/core/markup_note_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/test_support.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

RECT ChildRect(HWND dialog, int id) {
  RECT rect{};
  ::GetWindowRect(::GetDlgItem(dialog, id), &rect);
  POINT a{rect.left, rect.top}, b{rect.right, rect.bottom};
  ::ScreenToClient(dialog, &a);
  ::ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

TEST(MarkupNoteDialog, TheTemplateLaysOutAsDrawnInDialogUnits) {
  TestDriver driver;
  CMarkupNoteDlg dialog;
  RECT client{}, edit{}, ok{}, cancel{};
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    ::GetClientRect(r.window, &client);
    edit = ChildRect(r.window, CMarkupNoteDlg::IDC_NOTE);
    ok = ChildRect(r.window, IDOK);
    cancel = ChildRect(r.window, IDCANCEL);
    return ModalAnswer{true, IDCANCEL};
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // x * 6 / 4 and y * 12 / 8 of the template, by hand: 212 x 194 units, edit at 7,20 198 x 144,
  // OK at 47,173 and Cancel at 113,173, both 50 x 14.
  EXPECT_EQ(CRect(client), CRect(0, 0, 318, 291));
  EXPECT_EQ(CRect(edit), CRect(11, 30, 11 + 297, 30 + 216));
  EXPECT_EQ(CRect(ok), CRect(71, 260, 71 + 75, 260 + 21));
  EXPECT_EQ(CRect(cancel), CRect(170, 260, 170 + 75, 260 + 21));
}

TEST(MarkupNoteDialog, ResizingKeepsTheMarginsAndTheButtonGap) {
  TestDriver driver;
  CMarkupNoteDlg dialog;
  struct Shape {
    RECT client, edit, ok, cancel;
  };
  Shape first{}, wide{}, narrow{};
  auto take = [](HWND d) {
    Shape s;
    ::GetClientRect(d, &s.client);
    s.edit = ChildRect(d, CMarkupNoteDlg::IDC_NOTE);
    s.ok = ChildRect(d, IDOK);
    s.cancel = ChildRect(d, IDCANCEL);
    return s;
  };
  const std::string folder = lumen::testing::PictureFolder("control_core");
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    first = take(r.window);
    RECT outer{};
    ::GetWindowRect(r.window, &outer);
    const int frame_x = (outer.right - outer.left) - first.client.right;
    const int frame_y = (outer.bottom - outer.top) - first.client.bottom;
    ::MoveWindow(r.window, outer.left, outer.top, 501 + frame_x, 400 + frame_y, TRUE);
    driver.ProcessEvents();
    wide = take(r.window);
    EXPECT_TRUE(driver.SavePng(r.window, folder + "/markup_note_wide.png"));
    ::MoveWindow(r.window, outer.left, outer.top, 241 + frame_x, 250 + frame_y, TRUE);
    driver.ProcessEvents();
    narrow = take(r.window);
    EXPECT_TRUE(driver.SavePng(r.window, folder + "/markup_note_narrow.png"));
    return ModalAnswer{true, IDOK};
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);

  const int left = first.edit.left;
  const int bottom_margin = first.client.bottom - first.edit.bottom;
  const int gap = first.cancel.left - first.ok.right;
  const int button_gap_to_bottom = first.client.bottom - first.ok.top;
  ASSERT_GT(gap, 0);
  for (const Shape& s : {wide, narrow}) {
    const int w = s.client.right, h = s.client.bottom;
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    // The edit control: same left and top, equal margins left and right, the same bottom margin.
    EXPECT_EQ(s.edit.left, left);
    EXPECT_EQ(s.edit.top, first.edit.top);
    EXPECT_EQ(w - s.edit.right, left);
    EXPECT_EQ(h - s.edit.bottom, bottom_margin);
    // The buttons keep their sizes, their distance from the bottom and the gap between them, and
    // sit around the middle: OK ends at w / 2 - gap / 2, Cancel starts at w / 2 + gap / 2.
    EXPECT_EQ(s.ok.right - s.ok.left, first.ok.right - first.ok.left);
    EXPECT_EQ(s.cancel.right - s.cancel.left, first.cancel.right - first.cancel.left);
    EXPECT_EQ(s.ok.bottom - s.ok.top, first.ok.bottom - first.ok.top);
    EXPECT_EQ(h - s.ok.top, button_gap_to_bottom);
    EXPECT_EQ(s.cancel.top, s.ok.top);
    EXPECT_EQ(s.ok.right, w / 2 - gap / 2);
    EXPECT_EQ(s.cancel.left, w / 2 + gap / 2);
  }
}

TEST(MarkupNoteDialog, TextComesBackOnOkAndReadOnlyStillEnds) {
  TestDriver driver;
  {
    CMarkupNoteDlg dialog;
    dialog.m_strText = "first line";
    driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      char shown[64] = {};
      ::GetDlgItemTextA(r.window, CMarkupNoteDlg::IDC_NOTE, shown, sizeof(shown));
      EXPECT_STREQ(shown, "first line");
      EXPECT_EQ(::GetWindowLongA(::GetDlgItem(r.window, CMarkupNoteDlg::IDC_NOTE), GWL_STYLE) & ES_READONLY, 0);
      driver.TypeText(r.window, CMarkupNoteDlg::IDC_NOTE, "first line\r\nsecond line");
      driver.ClickButton(r.window, IDOK);
      return ModalAnswer{};
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strText, "first line\r\nsecond line");
  }
  for (int button : {IDOK, IDCANCEL}) {
    CMarkupNoteDlg dialog;
    dialog.m_strText = "fixed";
    dialog.m_bReadOnly = 1;
    bool read_only = false;
    driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      HWND edit = ::GetDlgItem(r.window, CMarkupNoteDlg::IDC_NOTE);
      read_only = (::GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0;
      // The text can still be selected.
      ::SendMessageA(edit, EM_SETSEL, 0, -1);
      DWORD start = 0, end = 0;
      ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(end - start, 5u);
      driver.ClickButton(r.window, button);
      return ModalAnswer{};
    });
    EXPECT_EQ(dialog.DoModal(), button);
    EXPECT_TRUE(read_only);
    EXPECT_EQ(dialog.m_strText, "fixed");
  }
  EXPECT_TRUE(driver.Unexpected().empty());
}

}  // namespace
}  // namespace lumen::control
