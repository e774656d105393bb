// Markup text as filled glyph outlines. CTextOutline asks the font for each glyph's native outline
// at a height of 1000 units, flattens its quadratic curves into polygons and hands each glyph's
// polygons, scaled back to the element's font height, to the element's outline filler. Lines stack
// downwards 1000 font units apart, y growing downwards from the top of the first line.
//
// Texts are UTF-8. Glyphs are asked for by character; where glyphs cannot be asked for by wide
// character the text is first put into the code page of the font's character set, single bytes are
// asked for by their value and the characters of a double-byte set by the glyph index the font's
// character map gives them. Hebrew and Arabic fonts take the characters from last to first.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "control/markup/markup_context.h"
#include "gdi/gdi.h"
#include "gdi/native_outline.h"

namespace lumen::control {

class CTextOutline {
 public:
  static constexpr int kFontUnits = 1000;
  static constexpr int kMaxPoints = 4000;  // of one glyph
  static constexpr int kMaxContours = 100;
  static constexpr int kSubdivisionDepth = 5;

  // Fills one glyph: `polygons` rings of counts[i] points each, in the units of the element's font
  // height, on the line's DC. The element's FillOutline.
  using Filler = std::function<void(HDC dc, const MarkupPoint* points, const int* counts, int polygons)>;
  // How glyphs are asked for (see above); wide characters wherever the platform allows them.
  enum class GlyphAccess { kWideCharacters, kCodePageBytes };

  explicit CTextOutline(Filler fill, GlyphAccess access = DefaultAccess());
  virtual ~CTextOutline() = default;
  CTextOutline(const CTextOutline&) = delete;
  CTextOutline& operator=(const CTextOutline&) = delete;

  // Width (the glyphs' advances) and height of one line in the units of `font`'s height; both 0
  // when the font cannot be made.
  void MeasureLine(const LOGFONT& font, std::string_view text, int32_t* width, int32_t* height);
  // Fills the glyphs of line number `line` (0 for the first) on `dc`.
  void DrawLine(HDC dc, const LOGFONT& font, int32_t line, std::string_view text);

  static GlyphAccess DefaultAccess();

 private:
  struct Request;
  enum class Fetched { kOutline, kNone, kChanged };
  class FontScope;

  std::vector<Request> Requests(const LOGFONT& font, std::string_view text) const;
  Fetched Fetch(HDC dc, const Request& request, GLYPHMETRICS* metrics);
  // The fetched outline as integer contours in the point buffer; false (nothing kept) when it has
  // more points or contours than the buffer holds.
  bool Convert();
  void Emit(HDC dc, int32_t line, int64_t penX);

  Filler fill_;
  GlyphAccess access_;
  double scale_ = 0.0;   // |element's font height| / 1000
  int32_t descent_ = 0;  // of the 1000-unit font
  std::vector<uint8_t> glyph_;
  gdi::NativeOutline outline_;  // of the glyph fetched last
  std::vector<MarkupPoint> polygons_;
};

}  // namespace lumen::control
