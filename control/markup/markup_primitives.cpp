/*
 * Turns markup shapes held in double coordinates into GDI calls on a device context or, for lines,
 * polygons, poly-polygons and circles once a sink is set, into export sink calls. Points pass
 * through the context's scratch buffer, which both conversions share, so one shape has to be
 * finished before the next is converted. For polygons PlanFill picks the pen, brush and closing,
 * and WithFillOf keeps them selected while the shape is drawn; scoped guards put the DC back.
 * Icons and handles are composed from the rectangle, ellipse and edge primitives. The cloud
 * builders at the end compute points and touch no DC.
 */
#include "control/markup/markup_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "control/core/number_conversions.h"

namespace lumen::control {

namespace {

// Positions in the context's SysColors array, so they have to match the order in which that array
// is filled.
enum SysColor { kFace = 0, kHighlight = 2, kDarkShadow = 3 };

// One object selected into a DC for the life of the guard, then the previous one put back and the
// object deleted when the guard made it (stock objects are not).
class Selected {
 public:
  // A null object makes the guard inert: nothing is selected and nothing is put back. WithFillOf
  // relies on this for plans that have no brush.
  Selected(HDC dc, HGDIOBJ object, bool owned = true) : dc_(dc), object_(object), owned_(owned) {
    if (object_) previous_ = SelectObject(dc_, object_);
  }
  // The old object goes back first, because GDI does not properly delete a pen or brush that is
  // still selected into a DC.
  ~Selected() {
    if (!object_) return;
    if (previous_) SelectObject(dc_, previous_);
    if (owned_) DeleteObject(object_);
  }
  // A copied guard would select the previous object back and delete this one a second time.
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  // Stays null when the selection fails; the destructor then restores nothing but still deletes an
  // owned object.
  HGDIOBJ previous_ = nullptr;
  bool owned_;
};

// The highlighter's raster operation for the guard's life, R2_COPYPEN afterwards.
class RasterOperation {
 public:
  // With `set` false the mode is left alone here, yet the destructor still writes R2_COPYPEN, so
  // whatever mode the caller had is not preserved.
  RasterOperation(HDC dc, bool set, int rop) : dc_(dc) {
    if (set) SetROP2(dc_, rop);
  }
  ~RasterOperation() { SetROP2(dc_, R2_COPYPEN); }
  RasterOperation(const RasterOperation&) = delete;
  RasterOperation& operator=(const RasterOperation&) = delete;

