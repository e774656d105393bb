// Text output and measuring: the layout of a line (advances, character extra, justification, advance
// arrays, tabs), ExtTextOutW that every drawing call ends in, and DrawText's formatting.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "gdi/dc.h"
#include "gdi/dc_hooks.h"
#include "gdi/font_face.h"
#include "gdi/region.h"
#include "kernel/unicode.h"

using namespace lumen::gdi;

namespace {

constexpr size_t kMaxUnits = size_t(1) << 20;  // longer texts are refused rather than laid out

// Held to the device coordinate range: advances and extents from a file can be any size.
int Round(double v) {
  const double r = std::floor(v + 0.5);
  if (std::isnan(r)) return 0;
  return ClampCoord(static_cast<int64_t>(std::clamp(r, double(-kCoordLimit), double(kCoordLimit))));
}

bool HighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool LowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// One line laid out in text space: the pen position of every UTF-16 unit along the baseline.
struct Layout {
  std::vector<GlyphRef> glyphs;  // per unit
  std::vector<bool> ink;         // whether the unit draws its glyph (not the second half of a pair)
  std::vector<double> pos;       // per unit, and one more: the end
  std::vector<double> rise;      // per unit: displacement towards the glyph tops (ETO_PDY)
  double width() const { return pos.empty() ? 0 : pos.back(); }
};

Layout LayOut(const FontInstance& font, const DcState& s, const TextSpace& t, const char16_t* text, size_t n,
              const INT* dx, UINT options) {
  Layout l;
  l.glyphs.resize(n);
  l.ink.assign(n, true);
  l.pos.assign(n + 1, 0);
  l.rise.assign(n, 0);
  const bool glyphIndex = options & ETO_GLYPH_INDEX;
  std::vector<int> natural(n, 0);
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (glyphIndex) {
      l.glyphs[i] = {0, uint32_t(c) < uint32_t(font.face->numGlyphs) ? uint32_t(c) : 0};
    } else if (HighSurrogate(c) && i + 1 < n && LowSurrogate(text[i + 1])) {
      char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      l.glyphs[i] = font.Map(cp);
      l.ink[i + 1] = false;
    } else if (i > 0 && LowSurrogate(c) && !l.ink[i]) {
      continue;
    } else {
      l.glyphs[i] = font.Map(c);
    }
    natural[i] = font.Advance(l.glyphs[i]);
  }
  if (dx) {
    // Advances given in logical units; rounded as running sums so that they do not drift.
    const bool pdy = options & ETO_PDY;
    double sum = 0, rise = 0;
    for (size_t i = 0; i < n; ++i) {
      l.pos[i] = Round(sum * t.sx);
      l.rise[i] = rise * t.sy;
      sum += dx[pdy ? 2 * i : i];
      if (pdy) rise += dx[2 * i + 1];
    }
    l.pos[n] = Round(sum * t.sx);
    return l;
  }
  // Natural advances, the character extra after every character and the justification's break extra
  // over the break characters (the remainder to the first ones).
  const int extra = Round(s.charExtra * t.sx);
  int breaks = 0;
  if (s.breakCount > 0 && !glyphIndex)
    for (size_t i = 0; i < n; ++i) breaks += text[i] == u' ';
  const int base = s.breakCount > 0 ? s.breakExtra / s.breakCount : 0;
  const int rest = s.breakCount > 0 ? s.breakExtra % s.breakCount : 0;
  double x = 0;
  int seen = 0;
  for (size_t i = 0; i < n; ++i) {
    l.pos[i] = x;
    if (!l.ink[i]) continue;
    double a = natural[i] + extra;
    if (breaks > 0 && text[i] == u' ') {
      int e = base + (seen < std::abs(rest) ? (rest > 0 ? 1 : -1) : 0);
      a += Round(e * t.sx);
      ++seen;
    }
    x += a;
  }
  l.pos[n] = x;
  return l;
}

