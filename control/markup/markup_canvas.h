// CMarkupCanvas, the off-screen canvas markup pictures are turned through, and the drawing of
// metafiles and packed DIBs into a rectangle, turned about its centre: by a world transform where
// the device has one, else pixel by pixel through the canvas, where pixels of the key colour
// 0xFFFEFD stay transparent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "control/content/dib_canvas.h"
#include "gdi/gdi.h"
#include "gdi/metafile.h"

namespace lumen::control {

class CMarkupContext;

class CMarkupCanvas : public CDibCanvas {
 public:
  static constexpr COLORREF kKeyColor = 0xFFFEFD;  // red 253, green 254, blue 255

  using CDibCanvas::CDibCanvas;

  // The size of the box round a width x height rectangle turned by `rotation` degrees, worked in
  // 16.16 fixed point from integer halves.
  static void RotatedExtent(int rotation, int* width, int* height);
  // Stretches the packed DIB of `bytes` bytes over the rectangle; false (nothing drawn) when the
  // block does not hold the header, colour table and rows its header claims.
  static bool StretchDibInto(HDC dc, const uint8_t* dib, size_t bytes, const RECT& rect);

  // The metafile played into the rectangle turned about the rectangle's centre.
  void DrawRotatedMetafile(HDC dc, HENHMETAFILE metafile, int rotation, const RECT& rect,
                           const CMarkupContext* context);
  // The same turned about the rectangle's corner plus half of `frame`'s size.
  void DrawRotatedMetafileCentred(HDC dc, HENHMETAFILE metafile, int rotation, const RECT& rect, const SIZE& frame,
                                  const CMarkupContext* context);
  // The packed DIB stretched into the rectangle and turned about its centre, always through the
  // canvas and in its own colours.
  void DrawRotatedBitmap(HDC dc, const uint8_t* dib, size_t bytes, int rotation, const RECT& rect);

 private:
  // Plays the metafile turned by a world transform about (cx, cy) into a w x h rectangle.
  static void PlayTransformed(HDC dc, HENHMETAFILE metafile, int rotation, double cx, double cy, int w, int h,
                              const CMarkupContext* context);
  void DrawMetafileInSoftware(HDC dc, HENHMETAFILE metafile, int rotation, const RECT& rect,
                              const CMarkupContext* context);
  void FillKey(int w, int h);
  // Copies the canvas area w x h (the picture at `scale` of its size on the target) turned onto the
  // target about the centre of the target rectangle; key-coloured pixels are left out.
  void CopyTurned(HDC dc, int rotation, const RECT& rect, int w, int h, double scale, bool single, COLORREF color);
};

// Plays the metafile into the rectangle, every pen and brush in the context's single colour while
// its single-colour mode is on.
void PlayMarkupMetafile(HDC dc, HENHMETAFILE metafile, const RECT& rect, const CMarkupContext* context);

}  // namespace lumen::control
