/*
 * Implements four COM components that store drawing options and pass them, with the caller's DC
 * and document, to the functions of page_drawing. Two templates hold what a display and its
 * printer have in common: PageComponent for 2D, ModelComponent for 3D with its section planes.
 * Setters only store into the component's own option block; Draw and Print hand that block over,
 * so options must be set before drawing and stay in force for later calls. Components given the
 * same document also meet there, since drawing writes some settings into it.
 */
#include "display_components.h"

#include "com/class_factory.h"
#include "interfaces/display.h"
#include "interfaces/display_3d.h"
#include "interfaces/printer.h"
#include "interfaces/printer_3d.h"
#include "oleauto/dispatch_table.h"
#include "page_drawing.h"

namespace lumen::engine {
namespace {

// T is deduced from both arguments, so an option must be declared with exactly the type its getter
// returns; a mismatch does not compile.
template <class T>
HRESULT Get(T* out, const T& value) {
  // A null out pointer is answered with E_POINTER rather than written through.
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// The options the 2D display and the 2D printer share, under the same member names on both.
template <class I>
class PageComponent : public ComObject<NoDispatchMembers<I>> {
 public:
  HRESULT get_RasterScaleType(SHORT* v) override { return Get(v, o_.rasterScaleType); }
  // Like the other setters, stores the value unchecked and returns S_OK through the comma
  // operator. Nothing is redrawn; the value waits for the next draw.
  HRESULT put_RasterScaleType(SHORT v) override { return o_.rasterScaleType = v, S_OK; }
  HRESULT get_FillPolygons(LONG* v) override { return Get(v, o_.fillPolygons); }
  HRESULT put_FillPolygons(LONG v) override { return o_.fillPolygons = v, S_OK; }
  HRESULT get_ShowGrid(LONG* v) override { return Get(v, o_.showGrid); }
  HRESULT put_ShowGrid(LONG v) override { return o_.showGrid = v, S_OK; }
  HRESULT get_RenderMode(LONG* v) override { return Get(v, o_.renderMode); }
  HRESULT put_RenderMode(LONG v) override { return o_.renderMode = v, S_OK; }
  HRESULT get_PenTableEnable(LONG* v) override { return Get(v, o_.penTableEnable); }
  HRESULT put_PenTableEnable(LONG v) override { return o_.penTableEnable = v, S_OK; }
  HRESULT get_PenScale(double* v) override { return Get(v, o_.penScale); }
  HRESULT put_PenScale(double v) override { return o_.penScale = v, S_OK; }
  HRESULT get_KeepDrawingColors(LONG* v) override { return Get(v, o_.keepDrawingColors); }
  HRESULT put_KeepDrawingColors(LONG v) override { return o_.keepDrawingColors = v, S_OK; }
  HRESULT get_Monochrome(LONG* v) override { return Get(v, o_.monochrome); }
  HRESULT put_Monochrome(LONG v) override { return o_.monochrome = v, S_OK; }
  HRESULT get_MonoColor(COLORREF* v) override { return Get(v, o_.monoColor); }
  HRESULT put_MonoColor(COLORREF v) override { return o_.monoColor = v, S_OK; }
  HRESULT get_Overlay(LONG* v) override { return Get(v, o_.overlay); }
  HRESULT put_Overlay(LONG v) override { return o_.overlay = v, S_OK; }

 protected:
  // Handed by reference to DrawEnginePage on each draw, so a draw sees the latest values. Each
  // component has its own block; a display and a printer do not share settings.
  PageDrawOptions o_;
};

class KvDisplay final : public PageComponent<IKvDisplay> {
 public:
  HRESULT Draw(HDC dc, IKvEngineDocument* document, double rotation, LONG x, LONG y, LONG width, LONG height,
               double offset_x, double offset_y, double scale_x, double scale_y) override {
    // The whole option block goes along with the placement. The document is checked there, not
    // here, and its HRESULT comes back unchanged.
    return DrawEnginePage(o_, dc, document, rotation, x, y, width, height, offset_x, offset_y, scale_x, scale_y);
  }
  // Offered by the display alone; the printer has no such property, so its block keeps the
  // default.
  HRESULT get_BackColor(COLORREF* v) override { return Get(v, o_.backColor); }
  HRESULT put_BackColor(COLORREF v) override { return o_.backColor = v, S_OK; }
  HRESULT get_HalftoneImages(LONG* v) override { return Get(v, o_.halftoneImages); }
  HRESULT put_HalftoneImages(LONG v) override { return o_.halftoneImages = v, S_OK; }
};

class KvPrinter final : public PageComponent<IKvPrinter> {
 public:
  // The one difference in drawing between the two 2D components: DrawEnginePage turns this into
  // both the printing flag and geometric pens. No property changes it afterwards.
  KvPrinter() { o_.printing = 1; }
  // A fixed answer that does not depend on any DC. LONG{600} gives Get the same type on both
  // sides.
  HRESULT GetResolution(LONG* dpi) override { return Get(dpi, LONG{600}); }
  HRESULT Print(HDC dc, IKvEngineDocument* document, double rotation, LONG x, LONG y, LONG width, LONG height,
                double offset_x, double offset_y, double scale_x, double scale_y) override {
    return DrawEnginePage(o_, dc, document, rotation, x, y, width, height, offset_x, offset_y, scale_x, scale_y);
  }
  HRESULT get_SingleDocument(LONG* v) override { return Get(v, o_.singleDocument); }
  HRESULT put_SingleDocument(LONG v) override { return o_.singleDocument = v, S_OK; }
};

// What the 3D display and the 3D printer share: options and section planes.
template <class I>
class ModelComponent : public ComObject<NoDispatchMembers<I>> {
 public:
  HRESULT get_ViewOption(LONG* v) override { return Get(v, o_.viewOption); }
  HRESULT put_ViewOption(LONG v) override { return o_.viewOption = v, S_OK; }
  HRESULT get_HiddenLineRemoval(LONG* v) override { return Get(v, o_.hiddenLineRemoval); }
  HRESULT put_HiddenLineRemoval(LONG v) override { return o_.hiddenLineRemoval = v, S_OK; }
  HRESULT get_HiddenLine(LONG* v) override { return Get(v, o_.hiddenLine); }
  HRESULT put_HiddenLine(LONG v) override { return o_.hiddenLine = v, S_OK; }
  HRESULT get_BackColor(COLORREF* v) override { return Get(v, o_.backColor); }
  HRESULT put_BackColor(COLORREF v) override { return o_.backColor = v, S_OK; }
  HRESULT get_Projection(LONG* v) override { return Get(v, o_.projection); }
  HRESULT put_Projection(LONG v) override { return o_.projection = v, S_OK; }
  HRESULT get_SectionMode(LONG* v) override { return Get(v, o_.sectionMode); }
  // Nonzero: the faces where the shown planes cut the model are drawn. The control turns them off
  // on its own and when it resets the view, and clears its planes itself then.
  HRESULT put_SectionMode(LONG v) override { return o_.sectionMode = v, S_OK; }
  // Any nonzero BOOL is stored as 1. This is the switch for sectioning as a whole; each plane has
  // its own enabled and shown flags besides.
  HRESULT EnableSectioning(BOOL enable) override { return o_.sectioning = enable ? 1 : 0, S_OK; }
  // The plane calls leave the index check to page_drawing, which answers E_INVALIDARG outside the
  // valid range and changes nothing.
  HRESULT ShowClipPlane(LONG index, BOOL show) override { return ShowModelClipPlane(o_, index, show); }
  HRESULT EnableClipPlane(LONG index, BOOL enable) override { return EnableModelClipPlane(o_, index, enable); }
  // Replaces the four coefficients only, so a plane can be moved while it stays enabled or shown.
  HRESULT SetClipPlane(LONG index, double a, double b, double c, double d) override {
    return SetModelClipPlane(o_, index, a, b, c, d);
  }

 protected:
  // Holds the planes as well as the options; DrawEngineModel copies them all into the document on
  // each draw.
  ModelDrawOptions o_;
};

class KvDisplay3D final : public ModelComponent<IKvDisplay3D> {
 public:
  HRESULT get_EdgeColor(COLORREF* v) override { return Get(v, o_.edgeColor); }
  HRESULT put_EdgeColor(COLORREF v) override { return o_.edgeColor = v, S_OK; }
  HRESULT get_ShowAxes(LONG* v) override { return Get(v, o_.showAxes); }
  HRESULT put_ShowAxes(LONG v) override { return o_.showAxes = v, S_OK; }
  HRESULT get_GradientBack(LONG* v) override { return Get(v, o_.gradientBack); }
  HRESULT put_GradientBack(LONG v) override { return o_.gradientBack = v, S_OK; }
  // The two unnamed LONGs and the last double are ignored. The size comes from right and bottom,
  // which are edges, not lengths: x = 10 and right = 210 give a width of 200.
  HRESULT Draw(HDC dc, IKvEngineDocument* document, VARIANT matrix, LONG x, LONG y, LONG, LONG, LONG right,
               LONG bottom, double pan_x, double pan_y, double view1, double) override {
    // view1 is taken as the zoom in percent, on top of the scale that fits the model.
    return DrawEngineModel(o_, dc, document, matrix, x, y, right, bottom, pan_x, pan_y, view1);
  }
  // Neither the document nor the stored options are used: the matrix, the starting point and the
  // scale are enough to draw the axes.
  HRESULT DrawAxes(HDC dc, IKvEngineDocument*, VARIANT matrix, LONG x, LONG y, LONG, double scale) override {
    return DrawModelAxes(dc, matrix, x, y, scale);
  }
  HRESULT GetClipPlane(LONG index, double* a, double* b, double* c, double* d) override {
    // Checked before the cast to size_t, which would turn a negative index into a huge one.
    if (index < 0 || index >= lumen::control::kSectionPlaneCount) return E_INVALIDARG;
    const auto& plane = o_.planes[static_cast<size_t>(index)];
    // Each out pointer may be null, so a caller can ask for some of the coefficients. The enabled
    // and shown flags are not reported.
    if (a) *a = plane.A;
    if (b) *b = plane.B;
    if (c) *c = plane.C;
    if (d) *d = plane.D;
    return S_OK;
  }
};

class KvPrinter3D final : public ModelComponent<IKvPrinter3D> {
 public:
  // Takes the same path as the display's Draw, through an offscreen picture, with right and bottom
  // again as edges. The last double is ignored.
  HRESULT Print(HDC dc, IKvEngineDocument* document, VARIANT matrix, LONG x, LONG y, LONG right, LONG bottom,
                double pan_x, double pan_y, double view1, double) override {
    return DrawEngineModel(o_, dc, document, matrix, x, y, right, bottom, pan_x, pan_y, view1);
  }
};

}  // namespace

// The classes sit in the unnamed namespace, so a module can make one only through its function
// here. Each call asks CreateComInstance for the interface named by riid.
HRESULT CreateDisplay(REFIID riid, void** object) { return CreateComInstance<KvDisplay>(riid, object); }
HRESULT CreatePrinter(REFIID riid, void** object) { return CreateComInstance<KvPrinter>(riid, object); }
HRESULT CreateDisplay3D(REFIID riid, void** object) { return CreateComInstance<KvDisplay3D>(riid, object); }
HRESULT CreatePrinter3D(REFIID riid, void** object) { return CreateComInstance<KvPrinter3D>(riid, object); }

}  // namespace lumen::engine
