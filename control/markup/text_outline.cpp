#include "control/markup/text_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "control/core/file_routines.h"
#include "control/markup/bidi_order.h"
#include "control/markup/cmap_lookup.h"
#include "gdi/font_face.h"
#include "gdi/native_outline.h"
#include "kernel/code_pages.h"
#include "kernel/unicode.h"

namespace lumen::control {

struct CTextOutline::Request {
  enum How : uint8_t { kByte, kWide, kIndexOfWide } how;
  UINT code;
};

namespace {

const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
// No glyph of a TrueType face comes near this; a larger answer is not an outline worth reading.
constexpr DWORD kMaxOutlineBytes = 1u << 24;

// The code page of a character set whose text is read two bytes at a time; 0 for the others.
UINT DoubleByteCodePage(BYTE charSet) {
  switch (charSet) {
    case SHIFTJIS_CHARSET: return 932;
    case HANGUL_CHARSET: return 949;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    default: return 0;
  }
}

bool RightToLeft(BYTE charSet) { return charSet == HEBREW_CHARSET || charSet == ARABIC_CHARSET; }

// Sizes of fonts as tall as a file may ask for stay within 32 bits.
int32_t Saturate(double v) { return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); }

}  // namespace

// The 1000-unit font selected into a DC in the text mapping mode, both restored when it ends.
class CTextOutline::FontScope {
 public:
  FontScope(HDC dc, const LOGFONT& font) : dc_(dc) {
    LOGFONT big = font;
    big.lfHeight = kFontUnits;
    big.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    font_ = CreateFontIndirectA(&big);
    if (!font_ || !dc_) return;
    mapMode_ = SetMapMode(dc_, MM_TEXT);
    old_ = SelectObject(dc_, font_);
    ok_ = old_ != nullptr && GetTextMetricsA(dc_, &metrics);
  }
  ~FontScope() {
    if (old_) SelectObject(dc_, old_);
    if (mapMode_) SetMapMode(dc_, mapMode_);
    if (font_) DeleteObject(font_);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

  bool ok() const { return ok_; }
  TEXTMETRICA metrics{};

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int mapMode_ = 0;
  bool ok_ = false;
};

CTextOutline::GlyphAccess CTextOutline::DefaultAccess() {
  return IsWindowsNT() ? GlyphAccess::kWideCharacters : GlyphAccess::kCodePageBytes;
}

CTextOutline::CTextOutline(Filler fill, GlyphAccess access)
    : fill_(std::move(fill)), access_(access) {}

std::vector<CTextOutline::Request> CTextOutline::Requests(const LOGFONT& font, std::string_view text) const {
  std::vector<Request> out;
  const UINT dbcs = DoubleByteCodePage(font.lfCharSet);
  if (access_ == GlyphAccess::kWideCharacters && !RightToLeft(font.lfCharSet)) {
    // Right-to-left text among the characters is shown in the order the platform lays it out.
    std::vector<char32_t> line;
    for (size_t at = 0; at < text.size();) line.push_back(char32_t(NextUtf8CodePoint(text, &at)));
    ToVisualOrder(&line);
    for (char32_t c : line) out.push_back({Request::kWide, UINT(c)});
    return out;
  }
  if (access_ == GlyphAccess::kWideCharacters) {
    for (size_t at = 0; at < text.size();) out.push_back({Request::kWide, UINT(NextUtf8CodePoint(text, &at))});
  } else {
    const std::string bytes = Utf8ToMultiByte(dbcs ? dbcs : gdi::CodePageOfCharset(font.lfCharSet), text);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = uint8_t(bytes[i]);
      if (dbcs && b >= 0x80 && i + 1 < bytes.size()) {
        WCHAR wide = u'?';
        MultiByteToWideChar(dbcs, 0, &bytes[i], 2, &wide, 1);
        out.push_back({Request::kIndexOfWide, wide});
        ++i;
      } else {
        out.push_back({Request::kByte, b});
      }
    }
  }
  if (RightToLeft(font.lfCharSet)) std::reverse(out.begin(), out.end());
  return out;
}

CTextOutline::Fetched CTextOutline::Fetch(HDC dc, const Request& request, GLYPHMETRICS* metrics) {
  UINT ch = request.code, format = GGO_NATIVE;
  if (request.how == Request::kIndexOfWide) {
    ch = GetGlyphIndex(dc, WORD(request.code));
    format |= GGO_GLYPH_INDEX;
  }
  auto ask = [&](DWORD size, void* buffer) {
    return request.how == Request::kWide ? GetGlyphOutlineW(dc, ch, format, metrics, size, buffer, &kIdentity)
                                         : GetGlyphOutlineA(dc, ch, format, metrics, size, buffer, &kIdentity);
  };
  *metrics = {};  // a glyph that cannot be had advances nothing
  const DWORD size = ask(0, nullptr);
  if (size == GDI_ERROR || size > kMaxOutlineBytes) {
    *metrics = {};
    return Fetched::kNone;
  }
  if (size == 0) return Fetched::kNone;
  glyph_.resize(size);
  return ask(size, glyph_.data()) == size ? Fetched::kOutline : Fetched::kChanged;
}

bool CTextOutline::Convert() {
  gdi::NativeOutlineOptions options;
  options.depth = kSubdivisionDepth;
  options.maxPoints = kMaxPoints;
  options.maxContours = kMaxContours;
  return gdi::FlattenNativeOutline(glyph_, options, &outline_);
}

void CTextOutline::Emit(HDC dc, int32_t line, int64_t penX) {
  const std::vector<POINT>& points = outline_.points;
  if (outline_.counts.empty() || !fill_) return;
  polygons_.resize(points.size());
  const double top = (double(line) + 1.0) * kFontUnits;
  for (size_t i = 0; i < points.size(); ++i) {
    const double x = double(points[i].x) + double(penX), y = double(points[i].y) + descent_;
    polygons_[i] = {x * scale_, (top - y) * scale_, 0.0};
  }
  fill_(dc, polygons_.data(), outline_.counts.data(), int(outline_.counts.size()));
}

void CTextOutline::MeasureLine(const LOGFONT& font, std::string_view text, int32_t* width, int32_t* height) {
  double w = 0, h = 0;
  HDC screen = GetDC(nullptr);
  {
    FontScope scope(screen, font);
    if (scope.ok()) {
      scale_ = std::fabs(double(font.lfHeight)) / kFontUnits;
      h = std::trunc(double(scope.metrics.tmAscent + scope.metrics.tmDescent) * scale_);
      GLYPHMETRICS gm{};
      for (const Request& r : Requests(font, text)) {
        if (Fetch(screen, r, &gm) == Fetched::kChanged) break;
        w += std::trunc(gm.gmCellIncX * scale_);
      }
    }
  }
  ReleaseDC(nullptr, screen);
  if (width) *width = Saturate(w);
  if (height) *height = Saturate(h);
}

void CTextOutline::DrawLine(HDC dc, const LOGFONT& font, int32_t line, std::string_view text) {
  FontScope scope(dc, font);
  if (!scope.ok()) return;
  scale_ = std::fabs(double(font.lfHeight)) / kFontUnits;
  descent_ = scope.metrics.tmDescent;
  int64_t penX = 0;
  GLYPHMETRICS gm{};
  for (const Request& r : Requests(font, text)) {
    const Fetched fetched = Fetch(dc, r, &gm);
    if (fetched == Fetched::kChanged) break;
    if (fetched == Fetched::kOutline && Convert()) Emit(dc, line, penX);
    penX += gm.gmCellIncX;
  }
}

}  // namespace lumen::control
