// The hatch-style combo's entries drawn as their patterns, read back pixel by pixel.
#include <gtest/gtest.h>

#include "control/content/dib_canvas.h"
#include "control/frame/hatch_style_combo.h"
#include "kernel/system_colors.h"
#include "ui/test_driver.h"

namespace {

using lumen::control::CDibCanvas;
using lumen::control::CHatchStyleCombo;

struct Pattern {
  int fullRows = 0, fullColumns = 0;  // interior rows / columns drawn all in ink
  int down = 0, up = 0;               // ink pixels continued by ink down-right / up-right
  int gaps = 0;                       // interior pixels in the background colour
};

Pattern Read(CDibCanvas& canvas, const RECT& r, COLORREF ink, COLORREF back) {
  Pattern p;
  auto isInk = [&](int x, int y) { return GetPixel(canvas.dc(), x, y) == ink; };
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    bool full = true;
    for (int x = r.left + 1; x < r.right - 1; ++x) {
      full = full && isInk(x, y);
      if (GetPixel(canvas.dc(), x, y) == back) ++p.gaps;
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
    EXPECT_GT(p[style].gaps, 0) << "style " << style;
  }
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

  // Selected: the pattern over the highlight colour; no entry: only the background.
  combo.DrawItem(canvas.dc(), r, 4, CHatchStyleCombo::kSelected);
  EXPECT_GT(Read(canvas, r, ink, GetSysColor(COLOR_HIGHLIGHT)).gaps, 0);
  combo.DrawItem(canvas.dc(), r, -1, 0);
  EXPECT_EQ(Read(canvas, r, ink, window).gaps, 46 * 22);
  combo.DestroyWindow();
  top.DestroyWindow();
}

}  // namespace
