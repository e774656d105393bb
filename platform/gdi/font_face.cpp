// Faces through FreeType, their files through fontconfig, Windows face names through one table, and
// the realisation of a LOGFONT into a face and its metrics.
#include "gdi/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_IMAGE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <tuple>

#include "gdi/dc.h"
#include "kernel/ascii_text.h"
#include "kernel/code_pages.h"
#include "kernel/unicode.h"

namespace lumen::gdi {

std::recursive_mutex& FontLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

namespace {

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

bool InRange(long v, long lo, long hi) { return v >= lo && v <= hi; }

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return out;
}

}  // namespace

// --- Faces ---

FontFace::~FontFace() {
  if (face_) FT_Done_Face(face_);
}

namespace {

// The horizontal header's metrics, and the cell: the Windows ascent and descent, else the horizontal
// header's, else the bounding box.
void ReadCellMetrics(FontFace& f, FT_Face face, const TT_OS2* os2, const TT_HoriHeader* hhea) {
  const long upem = f.unitsPerEm, big = 4 * upem;
  if (hhea) {
    f.hheaAscender = InRange(hhea->Ascender, -big, big) ? hhea->Ascender : 0;
    f.hheaDescender = InRange(hhea->Descender, -big, big) ? hhea->Descender : 0;
    f.hheaLineGap = InRange(hhea->Line_Gap, 0, 2 * upem) ? hhea->Line_Gap : 0;
    f.maxAdvance = InRange(hhea->advance_Width_Max, 1, 2 * big) ? hhea->advance_Width_Max : 0;
  }
  if (os2 && InRange(os2->usWinAscent, 0, big) && InRange(os2->usWinDescent, 0, big) &&
      os2->usWinAscent + os2->usWinDescent > 0) {
    f.winAscent = os2->usWinAscent;
    f.winDescent = os2->usWinDescent;
  } else if (f.hheaAscender > 0 && f.hheaAscender - f.hheaDescender > 0 && f.hheaDescender <= 0) {
    f.winAscent = f.hheaAscender;
    f.winDescent = -f.hheaDescender;
  } else if (InRange(face->bbox.yMax, 1, big) && InRange(face->bbox.yMin, -big, 0)) {
    f.winAscent = int(face->bbox.yMax);
    f.winDescent = int(-face->bbox.yMin);
  } else {
    f.winAscent = int(upem * 4 / 5);
    f.winDescent = int(upem / 5);
  }
  if (f.hheaAscender == 0 && f.hheaDescender == 0) {
    f.hheaAscender = f.winAscent;
    f.hheaDescender = -f.winDescent;
  }
}

// Width, weight, strike-out, character and code-page ranges of the OS/2 table.
void ReadOs2Table(FontFace& f, const TT_OS2& os2) {
  const long upem = f.unitsPerEm, big = 4 * upem;
  if (InRange(os2.xAvgCharWidth, 1, big)) f.avgCharWidth = os2.xAvgCharWidth;
  int weight = os2.usWeightClass;
  if (InRange(weight, 1, 9)) weight *= 100;  // a few old fonts count in hundreds
  f.weightClass = InRange(weight, 1, 1000) ? weight : 0;
  if (InRange(os2.yStrikeoutSize, 1, upem / 2)) f.strikeoutSize = os2.yStrikeoutSize;
  if (InRange(os2.yStrikeoutPosition, 1, upem)) f.strikeoutPosition = os2.yStrikeoutPosition;
  f.firstChar = os2.usFirstCharIndex;
  f.lastChar = os2.usLastCharIndex;
  f.panoseFamily = os2.panose[0];
  f.panoseSerif = os2.panose[1];
  f.unicodeRange[0] = DWORD(os2.ulUnicodeRange1);
  f.unicodeRange[1] = DWORD(os2.ulUnicodeRange2);
  f.unicodeRange[2] = DWORD(os2.ulUnicodeRange3);
  f.unicodeRange[3] = DWORD(os2.ulUnicodeRange4);
  if (os2.version >= 1) {
    f.codePageRange[0] = DWORD(os2.ulCodePageRange1);
    f.codePageRange[1] = DWORD(os2.ulCodePageRange2);
  }
}

// Style flags, and the underline and strike-out lines where the tables gave none in bounds.
void ReadStyleAndLines(FontFace& f, FT_Face face, const TT_Postscript* post) {
  const long upem = f.unitsPerEm;
  if (f.weightClass == 0) f.weightClass = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  f.fixedPitch = FT_IS_FIXED_WIDTH(face);
  if (post && InRange(post->underlineThickness, 1, upem / 2) && InRange(post->underlinePosition, -upem, upem / 2)) {
    f.underlineThickness = int(post->underlineThickness);
    f.underlinePosition = int(post->underlinePosition);
  } else {
    f.underlineThickness = std::max<int>(1, int(upem / 14));
    f.underlinePosition = -int(upem / 10);
  }
  if (f.strikeoutSize == 0) f.strikeoutSize = f.underlineThickness;
  if (f.strikeoutPosition == 0) f.strikeoutPosition = std::max(1, f.winAscent * 3 / 10);
}

// Widths the tables did not give (or gave out of bounds) come from the advances themselves.
void FillMissingWidths(FontFace& f) {
  if (f.avgCharWidth == 0 || f.maxAdvance == 0) {
    int64_t sum = 0, count = 0, maxAdvance = 0;
    for (uint32_t g = 0; g < uint32_t(f.numGlyphs); ++g) {
      int a = f.Advance(g);
      if (a <= 0) continue;
      sum += a;
      ++count;
      maxAdvance = std::max<int64_t>(maxAdvance, a);
    }
    if (f.avgCharWidth == 0) f.avgCharWidth = count ? int(sum / count) : f.unitsPerEm / 2;
    if (f.maxAdvance == 0) f.maxAdvance = maxAdvance ? int(maxAdvance) : f.unitsPerEm;
  }
  f.avgCharWidth = std::max(1, f.avgCharWidth);
}

}  // namespace

