/*
 * Draws engine documents onto a caller's DC for the display and printer components. A 2D page is
 * drawn straight onto the DC with the options turned into draw parameters. A 3D model is rendered
 * by OpenGL into an OffscreenPicture and then copied over. Both first write settings into the
 * document, where they remain after the call, so each draw sets them afresh. The clip plane
 * functions only edit the option block that a later DrawEngineModel reads.
 */
#include "page_drawing.h"

#include <algorithm>
#include <cmath>

#include "control/content/block_draw_params.h"
#include "control/content/gl_context.h"
#include "engine_content.h"
#include "gl/opengl.h"
#include "gl/wgl.h"

namespace lumen::engine {
// Makes a 24-bit DIB selected into its own memory DC. Each step runs only if the one before gave a
// handle.
OffscreenPicture::OffscreenPicture(int width, int height, bool top_down) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the first row in memory the top one; otherwise rows run from the
  // bottom up.
  info.bmiHeader.biHeight = top_down ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_) bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  if (bitmap_) old_ = SelectObject(dc_, bitmap_);
  // DIB rows are padded to four bytes: 5 pixels need 15 bytes and get a stride of 16.
  stride_ = (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
}

OffscreenPicture::~OffscreenPicture() {
  // The DC's first bitmap goes back in before ours is deleted, as GDI keeps a selected bitmap
  // alive.
  if (old_) SelectObject(dc_, old_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
}

HRESULT DrawEnginePage(const PageDrawOptions& options, HDC dc, IKvEngineDocument* document, double rotation, LONG x,
                       LONG y, LONG width, LONG height, double offset_x, double offset_y, double scale_x,
                       double scale_y) {
  if (!dc) return E_POINTER;
  EngineContent* content = EngineContentOf(document);
  if (!content) return E_INVALIDARG;
  CDocumentFile& doc = content->Document();
  // The pen table settings live on the document, not in the draw parameters, and must be set
  // before DrawContentPage. The scale test below is an exact comparison: it relies on the very
  // same double being passed as pen scale and vertical scale, and a pen scale of 1.0 counts as
  // unscaled.
  doc.PenTableEnabled = options.penTableEnable ? 1 : 0;
  // The control hands the vertical scale as the pen scale when the pen widths follow the zoom.
  doc.PenTableScaled = options.penScale != 1.0 && options.penScale == scale_y ? 1 : 0;

  lumen::control::BlockDrawParams settings =
      lumen::control::PlacedDrawParams(dc, x, y, width, height, offset_x, offset_y, scale_x, scale_y, rotation);
  settings.Monochrome = options.monochrome;
  settings.Overlay = options.overlay;
  settings.MonochromeColor = options.monoColor;
  settings.BackgroundColor = options.backColor;
  settings.KeepColors = options.keepDrawingColors;
  settings.HalftoneImages = options.halftoneImages;
  settings.FillPolygons = options.fillPolygons;
  settings.RasterScaleType = options.rasterScaleType;
  settings.ShowGrid = options.showGrid;
  settings.Printing = options.printing;
  // Pens follow the printing flag, so there is no separate option for them.
  settings.GeometricPens = options.printing;
  doc.DrawContentPage(settings);
  // The page's zoom, as the control's view keeps it for a document it draws itself: the markup
  // made on this page turns window pixels (an icon's size, a mark's width) into drawing lengths by it.
  doc.Zoom = scale_x;
  return S_OK;
}

HRESULT DrawEngineModel(const ModelDrawOptions& options, HDC dc, IKvEngineDocument* document, const VARIANT& matrix,
                        LONG x, LONG y, LONG right, LONG bottom, double pan_x, double pan_y, double zoom_percent) {
  if (!dc) return E_POINTER;
  EngineContent* content = EngineContentOf(document);
  if (!content) return E_INVALIDARG;
  std::array<double, 16> view{};
  if (!ReadMatrixVariant(matrix, &view)) return E_INVALIDARG;
  // Subtracted in 64 bits, as the difference of two LONGs can overflow 32.
  const int64_t w64 = int64_t(right) - x, h64 = int64_t(bottom) - y;
  if (w64 <= 0 || h64 <= 0) return E_INVALIDARG;
  // Oversized rectangles are cut to the limit, which also bounds the bitmap; the picture then
  // covers only the upper left part of the rectangle.
  const int width = static_cast<int>(std::min<int64_t>(w64, kMaxModelPictureSide));
  const int height = static_cast<int>(std::min<int64_t>(h64, kMaxModelPictureSide));
  if (!std::isfinite(pan_x) || !std::isfinite(pan_y)) return E_INVALIDARG;

  CDocumentFile& doc = content->Document();
  // The matrix goes onto the document before GetModelSize is asked, because the fit is for the
  // model as seen through it.
  doc.ViewMatrix = view;
  doc.HiddenLine = options.hiddenLineRemoval ? 1 : 0;
  // Hidden line removal wins: wireframe is set only when removal is off.
  doc.Wireframe = options.hiddenLine && !options.hiddenLineRemoval ? 1 : 0;
  doc.Points = 0;
  doc.ClipPlanes = options.planes;
  doc.SectionState = options.sectioning ? 1 : 0;
  doc.SectionFaces = options.sectionMode != 0 ? 1 : 0;

  // Fit the model seen through the matrix into the rectangle, centred when not panned.
  double size_x = 0, size_y = 0, size_z = 0;
  doc.GetModelSize(&size_x, &size_y, &size_z);
  double zoom = 1.0;
  if (size_x > 0 || size_y > 0) {
    // A flat extent gives HUGE_VAL so that the other axis decides. If both are zero the zoom stays
    // 1.
    const double fit_x = size_x > 0 ? width / size_x : HUGE_VAL;
    const double fit_y = size_y > 0 ? height / size_y : HUGE_VAL;
    // Leaves a tenth of the tighter side free: a 100 x 50 model in 800 x 600 fits at 8 and 12, so
    // the zoom is 7.2.
    zoom = 0.9 * std::min(fit_x, fit_y);
  }
  // Zero, negative or non-finite percentages leave the plain fit; 200 doubles 7.2 to 14.4.
  if (zoom_percent > 0 && std::isfinite(zoom_percent)) zoom *= zoom_percent / 100.0;
  if (!std::isfinite(zoom) || zoom <= 0) zoom = 1.0;
  // Half the space left over: (800 - 720) / 2 = 40. At 14.4 it is -320, and the model overhangs
  // both sides equally.
  const int corner_x = static_cast<int>((width - size_x * zoom) / 2);
  const int corner_y = static_cast<int>((height - size_y * zoom) / 2);

  OffscreenPicture picture(width, height);
  if (!picture.ok()) return E_OUTOFMEMORY;
  HGLRC context = lumen::control::CreatePrintGLContext(picture.dc(), width, height);
  if (!context) return E_FAIL;
  lumen::control::DrawGLBackground(options.gradientBack, options.backColor, width, height);
  doc.DrawContent3D(options.backColor, corner_x, corner_y, width, height, pan_x, pan_y, zoom, 0);
  // GDI reads the bitmap next, so OpenGL must have finished writing to it.
  glFinish();
  // The context is released, then deleted, while the picture's DC still exists. A return added
  // between its creation and here would leak it.
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  BitBlt(dc, x, y, width, height, picture.dc(), 0, 0, SRCCOPY);
  return S_OK;
}

// Draws three lines from (x, y), red for x, green for y and blue for z, and leaves the DC's
// current position at the end of the last.
HRESULT DrawModelAxes(HDC dc, const VARIANT& matrix, LONG x, LONG y, double scale) {
  if (!dc) return E_POINTER;
  std::array<double, 16> m{};
  if (!ReadMatrixVariant(matrix, &m)) return E_INVALIDARG;
  if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
  const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
  for (int axis = 0; axis < 3; ++axis) {
    // As the model is drawn: its y turned to run down the window, then the matrix applied to it, so
    // that the axis lies along the matrix's column (negated for y), in window pixels.
    const double sign = axis == 1 ? -1.0 : 1.0;
    // With an identity matrix and scale 1, x runs 40 pixels right and y 40 pixels up, while z
    // points at the viewer and has no length.
    const double dx = sign * m[0 * 4 + axis], dy = sign * m[1 * 4 + axis];
    HPEN pen = CreatePen(PS_SOLID, 2, colours[axis]);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x + static_cast<int>(40 * scale * dx), y + static_cast<int>(40 * scale * dy));
    // The caller's pen is put back first, so ours is free to be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  return S_OK;
}

// Stores the coefficients as given, neither normalised nor checked, and leaves the plane's flags
// alone.
HRESULT SetModelClipPlane(ModelDrawOptions& options, LONG index, double a, double b, double c, double d) {
  if (index < 0 || index >= lumen::control::kSectionPlaneCount) return E_INVALIDARG;
  auto& plane = options.planes[static_cast<size_t>(index)];
  plane.A = a, plane.B = b, plane.C = c, plane.D = d;
  return S_OK;
}

// Changes the enabled flag only; the coefficients survive being switched off and on.
HRESULT EnableModelClipPlane(ModelDrawOptions& options, LONG index, BOOL enable) {
  if (index < 0 || index >= lumen::control::kSectionPlaneCount) return E_INVALIDARG;
  options.planes[static_cast<size_t>(index)].Enabled = enable ? 1 : 0;
  return S_OK;
}

// Independent of the enabled flag: showing a plane does not enable it.
HRESULT ShowModelClipPlane(ModelDrawOptions& options, LONG index, BOOL show) {
  if (index < 0 || index >= lumen::control::kSectionPlaneCount) return E_INVALIDARG;
  options.planes[static_cast<size_t>(index)].Shown = show ? 1 : 0;
  return S_OK;
}

}  // namespace lumen::engine
