/*
 * Pins two colour functions to fixed values: GetSysColor against constants, then OleTranslateColor
 * against cases that differ in the high byte of the colour and in whether a palette is given. The
 * button-face and menu-bar colours appear in both tests, so a change to the scheme breaks both.
 */
#include "oleauto/ole_color.h"

#include <gtest/gtest.h>

namespace {

TEST(OleColor, SystemColoursAreTheClassicScheme) {
  // COLORREF is 0x00BBGGRR.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0x00C8D0D4u);  // 212, 208, 200
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), 0x00FFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), 0x00404040u);
  EXPECT_EQ(GetSysColor(COLOR_MENUTEXT), 0u);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x006A240Au);  // 10, 36, 106
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), 0x00E1FFFFu);     // 255, 255, 225
  EXPECT_EQ(GetSysColor(COLOR_MENUBAR), 0x00C8D0D4u);
  // Indices -1 and 31 give 0 rather than an error. COLOR_MENUTEXT is 0 too, so a zero result does
  // not prove a bad index.
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(31), 0u);
}

TEST(OleColor, TranslatesByHighByte) {
  int palette_object = 0;
  auto palette = reinterpret_cast<HPALETTE>(&palette_object);  // only its being non-null counts
  const struct {
    OLE_COLOR in;
    HPALETTE palette;
    HRESULT hr;
    COLORREF out;
  } cases[] = {
      {0x00123456, nullptr, S_OK, 0x00123456},
      {0x00123456, palette, S_OK, 0x02123456},
      {0x02123456, nullptr, S_OK, 0x00123456},
      {0x02123456, palette, S_OK, 0x02123456},
      {0x80000000 | COLOR_BTNFACE, nullptr, S_OK, 0x00C8D0D4},
      {0x80000000 | COLOR_WINDOW, palette, S_OK, 0x02FFFFFF},
      {0x80000000 | COLOR_MENUBAR, nullptr, S_OK, 0x00C8D0D4},
      {0x01000005, palette, S_OK, 0x01000005},
      {0x01000005, nullptr, E_INVALIDARG, 0xDEAD},
      {0x80000000 | 31, nullptr, E_INVALIDARG, 0xDEAD},
      {0x80010000, nullptr, E_INVALIDARG, 0xDEAD},
      {0x03000000, nullptr, E_INVALIDARG, 0xDEAD},
      {0x81000000, nullptr, E_INVALIDARG, 0xDEAD},
      {0xFF000000, nullptr, E_INVALIDARG, 0xDEAD},
  };
  for (const auto& c : cases) {
    // The E_INVALIDARG rows expect this marker back: a failing call must not write its output.
    COLORREF out = 0xDEAD;
    EXPECT_EQ(OleTranslateColor(c.in, c.palette, &out), c.hr) << std::hex << c.in;
    EXPECT_EQ(out, c.out) << std::hex << c.in;
    // A null output pointer is allowed, and the result code must stay the same.
    EXPECT_EQ(OleTranslateColor(c.in, c.palette, nullptr), c.hr) << std::hex << c.in;
  }
}

}  // namespace