// The device rectangle of a logical one (the bounding box when the space is turned).
IRect DeviceRect(DC* dc, const RECT& r) {
  PointD c[4] = {dc->MapD(r.left, r.top), dc->MapD(r.right, r.top), dc->MapD(r.right, r.bottom),
                 dc->MapD(r.left, r.bottom)};
  double l = c[0].x, rr = c[0].x, t = c[0].y, b = c[0].y;
  for (const PointD& p : c) l = std::min(l, p.x), rr = std::max(rr, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
  return {RoundCoord(l), RoundCoord(t), RoundCoord(rr), RoundCoord(b)};
}

BrushInfo Solid(COLORREF color) {
  BrushInfo b;
  b.kind = BrushInfo::kSolid;
  b.color = color;
  return b;
}

std::u16string WideOf(LPCWSTR text, int count) {
  if (!text) return {};
  size_t n = count < 0 ? lumen::Utf16Length(text) : size_t(count);
  return std::u16string(text, std::min(n, kMaxUnits + 1));
}

}  // namespace

// --- State ---

int SetTextCharacterExtra(HDC h, int extra) {
  DC* dc = FindDC(h);
  if (!dc) return int(0x80000000u);
  return std::exchange(dc->s.charExtra, extra);
}

int GetTextCharacterExtra(HDC h) {
  DC* dc = FindDC(h);
  return dc ? dc->s.charExtra : int(0x80000000u);
}

BOOL SetTextJustification(HDC h, int breakExtra, int breakCount) {
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  dc->s.breakExtra = breakCount > 0 ? breakExtra : 0;
  dc->s.breakCount = std::max(0, breakCount);
  return TRUE;
}

// --- Output ---

