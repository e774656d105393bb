// A DIB section whose rows run top-down, as Qt pictures and window backings hold them.
#pragma once

#include "gdi/gdi.h"

namespace lumen::gdi {

// A `width` x `height` DIB section of `bit_count` bits a pixel (no colour table), first row at the
// top; null when it cannot be made. `*bits` is its first row.
inline HBITMAP CreateTopDownDib(HDC dc, int width, int height, WORD bit_count, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bit_count;
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace lumen::gdi
