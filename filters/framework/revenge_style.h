// The style properties of librevenge drawings as GDI sees them: colours, pens with their widths and
// dashes, fill colours, and pictures; shared by the shape and text parts of RevengeDcPainter.
#pragma once

#include <librevenge/librevenge.h>

#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::revenge {

// A coordinate or length in device units, rounded; values from the drawing beyond what a DC can
// take (and NaN) are held to its range.
int DeviceUnit(double value);

// Whether a property is there and reads `text`.
bool PropertyIs(const librevenge::RVNGProperty* property, const char* text);
// A flag, written as a number (0 or not) or as "true" / "false" (which read as the number 0, so a
// "true" would be lost); `fallback` when the property is absent.
bool FlagOf(const librevenge::RVNGProperty* property, bool fallback);

// "#rrggbb" as a COLORREF; `fallback` for anything else.
COLORREF ColourOf(const librevenge::RVNGProperty* property, COLORREF fallback);

struct Stroke {
  bool visible = false;
  COLORREF colour = 0;
  DWORD width = 1;             // device units, at least 1
  std::vector<DWORD> dashes;  // alternating dash and gap lengths, device units; empty: solid
};
Stroke StrokeOf(const librevenge::RVNGPropertyList& style, double unitsPerInch);
HPEN MakePen(const Stroke& stroke, COLORREF colour);

struct FillColour {
  bool visible = false;
  COLORREF colour = 0;
};
// Solid fills as they are; gradients as the mean of their colours. Hatches and pictures are drawn
// by their own routines: this is no fill for them.
FillColour FillOf(const librevenge::RVNGPropertyList& style);

// `style` with the style properties that `shape` carries itself laid over it.
librevenge::RVNGPropertyList MergedStyle(const librevenge::RVNGPropertyList& style,
                                         const librevenge::RVNGPropertyList& shape);

// Hatch lines (draw:color, draw:distance apart, at draw:rotation; draw:style "double" crosses them,
// "triple" adds the diagonal) over a box of device units, on the fill colour when
// draw:fill-hatch-solid is set.
void DrawHatch(HDC dc, const librevenge::RVNGPropertyList& style, double unitsPerInch, double x0, double y0, double x1,
               double y1);

// A picture (PNG, JPEG, BMP, GIF, TIFF or EMF bytes) stretched over a rectangle of device units.
void DrawPicture(HDC dc, const librevenge::RVNGBinaryData& bytes, const std::string& mime, double x, double y,
                 double width, double height);

}  // namespace lumen::revenge