namespace {

// Where a line of text lies on the device: its reference point, the start and drop that its
// alignment gives, and the directions of text space (along the baseline, down across it, and the
// glyph axes).
struct TextPlacement {
  TextSpace t;
  PointD ref{};
  double start = 0, drop = 0;
  PointD u{}, d{}, ga{}, gb{};
  // (s along the baseline, v downwards) in text space to device.
  PointD At(double s, double v) const {
    PointD p = t.ToDevice((start + s) * u.x + drop * d.x + v * d.x, (start + s) * u.y + drop * d.y + v * d.y);
    return PointD{ref.x + p.x, ref.y + p.y};
  }
};

TextPlacement PlaceText(DC* dc, const FontInstance& font, POINT refLogical, double width) {
  TextPlacement place{TextSpaceOf(dc)};
  const PointD refD = dc->MapD(refLogical.x, refLogical.y);
  place.ref = {double(RoundCoord(refD.x)), double(RoundCoord(refD.y))};
  const double ce = std::cos(font.escapement), se = std::sin(font.escapement);
  const double co = std::cos(font.orientation), so = std::sin(font.orientation);
  place.u = {ce, -se}, place.d = {se, ce}, place.ga = {co, -so}, place.gb = {-so, -co};
  const UINT align = dc->s.textAlign;
  if ((align & TA_CENTER) == TA_CENTER)
    place.start = -std::floor(width / 2);
  else if (align & TA_RIGHT)
    place.start = -width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    place.drop = 0;
  else if (align & TA_BOTTOM)
    place.drop = -font.descent;
  else
    place.drop = font.ascent;
  return place;
}

// A band across the text from s0 to s1 along it and v0 to v1 down (background, underline, strike).
void FillTextBand(Renderer* r, const TextPlacement& place, double s0, double s1, double v0, double v1,
                  const BrushInfo& brush, const PaintAttrs& a) {
  PointD box[4] = {place.At(s0, v0), place.At(s1, v0), place.At(s1, v1), place.At(s0, v1)};
  int four = 4;
  r->FillPolygons(box, &four, 1, WINDING, brush, a);
}

// Devices that keep text get the glyphs as text of the font file when the face gives them as they
// are drawn (no synthetic bold or slant, no fallback face): true when the device took them.
bool DrawAsGlyphRun(Renderer* r, const FontInstance& font, const Layout& lay, UINT count, UINT options,
                    const TextPlacement& place, const PaintAttrs& a) {
  bool asText = count > 0 && !(options & ETO_GLYPH_INDEX) && !font.synthItalic && font.boldUnits == 0 &&
                font.face->index() == 0;
  for (size_t i = 0; asText && i < count; ++i) asText = !lay.ink[i] || lay.glyphs[i].slot == 0;
  if (!asText) return false;
  GlyphRun run;
  run.fontFile = &font.face->path();
  run.emSize = font.emY;
  const double k = font.emY > 0 ? font.emX / font.emY : 1.0;
  const PointD along = place.t.ToDevice(k * place.ga.x, k * place.ga.y);
  const PointD down = place.t.ToDevice(-place.gb.x, -place.gb.y);
  run.axes[0] = along.x, run.axes[1] = along.y, run.axes[2] = down.x, run.axes[3] = down.y;
  for (size_t i = 0; i < count; ++i) {
    if (!lay.ink[i]) continue;
    run.glyphs.push_back(lay.glyphs[i].index);
    run.pens.push_back(place.At(lay.pos[i], -lay.rise[i]));
  }
  run.color = a.textColor;
  run.attrs = a;
  return r->DrawGlyphRun(run);
}

// Every other case fills the glyph outlines, smoothed as the desktop smooths them unless the font
// asks for exact pixels.
void FillGlyphOutlines(Renderer* r, const FontInstance& font, const Layout& lay, UINT count,
                       const TextPlacement& place, const PaintAttrs& a) {
  const bool smooth = font.logfont.lfQuality != NONANTIALIASED_QUALITY;
  const BrushInfo ink = Solid(a.textColor);
  std::vector<GlyphShape::Point> pts;
  std::vector<int> sizes;
  std::vector<PointD> poly;
  std::vector<int> counts;
  for (size_t i = 0; i < count; ++i) {
    if (!lay.ink[i] || !font.Outline(lay.glyphs[i], &pts, &sizes) || pts.empty()) continue;
    // Glyph points to device before flattening: the curves stay curves under the affine map.
    PointD pen = place.At(lay.pos[i], -lay.rise[i]);
    for (GlyphShape::Point& p : pts) {
      PointD q = place.t.ToDevice(p.x * place.ga.x + p.y * place.gb.x, p.x * place.ga.y + p.y * place.gb.y);
      p.x = pen.x + q.x;
      p.y = pen.y + q.y;
    }
    poly.clear();
    counts.clear();
    size_t from = 0;
    for (int n : sizes) {
      size_t before = poly.size();
      FlattenContour(pts.data() + from, n, 0.05, &poly);
      if (poly.size() - before >= 3)
        counts.push_back(int(poly.size() - before));
      else
        poly.resize(before);
      from += size_t(n);
    }
    if (counts.empty()) continue;
    if (!smooth || !r->FillSmoothed(poly.data(), counts.data(), int(counts.size()), a.textColor, a))
      r->FillPolygons(poly.data(), counts.data(), int(counts.size()), WINDING, ink, a);
  }
}

// The current position moves to the far end of left-aligned text and to the near end of
// right-aligned text; centred text leaves it.
void MoveCurrentPosition(DC* dc, const TextPlacement& place, double width) {
  const UINT align = dc->s.textAlign;
  double move = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -width : width;
  PointD p = place.t.ToDevice(move * place.u.x, move * place.u.y);
  Affine inverse;
  if (dc->ToDevice().Invert(&inverse)) {
    PointD l = inverse.Apply(place.ref.x + p.x, place.ref.y + p.y);
    dc->s.current = {RoundCoord(l.x), RoundCoord(l.y)};
  }
}

}  // namespace

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  if ((count > 0 && !text) || count > kMaxUnits) return FALSE;
  LUMEN_GDI_RECORD(h, ExtTextOutW(x, y, options, rect, text, count, dx));
  std::lock_guard lock(FontLock());
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  Renderer* r = dc->renderer();
  if (!r) return FALSE;
  PaintAttrs a = dc->Attrs();
  a.rop2 = R2_COPYPEN;  // text ignores the mix mode
  const Region& dcClip = *a.clip;
  if (rect && (options & ETO_OPAQUE)) {
    Region box = dcClip.Intersect(DeviceRect(dc, *rect));
    r->FillRegion(box, Solid(a.bkColor), a);
  }
  Region clipped;
  if (rect && (options & ETO_CLIPPED)) {
    clipped = dcClip.Intersect(DeviceRect(dc, *rect));
    a.clip = &clipped;
  }
  std::shared_ptr<const FontInstance> font = RealizeFont(dc);
  if (!font) return count == 0;
  const Layout lay = LayOut(*font, dc->s, TextSpaceOf(dc), text, count, dx, options);
  const double W = lay.width();
  const bool updateCp = dc->s.textAlign & TA_UPDATECP;
  const TextPlacement place = PlaceText(dc, *font, updateCp ? dc->s.current : POINT{x, y}, W);

  if (dc->s.bkMode == OPAQUE && count > 0)
    FillTextBand(r, place, 0, W, -font->ascent, font->descent, Solid(a.bkColor), a);
  if (!DrawAsGlyphRun(r, *font, lay, count, options, place, a)) FillGlyphOutlines(r, *font, lay, count, place, a);
  const BrushInfo ink = Solid(a.textColor);
  if (count > 0 && font->logfont.lfUnderline)
    FillTextBand(r, place, 0, W, font->underlineTop, font->underlineTop + font->underlineSize, ink, a);
  if (count > 0 && font->logfont.lfStrikeOut)
    FillTextBand(r, place, 0, W, -font->strikeoutTop, -font->strikeoutTop + font->strikeoutSize, ink, a);
  if (updateCp) MoveCurrentPosition(dc, place, W);
  return TRUE;
}

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  std::lock_guard lock(FontLock());
  if (count > kMaxUnits || (count > 0 && !text)) return FALSE;
  if (options & ETO_GLYPH_INDEX) {
    std::u16string glyphs(count, 0);
    if (count) std::memcpy(glyphs.data(), text, size_t(count) * 2);
    return ExtTextOutW(h, x, y, options, rect, glyphs.data(), count, dx);
  }
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  std::shared_ptr<const FontInstance> font = RealizeFont(dc);
  if (!font) return ExtTextOutW(h, x, y, options, rect, u"", 0, nullptr);
  std::vector<size_t> first;
  std::u16string wide = DecodeAnsi(*font, text, count, &first);
  std::vector<INT> wdx;
  if (dx) {
    // The advances of a character's bytes add up to its own (held to the int range).
    const bool pdy = options & ETO_PDY;
    const int per = pdy ? 2 : 1;
    wdx.assign(wide.size() * per, 0);
    for (size_t j = 0; j < wide.size(); ++j) {
      size_t end = j + 1 < wide.size() ? first[j + 1] : count;
      if (j + 1 < wide.size() && first[j + 1] == first[j]) continue;  // second unit of one character
      for (int k = 0; k < per; ++k) {
        int64_t sum = 0;
        for (size_t b = first[j]; b < end; ++b) sum += dx[b * per + k];
        wdx[j * per + k] = INT(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
      }
    }
  }
  return ExtTextOutW(h, x, y, options, rect, wide.data(), UINT(wide.size()), dx ? wdx.data() : nullptr);
}

