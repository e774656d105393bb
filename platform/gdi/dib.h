// Pixel exchange between bitmaps of different formats, shared by bitmap creation, DIB transfers and
// the loading of .bmp files.
#pragma once

#include "gdi/surface.h"

namespace lumen::gdi {

// Copies a w x h block, converting between formats through RGB (palettes by nearest colour).
void ConvertPixels(const Surface& src, int sx, int sy, const Surface& dst, int dx, int dy, int w, int h);
// A device bitmap (top-down, default colours) entered in the handle table; null when refused.
BitmapObj* MakeDeviceBitmap(int width, int height, int bpp);
// A DIB section of the format, entered in the handle table.
HBITMAP NewDibSection(const DibFormat& format, const BITMAPINFOHEADER* original);

}  // namespace lumen::gdi
