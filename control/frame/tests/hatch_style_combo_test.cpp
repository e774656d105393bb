// The hatch-style combo's entries drawn as their patterns, read back pixel by pixel.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QImage>

#include "control/content/dib_canvas.h"
#include "control/frame/hatch_style_combo.h"
#include "kernel/system_colors.h"
#include "testing/test_support.h"
#include "ui/dialog.h"
#include "ui/test_driver.h"

namespace {

using lumen::control::CDibCanvas;
using lumen::control::CHatchStyleCombo;

struct Pattern {
  int fullRows = 0, fullColumns = 0;  // interior rows / columns drawn all in ink
  int down = 0, up = 0;               // ink pixels continued by ink down-right / up-right
  int gaps = 0;                       // interior pixels in the background colour
};

// The pattern inside the frame of `r`, pixels read with `pixel`.
Pattern Read(const std::function<COLORREF(int, int)>& pixel, const RECT& r, COLORREF ink, COLORREF back) {
  Pattern p;
  auto isInk = [&](int x, int y) { return pixel(x, y) == ink; };
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    bool full = true;
    for (int x = r.left + 1; x < r.right - 1; ++x) {
      full = full && isInk(x, y);
      if (pixel(x, y) == back) ++p.gaps;
      if (isInk(x, y) && x + 1 < r.right - 1) {
        if (y + 1 < r.bottom - 1 && isInk(x + 1, y + 1)) ++p.down;
        if (y - 1 > r.top && isInk(x + 1, y - 1)) ++p.up;
      }
    }
    p.fullRows += full;
  }
  for (int x = r.left + 1; x < r.right - 1; ++x) {
    bool full = true;
    for (int y = r.top + 1; y < r.bottom - 1; ++y) full = full && isInk(x, y);
    p.fullColumns += full;
  }
  return p;
}

Pattern Read(CDibCanvas& canvas, const RECT& r, COLORREF ink, COLORREF back) {
  return Read([&](int x, int y) { return GetPixel(canvas.dc(), x, y); }, r, ink, back);
}

Pattern Read(const QImage& image, const RECT& r, COLORREF ink, COLORREF back) {
  return Read([&](int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }, r, ink, back);
}

// What tells the six styles apart.
void ExpectStyles(const Pattern (&p)[6]) {
  for (int style = 0; style < 6; ++style) EXPECT_GT(p[style].gaps, 0) << "style " << style;
  EXPECT_GT(p[0].fullRows, 0);  // horizontal
  EXPECT_EQ(p[0].fullColumns, 0);
  EXPECT_GT(p[1].fullColumns, 0);  // vertical
  EXPECT_EQ(p[1].fullRows, 0);
  EXPECT_GT(p[2].down, 10 * p[2].up);  // forward diagonal: down to the right
  EXPECT_GT(p[3].up, 10 * p[3].down);  // backward diagonal
  EXPECT_GT(p[4].fullRows, 0);  // cross
  EXPECT_GT(p[4].fullColumns, 0);
  EXPECT_GT(p[5].down, 0);  // diagonal cross
  EXPECT_GT(p[5].up, 0);
  EXPECT_EQ(p[5].fullRows, 0);
}

TEST(HatchStyleComboTest, EntriesDrawTheirPatterns) {
  lumen::ui::testing::TestDriver driver;
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "combo", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
  CHatchStyleCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           CRect(0, 0, 120, 200), &top, 288));
  combo.FillStyles();
  ASSERT_EQ(combo.GetCount(), 6);
  CDibCanvas canvas(48, 24, 24);
  const RECT r{0, 0, 48, 24};
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT), window = GetSysColor(COLOR_WINDOW);
  Pattern p[6];
  for (int style = 0; style < 6; ++style) {
    combo.DrawItem(canvas.dc(), r, style, 0);
    p[style] = Read(canvas, r, ink, window);
  }
  ExpectStyles(p);

  // Selected: the pattern over the highlight colour; no entry: only the background.
  combo.DrawItem(canvas.dc(), r, 4, CHatchStyleCombo::kSelected);
  EXPECT_GT(Read(canvas, r, ink, GetSysColor(COLOR_HIGHLIGHT)).gaps, 0);
  combo.DrawItem(canvas.dc(), r, -1, 0);
  EXPECT_EQ(Read(canvas, r, ink, window).gaps, 46 * 22);
  combo.DestroyWindow();
  top.DestroyWindow();
}

constexpr int kHatch = 288;
const lumen::ui::DialogResourceTemplate kHatchDialog = lumen::ui::testing::OwnerDrawnComboDialog(kHatch);

// A dialog that holds the combo as the markup dialogs do, noting where the face was drawn.
class HatchDialog : public CDialog {
 public:
  HatchDialog() : CDialog(&kHatchDialog) {}
  CHatchStyleCombo combo;
  RECT face{};

  BOOL OnInitDialog() override {
    combo.SubclassDlgItem(kHatch, this);
    combo.FillStyles();
    combo.SetCurSel(4);
    return CDialog::OnInitDialog();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (message == WM_DRAWITEM && (item->itemState & ODS_COMBOBOXEDIT)) face = item->rcItem;
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

TEST(HatchStyleComboTest, ADialogShowsThePatternsInItsBoxAndList) {
  lumen::ui::testing::TestDriver driver;
  HatchDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(&kHatchDialog));
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT), window = GetSysColor(COLOR_WINDOW);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);

  // The closed box shows the cross of style 4, not the number.
  const QImage box = driver.Grab(dlg.combo.m_hWnd);
  box.save(QString::fromStdString(lumen::testing::PictureFolder("hatch_style_combo") + "/box.png"));
  ASSERT_GT(dlg.face.right - dlg.face.left, 20);
  const Pattern cross = Read(box, dlg.face, ink, window);
  EXPECT_GT(cross.fullRows, 0);
  EXPECT_GT(cross.fullColumns, 0);

  // The opened list: every style as its pattern, the selected one over the highlight.
  std::vector<QRect> rows;
  const QImage list = driver.GrabComboList(dlg.m_hWnd, kHatch, &rows);
  list.save(QString::fromStdString(lumen::testing::PictureFolder("hatch_style_combo") + "/list.png"));
  ASSERT_EQ(rows.size(), 6u);
  Pattern p[6];
  for (int style = 0; style < 6; ++style) {
    const QRect& q = rows[static_cast<size_t>(style)];
    p[style] = Read(list, RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1}, ink, style == 4 ? highlight : window);
  }
  ExpectStyles(p);
  dlg.DestroyWindow();
}

}  // namespace