BOOL TextOutW(HDC h, int x, int y, LPCWSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutW(h, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutA(h, x, y, 0, nullptr, text, UINT(count), nullptr);
}

// --- Measuring ---

BOOL GetTextExtentPoint32W(HDC h, LPCWSTR text, int count, LPSIZE size) {
  FontCall c;
  if (!size || count < 0 || size_t(count) > kMaxUnits || (count > 0 && !text) || !c.Begin(h)) return FALSE;
  Layout lay = LayOut(*c.font, c.dc->s, c.space, text, size_t(count), nullptr, 0);
  TEXTMETRICW tm = MetricsOf(*c.font, c.space, c.dc->dpiX, c.dc->dpiY);
  size->cx = Round(lay.width() / c.space.sx);
  size->cy = tm.tmHeight;
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int count, LPSIZE size) {
  FontCall c;
  if (!size || count < 0 || size_t(count) > kMaxUnits || (count > 0 && !text) || !c.Begin(h)) return FALSE;
  std::u16string wide = DecodeAnsi(*c.font, text, size_t(count), nullptr);
  return GetTextExtentPoint32W(h, wide.data(), int(wide.size()), size);
}

BOOL GetTextExtentPointW(HDC h, LPCWSTR text, int count, LPSIZE size) { return GetTextExtentPoint32W(h, text, count, size); }
BOOL GetTextExtentPointA(HDC h, LPCSTR text, int count, LPSIZE size) { return GetTextExtentPoint32A(h, text, count, size); }

namespace {

// Tab stops in logical units from the start of the text.
struct Tabs {
  int count = 0;
  const INT* stops = nullptr;
  double every = 0;  // the default interval
  double Next(double x) const {
    if (count == 1 && stops && stops[0] > 0) return (std::floor(x / stops[0]) + 1) * stops[0];
    if (count > 1 && stops)
      for (int i = 0; i < count; ++i)
        if (std::abs(stops[i]) > x) return std::abs(stops[i]);
    if (every <= 0) return x;
    return (std::floor(x / every) + 1) * every;
  }
};

// Running positions (logical units) of each unit of a line, tabs moving to the next stop.
std::vector<double> Positions(const FontCall& c, const std::u16string& line, const Tabs* tabs) {
  Layout lay = LayOut(*c.font, c.dc->s, c.space, line.data(), line.size(), nullptr, 0);
  std::vector<double> x(line.size() + 1, 0);
  for (size_t i = 0; i < line.size(); ++i) {
    double advance = (lay.pos[i + 1] - lay.pos[i]) / c.space.sx;
    x[i + 1] = (tabs && line[i] == u'\t') ? tabs->Next(x[i]) : x[i] + advance;
  }
  return x;
}

DWORD TabbedExtent(FontCall& c, const std::u16string& text, int tabCount, const INT* tabStops) {
  TEXTMETRICW tm = MetricsOf(*c.font, c.space, c.dc->dpiX, c.dc->dpiY);
  Tabs tabs{tabCount, tabStops, 8.0 * tm.tmAveCharWidth};
  std::vector<double> x = Positions(c, text, &tabs);
  int width = std::clamp(Round(x.back()), 0, 0xFFFF);
  return DWORD(MAKELONG(width, std::clamp<LONG>(tm.tmHeight, 0, 0xFFFF)));
}

}  // namespace

DWORD GetTabbedTextExtentW(HDC h, LPCWSTR text, int count, int tabCount, const INT* tabStops) {
  FontCall c;
  if (count < 0 || (count > 0 && !text) || size_t(count) > kMaxUnits || !c.Begin(h)) return 0;
  return TabbedExtent(c, std::u16string(text ? text : u"", size_t(count)), tabCount, tabStops);
}

DWORD GetTabbedTextExtentA(HDC h, LPCSTR text, int count, int tabCount, const INT* tabStops) {
  FontCall c;
  if (count < 0 || (count > 0 && !text) || size_t(count) > kMaxUnits || !c.Begin(h)) return 0;
  return TabbedExtent(c, DecodeAnsi(*c.font, text, size_t(count), nullptr), tabCount, tabStops);
}

// --- DrawText ---

namespace {

struct DrawLine {
  std::u16string text;
  std::vector<size_t> marked;  // units underlined as mnemonics
  std::vector<double> x;       // running positions, logical
  double width = 0;            // without trailing blanks
};

// Takes the '&' prefixes out of a paragraph: "&&" is one '&', "&x" marks x.
void StripPrefixes(const std::u16string& in, std::u16string* out, std::vector<size_t>* marked) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == u'&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != u'&') marked->push_back(out->size());
    } else if (in[i] == u'&') {
      continue;
    }
    out->push_back(in[i]);
  }
}