std::shared_ptr<FontFace> FontFace::Open(const std::string& path, int index) {
  std::lock_guard lock(FontLock());
  FT_Library lib = Library();
  if (!lib || path.empty() || index < 0) return nullptr;
  std::shared_ptr<FontFace> f(new FontFace);
  if (FT_New_Face(lib, path.c_str(), index, &f->face_) != 0) {
    f->face_ = nullptr;
    return nullptr;
  }
  FT_Face face = f->face_;
  // GDI's metrics and GetFontData need the sfnt tables of a scalable face.
  if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face)) return nullptr;
  f->path_ = path;
  f->index_ = index;
  f->family_ = face->family_name ? face->family_name : "";
  f->style_ = face->style_name ? face->style_name : "";
  const long upem = face->units_per_EM;
  if (!InRange(upem, 16, 16384) || !InRange(face->num_glyphs, 1, 65535)) return nullptr;
  f->unitsPerEm = int(upem);
  f->numGlyphs = int(face->num_glyphs);

  for (int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 0) f->symbolCmap = true;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0)
    return nullptr;

  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  if (os2 && os2->version == 0xFFFF) os2 = nullptr;
  ReadCellMetrics(*f, face, os2, hhea);
  if (os2) ReadOs2Table(*f, *os2);
  ReadStyleAndLines(*f, face, post);
  FillMissingWidths(*f);
  return f;
}

uint32_t FontFace::GlyphIndex(char32_t c) {
  std::lock_guard lock(FontLock());
  uint32_t g = FT_Get_Char_Index(face_, FT_ULong(c));
  // Symbol faces keep their characters at U+F000 + byte.
  if (g == 0 && symbolCmap && c < 0x100) {
    if (face_->charmap && face_->charmap->encoding != FT_ENCODING_MS_SYMBOL) {
      FT_CharMap unicode = face_->charmap;
      if (FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL) == 0) {
        g = FT_Get_Char_Index(face_, FT_ULong(0xF000 + c));
        if (g == 0) g = FT_Get_Char_Index(face_, FT_ULong(c));
      }
      FT_Set_Charmap(face_, unicode);
    } else {
      g = FT_Get_Char_Index(face_, FT_ULong(0xF000 + c));
    }
  }
  return g < uint32_t(numGlyphs) ? g : 0;
}

int FontFace::Advance(uint32_t glyph) {
  std::lock_guard lock(FontLock());
  if (glyph >= uint32_t(numGlyphs)) return 0;
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return int(std::clamp<FT_Fixed>(advance, 0, 8 * FT_Fixed(unitsPerEm)));
}

