/*
 * Reads librevenge properties into the values that GDI drawing needs: inches, device units,
 * colours, flags, pens and flat fills. MergedStyle lays a shape's own drawing properties over a
 * style, StrokeOf and FillOf can read such a list, and MakePen makes a pen of the resulting
 * Stroke. The functions share no state, and missing properties lead to fallbacks instead of
 * errors.
 */
#include "revenge_style.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "revenge_drawing.h"

namespace lumen::revenge {

using librevenge::RVNGProperty;
using librevenge::RVNGPropertyList;

// 36 points and 720 twips both give 0.5. A percentage passes through unconverted, so callers that
// accept one must check the unit first, as DashUnits does.
double Inches(const RVNGProperty* property, double fallback) {
  if (!property) return fallback;
  const double value = property->getDouble();
  switch (property->getUnit()) {
    case librevenge::RVNG_POINT: return value / 72;
    case librevenge::RVNG_TWIP: return value / 1440;
    default: return value;
  }
}

int DeviceUnit(double value) {
  // The limit, 67108864, keeps huge or infinite values within an int and leaves room for adding
  // coordinates.
  constexpr double kLimit = 1 << 26;
  // Only NaN differs from itself; clamp would let it through to lround, which has no defined
  // result for it.
  if (!(value == value)) return 0;
  return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

// Accepts exactly "#rrggbb" in either case; names, short forms and bad digits give the fallback.
COLORREF ColourOf(const RVNGProperty* property, COLORREF fallback) {
  if (!property) return fallback;
  const std::string text = property->getStr().cstr();
  if (text.size() != 7 || text[0] != '#') return fallback;
  unsigned value = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return fallback;
    value = value * 16 + digit;
  }
  // COLORREF keeps red in its lowest byte, so the number cannot be returned as it is: "#FF8000" is
  // read as 0xFF8000 and becomes RGB(255, 128, 0).
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

bool PropertyIs(const RVNGProperty* property, const char* text) { return property && property->getStr() == text; }

bool FlagOf(const RVNGProperty* property, bool fallback) {
  if (!property) return fallback;
  if (PropertyIs(property, "true")) return true;
  if (PropertyIs(property, "false")) return false;
  return property->getInt() != 0;
}

namespace {

// A dash length: inches, or a share of the line's width when given in percent.
DWORD DashUnits(const RVNGProperty* property, double width, double unitsPerInch, double fallback) {
  double units = fallback;
  if (property)
    units = property->getUnit() == librevenge::RVNG_PERCENT ? property->getDouble() * width
                                                            : Inches(property) * unitsPerInch;
  // The fallback is already in device units. A percentage acts as a factor: 2.0 at a width of 3
  // gives 6 units. The lower bound keeps dashes and gaps from vanishing.
  return static_cast<DWORD>(std::clamp(DeviceUnit(units), 1, 100000));
}

}  // namespace

Stroke StrokeOf(const RVNGPropertyList& style, double unitsPerInch) {
  Stroke stroke;
  const RVNGProperty* kind = style["draw:stroke"];
  // A style that says nothing about draw:stroke gets no line.
  stroke.visible = kind ? !PropertyIs(kind, "none") : false;
  const RVNGProperty* opacity = style["svg:stroke-opacity"];
  if (opacity && opacity->getDouble() <= 0) stroke.visible = false;
  stroke.colour = ColourOf(style["svg:stroke-color"], RGB(0, 0, 0));
  const double width = Inches(style["svg:stroke-width"]) * unitsPerInch;
  // A missing or zero width becomes a line one unit wide.
  stroke.width = static_cast<DWORD>(std::clamp(DeviceUnit(width), 1, 100000));
  if (PropertyIs(kind, "dash")) {
    const double w = std::max(width, 1.0);
    const DWORD gap = DashUnits(style["draw:distance"], w, unitsPerInch, 3 * w);
    // Lengths alternate between dash and gap, as GDI expects. One dot of 8 and two of 2 with a gap
    // of 4 give 8 4 2 4 2 4.
    for (int part = 1; part <= 2; ++part) {
      const std::string dots = "draw:dots" + std::to_string(part);
      const RVNGProperty* count = style[dots.c_str()];
      const DWORD length = DashUnits(style[(dots + "-length").c_str()], w, unitsPerInch, w);
      for (int i = 0; count && i < std::min(count->getInt(), 16); ++i) {
        stroke.dashes.push_back(length);
        stroke.dashes.push_back(gap);
      }
    }
  }
  return stroke;
}

// The colour is the argument; stroke.colour is not read. Without dashes the pen is solid, even if
// the style asked for dashes. The caller owns the pen and must delete it.
HPEN MakePen(const Stroke& stroke, COLORREF colour) {
  LOGBRUSH brush{BS_SOLID, colour, 0};
  const DWORD style = PS_GEOMETRIC | (stroke.dashes.empty() ? PS_SOLID : PS_USERSTYLE) | PS_ENDCAP_FLAT | PS_JOIN_MITER;
  return ExtCreatePen(style, stroke.width, &brush, static_cast<DWORD>(stroke.dashes.size()),
                      stroke.dashes.empty() ? nullptr : stroke.dashes.data());
}

FillColour FillOf(const RVNGPropertyList& style) {
  FillColour fill;
  const RVNGProperty* kind = style["draw:fill"];
  const RVNGProperty* opacity = style["draw:opacity"];
  if (!kind || PropertyIs(kind, "none") || PropertyIs(kind, "hatch") || PropertyIs(kind, "bitmap") || (opacity && opacity->getDouble() <= 0))
    return fill;
  fill.visible = true;
  fill.colour = ColourOf(style["draw:fill-color"], RGB(255, 255, 255));
  if (PropertyIs(kind, "gradient")) {
    std::vector<COLORREF> colours;
    if (const librevenge::RVNGPropertyListVector* stops = style.child("svg:linearGradient"))
      for (unsigned long i = 0; i < stops->count(); ++i)
        if (const RVNGProperty* c = (*stops)[i]["svg:stop-color"]) colours.push_back(ColourOf(c, fill.colour));
    // The start and end colours only fill in when the stops gave fewer than two.
    for (const char* key : {"draw:start-color", "draw:end-color"})
      if (colours.size() < 2 && style[key]) colours.push_back(ColourOf(style[key], fill.colour));
    if (!colours.empty()) {
      unsigned r = 0, g = 0, b = 0;
      // A gradient is drawn as the plain average of its colours, ignoring stop positions: red and
      // blue give RGB(127, 0, 127).
      for (COLORREF c : colours) r += GetRValue(c), g += GetGValue(c), b += GetBValue(c);
      const unsigned n = static_cast<unsigned>(colours.size());
      fill.colour = RGB(r / n, g / n, b / n);
    }
  }
  return fill;
}

// The shape's value wins where both have a key. Its geometry, such as svg:width or svg:d, stays
// out of the result.
RVNGPropertyList MergedStyle(const RVNGPropertyList& style, const RVNGPropertyList& shape) {
  RVNGPropertyList merged = style;
  RVNGPropertyList::Iter i(shape);
  for (i.rewind(); i.next();) {
    const char* key = i.key();
    // Each count must equal the length of its prefix. "svg:stroke" also covers the width, colour
    // and opacity keys.
    if (!key || !(std::strncmp(key, "draw:", 5) == 0 || std::strncmp(key, "svg:stroke", 10) == 0 ||
                  std::strncmp(key, "svg:fill", 8) == 0))
      continue;
    // insert takes ownership of the property, hence the clone: the shape's list keeps its own.
    if (i()) merged.insert(key, i()->clone());
  }
  return merged;
}

}  // namespace lumen::revenge