double TrimmedWidth(const std::u16string& text, const std::vector<double>& x, size_t from, size_t to) {
  while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t')) --to;
  return x[to] - x[from];
}

// What a DrawText call lays out with: its format, the font's line height and tabs, and the
// directions of the logical space on the device.
struct DrawTextLayout {
  UINT fmt = 0;
  bool single = false, wrap = false, prefixes = false;
  int lineHeight = 0;
  Tabs tabs;
  bool expandTabs = false;
  int dirX = 1, dirY = 1;  // lines go down the device, text runs right on it
  double avail = 0;        // the rectangle's width, logical
  const Tabs* TabsUsed() const { return expandTabs ? &tabs : nullptr; }
};

DrawTextLayout DrawTextLayoutOf(const FontCall& c, UINT format, const RECT& rect) {
  DrawTextLayout d;
  d.fmt = format;
  int tabChars = 8;
  if (d.fmt & DT_TABSTOP) {
    tabChars = int(d.fmt >> 8 & 0xFF);
    d.fmt &= ~0xFF00u;
  }
  d.single = d.fmt & DT_SINGLELINE;
  d.wrap = (d.fmt & DT_WORDBREAK) && !d.single;
  d.prefixes = !(d.fmt & DT_NOPREFIX);
  TEXTMETRICW tm = MetricsOf(*c.font, c.space, c.dc->dpiX, c.dc->dpiY);
  d.lineHeight = tm.tmHeight + ((d.fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  d.tabs = Tabs{0, nullptr, double(tabChars) * tm.tmAveCharWidth};
  d.expandTabs = d.fmt & DT_EXPANDTABS;
  const Affine& m = c.dc->ToDevice();
  d.dirX = m.m11 < 0 ? -1 : 1;
  d.dirY = m.m22 < 0 ? -1 : 1;
  d.avail = double(rect.right - rect.left) * d.dirX;
  return d;
}

// Paragraphs at CR LF, CR or LF; a single line is one paragraph whatever it holds.
std::vector<std::u16string> Paragraphs(const std::u16string& text, bool single) {
  if (single) return {text};
  std::vector<std::u16string> paragraphs;
  std::u16string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      paragraphs.push_back(cur);
      cur.clear();
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      cur.push_back(text[i]);
    }
  }
  if (!cur.empty()) paragraphs.push_back(cur);
  return paragraphs;
}

