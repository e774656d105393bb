// The drawing parameters of one page drawing, built once per page and handed to the renderer of
// every block of the page: the only channel between the page drawing and the block renderers. Each
// renderer reads the fields it needs.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"
#include "kernel/wintypes.h"

namespace lumen::control {

// One pen record of a page's pen table (20 bytes in the stream).
struct PenRecord {
  int32_t Number = 0;
  COLORREF Color = 0;
  int32_t Style = 0;
  double Width = 0.0;
};

// Every field starts at zero, as the page drawing clears the record before filling it.
struct BlockDrawParams {
  HDC Dc = nullptr;
  // Destination rectangle, device units.
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  // Drawing-unit offsets and device units per drawing unit.
  double OffsetX = 0.0;
  double OffsetY = 0.0;
  double ScaleX = 0.0;
  double ScaleY = 0.0;
  double Rotation = 0.0;  // degrees
  int32_t YToggle = 0;    // 1: the page's Y axis points up and is flipped
  // The page rectangle: right, bottom, left, top.
  int32_t PageMaxX = 0;
  int32_t PageMaxY = 0;
  int32_t PageMinX = 0;
  int32_t PageMinY = 0;
  int32_t FlipX = 0;
  int32_t FlipY = 0;
  int32_t Monochrome = 0;
  int32_t Overlay = 0;  // overlay drawing: the renderers mix with a masking mode
  COLORREF MonochromeColor = 0;
  COLORREF BackgroundColor = 0;
  int32_t KeepColors = 0;
  int32_t HalftoneImages = 0;
  int32_t FillPolygons = 0;
  int32_t RasterScaleType = 0;
  // The page's layer states by layer number; LayerStateCount entries.
  const int32_t* LayerStates = nullptr;
  int32_t LayerStateCount = 0;
  int32_t ShowGrid = 0;
  int32_t Printing = 0;
  int32_t TransparentRaster = 0;
  // The page's pens when the document's pen table is in force, else null and 0.
  const PenRecord* Pens = nullptr;
  int32_t PenCount = 0;
  int32_t PenTableUnit = 0;
  double PenWidthFactor = 0.0;
  int32_t LineWeights = 0;
  int32_t GeometricPens = 0;
  int32_t CropInForce = 0;
  HRGN CropRegion = nullptr;
  // 0 for 2D pages, 1.0 in the 3D view; below 1 the 3D blocks blend with what lies behind them.
  float Transparency3D = 0.0f;
};

// Cleared parameters that place a page on `dc`: the destination rectangle and the page transform.
inline BlockDrawParams PlacedDrawParams(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, double offset_x,
                                        double offset_y, double scale_x, double scale_y, double rotation) {
  BlockDrawParams p{};
  p.Dc = dc;
  p.X = x;
  p.Y = y;
  p.Width = width;
  p.Height = height;
  p.OffsetX = offset_x;
  p.OffsetY = offset_y;
  p.ScaleX = scale_x;
  p.ScaleY = scale_y;
  p.Rotation = rotation;
  return p;
}

}  // namespace lumen::control
