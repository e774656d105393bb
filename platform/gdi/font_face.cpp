// Faces through FreeType: opening a face file, its glyphs, advances, outlines and tables, outlines
// flattened into polygons and their coverage scanned.
#include "gdi/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_IMAGE_H
#include FT_TRUETYPE_TABLES_H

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

}  // namespace lumen::gdi
