// Faces and realised fonts behind the text calls. A FontFace is one face of a font file opened through
// FreeType, with the sizes GDI's metrics come from, checked when it is opened. A FontInstance is a
// LOGFONT realised for one device context: the face chosen for its name, weight, slant and character
// set, its em size in text space and the metrics GDI reports, all integers in that space.
//
// Text space is the space in which metrics are rounded: device pixels laid upright in the compatible
// graphics mode, logical units scaled to about a device pixel in the advanced mode.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/renderer.h"
#include "gdi/text.h"

struct FT_FaceRec_;

namespace lumen::gdi {

class DC;

// `v` rounded half up, as metrics are rounded in text space.
inline int RoundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// Font calls share one FreeType library and the caches below; they hold this lock.
std::recursive_mutex& FontLock();

// A glyph outline in font units, y upwards.
struct GlyphShape {
  enum Kind : uint8_t { kOff = 0, kOn = 1, kCubic = 2 };  // off-curve quadratic, on-curve, cubic control
  struct Point {
    double x, y;
    Kind kind;
  };
  std::vector<Point> points;
  std::vector<int> contourSizes;
  bool Empty() const { return points.empty(); }
};

class FontFace {
 public:
  // Null when the file cannot be opened or a size in it is out of bounds.
  static std::shared_ptr<FontFace> Open(const std::string& path, int index);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& path() const { return path_; }
  int index() const { return index_; }
  const std::string& family() const { return family_; }
  const std::string& style() const { return style_; }

  // Sizes in font units, as checked and completed on opening.
  int unitsPerEm = 2048;
  int winAscent = 0;
  int winDescent = 0;
  int hheaAscender = 0;
  int hheaDescender = 0;  // negative below the baseline
  int hheaLineGap = 0;
  int avgCharWidth = 0;
  int maxAdvance = 0;
  int weightClass = 400;
  bool italic = false;
  bool fixedPitch = false;
  int underlinePosition = 0;  // top of the underline, negative below the baseline
  int underlineThickness = 0;
  int strikeoutPosition = 0;  // top of the strike-out above the baseline
  int strikeoutSize = 0;
  int firstChar = 0x20;
  int lastChar = 0xFF;
  int panoseFamily = 0;
  int panoseSerif = 0;
  int numGlyphs = 0;
  bool cff = false;            // cubic outlines
  bool symbolCmap = false;     // a (3, 0) symbol character map
  DWORD codePageRange[2] = {0, 0};
  DWORD unicodeRange[4] = {0, 0, 0, 0};

  // Glyph index of a character, 0 when the face lacks it.
  uint32_t GlyphIndex(char32_t c);
  // Advance width in font units.
  int Advance(uint32_t glyph);
  // The outline in font units, emboldened by `bold` font units (0: as drawn by the face); null for a
  // glyph index beyond the face.
  const GlyphShape* Shape(uint32_t glyph, int bold);
  // Raw sfnt tables (tag as FreeType spells it; 0 is the whole file). False when the face has none.
  bool TableSize(uint32_t tag, size_t* size);
  bool ReadTable(uint32_t tag, size_t offset, void* buffer, size_t length);

 private:
  FontFace() = default;
  FT_FaceRec_* face_ = nullptr;
  std::string path_;
  int index_ = 0;
  std::string family_;
  std::string style_;
  std::unordered_map<uint64_t, GlyphShape> shapes_;
};

// Appends one contour as a polygon: curves cut into lines that stay within `tolerance` of them.
void FlattenContour(const GlyphShape::Point* points, int count, double tolerance, std::vector<PointD>* out);

// The share of each pixel (0 to 255) that polygons in device pixels cover under the non-zero rule,
// as FreeType's anti-aliasing rasteriser works it out, handed to `sink(y, x0, x1, coverage)` in runs of
// one coverage inside `box`. False when the polygons are too large or too many points for it.
using CoverageSink = std::function<void(int y, int x0, int x1, uint8_t coverage)>;
bool ScanCoverage(const PointD* points, const int* counts, int polygons, const IRect& box, const CoverageSink& sink);

// Opens the first candidate that loads: how a face that fails falls back to the mapped default.
std::shared_ptr<FontFace> OpenFirstUsable(const std::vector<std::pair<std::string, int>>& candidates);

// The kinds of face every Windows name maps to.
enum class FaceKind { kSans, kSerif, kMono, kCjk, kCjkMono };

// The one table of Windows face names and the kind of Debian face that stands in for each; false for a
// name not in it. `canonical` receives the name as the table spells it.
bool MapWindowsFace(std::u16string_view name, FaceKind* kind, std::u16string* canonical);
// The Windows names of the table, in table order.
std::vector<std::u16string> WindowsFaceNames();

// The installed scalable families, sorted, each once.
std::vector<std::string> InstalledFamilies();

// A glyph of a realised font: which of its faces, and the index in that face.
struct GlyphRef {
  uint8_t slot = 0;  // 0 the font's face, 1 the fallback for characters it lacks
  uint32_t index = 0;
};

struct FontInstance {
  LOGFONTW logfont{};
  std::shared_ptr<FontFace> face;
  std::shared_ptr<FontFace> fallback;  // may be null
  std::u16string faceName;             // what GetTextFace answers
  BYTE charSet = ANSI_CHARSET;         // realised
  UINT codePage = 1252;                // of the A functions' text
  bool symbol = false;                 // bytes of A text are symbol code points
  BYTE family = FF_SWISS;              // FF_ bits of tmPitchAndFamily
  bool exact = true;                   // the named face or its stand-in, not a fallback for either

