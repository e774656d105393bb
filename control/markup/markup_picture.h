// Pictures of markup elements from outside: the clipboard's picture as a heap copy, and packed DIBs
// made from device-dependent bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"
#include "kernel/global_memory.h"

namespace lumen::control {

// A movable global block holding a packed DIB of the bitmap (colour table through the palette, or
// the default palette); null for a null bitmap or when the block cannot be had.
HGLOBAL DibFromBitmap(HBITMAP bitmap, HPALETTE palette);

// What the clipboard holds as a picture: an enhanced metafile's bits (kind 0) or a packed DIB (kind
// 1), with its natural width and height.
struct ClipboardPicture {
  int16_t Kind = 0;
  std::vector<uint8_t> Data;
  int32_t Width = 0, Height = 0;
};
// The first of CF_ENHMETAFILE, CF_DIB and CF_BITMAP the clipboard offers; false when it holds none,
// cannot be opened, or holds a DIB whose header claims more than its block.
bool ReadClipboardPicture(ClipboardPicture* picture);

}  // namespace lumen::control