const GlyphShape* FontFace::Shape(uint32_t glyph, int bold) {
  std::lock_guard lock(FontLock());
  if (glyph >= uint32_t(numGlyphs)) return nullptr;
  bold = std::clamp(bold, 0, unitsPerEm);
  uint64_t key = uint64_t(glyph) << 32 | uint32_t(bold);
  if (auto it = shapes_.find(key); it != shapes_.end()) return &it->second;
  if (shapes_.size() > 8192) shapes_.clear();  // keeps a long session's memory bounded
  GlyphShape& shape = shapes_[key];
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) != 0 ||
      face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return &shape;
  FT_Outline& o = face_->glyph->outline;
  if (bold > 0) FT_Outline_EmboldenXY(&o, bold, 0);
  int start = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    int end = o.contours[c];
    if (end < start || end >= o.n_points) {  // a broken contour table: no outline rather than a wrong one
      shape.points.clear();
      shape.contourSizes.clear();
      return &shape;
    }
    for (int i = start; i <= end; ++i) {
      int tag = FT_CURVE_TAG(o.tags[i]);
      GlyphShape::Kind kind = tag == FT_CURVE_TAG_ON ? GlyphShape::kOn
                              : tag == FT_CURVE_TAG_CUBIC ? GlyphShape::kCubic : GlyphShape::kOff;
      shape.points.push_back({double(o.points[i].x), double(o.points[i].y), kind});
    }
    shape.contourSizes.push_back(end - start + 1);
    start = end + 1;
  }
  return &shape;
}

bool FontFace::TableSize(uint32_t tag, size_t* size) {
  std::lock_guard lock(FontLock());
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) != 0) return false;
  *size = length;
  return true;
}

bool FontFace::ReadTable(uint32_t tag, size_t offset, void* buffer, size_t length) {
  std::lock_guard lock(FontLock());
  if (length == 0) return true;
  FT_ULong n = length;
  return FT_Load_Sfnt_Table(face_, tag, FT_Long(offset), static_cast<FT_Byte*>(buffer), &n) == 0;
}

namespace {

PointD Mid(const GlyphShape::Point& a, const GlyphShape::Point& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// How many chords keep a curve within the tolerance, from 1 to 256; one for a curve whose points are
// not finite (a glyph placed beyond the double range), whose chords nothing draws.
int ChordCount(double chords) { return std::isfinite(chords) ? int(std::clamp(std::ceil(chords), 1.0, 256.0)) : 1; }

void FlattenQuad(PointD a, PointD c, PointD b, double tolerance, std::vector<PointD>* out) {
  // The deviation of n chords from the curve is |a - 2c + b| / (4 n^2).
  double dx = a.x - 2 * c.x + b.x, dy = a.y - 2 * c.y + b.y;
  int n = ChordCount(std::sqrt(std::hypot(dx, dy) / (4 * tolerance)));
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    out->push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y});
  }
}

void FlattenCubic(PointD a, PointD c1, PointD c2, PointD b, double tolerance, std::vector<PointD>* out) {
  double d1 = std::hypot(a.x - 2 * c1.x + c2.x, a.y - 2 * c1.y + c2.y);
  double d2 = std::hypot(c1.x - 2 * c2.x + b.x, c1.y - 2 * c2.y + b.y);
  int n = ChordCount(std::sqrt(0.75 * std::max(d1, d2) / tolerance));
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    out->push_back({u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * b.x,
                    u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * b.y});
  }
}

}  // namespace

void FlattenContour(const GlyphShape::Point* pts, int n, double tolerance, std::vector<PointD>* out) {
  if (n <= 0) return;
  using P = GlyphShape::Point;
  int first = -1;
  for (int i = 0; i < n; ++i)
    if (pts[i].kind == GlyphShape::kOn) {
      first = i;
      break;
    }
  // A contour of control points only starts between its last and first point.
  P start = first >= 0 ? pts[first] : P{Mid(pts[n - 1], pts[0]).x, Mid(pts[n - 1], pts[0]).y, GlyphShape::kOn};
  int from = first >= 0 ? first + 1 : 0, steps = first >= 0 ? n - 1 : n;
  PointD cur{start.x, start.y};
  const size_t base = out->size();
  out->push_back(cur);
  std::vector<P> pending;
  for (int k = 0; k <= steps; ++k) {
    const P& p = k < steps ? pts[(from + k) % n] : start;
    if (p.kind == GlyphShape::kOff) {
      if (!pending.empty() && pending.back().kind == GlyphShape::kOff) {
        PointD m = Mid(pending.back(), p);
        FlattenQuad(cur, {pending.back().x, pending.back().y}, m, tolerance, out);
        cur = m;
        pending.clear();
      }
      pending.push_back(p);
      continue;
    }
    if (p.kind == GlyphShape::kCubic && pending.size() < 2) {
      pending.push_back(p);
      continue;
    }
    PointD to{p.x, p.y};
    if (pending.size() == 2 && pending[0].kind == GlyphShape::kCubic)
      FlattenCubic(cur, {pending[0].x, pending[0].y}, {pending[1].x, pending[1].y}, to, tolerance, out);
    else if (pending.size() == 1 && pending[0].kind == GlyphShape::kOff)
      FlattenQuad(cur, {pending[0].x, pending[0].y}, to, tolerance, out);
    else
      out->push_back(to);
    cur = to;
    pending.clear();
  }
  if (out->size() - base > 1) out->pop_back();  // the closing point repeats the start
}