// Where a wrapped line that starts at `from` ends: after the last break at which it still fits. A
// first word that does not fit stays whole (or, for edit controls, is cut where it overflows).
size_t WrappedLineEnd(const DrawTextLayout& d, const std::u16string& plain, const std::vector<double>& x, size_t from) {
  size_t best = 0, i = from;
  while (i < plain.size()) {
    size_t wordEnd = i;
    while (wordEnd < plain.size() && plain[wordEnd] != u' ') ++wordEnd;
    if (x[wordEnd] - x[from] > d.avail && best > from) break;
    if (x[wordEnd] - x[from] > d.avail && (d.fmt & DT_EDITCONTROL)) {
      size_t cut = from + 1;
      while (cut < wordEnd && x[cut + 1] - x[from] <= d.avail) ++cut;
      best = cut;
      break;
    }
    size_t next = wordEnd;
    while (next < plain.size() && plain[next] == u' ') ++next;
    best = next;
    i = next;
    if (x[wordEnd] - x[from] > d.avail) break;
  }
  return std::min(std::max(best, from + (plain.empty() ? 0 : 1)), plain.size());
}

// The lines of one paragraph, its prefixes taken out and, with DT_WORDBREAK, broken to the width.
void BreakParagraph(const FontCall& c, const DrawTextLayout& d, const std::u16string& para, std::vector<DrawLine>* lines) {
  std::u16string plain;
  std::vector<size_t> marks;
  if (d.prefixes)
    StripPrefixes(para, &plain, &marks);
  else
    plain = para;
  std::vector<double> x = Positions(c, plain, d.TabsUsed());
  size_t from = 0;
  do {
    const size_t to = d.wrap ? WrappedLineEnd(d, plain, x, from) : plain.size();
    DrawLine line;
    line.text = plain.substr(from, to - from);
    for (size_t k : marks)
      if (k >= from && k < to) line.marked.push_back(k - from);
    line.x.assign(x.begin() + long(from), x.begin() + long(to) + 1);
    for (double& v : line.x) v -= x[from];
    if (d.expandTabs) line.x = Positions(c, line.text, d.TabsUsed());  // tabs count from the line's start
    line.width = TrimmedWidth(line.text, line.x, 0, line.text.size());
    lines->push_back(std::move(line));
    from = to;
  } while (from < plain.size());
}

// Lines wider than the rectangle cut and ended with "...".
void EndWithEllipsis(const FontCall& c, const DrawTextLayout& d, std::vector<DrawLine>* lines) {
  for (DrawLine& line : *lines) {
    if (line.width <= d.avail) continue;
    const std::u16string dots = u"...";
    std::u16string t = line.text;
    while (!t.empty()) {
      t.pop_back();
      std::vector<double> x = Positions(c, t + dots, d.TabsUsed());
      if (x.back() <= d.avail) break;
    }
    line.text = t + dots;
    line.x = Positions(c, line.text, d.TabsUsed());
    line.width = line.x.back();
    std::erase_if(line.marked, [&](size_t k) { return k >= t.size(); });
  }
}

// Mnemonic marks: the font's underline under the marked characters of a line drawn at (x0, y0).
void DrawMnemonicMarks(const FontCall& c, const DrawLine& line, int x0, int y0, const RECT& rect, bool clip) {
  Renderer* r = c.dc->renderer();
  if (!r) return;
  PaintAttrs a = c.dc->Attrs();
  a.rop2 = R2_COPYPEN;
  Region clipped;
  if (clip) {
    PointD p0 = c.dc->MapD(rect.left, rect.top), p1 = c.dc->MapD(rect.right, rect.bottom);
    clipped = a.clip->Intersect({RoundCoord(std::min(p0.x, p1.x)), RoundCoord(std::min(p0.y, p1.y)),
                                 RoundCoord(std::max(p0.x, p1.x)), RoundCoord(std::max(p0.y, p1.y))});
    a.clip = &clipped;
  }
  BrushInfo ink;
  ink.kind = BrushInfo::kSolid;
  ink.color = a.textColor;
  POINT origin = c.dc->Map(x0, y0);
  for (size_t i : line.marked) {
    double sx = c.space.sx;
    double l = origin.x + Round(line.x[i] * sx), rgt = origin.x + Round(line.x[i + 1] * sx);
    double top = origin.y + c.font->ascent + c.font->underlineTop;
    PointD box[4] = {{l, top}, {rgt, top}, {rgt, top + c.font->underlineSize}, {l, top + c.font->underlineSize}};
    int four = 4;
    r->FillPolygons(box, &four, 1, WINDING, ink, a);
  }
}