  double emX = 16, emY = 16;  // text-space units per em
  int boldUnits = 0;          // synthetic emboldening in font units of the face (0: none)
  bool synthItalic = false;
  double escapement = 0;   // baseline angle, radians, counter-clockwise on the device
  double orientation = 0;  // glyph angle, radians

  // Metrics in text space.
  int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  int aveCharWidth = 0, maxCharWidth = 0, weight = FW_NORMAL;
  int underlineTop = 0, underlineSize = 1;  // below the baseline, downwards positive
  int strikeoutTop = 0, strikeoutSize = 1;  // above the baseline, upwards positive
  int height() const { return ascent + descent; }

  GlyphRef Map(char32_t c) const;
  FontFace* FaceOf(const GlyphRef& g) const { return g.slot == 1 && fallback ? fallback.get() : face.get(); }
  // Advance in whole text-space units.
  int Advance(const GlyphRef& g) const;
  // The glyph outline in text space (y upwards from the pen, not turned), flattened or not: points
  // with their kinds in `out`, contour sizes in `sizes`. False for a bad glyph.
  bool Outline(const GlyphRef& g, std::vector<GlyphShape::Point>* out, std::vector<int>* sizes) const;
};

// How a DC's logical units become text space: scales along x and y, and text space to device (the
// identity in the compatible mode, the DC's transform divided by its scale in the advanced one or
// when the space is turned).
struct TextSpace {
  double sx = 1, sy = 1;
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1;  // text space to device offsets (x' = x m11 + y m21)
  PointD ToDevice(double x, double y) const { return {x * m11 + y * m21, x * m12 + y * m22}; }
};
TextSpace TextSpaceOf(const DC* dc);

// The DC's selected font realised for its current coordinate space; null when no face can be had.
std::shared_ptr<const FontInstance> RealizeFont(DC* dc);

// A DC and its realised font, with the font lock held for the call.
struct FontCall {
  std::lock_guard<std::recursive_mutex> lock{FontLock()};
  DC* dc = nullptr;
  std::shared_ptr<const FontInstance> font;
  TextSpace space;
  // False when `h` is no DC or no face can be had for its font.
  bool Begin(HDC h);
};
// A LOGFONT realised at the given text-space scale (dpiY sets the default height); `advanced` lets
// lfOrientation turn the glyphs apart from the baseline.
std::shared_ptr<const FontInstance> RealizeLogFont(const LOGFONTW& font, double sy, double sx, int dpiY,
                                                   bool advanced);

// Code page of a character set's A text (the ANSI page for DEFAULT_CHARSET and unknown sets).
UINT CodePageOfCharset(BYTE charSet);

// Converts A text of a font's code page into UTF-16; `units` (when given) receives, for every UTF-16
// unit, the index of the first byte of its character.
std::u16string DecodeAnsi(const FontInstance& font, const char* text, size_t count, std::vector<size_t>* units);
// One character of A text given as a number (a byte, or lead byte << 8 | trail byte).
char32_t DecodeAnsiChar(const FontInstance& font, UINT ch);

// TEXTMETRICW of a realised font in logical units.
TEXTMETRICW MetricsOf(const FontInstance& font, const TextSpace& space, int dpiX, int dpiY);

}  // namespace lumen::gdi