namespace {

// Where FreeType's spans go: rows and columns of the translated outline back to the device.
struct CoverageTarget {
  int ox = 0, oy = 0;
  const CoverageSink* sink = nullptr;
};

void CoverageSpans(int y, int count, const FT_Span* spans, void* user) {
  const CoverageTarget& t = *static_cast<const CoverageTarget*>(user);
  const int row = t.oy - y - 1;  // the outline's y runs up
  for (int i = 0; i < count; ++i)
    if (spans[i].coverage) (*t.sink)(row, t.ox + spans[i].x, t.ox + spans[i].x + spans[i].len, spans[i].coverage);
}

}  // namespace

bool ScanCoverage(const PointD* points, const int* counts, int polygons, const IRect& box, const CoverageSink& sink) {
  constexpr double kMaxSide = 8192;  // FreeType's spans hold 16-bit columns
  size_t total = 0;
  for (int k = 0; k < polygons; ++k) total += size_t(std::max(counts[k], 0));
  if (total == 0) return true;
  if (total > 32000 || polygons > 32000) return false;
  double l = points[0].x, r = l, t = points[0].y, b = t;
  for (size_t i = 0; i < total; ++i) {
    l = std::min(l, points[i].x), r = std::max(r, points[i].x);
    t = std::min(t, points[i].y), b = std::max(b, points[i].y);
  }
  if (!(r - l <= kMaxSide && b - t <= kMaxSide)) return false;  // also NaN
  const IRect area = box.Intersect({int(std::floor(l)), int(std::floor(t)), int(std::ceil(r)) + 1, int(std::ceil(b)) + 1});
  if (area.l >= area.r || area.t >= area.b) return true;
  std::vector<FT_Vector> vectors(total);
  std::vector<char> tags(total, FT_CURVE_TAG_ON);
  std::vector<short> ends;
  for (size_t i = 0; i < total; ++i)
    vectors[i] = {FT_Pos(std::lround((points[i].x - area.l) * 64)), FT_Pos(std::lround((area.t - points[i].y) * 64))};
  size_t end = 0;
  for (int k = 0; k < polygons; ++k) {
    if (counts[k] <= 0) continue;
    end += size_t(counts[k]);
    ends.push_back(short(end - 1));
  }
  FT_Outline outline{};
  outline.n_points = short(total);
  outline.n_contours = short(ends.size());
  outline.points = vectors.data();
  outline.tags = tags.data();
  outline.contours = ends.data();
  outline.flags = FT_OUTLINE_NONE;
  CoverageTarget target{area.l, area.t, &sink};
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = &CoverageSpans;
  params.user = &target;
  params.clip_box = {0, -(area.b - area.t), area.r - area.l, 0};
  std::lock_guard lock(FontLock());
  FT_Library lib = Library();
  return lib && FT_Outline_Render(lib, &outline, &params) == 0;
}

std::shared_ptr<FontFace> OpenFirstUsable(const std::vector<std::pair<std::string, int>>& candidates) {
  std::lock_guard lock(FontLock());
  static std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> opened;
  for (const auto& c : candidates) {
    if (c.first.empty()) continue;
    auto it = opened.find(c);
    if (it == opened.end()) it = opened.emplace(c, FontFace::Open(c.first, c.second)).first;
    if (it->second) return it->second;
  }
  return nullptr;
}

// --- Windows face names ---