 private:
  HDC dc_;
};

// A pen of one pixel or less draws the same pixels as a cosmetic pen, whose lines are walked pixel by
// pixel instead of being outlined and filled: only a wider one needs round joins and ends.
HPEN GeometricPen(int style, int width, COLORREF color) {
  if (width <= 1) return CreatePen(style, 1, color);
  const LOGBRUSH brush{BS_SOLID, color, 0};
  // PS_ENDCAP_ROUND and PS_JOIN_ROUND are both zero, so a style without cap or join bits already
  // asks for round ones.
  return ExtCreatePen(PS_GEOMETRIC | style, width, &brush, 0, nullptr);
}

// The fraction is dropped: 2.9 gives a pen of 2 pixels. A width below 1 becomes 0, which GDI draws
// one pixel wide.
HPEN SolidPen(double width, COLORREF color) { return CreatePen(PS_SOLID, TruncToInt(width), color); }

int Trunc(double value) { return TruncToInt(value); }

// The distance between two coordinates, or the bitmap's own size when it is less than 2 pixels away.
int FittedSpan(int a, int b, int own) {
  // The subtraction is done in 64 bits because two int coordinates can lie further apart than an
  // int can hold; the cap makes the later cast to int fit.
  const int64_t span = std::min<int64_t>(std::abs(int64_t(b) - a), INT32_MAX);
  // With an own size of 32, the coordinates 10 and 41 span 31, one pixel off, and give 32; 10 and
  // 40 span 30, two pixels off, and stay 30.
  return std::abs(span - own) < 2 ? own : int(span);
}

// The pen, brush and output of one fill style.
struct FillPlan {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;  // null: drawn as a polyline
  bool close = false;      // a polyline closed by a copy of its first point
  bool highlight = true;   // the highlighter may apply
  bool transparent = false;
};

// The handles in the plan belong to whoever receives it; WithFillOf passes them to guards that
// delete them. kFillNone is turned away by the callers, since here it would fall into the default
// branch and get a pen.
FillPlan PlanFill(int fill, COLORREF color, COLORREF second, double width, int hatch, int line_style) {
  FillPlan plan;
  const int at_least_one = std::max(1, Trunc(width));
  switch (fill) {
    case kFillOpenLine:
    case kFillRing:
      plan.pen = GeometricPen(line_style, at_least_one, color);
      plan.close = fill == kFillRing;
      break;
    case kFillSolid:
      // The outline takes the fill's colour and one pixel whatever `width` is, so a wide line
      // setting does not swell a solid shape.
      plan.pen = SolidPen(1, color);
      plan.brush = CreateSolidBrush(color);
      break;
    case kFillOutlined:
      plan.pen = SolidPen(width, color);
      plan.brush = CreateSolidBrush(second);
      break;
    case kFillHatched:
      plan.pen = SolidPen(width, color);
      plan.brush = CreateHatchBrush(hatch, color);
      // With an opaque background GDI would paint the gaps between the hatch lines in the
      // background colour and hide what lies beneath.
      plan.transparent = true;
      break;
    case kFillSecondColor:
      plan.pen = SolidPen(width, second);
      plan.brush = CreateSolidBrush(second);
      plan.highlight = false;
      break;
    default:
      // No lower bound is needed here, as GeometricPen turns widths of 1 or less into a one-pixel
      // pen.
      plan.pen = GeometricPen(PS_SOLID, Trunc(width), color);
      plan.close = true;
      break;
  }
  return plan;
}

// Runs `shape` with the plan's pen and brush selected, the highlighter's raster operation when it
// applies, and a transparent background under hatches.
template <class Shape>
void WithFillOf(HDC dc, const FillPlan& plan, bool highlight, int rop, Shape shape) {
  // The guards are destroyed in reverse order, so brush and pen are put back and deleted before
  // the raster operation is reset. The plan's handles are gone after that, which is why a plan
  // serves a single call.
  RasterOperation raster(dc, highlight && plan.highlight, rop);
  Selected pen(dc, plan.pen);
  Selected brush(dc, plan.brush);
  const int old_mode = plan.transparent ? SetBkMode(dc, TRANSPARENT) : 0;
  shape(plan);
  if (plan.transparent) SetBkMode(dc, old_mode);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

}  // namespace

POINT* CMarkupPrimitives::DevicePoints(const MarkupPoint* points, int count) const {
  // One slot more than `count` leaves room for the closing copy that DrawPolygon and
  // SinkPolyPolygon append in place. `count` must not be negative, or the cast to size_t would ask
  // for a huge block; the callers check it first.
  POINT* device = context_->Scratch.DevicePoints(size_t(count) + 1);
  if (!device) return nullptr;
  for (int i = 0; i < count; ++i) device[i] = {Trunc(points[i].x), Trunc(points[i].y)};
  return device;
}

POINT* CMarkupPrimitives::SinkPoints(const MarkupPoint* points, int count) const {
  POINT* device = context_->Scratch.DevicePoints(size_t(count) + 1);
  if (!device) return nullptr;
  // The mirroring happens before truncation, and the order matters: with a height of 100 and y =
  // 20.25 the result is 79.75 and so 79, while truncating y first would give 80.
  for (int i = 0; i < count; ++i) device[i] = {Trunc(points[i].x), Trunc(sinkHeight_ - points[i].y)};
  return device;
}

void SendColor1(IKvExportSink* sink, COLORREF color) {
  sink->SetColor1(GetRValue(color), GetGValue(color), GetBValue(color));
}

void SendColor2(IKvExportSink* sink, COLORREF color) {
  sink->SetColor2(GetRValue(color), GetGValue(color), GetBValue(color));
}

// A black pen under R2_NOTXORPEN inverts each pixel it touches, so erasing needs a second call
// with the same end points. The raster operation is reset on return.
void CMarkupPrimitives::DrawXorDotLine(HDC dc, const MarkupPoint& a, const MarkupPoint& b) const {
  RasterOperation rop(dc, true, R2_NOTXORPEN);
  // The gaps between the dots must stay untouched; an opaque background would send them through
  // the raster operation as well.
  SetBkMode(dc, TRANSPARENT);
  Selected pen(dc, CreatePen(PS_DOT, 1, 0));
  Line(dc, Trunc(a.x), Trunc(a.y), Trunc(b.x), Trunc(b.y));
}

void CMarkupPrimitives::DrawLine(HDC dc, int highlight, COLORREF color, double width, const MarkupPoint& a,
                                 const MarkupPoint& b) const {
  // The sink gets just the end points. Colour, width and highlight are ignored on this path, so
  // the caller has to have set the sink's pen state beforehand.
  if (sink_) {
    sink_->PutLine(Trunc(a.x), Trunc(sinkHeight_ - a.y), Trunc(b.x), Trunc(sinkHeight_ - b.y));
    return;
  }
  RasterOperation rop(dc, highlight, highlightRop_);
  Selected pen(dc, SolidPen(width, color));
  Line(dc, Trunc(a.x), Trunc(a.y), Trunc(b.x), Trunc(b.y));
}

void CMarkupPrimitives::DrawPolygon(HDC dc, int fill, int highlight, COLORREF color, COLORREF second, double width,
                                    int hatch, int line_style, const MarkupPoint* points, int count) const {
  // `count` is a by-value parameter that doubles as the running length below: closing a shape
  // increments it without affecting the caller.
  if (fill == kFillNone || !points || count <= 0) return;
  if (sink_) {
    POINT* device = SinkPoints(points, count);
    if (!device) return;
    // Everything but an open line is closed explicitly for the sink, so a triangle goes out as 4
    // points. The fill flag that follows is -1 for the solid and outlined styles and 0 otherwise.
    if (fill != kFillOpenLine) device[count++] = device[0];
    sink_->PutPolyline(count, reinterpret_cast<const int32_t*>(device),
                       fill == kFillSolid || fill == kFillOutlined ? -1 : 0);
    return;
  }
  POINT* device = DevicePoints(points, count);
  if (!device) return;
  WithFillOf(dc, PlanFill(fill, color, second, width, hatch, line_style), highlight, highlightRop_, [&](const FillPlan& plan) {
    if (plan.brush) {
      // GDI's Polygon joins the last point to the first itself, so the closing copy is needed just
      // for Polyline below.
      Polygon(dc, device, count);
      return;
    }
    if (plan.close) device[count++] = device[0];
    Polyline(dc, device, count);
  });
}

void CMarkupPrimitives::DrawPolyPolygon(HDC dc, int fill, int highlight, COLORREF color, COLORREF second,
                                        double width, int hatch, int rings, const int32_t* ring_sizes, int count,
                                        const MarkupPoint* points) const {
  if (fill == kFillNone || !points || !ring_sizes || count <= 0 || rings <= 0) return;
  // Only whole rings that lie within the points are drawn.
  int used = 0, whole = 0;
  while (whole < rings && ring_sizes[whole] > 0 && ring_sizes[whole] <= count - used) used += ring_sizes[whole++];
  // With ring sizes 4, 3, 5 and 9 points, the first two rings are taken (`whole` 2, `used` 7) and
  // the third is dropped because 2 points remain. Comparing with the remainder instead of adding
  // first keeps a huge ring size from overflowing. A zero or negative size ends the scan.
  if (whole == 0) return;
  if (sink_) {
    SinkPolyPolygon(fill, color, hatch, whole, ring_sizes, used, points);
    return;
  }
  POINT* device = DevicePoints(points, used);
  if (!device) return;
  // The caller gives no line style here, so rings are planned with a solid pen.
  WithFillOf(dc, PlanFill(fill, color, second, width, hatch, PS_SOLID), highlight, highlightRop_, [&](const FillPlan& plan) {
    if (plan.brush) {
      PolyPolygon(dc, device, reinterpret_cast<const INT*>(ring_sizes), whole);
    } else {
      // Reading the sizes as unsigned is fine because the scan above accepted positive values
      // only.
      PolyPolyline(dc, device, reinterpret_cast<const DWORD*>(ring_sizes), DWORD(whole));
    }
  });
}

void CMarkupPrimitives::SinkPolyPolygon(int fill, COLORREF color, int hatch, int rings, const int32_t* ring_sizes,
                                        int count, const MarkupPoint* points) const {
  POINT* device = SinkPoints(points, count);
  if (!device) return;
  if (fill != kFillOpenLine) device[count++] = device[0];
  const int32_t* xy = reinterpret_cast<const int32_t*>(device);
  // Each pass sends the same geometry again; only the last argument tells a filled pass (-1) from
  // an outline pass (0).
  auto put = [&](int32_t filled) { sink_->PutPolyPolygon(rings, ring_sizes, count, xy, filled); };
  if (fill == kFillSolid) {
    put(-1);
    return;
  }
  if (fill == kFillOutlined || fill == kFillSecondColor) {
    // The filled pass goes out in the sink's background, and the second colour is not an argument
    // here. The element's colour is set again afterwards, so that the outline pass and whatever
    // follows do not inherit the background.
    sink_->SetBackground1();
    sink_->SetBackground2();
    put(-1);
    SendColor1(sink_, color);
    SendColor2(sink_, color);
    // The outline has to follow the filled pass, which would otherwise cover the inner half of the
    // line.
    if (fill == kFillOutlined) put(0);
    return;
  }
  if (fill == kFillHatched) {
    // The hatch pass runs with line width 0, and the element's own width returns before control
    // falls through to the outline pass at the end.
    sink_->SetLineWidth(0);
    if (exportHatch_) {
      sink_->SetHatch(2, hatch);
      put(-1);
      // Setting the hatch back at once keeps the outline pass from going out with it.
      sink_->SetHatch(0, 0);
    }
    sink_->SetLineWidth(sinkLineWidth_);
  }
  sink_->ResetFill(0);
  put(0);
}

void CMarkupPrimitives::BoxShape(HDC dc, bool ellipse, int fill, int highlight, COLORREF color, COLORREF second,
                                 double width, RECT box) const {
  // Styles other than solid and outlined end up with the null brush, so the inside of the box is
  // left as it was.
  RasterOperation rop(dc, highlight, highlightRop_);
  Selected pen(dc, SolidPen(width, color));
  HBRUSH brush = fill == kFillSolid      ? CreateSolidBrush(color)
                 : fill == kFillOutlined ? CreateSolidBrush(second)
                                         : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  // The stock brush is shared by the system and must not be deleted, hence ownership depends on
  // the same test that chose the brush.
  Selected selected_brush(dc, brush, fill == kFillSolid || fill == kFillOutlined);
  if (ellipse) {
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
  } else {
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
}

void CMarkupPrimitives::DrawRectangle(HDC dc, int fill, int highlight, COLORREF color, COLORREF second,
                                      double width, const MarkupPoint& a, const MarkupPoint& b) const {
  BoxShape(dc, false, fill, highlight, color, second, width, {Trunc(a.x), Trunc(a.y), Trunc(b.x), Trunc(b.y)});
}

void CMarkupPrimitives::DrawEllipse(HDC dc, int fill, int highlight, COLORREF color, COLORREF second, double width,
                                    const MarkupPoint& a, const MarkupPoint& b) const {
  BoxShape(dc, true, fill, highlight, color, second, width, {Trunc(a.x), Trunc(a.y), Trunc(b.x), Trunc(b.y)});
}

void CMarkupPrimitives::DrawCircle(HDC dc, int fill, int highlight, COLORREF color, COLORREF second, double width,
                                   double cx, double cy, double radius) const {
  if (sink_) {
    // The sink gets a truncated centre and radius, whereas the DC path below truncates each edge
    // after adding the radius. For cx = 10.6 and radius 4.5 the sink sees 10 and 4, while the DC
    // box runs from 6 to 15.
    sink_->PutCircle(Trunc(cx), Trunc(sinkHeight_ - cy), Trunc(radius),
                     int16_t(fill == kFillSolid || fill == kFillOutlined ? -1 : 0));
    return;
  }
  BoxShape(dc, true, fill, highlight, color, second, width,
           {Trunc(cx - radius), Trunc(cy - radius), Trunc(cx + radius), Trunc(cy + radius)});
}

void CMarkupPrimitives::DrawPlainText(HDC dc, int draw, int highlight, COLORREF color, const MarkupPoint& origin,
                                      std::string_view text, const LOGFONT& f, RECT* box) const {
  // The background is made transparent so that just the glyphs are painted and the drawing shows
  // between them.
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF old_background = GetBkColor(dc);
  SetTextColor(dc, color);
  {
    RasterOperation rop(dc, highlight, highlightRop_);
    // A negative height asks for that character height; only a zero one is raised to a pixel.
    const int height = f.lfHeight == 0 ? 1 : f.lfHeight;
    // The font is needed even when nothing is drawn, because the measured box depends on it. The
    // inner block deselects and deletes it before the background settings are put back.
    Selected font(dc, CreateFontA(height, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic,
                                  f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                                  f.lfQuality, f.lfPitchAndFamily, f.lfFaceName));
    // The box to lay the text out in starts at the origin, a coordinate clamped to the int range.
    RECT r{Trunc(origin.x), Trunc(origin.y), Trunc(origin.x + 100), Trunc(origin.y + 100)};
    const std::string copy(text);
    // The 100 by 100 box is merely a start: DT_NOCLIP lets text run past it, and DT_CALCRECT makes
    // DrawText rewrite `r` to the real extent. Without that flag `r` keeps its starting values, so
    // the extent comes from a call with `draw` 0.
    DrawTextA(dc, copy.c_str(), int(copy.size()), &r, draw ? DT_NOCLIP : DT_CALCRECT);
    if (box) *box = r;
  }
  SetBkColor(dc, old_background);
  SetBkMode(dc, old_mode);
}

// LineTo leaves out its end pixel, and the two strokes are laid out around that. For a box from
// 0,0 to 9,9 the first pen covers the left column from y = 8 up to 0 and the top row to x = 7. The
// second covers the bottom row and the right column up to y = 0, so both shared corners take its
// colour.
void CMarkupPrimitives::DrawRaisedEdge(HDC dc, int raised, const RECT& box) const {
  const COLORREF light = context_->SysColors[kHighlight], dark = context_->SysColors[kDarkShadow];
  {
    Selected pen(dc, CreatePen(PS_SOLID, 1, raised ? light : dark));
    MoveToEx(dc, box.left, box.bottom - 1, nullptr);
    LineTo(dc, box.left, box.top);
    LineTo(dc, box.right - 1, box.top);
  }
  Selected pen(dc, CreatePen(PS_SOLID, 1, raised ? dark : light));
  MoveToEx(dc, box.left, box.bottom - 1, nullptr);
  LineTo(dc, box.right - 1, box.bottom - 1);
  // Ending one pixel above the box makes the top right corner pixel part of the line.
  LineTo(dc, box.right - 1, box.top - 1);
  SetROP2(dc, R2_COPYPEN);
}

void CMarkupPrimitives::DrawFramedIcon(HDC dc, int draw, int raised, HBITMAP bitmap, const MarkupPoint& at,
                                       RECT* box) const {
  BITMAP info{};
  // When there is no bitmap or its size cannot be read, the zeroed info makes the minimum of 6 by
  // 6 apply, so the button still gets a frame.
  if (!bitmap || !GetObjectA(bitmap, sizeof(info), &info)) info = {};
  const int width = std::max(6, int(info.bmWidth)), height = std::max(6, int(info.bmHeight));
  const int x = Trunc(at.x), y = Trunc(at.y);
  // A 9 x 11 bitmap at 100,50 gives a frame from 99,49 to 112,64. The picture is copied to 101,51
  // and so keeps one pixel of face between itself and the edge on all four sides.
  const RECT frame{x - 1, y - 1, x + width + 3, y + height + 3};
  if (box) *box = frame;
  SetROP2(dc, R2_COPYPEN);
  if (!draw) return;
  const COLORREF face = context_->SysColors[kFace];
  // The order is face, edge, picture: the face fills the whole frame and would erase either of the
  // others if it came later.
  DrawRectangle(dc, kFillSolid, 0, face, face, 1, {double(frame.left), double(frame.top), 0},
                {double(frame.right), double(frame.bottom), 0});
  DrawRaisedEdge(dc, raised, frame);
  if (!bitmap) return;
  HDC source = CreateCompatibleDC(dc);
  {
    // The bitmap stays the caller's, so the guard does not delete it. The block ends before
    // DeleteDC so that the bitmap is released from the memory DC first.
    Selected picture(source, bitmap, false);
    BitBlt(dc, frame.left + 2, frame.top + 2, width, height, source, 0, 0, SRCCOPY);
  }
  DeleteDC(source);
}

void CMarkupPrimitives::DrawStretchedIcon(HDC dc, int draw, HBITMAP bitmap, const MarkupPoint& a,
                                          const MarkupPoint& b, RECT* box) const {
  const int x1 = Trunc(a.x), y1 = Trunc(a.y), x2 = Trunc(b.x), y2 = Trunc(b.y);
  // The box is reported before the checks, so a call that only measures, or has no bitmap, still
  // yields it.
  if (box) *box = {x1, y1, x2, y2};
  SetROP2(dc, R2_COPYPEN);
  BITMAP info{};
  if (!draw || !bitmap || !GetObjectA(bitmap, sizeof(info), &info)) return;
  const int own_width = info.bmWidth, own_height = info.bmHeight;
  const int width = FittedSpan(x1, x2, own_width), height = FittedSpan(y1, y2, own_height);
  HDC source = CreateCompatibleDC(dc);
  {
    Selected picture(source, bitmap, false);
    // At its own size the bitmap is copied pixel for pixel; the tolerance in FittedSpan exists so
    // that truncated corners do not cause a slight, blurring stretch.
    if (width == own_width && height == own_height) {
      BitBlt(dc, x1, y1, width, height, source, 0, 0, SRCCOPY);
    } else {
      StretchBlt(dc, x1, y1, width, height, source, 0, 0, own_width, own_height, SRCCOPY);
    }
  }
  DeleteDC(source);
}

void CMarkupPrimitives::DrawSquareHandle(HDC dc, const MarkupPoint& at) const {
  const COLORREF face = context_->SysColors[kFace];
  const int x = Trunc(at.x), y = Trunc(at.y);
  // For x = 50 the box runs from 46 to 55, and as GDI leaves out the right edge the pixels 46 to
  // 54 are filled, with 50 in the middle.
  DrawRectangle(dc, kFillSolid, 0, face, face, 1, {double(x - 4), double(y - 4), 0}, {double(x + 5), double(y + 5), 0});
  DrawRaisedEdge(dc, 1, {x - 4, y - 4, x + 5, y + 5});
}

void CMarkupPrimitives::DrawRoundHandle(HDC dc, const MarkupPoint& at) const {
  const COLORREF face = context_->SysColors[kFace];
  const int c = Trunc(at.x) - 4, e = Trunc(at.y) - 4;
  DrawEllipse(dc, kFillSolid, 0, face, face, 1, {double(c), double(e), 0}, {double(c + 11), double(e + 11), 0});
  {
    // The rim uses fixed white and black, unlike the square handle, which takes its edge colours
    // from the system table. The slanted segments let the two strokes follow the circle roughly.
    Selected pen(dc, CreatePen(PS_SOLID, 1, 0xFFFFFF));
    MoveToEx(dc, c, e + 7, nullptr);
    LineTo(dc, c, e + 3);
    LineTo(dc, c + 3, e);
    LineTo(dc, c + 8, e);
  }
  Selected pen(dc, CreatePen(PS_SOLID, 1, 0));
  MoveToEx(dc, c + 4, e + 11, nullptr);
  LineTo(dc, c + 7, e + 11);
  LineTo(dc, c + 11, e + 7);
  LineTo(dc, c + 11, e + 3);
  SetROP2(dc, R2_COPYPEN);
}

// --- Revision clouds ---

void AddCloudArc(double cx, double cy, double ax, double ay, double start, double sweep, MarkupPoint* points,
                 int* count, int capacity) {
  constexpr double kStep = 0.10471975511965978;  // 6 degrees
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  const double steps = std::fabs(sweep / 6);
  // The negated test also turns away NaN, and the limit keeps the conversion to int below in
  // range. A rejected arc adds nothing to the count.
  if (!(steps < kMaxCloudSteps * 8.0)) return;
  // A sweep of 180 gives 32 points and one of 270 gives 47. The extra point is the exact end: a
  // sweep of 10 yields the angles 0, 6 and 10. When the sweep is a multiple of 6, the last two
  // points coincide.
  const int n = int(steps) + 2;
  const double direction = sweep < 0 ? -1.0 : 1.0;
  const double first = start * kRadiansPerDegree;
  for (int i = 0; i < n; ++i) {
    const double angle = i == n - 1 ? (start + sweep) * kRadiansPerDegree : first + i * kStep * direction;
    // Counting goes on when the buffer is full, which is how the caller learns the size it needs.
    if (*count < capacity) {
      points[*count].x = std::trunc(cx + ax * std::cos(angle));
      points[*count].y = std::trunc(cy + ay * std::sin(angle));
    }
    ++*count;
  }
}

int BuildCloudRectangle(double x1, double y1, double x2, double y2, MarkupPoint* points, int capacity) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const double w = x2 - x1, h = y2 - y1;
  // Written as a negation so that NaN corners fail as well as empty boxes.
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return 0;
  // `ax` and `ay` are puff radii, while `nx` and `ny` count radii along a side, two to a puff.
  // Eight radii across means four puffs, the starting guess.
  double ax = w / 8, nx = 8;
  double ny = std::trunc(h / ax);
  if (!(ny <= kMaxCloudSteps)) return 0;
  // An odd count would leave half a puff, so it is raised to even. A box of 160 by 100 has ax = 20
  // and ny = 5, which becomes 6, and ay is then 100 / 6.
  if (std::fmod(ny, 2) != 0) ++ny;
  // Low, wide boxes are sized from the height instead. For 210 by 60 the first guess gives ny = 2;
  // ax becomes 10, nx 21 and then 22, and ax shrinks to 210 / 22 so that the puffs fill the width.
  if (ny < 6) {
    ax = h / 6;
    ny = 6;
    nx = std::trunc(w / ax);
    if (!(nx <= kMaxCloudSteps)) return 0;
    if (std::fmod(nx, 2) != 0) {
      ++nx;
      ax = w / nx;
    }
  }
  const double ay = h / ny;
  // The top row owns both of its corner puffs, so `down` leaves one out. The steps above guarantee
  // at least 4 puffs across and 2 down, so the first and last puff in a row differ.
  const int across = int(nx) / 2, down = int(ny) / 2 - 1;
  if (!points) capacity = 0;
  int count = 0;
  auto arc = [&](double cx, double cy, double start, double sweep) {
    AddCloudArc(cx, cy, ax, ay, start, sweep, points, &count, capacity);
  };
  for (int k = 0; k < across; ++k) {
    // With y pointing down, 90 degrees is the bottom, 180 the left and 270 the top. Middle puffs
    // show their upper half, and the corner ones sweep 270 degrees to turn around the corner.
    const double start = k == 0 ? 90 : 180, sweep = k == 0 || k == across - 1 ? 270 : 180;
    arc(x1 + (2 * k + 1) * ax, y1 + ay, start, sweep);
  }
  // The outline runs clockwise: down the right side, back along the bottom, up the left. The order
  // must hold, because each arc starts where the previous one ended, apart from truncation. The
  // last puff here is the bottom right corner.
  for (int k = 0; k < down; ++k) arc(x1 + (2 * across - 1) * ax, y1 + (2 * k + 3) * ay, 270, k == down - 1 ? 270 : 180);
  for (int k = 0; k < across - 1; ++k) arc(x1 + (2 * across - 3 - 2 * k) * ax, y2 - ay, 0, k == across - 2 ? 270 : 180);
  // The last arc ends where the first puff of the top row began, which closes the outline. For 160
  // by 100 this makes 10 puffs and 380 points.
  for (int k = 0; k < down - 1; ++k) arc(x1 + ax, y2 - (2 * k + 3) * ay, 90, 180);
  return count;
}

}  // namespace lumen::control
