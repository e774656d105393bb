// Routines over packed DIBs and GDI bitmaps shared by the block renderers, the coordinate transforms
// and the export code: colour tables and sizes, palettes, rotation by an angle in degrees, drawing
// with one colour left transparent, and the reduction of one-bit images to 8-bit coverage images.
//
// A packed DIB is a BITMAPINFOHEADER (or a core or V4 header where a routine says so), its colour
// table and bottom-up rows padded to 4 bytes, in one block. The routines trust the block's header:
// a DIB that comes from a record or a file is checked with CheckPackedDIB (packed_dib.h) against the
// bytes that hold it before it is given to any of them. Colours are 0x00BBGGRR.
#pragma once

#include "control/content/packed_dib.h"
#include "gdi/gdi.h"
#include "kernel/global_memory.h"

namespace lumen::control {

// biClrUsed when not 0 (its low 16 bits), else 2, 16 or 256 for 1, 4 and 8 bits, else 0. A core
// header counts by its bit count. 0 for a null DIB.
WORD GetDIBColorCount(const void* dib);
// Bytes of the colour table: the colour count times 4 (3 for a core header).
DWORD GetDIBColorTableSize(const void* dib);
// The pixel rows: after the header, the bit-field masks of a 40-byte BI_BITFIELDS header and the
// colour table. Null for a null DIB.
const uint8_t* FindDIBBits(const void* dib);
uint8_t* FindDIBBits(void* dib);

// A logical palette of the colour table, or of 256 entries of a 3-3-2 cube for a 24-bit DIB without
// one; null otherwise. The caller deletes it.
HPALETTE CreateDIBPalette(const void* dib);
// The index of the first colour-table entry nearest to the colour by the sum of the channel
// differences; 0 for an empty table.
int FindNearestColor(const void* dib, int red, int green, int blue);

// The extent of a width x height rectangle turned by `angle` degrees. Returns 1. The integer form
// truncates the results toward zero.
int GetRotatedExtent(double angle, int* width, int* height);
int GetRotatedExtentExact(double angle, double* width, double* height);

// A device-dependent bitmap of the screen made from the packed DIB in the global block, through the
// palette when one is given; null when the block cannot be locked or does not hold a sound DIB.
HBITMAP DIBToDDB(HGLOBAL dib, HPALETTE palette);

// Draws `bitmap` at (x, y) in width x height leaving out every pixel of `transparent`; a one-bit
// bitmap's zero bits take `foreground` and its one bits white.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, COLORREF transparent,
                           COLORREF foreground);

// Stretches a DIB of up to 8 bits per pixel onto the DC with the colour-table entry
// `index AND (colour count - 1)` left transparent. S_OK (also for deeper DIBs, which draw nothing),
// E_FAIL for a null or unreadable DIB, E_OUTOFMEMORY. The DIB itself is not changed.
HRESULT StretchDIBTransparentIndex(HDC dc, const void* dib, int xDest, int yDest, int destWidth, int destHeight,
                                   int xSrc, int ySrc, int srcWidth, int srcHeight, int index);

// A new DIB of newWidth x newHeight holding the 40-byte BI_RGB DIB of 1, 4, 8, 24 or 32 bits turned
// by `angle` degrees about the centres of both, the uncovered pixels in the background colour (the
// nearest table entry at 8 bits or fewer). Other depths give a DIB of zero pixels. Null for a null,
// compressed, top-down or other-header DIB and on allocation failure. C heap: free it with free().
void* RotateDIB(const void* dib, double angle, int newWidth, int newHeight, COLORREF background);

// A raster block's picture (40-byte BI_RGB header with its colour table, and its pixel rows) turned by
// `angle` degrees and scaled by xScale and yScale into newWidth x newHeight, centred on a rotated
// extent of rotatedWidth x rotatedHeight before scaling; uncovered pixels take `background` (a set
// bit, a nibble, a byte or equal bytes). Movable global memory, unlocked: free it with GlobalFree.
// With a `window` (columns, and rows from the top) only its pixels are computed, the others left zero:
// for a picture of which a drawing shows a part.
HGLOBAL RotateScaleDIB(const void* header, const void* bits, double angle, int newWidth, int newHeight,
                       int rotatedWidth, int rotatedHeight, double xScale, double yScale, int background,
                       const RECT* window = nullptr);

// Gray entries i x (256 / count), modulo 256.
void FillGrayRamp(RGBQUAD* table, int count);
// A ramp of `count` entries from `color` toward white.
void FillTintRamp(RGBQUAD* table, COLORREF color, int count);

// An 8-bit DIB of the one-bit DIB scaled by (xScale, yScale) whose pixels count the background pixels
// of their cell: 0 shows the ink (a gray ramp, or a tint of `ink` when it is not 0), the cell's pixel
// count shows the background. Null for anything but a one-bit DIB and on allocation failure. C heap.
void* ReduceMonoDIB(const void* dib, double xScale, double yScale, COLORREF ink);

}  // namespace lumen::control