namespace {

struct FaceEntry {
  const char16_t* name;
  FaceKind kind;
};

// Windows faces and the kind of face that stands in for each. The Latin faces map to the
// metric-compatible Liberation faces, every CJK face to one CJK face (its monospaced cut for the
// fixed-pitch faces).
const FaceEntry kFaces[] = {
    {u"Arial", FaceKind::kSans},
    {u"Times New Roman", FaceKind::kSerif},
    {u"Courier New", FaceKind::kMono},
    {u"MS Sans Serif", FaceKind::kSans},
    {u"Microsoft Sans Serif", FaceKind::kSans},
    {u"MS Shell Dlg", FaceKind::kSans},
    {u"MS Shell Dlg 2", FaceKind::kSans},
    {u"Tahoma", FaceKind::kSans},
    {u"Verdana", FaceKind::kSans},
    {u"Helvetica", FaceKind::kSans},
    {u"Segoe UI", FaceKind::kSans},
    {u"Calibri", FaceKind::kSans},
    {u"Arial Unicode MS", FaceKind::kSans},
    {u"Lucida Sans Unicode", FaceKind::kSans},
    {u"System", FaceKind::kSans},
    {u"Small Fonts", FaceKind::kSans},
    {u"Times", FaceKind::kSerif},
    {u"MS Serif", FaceKind::kSerif},
    {u"Georgia", FaceKind::kSerif},
    {u"Cambria", FaceKind::kSerif},
    {u"Book Antiqua", FaceKind::kSerif},
    {u"Palatino Linotype", FaceKind::kSerif},
    {u"Garamond", FaceKind::kSerif},
    {u"Courier", FaceKind::kMono},
    {u"Lucida Console", FaceKind::kMono},
    {u"Consolas", FaceKind::kMono},
    {u"Fixedsys", FaceKind::kMono},
    {u"Terminal", FaceKind::kMono},
    {u"MS Gothic", FaceKind::kCjkMono},
    {u"MS PGothic", FaceKind::kCjk},
    {u"MS UI Gothic", FaceKind::kCjk},
    {u"MS Mincho", FaceKind::kCjkMono},
    {u"MS PMincho", FaceKind::kCjk},
    {u"Meiryo", FaceKind::kCjk},
    {u"SimSun", FaceKind::kCjk},
    {u"NSimSun", FaceKind::kCjkMono},
    {u"SimHei", FaceKind::kCjk},
    {u"Microsoft YaHei", FaceKind::kCjk},
    {u"MingLiU", FaceKind::kCjkMono},
    {u"PMingLiU", FaceKind::kCjk},
    {u"Microsoft JhengHei", FaceKind::kCjk},
    {u"Gulim", FaceKind::kCjk},
    {u"GulimChe", FaceKind::kCjkMono},
    {u"Dotum", FaceKind::kCjk},
    {u"DotumChe", FaceKind::kCjkMono},
    {u"Batang", FaceKind::kCjk},
    {u"BatangChe", FaceKind::kCjkMono},
    {u"Malgun Gothic", FaceKind::kCjk},
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", FaceKind::kCjkMono},               // MS Gothic
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", FaceKind::kCjk},             // MS PGothic
    {u"\uFF2D\uFF33 \u660E\u671D", FaceKind::kCjkMono},                          // MS Mincho
    {u"\uFF2D\uFF33 \uFF30\u660E\u671D", FaceKind::kCjk},                        // MS PMincho
    {u"\u5B8B\u4F53", FaceKind::kCjk},                                           // SimSun
    {u"\u65B0\u5B8B\u4F53", FaceKind::kCjkMono},                                 // NSimSun
    {u"\u9ED1\u4F53", FaceKind::kCjk},                                           // SimHei
    {u"\u7D30\u660E\u9AD4", FaceKind::kCjkMono},                                 // MingLiU
    {u"\u65B0\u7D30\u660E\u9AD4", FaceKind::kCjk},                               // PMingLiU
    {u"\uAD74\uB9BC", FaceKind::kCjk},                                           // Gulim
    {u"\uAD74\uB9BC\uCCB4", FaceKind::kCjkMono},                                 // GulimChe
    {u"\uB3CB\uC6C0", FaceKind::kCjk},                                           // Dotum
    {u"\uBC14\uD0D5", FaceKind::kCjk},                                           // Batang
};

// The Debian family each kind stands for, and the generic name fontconfig falls back on.
const char* TargetFamily(FaceKind kind) {
  switch (kind) {
    case FaceKind::kSans: return "Liberation Sans";
    case FaceKind::kSerif: return "Liberation Serif";
    case FaceKind::kMono: return "Liberation Mono";
    case FaceKind::kCjk: return "WenQuanYi Micro Hei";
    case FaceKind::kCjkMono: return "WenQuanYi Micro Hei Mono";
  }
  return "Liberation Sans";
}
const char* GenericFamily(FaceKind kind) {
  switch (kind) {
    case FaceKind::kSerif: return "serif";
    case FaceKind::kMono:
    case FaceKind::kCjkMono: return "monospace";
    default: return "sans-serif";
  }
}

bool IsCjkCharset(BYTE cs) {
  return cs == SHIFTJIS_CHARSET || cs == HANGUL_CHARSET || cs == JOHAB_CHARSET || cs == GB2312_CHARSET ||
         cs == CHINESEBIG5_CHARSET;
}
bool IsCjkKind(FaceKind kind) { return kind == FaceKind::kCjk || kind == FaceKind::kCjkMono; }

// The Windows face that a kind stands in for when the caller named none (or one we do not have).
std::u16string CanonicalName(FaceKind kind, BYTE charSet) {
  bool mono = kind == FaceKind::kCjkMono;
  switch (kind) {
    case FaceKind::kSans: return u"Arial";
    case FaceKind::kSerif: return u"Times New Roman";
    case FaceKind::kMono: return u"Courier New";
    default: break;
  }
  switch (charSet) {
    case GB2312_CHARSET: return mono ? u"NSimSun" : u"SimSun";
    case CHINESEBIG5_CHARSET: return mono ? u"MingLiU" : u"PMingLiU";
    case HANGUL_CHARSET:
    case JOHAB_CHARSET: return mono ? u"GulimChe" : u"Gulim";
    default: return mono ? u"MS Gothic" : u"MS PGothic";
  }
}

FaceKind KindFor(const LOGFONTW& lf) {
  int pitch = lf.lfPitchAndFamily & 0x03, family = lf.lfPitchAndFamily & 0xF0;
  bool fixed = pitch == FIXED_PITCH || family == FF_MODERN;
  if (IsCjkCharset(lf.lfCharSet)) return fixed ? FaceKind::kCjkMono : FaceKind::kCjk;
  if (fixed) return FaceKind::kMono;
  if (family == FF_ROMAN) return FaceKind::kSerif;
  return FaceKind::kSans;
}

// A character every face covering a character set has.
char32_t SampleOf(BYTE cs) {
  switch (cs) {
    case SHIFTJIS_CHARSET: return 0x3042;  // hiragana a
    case HANGUL_CHARSET:
    case JOHAB_CHARSET: return 0xAC00;
    case GB2312_CHARSET:
    case CHINESEBIG5_CHARSET: return 0x4E2D;
    case GREEK_CHARSET: return 0x03A9;
    case RUSSIAN_CHARSET: return 0x0416;
    case HEBREW_CHARSET: return 0x05D0;
    case ARABIC_CHARSET: return 0x0627;
    case THAI_CHARSET: return 0x0E01;
    case TURKISH_CHARSET: return 0x011F;
    case BALTIC_CHARSET: return 0x0172;
    case EASTEUROPE_CHARSET: return 0x0151;
    case VIETNAMESE_CHARSET: return 0x01B0;
    default: return 'A';
  }
}

}  // namespace

