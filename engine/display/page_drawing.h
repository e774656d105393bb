// How our engine's display and printer components draw an engine document's page: the options the
// control sets before a draw, the 2D page drawn through the block renderers of the loaded document,
// and the 3D model drawn with OpenGL into an off-screen picture that is copied into the caller's DC.
// The display and its printer flavour share one implementation each (2D and 3D); they differ only in
// the slots the control calls them through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "control/content/section_face.h"
#include "gdi/gdi.h"
#include "interfaces/engine_document.h"

namespace lumen::engine {

// A 24-bit DIB section selected into a memory DC: the off-screen pictures of 3D draws and page saves.
class OffscreenPicture {
 public:
  // Bottom-up rows unless `top_down`.
  OffscreenPicture(int width, int height, bool top_down = false);
  ~OffscreenPicture();
  OffscreenPicture(const OffscreenPicture&) = delete;
  OffscreenPicture& operator=(const OffscreenPicture&) = delete;
  bool ok() const { return bitmap_ != nullptr && bits_ != nullptr; }
  HDC dc() const { return dc_; }
  uint8_t* bits() const { return static_cast<uint8_t*>(bits_); }
  size_t stride() const { return stride_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
  size_t stride_ = 0;
};

// The options of a 2D draw, as the control sets them.
struct PageDrawOptions {
  LONG renderMode = 0;
  LONG penTableEnable = 0;
  double penScale = 1.0;
  LONG fillPolygons = 0;
  LONG halftoneImages = 0;
  LONG showGrid = 0;
  LONG monochrome = 0;
  SHORT rasterScaleType = 0;
  COLORREF backColor = RGB(255, 255, 255);
  COLORREF monoColor = 0;
  LONG keepDrawingColors = 0;
  LONG overlay = 0;
  LONG singleDocument = 1;
  LONG printing = 0;
};

// Draws the current page of `document` (an engine document of this engine) into the rectangle of the
// DC: S_OK, E_INVALIDARG for a document that is not one of ours or not open, E_POINTER without a DC.
HRESULT DrawEnginePage(const PageDrawOptions& options, HDC dc, IKvEngineDocument* document, double rotation, LONG x,
                       LONG y, LONG width, LONG height, double offset_x, double offset_y, double scale_x,
                       double scale_y);

// The options and section planes of a 3D draw.
struct ModelDrawOptions {
  LONG gradientBack = 0;
  LONG viewOption = 0;
  COLORREF edgeColor = 0;
  LONG showAxes = 0;
  LONG hiddenLine = 0;         // lines only: wire frame, or the edges of hidden-line removal
  LONG hiddenLineRemoval = 0;
  LONG projection = 0;
  COLORREF backColor = RGB(255, 255, 255);
  LONG sectionMode = 0;
  BOOL sectioning = 0;
  lumen::control::SectionPlanes planes{};
};

// The largest side of a 3D picture; larger rectangles are drawn at this size from their corner.
inline constexpr LONG kMaxModelPictureSide = 8192;

// Draws the model of `document` under `matrix` (16 doubles) into the rectangle (x, y)-(right, bottom):
// the model fitted into the rectangle and centred, times `zoom_percent` / 100 when that is positive,
// moved by the pan (model units after zooming). S_OK; E_INVALIDARG for a document that is not ours,
// a matrix that is not 16 doubles or an empty rectangle; E_FAIL when no OpenGL context can be made.
HRESULT DrawEngineModel(const ModelDrawOptions& options, HDC dc, IKvEngineDocument* document, const VARIANT& matrix,
                        LONG x, LONG y, LONG right, LONG bottom, double pan_x, double pan_y, double zoom_percent);

// The axis marker: the model's x, y and z axes under the matrix as red, green and blue lines of
// 40 pixels times `scale` from (x, y).
HRESULT DrawModelAxes(HDC dc, const VARIANT& matrix, LONG x, LONG y, double scale);

// Section-plane slots shared by the 3D display and printer.
HRESULT SetModelClipPlane(ModelDrawOptions& options, LONG index, double a, double b, double c, double d);
HRESULT EnableModelClipPlane(ModelDrawOptions& options, LONG index, BOOL enable);
HRESULT ShowModelClipPlane(ModelDrawOptions& options, LONG index, BOOL show);

}  // namespace lumen::engine
