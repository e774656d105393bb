// The raster save: each page of an engine document drawn by a fresh display component into a bitmap
// of the chosen size and colour depth, handed as packed DIBs to a new, empty engine document, which a
// fresh converter writes in the chosen raster format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;

struct RasterSaveRequest {
  std::string path;
  std::string format;  // the engine's raster format name
  int width = 0, height = 0;  // dots
  int bitsPerPixel = 24;      // 1, 4, 8 or 24
  int dotsPerInch = 300;
  bool allPages = false;
  COLORREF background = RGB(255, 255, 255);
  bool markupsShown = true;
};

// The converter's HRESULT; E_FAIL without a converter, display, device context, output document or
// engine document to draw, or when a page could not be added; E_OUTOFMEMORY without the bitmap or
// its copy.
HRESULT SaveRaster(CControlState& state, CDocumentFile& document, const RasterSaveRequest& request);

// The colour table of a depth: black and white; the document's palette or the standard 16 colours;
// the document's palette or the built-in 256 colours; none for 24 bits.
std::vector<RGBQUAD> RasterColorTable(int bits, const std::vector<COLORREF>& document_palette);

// The built-in 256-colour table.
const std::vector<RGBQUAD>& BuiltInColorTable();

// The picture selected in `dc` as a packed DIB in new movable global memory: a BITMAPINFOHEADER like
// `header`, the colour table and the rows bottom-up. A monochrome device bitmap is read with
// GetBitmapBits, its rows reversed. Null when there is no memory.
HGLOBAL PackBitmap(HBITMAP bitmap, const BITMAPINFOHEADER& header, const std::vector<RGBQUAD>& colors,
                   const void* dib_bits);

}  // namespace lumen::control