bool MapWindowsFace(std::u16string_view name, FaceKind* kind, std::u16string* canonical) {
  std::u16string key = Lower(name);
  for (const FaceEntry& e : kFaces) {
    if (Lower(e.name) == key) {
      if (kind) *kind = e.kind;
      if (canonical) *canonical = e.name;
      return true;
    }
  }
  return false;
}

std::string InstalledFamilyForFace(const std::string& windowsFace) {
  FaceKind kind = FaceKind::kSans;
  if (!MapWindowsFace(Utf8ToUtf16(windowsFace), &kind, nullptr)) return windowsFace.empty() ? TargetFamily(kind) : windowsFace;
  return TargetFamily(kind);
}

std::vector<std::u16string> WindowsFaceNames() {
  std::vector<std::u16string> names;
  for (const FaceEntry& e : kFaces) names.push_back(e.name);
  return names;
}

// --- fontconfig ---

namespace {

struct FcFound {
  std::string path;
  int index = 0;
  std::string family;
};

FcConfig* Config() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

// The file of a family in the closest style; with `exact` the family must be the one asked for
// (fontconfig otherwise answers with a substitute of its own choosing).
FcFound FindFamily(const std::string& family, int weight, bool italic, bool exact) {
  std::lock_guard lock(FontLock());
  static std::map<std::tuple<std::string, int, bool, bool>, FcFound> cache;
  auto key = std::make_tuple(family, weight, italic, exact);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  FcFound found;
  FcConfig* config = Config();
  FcPattern* pattern = config ? FcPatternCreate() : nullptr;
  if (pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      FcChar8* name = nullptr;
      int index = 0;
      FcBool outline = FcFalse;
      bool familyOk = !exact;
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (i == 0) found.family = reinterpret_cast<const char*>(name);
        if (EqualsAsciiNoCase(reinterpret_cast<const char*>(name), family)) {
          familyOk = true;
          found.family = reinterpret_cast<const char*>(name);
        }
      }
      if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetBool(match, FC_OUTLINE, 0, &outline) == FcResultMatch && outline) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        found.path = reinterpret_cast<const char*>(file);
        found.index = index & 0xFFFF;  // the high bits name variable-font instances
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  if (found.path.empty()) found.family.clear();
  cache.emplace(key, found);
  return found;
}

}  // namespace

std::vector<std::string> InstalledFamilies() {
  std::lock_guard lock(FontLock());
  std::vector<std::string> families;
  FcConfig* config = Config();
  if (!config) return families;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
      std::string family(reinterpret_cast<const char*>(name));
      if (std::none_of(families.begin(), families.end(), [&](const std::string& f) { return EqualsAsciiNoCase(f, family); }))
        families.push_back(family);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(families.begin(), families.end());
  return families;
}

