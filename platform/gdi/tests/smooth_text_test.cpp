// Smoothed text: glyphs on 24- and 32-bit bitmaps are grey at their edges as FreeType's own renderer
// draws them; other bitmaps and fonts that ask for exact pixels get the glyphs' pixels exactly.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "gdi_test_util.h"

namespace lumen::gdi::test {
namespace {

HFONT MakeFont(LONG height, BYTE quality, const char* face = "Arial") {
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                     quality, DEFAULT_PITCH, face);
}

// FreeType's grey picture of one unhinted character of the DC's font file at `ppem`, drawn black
// on white with its pen at (x0, y0) of a canvas.
struct Oracle {
  std::vector<uint8_t> file;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit Oracle(HDC dc) {
    const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
    file.resize(size == GDI_ERROR ? 0 : size);
    if (file.empty() || GetFontData(dc, 0, 0, file.data(), size) != size) return;
    if (FT_Init_FreeType(&library) == 0) FT_New_Memory_Face(library, file.data(), FT_Long(size), 0, &face);
  }
  ~Oracle() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  // Coverage of canvas pixel (x, y); `ok` false when FreeType could not draw the glyph.
  bool Render(char ch, int ppem) {
    return face && FT_Set_Char_Size(face, 0, ppem * 64, 72, 72) == 0 &&
           FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
           FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
  }
  int At(int x0, int y0, int x, int y) const {
    const FT_GlyphSlot g = face->glyph;
    const int i = x - x0 - g->bitmap_left, j = y - y0 + g->bitmap_top;
    if (i < 0 || j < 0 || i >= int(g->bitmap.width) || j >= int(g->bitmap.rows)) return 0;
    return g->bitmap.buffer[j * g->bitmap.pitch + i];
  }
};

TEST(SmoothText, GlyphEdgesAreGreyAsFreeTypeDrawsThem) {
  for (int bpp : {24, 32}) {
    for (int ppem : {11, 16, 37}) {
      for (char ch : {'a', 'g', 'Q', '@', 'W'}) {
        SCOPED_TRACE(::testing::Message() << bpp << " bits, " << ppem << " ppem, " << ch);
        Canvas c(80, 80, bpp);
        Selected font(c.dc(), MakeFont(-ppem, DEFAULT_QUALITY));
        Oracle oracle(c.dc());
        ASSERT_TRUE(oracle.Render(ch, ppem));
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextAlign(c.dc(), TA_BASELINE);
        const int x0 = 20, y0 = 55;
        ASSERT_TRUE(TextOutA(c.dc(), x0, y0, &ch, 1));
        int worst = 0, greys = 0;
        long total = 0, inked = 0;
        for (int y = 0; y < c.height(); ++y)
          for (int x = 0; x < c.width(); ++x) {
            const COLORREF p = c.At(x, y);
            ASSERT_TRUE(GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p));
            const int ours = 255 - GetRValue(p), theirs = oracle.At(x0, y0, x, y);
            worst = std::max(worst, std::abs(ours - theirs));
            total += std::abs(ours - theirs);
            inked += theirs > 0;
            greys += ours > 0 && ours < 255;
          }
        // Curves are cut into chords within a twentieth of a pixel, which moves an edge pixel's grey
        // by a few levels (of 255) at most, and by fewer on average.
        EXPECT_LE(worst, 16);
        EXPECT_LT(double(total) / double(inked), 4.0);
        EXPECT_GT(greys, inked / 4);
      }
    }
  }
}

// Exact pixels: bitmaps of fewer bits, and fonts that ask for no smoothing, get only the two colours.
TEST(SmoothText, FewerBitsAndNonAntialiasedFontsKeepTwoColours) {
  struct Case {
    int bpp;
    BYTE quality;
    bool smooth;
  } cases[] = {{1, DEFAULT_QUALITY, false}, {4, DEFAULT_QUALITY, false},          {8, DEFAULT_QUALITY, false},
               {16, DEFAULT_QUALITY, false}, {24, NONANTIALIASED_QUALITY, false}, {32, NONANTIALIASED_QUALITY, false},
               {24, ANTIALIASED_QUALITY, true}, {32, CLEARTYPE_QUALITY, true},     {32, PROOF_QUALITY, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.bpp << " bits, quality " << int(k.quality));
    Canvas c(120, 40, k.bpp);
    Selected font(c.dc(), MakeFont(-20, k.quality, "Times New Roman"));
    SetBkMode(c.dc(), TRANSPARENT);
    TextOutA(c.dc(), 5, 5, "Smooth @", 8);
    std::set<COLORREF> colours;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) colours.insert(c.At(x, y));
    if (k.smooth)
      EXPECT_GT(colours.size(), 20u);
    else
      EXPECT_EQ(colours.size(), 2u);  // the paper (white as the bitmap holds it) and the ink
  }
}

// A smoothed glyph mixes its ink with what lies under it, and the clip region bounds it.
TEST(SmoothText, EdgesMixWithTheBackgroundInsideTheClip) {
  Canvas c(100, 60, 32);
  RECT all{0, 0, 100, 60};
  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
  FillRect(c.dc(), &all, green);
  DeleteObject(green);
  HRGN left = CreateRectRgn(0, 0, 30, 60), right = CreateRectRgn(50, 0, 100, 60);
  CombineRgn(left, left, right, RGN_OR);
  SelectClipRgn(c.dc(), left);
  DeleteObject(left);
  DeleteObject(right);
  Selected font(c.dc(), MakeFont(-50, DEFAULT_QUALITY));
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), RGB(255, 0, 0));
  TextOutA(c.dc(), 2, 2, "MM", 2);
  int mixed = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const COLORREF p = c.At(x, y);
      if (x >= 30 && x < 50) {
        ASSERT_EQ(p, RGB(0, 128, 0)) << x << "," << y;
        continue;
      }
      // red over green by a share k: (255 k, 128 (1 - k), 0)
      ASSERT_EQ(GetBValue(p), 0);
      const double k = GetRValue(p) / 255.0;
      ASSERT_NEAR(GetGValue(p), 128 * (1 - k), 1.0) << x << "," << y;
      mixed += k > 0 && k < 1;
    }
  EXPECT_GT(mixed, 20);
}

}  // namespace
}  // namespace lumen::gdi::test
