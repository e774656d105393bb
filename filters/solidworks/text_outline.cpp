/*
 * Draws text as outlines on a sheet block, taking the glyph shapes from GDI. DrawText stores the
 * placement in members, cuts the text into lines and passes each to DrawString, which calls back
 * into the virtual OutputPolygons, where that placement is applied. Measuring and drawing share
 * one walk, ForEachGlyph, so a centred line is measured with the same advances it is drawn with.
 * The walk leaves each glyph's raw records in records_ for its callback, and the next character
 * overwrites them.
 */
#include "text_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/unicode.h"
#include "sheet_units.h"

namespace lumen::solidworks {

namespace {

// FIXED holds its fraction before its integer part, so {0, 1} is 1.0 and the glyphs come back
// unturned and unscaled.
const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
// No glyph of a TrueType face comes near this; a larger answer is not an outline worth reading.
constexpr DWORD kMaxOutlineBytes = 1u << 24;

// The height asked of the platform for a font of `height`, and what its outlines are scaled by.
struct Request {
  LONG height;
  double scale;
};

// Divides by the smallest whole number that brings the height within the limit and keeps its sign.
// For 20000, parts is 3, the height asked is 6666 and the scale is 20000 / 6666, about 3.0003,
// which makes up for the truncated division.
Request RequestFor(double height) {
  const LONG h = TruncateToSheet(height);
  const int64_t magnitude = std::llabs(int64_t{h});
  if (magnitude <= CFontTTF::kLargestRequestedHeight) return {h, 1.0};
  const int64_t parts = (magnitude + CFontTTF::kLargestRequestedHeight - 1) / CFontTTF::kLargestRequestedHeight;
  const LONG asked = static_cast<LONG>(h / parts);
  return {asked, double(h) / double(asked)};
}

LONG Saturate(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// The font selected into the desktop's DC in the text mapping mode; both restored when it ends.
class CFontTTF::FontScope {
 public:
  explicit FontScope(const LOGFONTA& font) : dc_(GetDC(nullptr)), font_(CreateFontIndirectA(&font)) {
    if (!dc_ || !font_) return;
    old_ = SelectObject(dc_, font_);
    mapMode_ = SetMapMode(dc_, MM_TEXT);
  }
  // The old font goes back first, because GDI does not delete a font that is still selected into a
  // DC.
  ~FontScope() {
    if (old_) SelectObject(dc_, old_);
    if (mapMode_) SetMapMode(dc_, mapMode_);
    if (font_) DeleteObject(font_);
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

  // Null unless the DC, the font and its selection all succeeded, so callers need only this one
  // test.
  HDC dc() const { return old_ ? dc_ : nullptr; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_ = nullptr;
  int mapMode_ = 0;
};

// Call this before SetStyle, whose three flags it clears; the pitch, family and character set
// outlive a change of face.
void CFontTTF::SetFace(const std::string& face) {
  face_ = face;
  italic_ = bold_ = contourMode_ = false;
}

void CFontTTF::SetStyle(bool italic, bool bold, bool contourMode, BYTE pitchAndFamily, BYTE charSet) {
  italic_ = italic, bold_ = bold, contourMode_ = contourMode;
  pitchAndFamily_ = pitchAndFamily, charSet_ = charSet;
}

LOGFONTA CFontTTF::Describe(LONG height) const {
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  // The cleared structure supplies the terminating zero when the name fills the field.
  std::strncpy(lf.lfFaceName, face_.c_str(), sizeof lf.lfFaceName - 1);
  lf.lfHeight = height;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  if (bold_) lf.lfWeight = FW_BOLD;
  if (italic_) lf.lfItalic = 1;
  if (pitchAndFamily_) lf.lfPitchAndFamily = pitchAndFamily_;
  if (charSet_) lf.lfCharSet = charSet_;
  return lf;
}

template <class Visit>
void CFontTTF::ForEachGlyph(std::u32string_view text, double height, Visit&& glyph) {
  const Request request = RequestFor(height);
  FontScope scope(Describe(request.height));
  if (!scope.dc()) return;
  for (char32_t c : text) {
    GLYPHMETRICS gm{};
    // With no buffer this call returns the size needed and fills the metrics. A size of 0 is a
    // blank such as a space, which still advances.
    const DWORD size = GetGlyphOutlineW(scope.dc(), UINT(c), GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
    records_.clear();
    if (size == GDI_ERROR || size > kMaxOutlineBytes) {
      gm = {};  // a character that cannot be had draws nothing and does not advance
    } else if (size != 0) {
      records_.assign(size, 0);
      // An outline that changed between the two calls ends the string.
      if (GetGlyphOutlineW(scope.dc(), UINT(c), GGO_NATIVE, &gm, size, records_.data(), &kIdentity) != size) return;
    }
    // Rounded per character, so the width is a sum of whole steps identical to those the pen
    // takes.
    const auto advance = static_cast<int64_t>(std::llround(gm.gmCellIncX * request.scale));
    if (!glyph(request.scale, advance)) return;
  }
}

int64_t CFontTTF::TextWidth(std::u32string_view text, double height) {
  int64_t width = 0;
  ForEachGlyph(text, height, [&](double, int64_t advance) {
    width += advance;
    return true;
  });
  return width;
}

void CFontTTF::DrawString(std::u32string_view text, double height) {
  int64_t pen = 0;
  ForEachGlyph(text, height, [&](double scale, int64_t advance) {
    gdi::NativeOutlineOptions options;
    options.depth = std::max(1, curveDepth_);
    options.scale = scale;
    if (!records_.empty() && gdi::FlattenNativeOutline(records_, options, &outline_) && !outline_.counts.empty()) {
      // The pen is already in scaled units, as are the flattened points; the 64-bit sum is clamped
      // to fit a LONG.
      for (POINT& p : outline_.points) p.x = Saturate(p.x + pen);
      if (!contourMode_) {
        OutputPolygons(outline_.points, outline_.counts);
      } else {
        size_t at = 0;
        for (int n : outline_.counts) {
          OutputContour(outline_.points.data() + at, n);
          at += size_t(n);
        }
      }
    }
    pen += advance;
    return true;
  });
}

void CTTF::OutputPolygons(const std::vector<POINT>& points, const std::vector<int>& counts) {
  sheetPoints_.clear();
  sheetPoints_.reserve(points.size() * 2);
  // Turned about the origin, then moved: with a width factor of 1, a quarter turn and origin (100,
  // 50), the point (10, 0) lands on (100, 60).
  for (const POINT& p : points) {
    const double u = p.x * widthFactor_, v = p.y * widthFactor_;
    const LONG x = TruncateToSheet(u * cos_ - v * sin_ + x_), y = TruncateToSheet(u * sin_ + v * cos_ + y_);
    sheetPoints_.push_back(x);
    sheetPoints_.push_back(y);
    box_.left = std::min(box_.left, x), box_.right = std::max(box_.right, x);
    box_.bottom = std::min(box_.bottom, y), box_.top = std::max(box_.top, y);
  }
  sheetCounts_.assign(counts.begin(), counts.end());
  block_->AddPolyPolygon(LONG(sheetCounts_.size()), sheetCounts_.data(), LONG(points.size()), sheetPoints_.data(), 1);
}

void CTTF::DrawText(double x, double y, double height, double angle, std::string_view text, double widthFactor,
                    IKvSheetBlock* block, bool centre) {
  block_ = block, x_ = x, y_ = y, height_ = height, angle_ = angle, widthFactor_ = widthFactor;
  cos_ = std::cos(angle), sin_ = std::sin(angle);
  curveDepth_ = 4;
  std::u32string all;
  for (size_t at = 0; at < text.size();) all.push_back(NextUtf8CodePoint(text, &at));
  // Texts with line feeds alone break their lines at them.
  if (all.find(U'\r') == std::u32string::npos) std::replace(all.begin(), all.end(), U'\n', U'\r');
  drawing_symbols::MarkOrigin marks{x, y, height};
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(U'\r', start);
    if (end == std::u32string::npos) end = all.size();
    std::u32string line = all.substr(start, end - start);
    start = end + 1;
    // Separators in a row make no line between them.
    if (line.empty()) continue;
    // In "A\r\nB" the cut at the CR leaves "\nB", whose LF is dropped here.
    if (!line.empty() && line[0] == U'\n') line.erase(0, 1);
    drawing_symbols::ReplaceTags(&line, &marks, block);
    // Measured after the tags are replaced, since the new characters have their own advances. It
    // starts from x, not x_, so one line's shift does not reach the next; a width of 101 moves the
    // line by 50.
    if (centre) x_ = x - double(TextWidth(line, height) / 2);
    box_ = Box{};
    DrawString(line, height);
    y_ -= height * 1.0;
  }
}

}  // namespace lumen::solidworks
