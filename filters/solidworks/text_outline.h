// Text as filled glyph outlines for drawing sheets. CFontTTF turns a string into the glyph outlines of
// a TrueType face through the platform's GetGlyphOutline (native quadratic records, 16.16 fixed
// point, flattened by midpoint subdivision) and hands them to its two output operations. CTTF splits a
// text into lines, replaces the drawing's symbol tags by characters, draws the tolerance marks that
// no character covers, and sends every outline, placed, scaled and turned, to a sheet block.
//
// Texts are UTF-8 and glyphs are asked for by character, so Ø (0xD8) and ± (0xB1) of the ANSI page
// and characters beyond it reach the face alike; a character the face lacks draws the face's own
// stand-in glyph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/native_outline.h"
#include "interfaces/kv_blocks.h"

namespace lumen::solidworks {

class CFontTTF {
 public:
  // Fonts taller than this (in device units) are asked for at a fraction of the height and their
  // outlines and advances scaled back: the platform's 16.16 outline records hold values up to 32767.
  static constexpr LONG kLargestRequestedHeight = 8192;

  CFontTTF() = default;
  virtual ~CFontTTF() = default;
  CFontTTF(const CFontTTF&) = delete;
  CFontTTF& operator=(const CFontTTF&) = delete;

  // The face name (cut to what a LOGFONT holds); clears italic, bold and the contour mode.
  void SetFace(const std::string& face);
  void SetStyle(bool italic, bool bold, bool contourMode, BYTE pitchAndFamily, BYTE charSet);

  // The sum of the glyph advances of `text` in a font of `height` (truncated to an integer: positive
  // a cell height, negative an em height, as GDI maps them).
  int64_t TextWidth(std::u32string_view text, double height);
  // The outlines of every character through the output operations, each glyph moved right by the
  // advances before it.
  void DrawString(std::u32string_view text, double height);

 protected:
  // All contours of one glyph at once (contour mode 0), in glyph units with y upwards.
  virtual void OutputPolygons(const std::vector<POINT>& points, const std::vector<int>& counts) {}
  // One contour (contour mode non-zero).
  virtual void OutputContour(const POINT* points, int count) {}

  int curveDepth_ = 0;  // levels of subdivision of a quadratic curve; at least 1 is used

 private:
  class FontScope;
  // Walks the characters with the font selected; `glyph` gets each character's outline records
  // (empty for none) and its advance; false from `glyph` ends the walk.
  template <class Visit>
  void ForEachGlyph(std::u32string_view text, double height, Visit&& glyph);
  LOGFONTA Describe(LONG height) const;

  std::string face_ = "Arial";
  bool italic_ = false, bold_ = false, contourMode_ = false;
  BYTE pitchAndFamily_ = 0, charSet_ = 0;
  gdi::NativeOutline outline_;
  std::vector<uint8_t> records_;
};

class CTTF : public CFontTTF {
 public:
  // Bounds of the points sent for the current line; reset to left = bottom = INT32_MAX and right =
  // top = INT32_MIN before each line.
  struct Box {
    LONG left = INT32_MAX, bottom = INT32_MAX, right = INT32_MIN, top = INT32_MIN;
  };

  // Draws a text of one or more lines (CR LF, LF or CR between them), each one `height` lower than
  // the one before, from (x, y) turned by `angle` (radians, counter-clockwise), with its symbol marks;
  // `centre` centres each line on x.
  void DrawText(double x, double y, double height, double angle, std::string_view text, double widthFactor,
                IKvSheetBlock* block, bool centre);
  // The box of the last line drawn.
  const Box& OutlineBox() const { return box_; }

 protected:
  void OutputPolygons(const std::vector<POINT>& points, const std::vector<int>& counts) override;

 private:
  IKvSheetBlock* block_ = nullptr;
  double x_ = 0, y_ = 0, widthFactor_ = 1.0, height_ = 0, angle_ = 0, cos_ = 1, sin_ = 0;
  Box box_;
  std::vector<LONG> sheetPoints_;
  std::vector<LONG> sheetCounts_;
};

// The symbol tags of drawing texts and the marks some of them draw (drawing_symbols.cpp).
namespace drawing_symbols {

// The marks are placed from the first line's origin (x, y) at text height h, not turned; the MMC and
// FMC circles move that origin for the marks drawn after them in the same text.
struct MarkOrigin {
  double x, y, h;
};

// Replaces every tag the line holds (each tag tested once, on the line as it came) by its
// characters, drawing the marks of those that have one into `block`.
void ReplaceTags(std::u32string* line, MarkOrigin* origin, IKvSheetBlock* block);

// A filled arrowhead: barbs at ±π/16 about `direction` (radians), `length` from the tip.
void AddArrowhead(IKvSheetBlock* block, double tipX, double tipY, double length, double direction, bool filled,
                  bool outlined);

}  // namespace drawing_symbols

}  // namespace lumen::solidworks
