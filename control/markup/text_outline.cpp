#include "control/markup/text_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "control/core/file_routines.h"
#include "control/markup/bidi_order.h"
#include "control/markup/cmap_lookup.h"
#include "gdi/font_face.h"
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

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A point in 16.16 fixed point, widened so that sums cannot overflow.
struct Fx {
  int64_t x, y;
};
Fx ReadFx(const uint8_t* p) { return {int32_t(Le32(p)), int32_t(Le32(p + 4))}; }

// Rounds half up.
LONG FixedToInt(int64_t v) { return LONG((v >> 16) + ((v >> 15) & 1)); }

// Appends the contours of one glyph's native records to a bounded point buffer.
class ContourBuilder {
 public:
  ContourBuilder(POINT* points, int* counts) : points_(points), counts_(counts) {}

  int points = 0, contours = 0;

  // False when the records are malformed or need more room than the buffer has.
  bool Build(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (size - at >= sizeof(TTPOLYGONHEADER)) {
      const size_t cb = Le32(data + at);
      if (cb < sizeof(TTPOLYGONHEADER) || cb > size - at || Le32(data + at + 4) != TT_POLYGON_TYPE) return false;
      if (contours == CTextOutline::kMaxContours || !Contour(data + at, cb)) return false;
      at += cb;
    }
    return true;
  }

 private:
  bool Contour(const uint8_t* c, size_t cb) {
    const int first = points;
    const Fx start = ReadFx(c + 8);
    Fx a = start;  // the point before the next record
    for (size_t at = sizeof(TTPOLYGONHEADER); cb - at >= 4;) {
      const WORD type = Le16(c + at), n = Le16(c + at + 2);
      const uint8_t* p = c + at + 4;
      if (size_t(n) * 8 > cb - at - 4) return false;
      bool ok = true;
      if (type == TT_PRIM_QSPLINE) {
        ok = QuadraticRecord(a, p, n);
      } else if (type == TT_PRIM_CSPLINE) {
        ok = CubicRecord(a, p, n);
      } else {
        for (WORD i = 0; ok && i < n; ++i) ok = Add(ReadFx(p + 8 * i));
      }
      if (!ok) return false;
      if (n > 0) a = ReadFx(p + 8 * (n - 1));
      at += 4 + size_t(n) * 8;
    }
    // Closed with the start point's integer part and the contour's first point again.
    if (!AddInt(LONG(start.x >> 16), LONG(start.y >> 16)) || !AddInt(points_[first].x, points_[first].y)) return false;
    counts_[contours++] = points - first;
    return true;
  }

  // Control points with implied on-curve midpoints between them; the last point ends the spline.
  bool QuadraticRecord(Fx a, const uint8_t* p, WORD n) {
    for (int i = 0; i + 1 < n;) {
      const Fx b = ReadFx(p + 8 * i), next = ReadFx(p + 8 * (i + 1));
      Fx c = next;
      if (i + 1 == n - 1) {
        i += 2;
      } else {
        c = {(b.x + next.x) / 2, (b.y + next.y) / 2};
        i += 1;
      }
      if (!Quadratic(a, b, c, 0)) return false;
      a = c;
    }
    return true;
  }

  // Faces with cubic outlines give their curves in threes: two controls and the end.
  bool CubicRecord(Fx a, const uint8_t* p, WORD n) {
    for (int i = 0; i + 2 < n; i += 3) {
      const Fx b = ReadFx(p + 8 * i), c = ReadFx(p + 8 * (i + 1)), d = ReadFx(p + 8 * (i + 2));
      if (!Cubic(a, b, c, d, 0)) return false;
      a = d;
    }
    return true;
  }

  static Fx Mid(Fx a, Fx b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

  // Midpoint subdivision to a fixed depth: every leaf adds both its ends, so joints appear twice.
  bool Quadratic(Fx a, Fx b, Fx c, int level) {
    if (++level == CTextOutline::kSubdivisionDepth) return Add(a) && Add(c);
    const Fx m1 = Mid(a, b), m2 = Mid(b, c), m = Mid(m1, m2);
    return Quadratic(a, m1, m, level) && Quadratic(m, m2, c, level);
  }
  bool Cubic(Fx a, Fx b, Fx c, Fx d, int level) {
    if (++level == CTextOutline::kSubdivisionDepth) return Add(a) && Add(d);
    const Fx ab = Mid(a, b), bc = Mid(b, c), cd = Mid(c, d), abc = Mid(ab, bc), bcd = Mid(bc, cd), m = Mid(abc, bcd);
    return Cubic(a, ab, abc, m, level) && Cubic(m, bcd, cd, d, level);
  }

  bool Add(Fx p) { return AddInt(FixedToInt(p.x), FixedToInt(p.y)); }
  bool AddInt(LONG x, LONG y) {
    if (points == CTextOutline::kMaxPoints) return false;
    points_[points++] = {x, y};
    return true;
  }

  POINT* points_;
  int* counts_;
};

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
    : fill_(std::move(fill)), access_(access), points_(kMaxPoints), counts_(kMaxContours) {}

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
  ContourBuilder builder(points_.data(), counts_.data());
  const bool ok = builder.Build(glyph_.data(), glyph_.size());
  pointCount_ = ok ? builder.points : 0;
  contourCount_ = ok ? builder.contours : 0;
  return ok;
}

void CTextOutline::Emit(HDC dc, int32_t line, int64_t penX) {
  if (contourCount_ == 0 || !fill_) return;
  polygons_.resize(size_t(pointCount_));
  const double top = (double(line) + 1.0) * kFontUnits;
  for (int i = 0; i < pointCount_; ++i) {
    const double x = double(points_[i].x) + double(penX), y = double(points_[i].y) + descent_;
    polygons_[i] = {x * scale_, (top - y) * scale_, 0.0};
  }
  fill_(dc, polygons_.data(), counts_.data(), contourCount_);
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