// --- Realised fonts ---

GlyphRef FontInstance::Map(char32_t c) const {
  uint32_t g = face->GlyphIndex(c);
  if (g != 0 || !fallback) return {0, g};
  uint32_t f = fallback->GlyphIndex(c);
  return f != 0 ? GlyphRef{1, f} : GlyphRef{0, 0};
}

namespace {

int BoldUnitsOf(const FontInstance& font, const FontFace* face) {
  if (font.boldUnits == 0) return 0;
  if (face == font.face.get()) return font.boldUnits;
  return std::max(1, int(int64_t(font.boldUnits) * face->unitsPerEm / font.face->unitsPerEm));
}

}  // namespace

int FontInstance::Advance(const GlyphRef& g) const {
  FontFace* f = FaceOf(g);
  double units = f->Advance(g.index) + BoldUnitsOf(*this, f);
  return RoundHalfUp(units * emX / f->unitsPerEm);
}

bool FontInstance::Outline(const GlyphRef& g, std::vector<GlyphShape::Point>* out, std::vector<int>* sizes) const {
  FontFace* f = FaceOf(g);
  const GlyphShape* shape = f->Shape(g.index, BoldUnitsOf(*this, f));
  if (!shape) return false;
  double kx = emX / f->unitsPerEm, ky = emY / f->unitsPerEm;
  double shear = synthItalic ? 0.2 : 0.0;  // about 11 degrees, as a slanted face leans
  out->clear();
  out->reserve(shape->points.size());
  for (const GlyphShape::Point& p : shape->points) out->push_back({p.x * kx + shear * p.y * ky, p.y * ky, p.kind});
  *sizes = shape->contourSizes;
  return true;
}

TextSpace TextSpaceOf(const DC* dc) {
  TextSpace t;
  const Affine& m = dc->ToDevice();
  auto sane = [](double v) { return std::isfinite(v) && v > 1e-6 && v < 1e6 ? v : 1.0; };
  // The compatible mode keeps text upright; a turned space (a metafile played with a world
  // transform) turns the text with it.
  if (dc->s.graphicsMode != GM_ADVANCED && dc->AxisAligned()) {
    t.sx = sane(std::fabs(m.m11));
    t.sy = sane(std::fabs(m.m22));
    return t;
  }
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
  return IsValidCodePage(cp) ? cp : GetACP();
}

