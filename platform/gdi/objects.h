// The drawing objects behind the handles: pens, brushes, fonts, palettes and regions.
#pragma once

#include <vector>

#include "gdi/handle_table.h"
#include "gdi/region.h"
#include "gdi/surface.h"

namespace lumen::gdi {

class PenObj : public GdiObject {
 public:
  explicit PenObj(bool extended) : GdiObject(extended ? OBJ_EXTPEN : OBJ_PEN) {}
  DWORD style = PS_SOLID;  // the full style: kind, type, end cap and join
  DWORD width = 0;         // logical units for geometric pens
  COLORREF color = 0;
  UINT brushStyle = BS_SOLID;  // extended pens: the brush that paints them
  ULONG_PTR hatch = 0;
  std::vector<DWORD> userStyle;
  bool dcPen = false;  // DC_PEN: the colour comes from the DC

  int Kind() const { return int(style & PS_STYLE_MASK); }
  bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

// A brush pattern copied at creation, as GDI copies it.
struct BrushPattern {
  int width = 0;
  int height = 0;
  bool mono = false;             // 0 bits paint the text colour, 1 bits the background colour
  std::vector<uint32_t> pixels;  // mono: 0 or 1; otherwise COLORREF, top row first
};

class BrushObj : public GdiObject {
 public:
  BrushObj() : GdiObject(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  ULONG_PTR sourceHandle = 0;  // the bitmap or packed DIB a pattern came from (GetObject hands it back)
  BrushPattern pattern;
  bool dcBrush = false;  // DC_BRUSH: the colour comes from the DC
};

class FontObj : public GdiObject {
 public:
  FontObj() : GdiObject(OBJ_FONT) {}
  LOGFONTW font{};
};

class PaletteObj : public GdiObject {
 public:
  PaletteObj() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

class RegionObj : public GdiObject {
 public:
  RegionObj() : GdiObject(OBJ_REGION) {}
  Region region;
};

// The 8x8 hatch patterns, one byte per row from the top, bit 7 the leftmost pixel.
const uint8_t* HatchRows(int hatch);

// A LOGFONTW or LOGFONTA with the fields CreateFont takes, its face name empty.
template <class LogFont>
LogFont LogFontOf(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily) {
  LogFont lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strikeOut);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  return lf;
}

PaletteObj* DefaultPalette();
BitmapObj* StockMonoBitmap();
FontObj* StockFont(int index);

}  // namespace lumen::gdi