// Draws the lines, aligned in the rectangle, the first `offset` below its top.
void DrawTextLines(HDC h, const FontCall& c, const DrawTextLayout& d, const std::vector<DrawLine>& lines, const RECT& rect,
                   int offset) {
  DcState& s = c.dc->s;
  const UINT savedAlign = s.textAlign;
  s.textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  const UINT options = (d.fmt & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  const bool drawText = !(d.fmt & DT_PREFIXONLY), drawMarks = !(d.fmt & DT_HIDEPREFIX);
  for (size_t k = 0; k < lines.size(); ++k) {
    const DrawLine& line = lines[k];
    double left = 0;
    if (d.fmt & DT_CENTER)
      left = std::floor((d.avail - line.width) / 2);
    else if (d.fmt & DT_RIGHT)
      left = d.avail - line.width;
    const int x0 = rect.left + Round(left) * d.dirX;
    const int y0 = rect.top + (offset + int(k) * d.lineHeight) * d.dirY;
    std::vector<INT> dx;
    if (d.expandTabs)
      for (size_t i = 0; i < line.text.size(); ++i) dx.push_back(Round(line.x[i + 1]) - Round(line.x[i]));
    if (drawText)
      ExtTextOutW(h, x0, y0, options, &rect, line.text.data(), UINT(line.text.size()), d.expandTabs ? dx.data() : nullptr);
    if (drawMarks && !line.marked.empty()) DrawMnemonicMarks(c, line, x0, y0, rect, options & ETO_CLIPPED);
  }
  s.textAlign = savedAlign;
}

}  // namespace

static int DrawTextImpl(HDC h, const std::u16string& text, LPRECT rect, UINT format) {
  FontCall c;
  if (!rect || !c.Begin(h)) return 0;
  const DrawTextLayout d = DrawTextLayoutOf(c, format, *rect);
  std::vector<DrawLine> lines;
  for (const std::u16string& para : Paragraphs(text, d.single)) BreakParagraph(c, d, para, &lines);
  if ((d.fmt & DT_END_ELLIPSIS) && !(d.fmt & DT_CALCRECT)) EndWithEllipsis(c, d, &lines);

  const int total = d.lineHeight * int(lines.size());
  const int rectHeight = (rect->bottom - rect->top) * d.dirY;
  int offset = 0;  // from the rectangle's top to the first line, downwards
  if (d.single && (d.fmt & DT_VCENTER)) offset = (rectHeight - d.lineHeight) / 2;
  else if (d.single && (d.fmt & DT_BOTTOM)) offset = rectHeight - d.lineHeight;

  if (d.fmt & DT_CALCRECT) {
    double widest = 0;
    for (const DrawLine& line : lines) widest = std::max(widest, line.width);
    rect->right = rect->left + Round(widest) * d.dirX;
    rect->bottom = rect->top + total * d.dirY;
  } else {
    DrawTextLines(h, c, d, lines, *rect, offset);
  }
  if (d.single && (d.fmt & (DT_VCENTER | DT_BOTTOM))) return offset + d.lineHeight;
  return total;
}

int DrawTextW(HDC h, LPCWSTR text, int count, LPRECT rect, UINT format) {
  std::u16string wide = WideOf(text, count);
  if (wide.size() > kMaxUnits) return 0;
  return DrawTextImpl(h, wide, rect, format);
}

int DrawTextA(HDC h, LPCSTR text, int count, LPRECT rect, UINT format) {
  FontCall c;
  if (!c.Begin(h)) return 0;
  size_t n = !text ? 0 : count < 0 ? std::strlen(text) : size_t(count);
  if (n > kMaxUnits) return 0;
  return DrawTextImpl(h, DecodeAnsi(*c.font, text ? text : "", n, nullptr), rect, format);
}