namespace {

// The family a request maps to: a Windows face name's stand-in, a family fontconfig has by that
// name, else the stand-in of the requested kind. Sets the name the font reports.
std::string RequestedFamily(const LOGFONTW& lf, int weight, bool italic, FaceKind* kind, FontInstance* font) {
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
  std::string family = RequestedFamily(lf, weight, italic, kind, font);
  font->face = OpenFamily(family, *kind, weight, italic);
  if (!font->face) return false;
  font->exact = EqualsAsciiNoCase(font->face->family(), family);
  BYTE cs = lf.lfCharSet;
  if (cs != DEFAULT_CHARSET && cs != ANSI_CHARSET && cs != SYMBOL_CHARSET && cs != OEM_CHARSET &&
      font->face->GlyphIndex(SampleOf(cs)) == 0) {
    const bool mono = *kind == FaceKind::kMono || *kind == FaceKind::kCjkMono;
    FaceKind other = IsCjkCharset(cs) ? (mono ? FaceKind::kCjkMono : FaceKind::kCjk)
                                      : (IsCjkKind(*kind) ? FaceKind::kSans : *kind);
    std::shared_ptr<FontFace> alt = OpenFamily(TargetFamily(other), other, weight, italic);
    if (alt && alt->GlyphIndex(SampleOf(cs)) != 0) {
      font->face = alt;
      font->exact = false;
      *kind = other;
      font->faceName = CanonicalName(other, cs);
    }
  }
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
  if (face.fixedPitch || kind == FaceKind::kMono || kind == FaceKind::kCjkMono)
    font->family = FF_MODERN;
  else if (kind == FaceKind::kSerif || (face.panoseFamily == 2 && face.panoseSerif >= 2 && face.panoseSerif <= 10))
    font->family = FF_ROMAN;
  else
    font->family = FF_SWISS;
  if (weight >= FW_SEMIBOLD && face.weightClass < FW_SEMIBOLD) font->boldUnits = std::max(1, face.unitsPerEm / 24);
  font->synthItalic = italic && !face.italic;
  const double kDeg = M_PI / 1800.0;
  font->escapement = std::fmod(double(lf.lfEscapement), 3600.0) * kDeg;
  font->orientation = advanced ? std::fmod(double(lf.lfOrientation), 3600.0) * kDeg : font->escapement;
}

// Sizes: a negative height is the em (character height), a positive one the cell.
void ScaleMetrics(const LOGFONTW& lf, double sy, double sx, int dpiY, FontInstance* font) {
  const FontFace& face = *font->face;
  const double U = face.unitsPerEm, A = face.winAscent, D = face.winDescent;
  const double kMaxEm = 16384;
  double h = lf.lfHeight;
  bool cell = h >= 0;
  double cellHeight = h > 0 ? h * sy : 16.0 * dpiY / 96.0;
  double em = cell ? cellHeight * U / (A + D) : -h * sy;
  em = std::clamp(em, 1.0, kMaxEm);
  font->emY = em;
  if (cell) {
    cellHeight = em * (A + D) / U;
    font->ascent = RoundHalfUp(cellHeight * A / (A + D));
    font->descent = std::max(0, RoundHalfUp(cellHeight) - font->ascent);
  } else {
    font->ascent = RoundHalfUp(A * em / U);
    font->descent = RoundHalfUp(D * em / U);
  }
  double width = std::fabs(double(lf.lfWidth)) * sx;
  font->emX = lf.lfWidth == 0 ? em : std::clamp(width * U / face.avgCharWidth, 1.0, 4 * kMaxEm);
  font->internalLeading = std::max(0, font->ascent + font->descent - RoundHalfUp(em));
  double gap = face.hheaLineGap - ((A + D) - (face.hheaAscender - face.hheaDescender));
  font->externalLeading = std::max(0, RoundHalfUp(gap * em / U));
  double boldX = font->boldUnits * font->emX / U;
  font->aveCharWidth = RoundHalfUp(face.avgCharWidth * font->emX / U);
  font->maxCharWidth = RoundHalfUp(face.maxAdvance * font->emX / U + boldX);
  font->weight = font->boldUnits ? FW_BOLD : face.weightClass;
  font->underlineTop = RoundHalfUp(-face.underlinePosition * em / U);
  font->underlineSize = std::max(1, RoundHalfUp(face.underlineThickness * em / U));
  font->strikeoutTop = RoundHalfUp(face.strikeoutPosition * em / U);
  font->strikeoutSize = std::max(1, RoundHalfUp(face.strikeoutSize * em / U));
}

std::shared_ptr<FontInstance> Build(const LOGFONTW& lf, double sy, double sx, int dpiY, bool advanced) {
  auto font = std::make_shared<FontInstance>();
  font->logfont = lf;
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
      recent.splice(recent.begin(), recent, it);
      return recent.front().second;
    }
  }
  std::shared_ptr<const FontInstance> made = Build(lf, sy, sx, dpiY, advanced);
  if (!made) return nullptr;
  recent.emplace_front(std::move(key), made);
  if (recent.size() > 64) recent.pop_back();
  return made;
}

std::shared_ptr<const FontInstance> RealizeFont(DC* dc) {
  const FontObj* f = dc->s.font.as<FontObj>();
  if (!f) f = StockFont(SYSTEM_FONT);
  if (!f) return nullptr;
  TextSpace t = TextSpaceOf(dc);
  return RealizeLogFont(f->font, t.sy, t.sx, dc->dpiY, dc->s.graphicsMode == GM_ADVANCED);
}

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
    size_t len = (i + 1 < count && IsDBCSLeadByteEx(font.codePage, b)) ? 2 : 1;
    WCHAR wide[4];
    int n = font.symbol ? 0 : MultiByteToWideChar(font.codePage, 0, text + i, int(len), wide, 4);
    if (font.symbol) {
      wide[0] = b;
      n = 1;
    } else if (n <= 0) {
      wide[0] = u'?';
      n = 1;
    }
    for (int k = 0; k < n; ++k) {
      out.push_back(wide[k]);
      if (units) units->push_back(i);
    }
    i += len;
  }
  return out;
}

char32_t DecodeAnsiChar(const FontInstance& font, UINT ch) {
  char bytes[2];
  size_t n = 0;
  if (ch > 0xFF) bytes[n++] = char(ch >> 8 & 0xFF);
  bytes[n++] = char(ch & 0xFF);
  std::u16string w = DecodeAnsi(font, bytes, n, nullptr);
  if (w.empty()) return u'?';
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
  tm.tmPitchAndFamily = BYTE(font.family | TMPF_TRUETYPE | TMPF_VECTOR | (font.family == FF_MODERN ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = font.charSet;
  return tm;
}

}  // namespace lumen::gdi
