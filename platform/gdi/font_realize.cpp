// Realised fonts: a LOGFONT realised into a face, its style and its metrics for a DC's text space,
// the glyphs of its characters (taken from the CJK face where the face lacks them), and the ANSI
// texts decoded in the font's code page.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <string>

#include "gdi/dc.h"
#include "gdi/font_families.h"
#include "kernel/ascii_text.h"
#include "kernel/code_pages.h"
#include "kernel/unicode.h"

namespace lumen::gdi {

// Glyph 0 means the face lacks the character. The fallback is asked only then, and when it has no
// glyph either, the result is glyph 0 of the font's own face, so its missing-glyph shape is used.
GlyphRef FontInstance::Map(char32_t c) const {
  uint32_t g = face->GlyphIndex(c);
  if (g != 0 || !fallback) return {0, g};
  uint32_t f = fallback->GlyphIndex(c);
  return f != 0 ? GlyphRef{1, f} : GlyphRef{0, 0};
}

namespace {

// Converts the emboldening to the units of the face in use, so both faces thicken by the same
// share of the em. With 85 units on a 2048-unit face, a 1000-unit fallback gets 85 * 1000 / 2048 =
// 41. The minimum of 1 keeps a small value from vanishing.
int BoldUnitsOf(const FontInstance& font, const FontFace* face) {
  if (font.boldUnits == 0) return 0;
  if (face == font.face.get()) return font.boldUnits;
  return std::max(1, int(int64_t(font.boldUnits) * face->unitsPerEm / font.face->unitsPerEm));
}

}  // namespace

int FontInstance::Advance(const GlyphRef& g) const {
  FontFace* f = FaceOf(g);
  // The emboldening widens the advance too. At an em of 16 on a 2048-unit face, 1139 units give
  // 8.9, rounded to 9; with 85 bold units, 1224 give 9.56, rounded to 10.
  double units = f->Advance(g.index) + BoldUnitsOf(*this, f);
  return RoundHalfUp(units * emX / f->unitsPerEm);
}

bool FontInstance::Outline(const GlyphRef& g, std::vector<GlyphShape::Point>* out, std::vector<int>* sizes) const {
  FontFace* f = FaceOf(g);
  const GlyphShape* shape = f->Shape(g.index, BoldUnitsOf(*this, f));
  // On failure both outputs keep their old contents.
  if (!shape) return false;
  double kx = emX / f->unitsPerEm, ky = emY / f->unitsPerEm;
  double shear = synthItalic ? 0.2 : 0.0;  // about 11 degrees, as a slanted face leans
  out->clear();
  out->reserve(shape->points.size());
  // The slant moves a point sideways by a fifth of its height: 10 units above the baseline goes 2
  // to the right, and points below it go left. Advance does not take the slant into account.
  for (const GlyphShape::Point& p : shape->points) out->push_back({p.x * kx + shear * p.y * ky, p.y * ky, p.kind});
  *sizes = shape->contourSizes;
  return true;
}

TextSpace TextSpaceOf(const DC* dc) {
  TextSpace t;
  const Affine& m = dc->ToDevice();
  // A scale that is not finite, or is too small or too large, becomes 1, since later code divides
  // by it.
  auto sane = [](double v) { return std::isfinite(v) && v > 1e-6 && v < 1e6 ? v : 1.0; };
  // The compatible mode keeps text upright; a turned space (a metafile played with a world
  // transform) turns the text with it.
  if (dc->s.graphicsMode != GM_ADVANCED && dc->AxisAligned()) {
    // The sign is dropped, so a mapping with y upwards does not flip the text; m22 = -2 gives sy =
    // 2 and the text-space matrix stays the identity.
    t.sx = sane(std::fabs(m.m11));
    t.sy = sane(std::fabs(m.m22));
    return t;
  }
  // The square root of the determinant is the mean scale, and the matrix keeps what remains. A
  // quarter turn at double size, (0, 2, -2, 0), gives s = 2 and leaves (0, 1, -1, 0).
  double s = sane(std::sqrt(std::fabs(m.m11 * m.m22 - m.m12 * m.m21)));
  t.sx = t.sy = s;
  t.m11 = m.m11 / s;
  t.m12 = m.m12 / s;
  t.m21 = m.m21 / s;
  t.m22 = m.m22 / s;
  return t;
}

UINT CodePageOfCharset(BYTE cs) {
  UINT cp;
  switch (cs) {
    case SHIFTJIS_CHARSET: cp = 932; break;
    case HANGUL_CHARSET: cp = 949; break;
    case JOHAB_CHARSET: cp = 1361; break;
    case GB2312_CHARSET: cp = 936; break;
    case CHINESEBIG5_CHARSET: cp = 950; break;
    case GREEK_CHARSET: cp = 1253; break;
    case TURKISH_CHARSET: cp = 1254; break;
    case VIETNAMESE_CHARSET: cp = 1258; break;
    case HEBREW_CHARSET: cp = 1255; break;
    case ARABIC_CHARSET: cp = 1256; break;
    case BALTIC_CHARSET: cp = 1257; break;
    case RUSSIAN_CHARSET: cp = 1251; break;
    case THAI_CHARSET: cp = 874; break;
    case EASTEUROPE_CHARSET: cp = 1250; break;
    case OEM_CHARSET: cp = GetOEMCP(); break;
    default: cp = GetACP(); break;
  }
  // A code page that is not available gives way to the ANSI one, so the result can be passed to
  // the conversion calls.
  return IsValidCodePage(cp) ? cp : GetACP();
}

namespace {

// The family a request maps to: a Windows face name's stand-in, a family fontconfig has by that
// name, else the stand-in of the requested kind. Sets the name the font reports.
std::string RequestedFamily(const LOGFONTW& lf, int weight, bool italic, FaceKind* kind, FontInstance* font) {
  // A name may fill the whole array without a terminator, hence the bound.
  size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
  std::u16string requested(lf.lfFaceName, n);
  std::string family;
  if (MapWindowsFace(requested, kind, &font->faceName)) {
    family = TargetFamily(*kind);
  } else if (!requested.empty()) {
    FcFound direct = FindFamily(Utf16ToUtf8(requested), weight, italic, true);
    if (!direct.path.empty()) {
      family = direct.family;
      font->faceName = Utf8ToUtf16(direct.family);
    }
  }
  if (family.empty()) {
    family = TargetFamily(*kind);
    font->faceName = CanonicalName(*kind, lf.lfCharSet);
  }
  return family;
}

std::shared_ptr<FontFace> OpenFamily(const std::string& family, FaceKind kind, int weight, bool italic) {
  FcFound a = FindFamily(family, weight, italic, true);
  FcFound b = FindFamily(TargetFamily(kind), weight, italic, true);
  FcFound c = FindFamily(GenericFamily(kind), weight, italic, false);
  return OpenFirstUsable({{a.path, a.index}, {b.path, b.index}, {c.path, c.index}});
}

// Opens the face for a request. The character set outranks the name, as in GDI's mapper: a face
// without the set's characters gives way to the default face that has them. Characters the face
// lacks are taken from the CJK face, as Windows links its faces.
bool ChooseFace(const LOGFONTW& lf, int weight, bool italic, FaceKind* kind, FontInstance* font) {
  // This must come first, because it may change `kind`, which OpenFamily uses for its fallbacks.
  std::string family = RequestedFamily(lf, weight, italic, kind, font);
  font->face = OpenFamily(family, *kind, weight, italic);
  if (!font->face) return false;
  font->exact = EqualsAsciiNoCase(font->face->family(), family);
  BYTE cs = lf.lfCharSet;
  // The sets excluded here have no sample of their own to test. For the others, fixed pitch
  // survives a change to a CJK face: Courier New with a Shift-JIS set moves to kCjkMono if its
  // face lacks the hiragana sample.
  if (cs != DEFAULT_CHARSET && cs != ANSI_CHARSET && cs != SYMBOL_CHARSET && cs != OEM_CHARSET &&
      font->face->GlyphIndex(SampleOf(cs)) == 0) {
    const bool mono = *kind == FaceKind::kMono || *kind == FaceKind::kCjkMono;
    FaceKind other = IsCjkCharset(cs) ? (mono ? FaceKind::kCjkMono : FaceKind::kCjk)
                                      : (IsCjkKind(*kind) ? FaceKind::kSans : *kind);
    std::shared_ptr<FontFace> alt = OpenFamily(TargetFamily(other), other, weight, italic);
    // The switch happens only if the other face has the sample; otherwise the first face and its
    // name stay. Face, kind and reported name change together, because SetStyle and GetTextFace
    // depend on them agreeing.
    if (alt && alt->GlyphIndex(SampleOf(cs)) != 0) {
      font->face = alt;
      font->exact = false;
      *kind = other;
      font->faceName = CanonicalName(other, cs);
    }
  }
  // Tests the kind after any switch above, so a font that is already CJK gets no fallback.
  if (!IsCjkKind(*kind)) {
    FcFound cjk = FindFamily(TargetFamily(FaceKind::kCjk), weight, italic, true);
    auto fb = OpenFirstUsable({{cjk.path, cjk.index}});
    if (fb && fb != font->face) font->fallback = fb;
  }
  return true;
}

// Character set, pitch family, synthetic bold and slant, and the two angles.
void SetStyle(const LOGFONTW& lf, FaceKind kind, int weight, bool italic, bool advanced, FontInstance* font) {
  const FontFace& face = *font->face;
  BYTE cs = lf.lfCharSet;
  font->charSet = cs == DEFAULT_CHARSET ? ANSI_CHARSET : cs;
  font->symbol = cs == SYMBOL_CHARSET;
  font->codePage = CodePageOfCharset(font->charSet);
  // FF_MODERN also serves as the fixed-pitch mark that MetricsOf reads.
  if (face.fixedPitch || kind == FaceKind::kMono || kind == FaceKind::kCjkMono)
    font->family = FF_MODERN;
  else if (kind == FaceKind::kSerif || (face.panoseFamily == 2 && face.panoseSerif >= 2 && face.panoseSerif <= 10))
    font->family = FF_ROMAN;
  else
    font->family = FF_SWISS;
  // Emboldens only when the face is lighter than semibold itself. A 700 request on a 400 face with
  // 2048 units per em gets 2048 / 24 = 85 units.
  if (weight >= FW_SEMIBOLD && face.weightClass < FW_SEMIBOLD) font->boldUnits = std::max(1, face.unitsPerEm / 24);
  font->synthItalic = italic && !face.italic;
  // GDI angles are in tenths of a degree, so 900 becomes a quarter turn. fmod keeps the sign, so
  // -900 turns the other way.
  const double kDeg = M_PI / 1800.0;
  font->escapement = std::fmod(double(lf.lfEscapement), 3600.0) * kDeg;
  // Outside the advanced mode lfOrientation is ignored and the glyphs follow the baseline.
  font->orientation = advanced ? std::fmod(double(lf.lfOrientation), 3600.0) * kDeg : font->escapement;
}

// Sizes: a negative height is the em (character height), a positive one the cell.
void ScaleMetrics(const LOGFONTW& lf, double sy, double sx, int dpiY, FontInstance* font) {
  const FontFace& face = *font->face;
  // U, A + D and the average width are divisors below, so they must not be zero in the opened
  // face.
  const double U = face.unitsPerEm, A = face.winAscent, D = face.winDescent;
  const double kMaxEm = 16384;
  double h = lf.lfHeight;
  bool cell = h >= 0;
  // Height 0 asks for a default cell of 16 units at 96 dpi, or 20 at 120 dpi. It is already in
  // text space, so it is not scaled by `sy`.
  double cellHeight = h > 0 ? h * sy : 16.0 * dpiY / 96.0;
  double em = cell ? cellHeight * U / (A + D) : -h * sy;
  em = std::clamp(em, 1.0, kMaxEm);
  font->emY = em;
  if (cell) {
    // Worked out again because the clamp may have changed the em. With A = 1854, D = 434, U = 2048
    // and a cell of 20, the em is 17.9 and the ascent 16. The descent takes the remaining 4, so
    // the two always add up to the rounded cell.
    cellHeight = em * (A + D) / U;
    font->ascent = RoundHalfUp(cellHeight * A / (A + D));
    font->descent = std::max(0, RoundHalfUp(cellHeight) - font->ascent);
  } else {
    font->ascent = RoundHalfUp(A * em / U);
    font->descent = RoundHalfUp(D * em / U);
  }
  double width = std::fabs(double(lf.lfWidth)) * sx;
  // lfWidth sets the average character width, whatever its sign. Width 10 on a face averaging 1024
  // of 2048 units gives an em 20 wide; 0 keeps the natural proportions.
  font->emX = lf.lfWidth == 0 ? em : std::clamp(width * U / face.avgCharWidth, 1.0, 4 * kMaxEm);
  font->internalLeading = std::max(0, font->ascent + font->descent - RoundHalfUp(em));
  // The line gap counts only as far as the win cell does not already cover it. hheaDescender is
  // negative, so subtracting it adds the depth.
  double gap = face.hheaLineGap - ((A + D) - (face.hheaAscender - face.hheaDescender));
  font->externalLeading = std::max(0, RoundHalfUp(gap * em / U));
  double boldX = font->boldUnits * font->emX / U;
  font->aveCharWidth = RoundHalfUp(face.avgCharWidth * font->emX / U);
  font->maxCharWidth = RoundHalfUp(face.maxAdvance * font->emX / U + boldX);
  // A synthesised bold reports 700 even if 600 was asked for; otherwise the face's own weight is
  // reported, not the requested one.
  font->weight = font->boldUnits ? FW_BOLD : face.weightClass;
  font->underlineTop = RoundHalfUp(-face.underlinePosition * em / U);
  font->underlineSize = std::max(1, RoundHalfUp(face.underlineThickness * em / U));
  font->strikeoutTop = RoundHalfUp(face.strikeoutPosition * em / U);
  font->strikeoutSize = std::max(1, RoundHalfUp(face.strikeoutSize * em / U));
}

std::shared_ptr<FontInstance> Build(const LOGFONTW& lf, double sy, double sx, int dpiY, bool advanced) {
  auto font = std::make_shared<FontInstance>();
  font->logfont = lf;
  // Zero means no preference and becomes 400, as do negative weights.
  int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
  bool italic = lf.lfItalic != 0;
  FaceKind kind = KindFor(lf);
  if (!ChooseFace(lf, weight, italic, &kind, font.get())) return nullptr;
  SetStyle(lf, kind, weight, italic, advanced, font.get());
  ScaleMetrics(lf, sy, sx, dpiY, font.get());
  return font;
}

}  // namespace

std::shared_ptr<const FontInstance> RealizeLogFont(const LOGFONTW& font, double sy, double sx, int dpiY,
                                                   bool advanced) {
  std::lock_guard lock(FontLock());
  LOGFONTW lf = font;
  bool end = false;
  // The cache key is made of raw bytes, so whatever follows the terminator is zeroed; otherwise
  // equal fonts with different leftovers would miss each other.
  for (WCHAR& c : lf.lfFaceName) {
    if (!c) end = true;
    if (end) c = 0;
  }
  std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
  auto add = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
  add(&sy, sizeof sy);
  add(&sx, sizeof sx);
  add(&dpiY, sizeof dpiY);
  add(&advanced, sizeof advanced);
  // A small cache of the fonts in use, the most recently used first.
  static std::list<std::pair<std::string, std::shared_ptr<const FontInstance>>> recent;
  for (auto it = recent.begin(); it != recent.end(); ++it) {
    if (it->first == key) {
      // Moves the hit to the front without copying it. The loop returns at once, so the iterator
      // is not advanced from its new place.
      recent.splice(recent.begin(), recent, it);
      return recent.front().second;
    }
  }
  std::shared_ptr<const FontInstance> made = Build(lf, sy, sx, dpiY, advanced);
  // Failures are not cached, so the next call tries again.
  if (!made) return nullptr;
  recent.emplace_front(std::move(key), made);
  // Dropping the entry does not destroy a font still in use, as callers share ownership.
  if (recent.size() > 64) recent.pop_back();
  return made;
}

std::shared_ptr<const FontInstance> RealizeFont(DC* dc) {
  const FontObj* f = dc->s.font.as<FontObj>();
  if (!f) f = StockFont(SYSTEM_FONT);
  if (!f) return nullptr;
  TextSpace t = TextSpaceOf(dc);
  // The vertical scale comes before the horizontal one here.
  return RealizeLogFont(f->font, t.sy, t.sx, dc->dpiY, dc->s.graphicsMode == GM_ADVANCED);
}

// The lock is taken when the FontCall is constructed, before this runs, and held until it is
// destroyed. Callers must check the result, since `dc` may be set while `font` is null.
bool FontCall::Begin(HDC h) {
  dc = FindDC(h);
  if (!dc) return false;
  font = RealizeFont(dc);
  space = TextSpaceOf(dc);
  return font != nullptr;
}

std::u16string DecodeAnsi(const FontInstance& font, const char* text, size_t count, std::vector<size_t>* units) {
  std::u16string out;
  out.reserve(count);
  if (units) units->clear();
  for (size_t i = 0; i < count;) {
    const BYTE b = static_cast<BYTE>(text[i]);
    // A lead byte at the very end has no partner and is converted alone.
    size_t len = (i + 1 < count && IsDBCSLeadByteEx(font.codePage, b)) ? 2 : 1;
    WCHAR wide[4];
    int n = font.symbol ? 0 : MultiByteToWideChar(font.codePage, 0, text + i, int(len), wide, 4);
    if (font.symbol) {
      wide[0] = b;
      n = 1;
    } else if (n <= 0) {
      // Failed conversions still produce one unit, so the character keeps its place in the text
      // and in `units`.
      wide[0] = u'?';
      n = 1;
    }
    for (int k = 0; k < n; ++k) {
      out.push_back(wide[k]);
      // In code page 932 the bytes 41 82 A0 decode to two units, with `units` holding 0 and 1.
      if (units) units->push_back(i);
    }
    i += len;
  }
  return out;
}

char32_t DecodeAnsiChar(const FontInstance& font, UINT ch) {
  char bytes[2];
  size_t n = 0;
  // A value above 0xFF carries a lead byte: 0x82A0 becomes the bytes 82 A0.
  if (ch > 0xFF) bytes[n++] = char(ch >> 8 & 0xFF);
  bytes[n++] = char(ch & 0xFF);
  std::u16string w = DecodeAnsi(font, bytes, n, nullptr);
  if (w.empty()) return u'?';
  // Joins a surrogate pair into one code point: D840 DC0B gives 0x2000B. Otherwise only the first
  // unit is returned.
  if (w.size() >= 2 && w[0] >= 0xD800 && w[0] < 0xDC00 && w[1] >= 0xDC00 && w[1] < 0xE000)
    return 0x10000 + ((char32_t(w[0]) - 0xD800) << 10) + (char32_t(w[1]) - 0xDC00);
  return w[0];
}

TEXTMETRICW MetricsOf(const FontInstance& font, const TextSpace& space, int dpiX, int dpiY) {
  TEXTMETRICW tm{};
  auto vy = [&](int v) { return LONG(RoundHalfUp(v / space.sy)); };
  auto vx = [&](int v) { return LONG(RoundHalfUp(v / space.sx)); };
  tm.tmAscent = vy(font.ascent);
  tm.tmDescent = vy(font.descent);
  // The height is the sum of the rounded parts, so the three fields agree. At a scale of 2, 13 and
  // 3 give 7 + 2 = 9, where rounding their total would give 8.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = vy(font.internalLeading);
  tm.tmExternalLeading = vy(font.externalLeading);
  tm.tmAveCharWidth = vx(font.aveCharWidth);
  tm.tmMaxCharWidth = vx(font.maxCharWidth);
  tm.tmWeight = font.weight;
  tm.tmOverhang = 0;  // outline faces report none, also when emboldened
  tm.tmDigitizedAspectX = dpiX;
  tm.tmDigitizedAspectY = dpiY;
  tm.tmFirstChar = WCHAR(std::clamp(font.face->firstChar, 0, 0xFFFF));
  tm.tmLastChar = WCHAR(std::clamp(font.face->lastChar, 0, 0xFFFF));
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font.logfont.lfItalic ? 255 : 0;
  tm.tmUnderlined = font.logfont.lfUnderline ? 255 : 0;
  tm.tmStruckOut = font.logfont.lfStrikeOut ? 255 : 0;
  // Despite its name, TMPF_FIXED_PITCH set means variable pitch. A swiss font reports 0x27, a
  // modern one 0x36.
  tm.tmPitchAndFamily = BYTE(font.family | TMPF_TRUETYPE | TMPF_VECTOR | (font.family == FF_MODERN ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = font.charSet;
  return tm;
}

}  // namespace lumen::gdi
