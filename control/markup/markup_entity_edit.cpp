// What changes an element: the start of its creation, one drag step of an edit, the fitting of a
// point read from an older file, and the filling of glyph outlines in the element's colour.
#include <cmath>
#include <vector>

#include "control/core/number_conversions.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_entity.h"
#include "ui/winuser.h"

namespace lumen::control {

bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

namespace {

// The foot of the perpendicular from p on the line through a and b, also where it misses the
// segment, so that the side the pointer is on decides a dimension offset's sign everywhere.
MarkupPoint Foot(const MarkupPoint& a, const MarkupPoint& b, const MarkupPoint& p) {
  MarkupPoint foot{};
  if (geometry::SegmentIntersection(a.x, a.y, b.x, b.y, p.x, p.y, p.x - (b.y - a.y), p.y + (b.x - a.x), &foot.x,
                                    &foot.y))
    return foot;
  const double l2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  const double u = l2 != 0 ? ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / l2 : 0.0;
  return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, 0.0};
}

}  // namespace

int16_t CMarkupEntity::BeginCreate(const MarkupDocumentView& view, HDC dc, int16_t state, int16_t event,
                                   int16_t flags, const MarkupPoint& point) {
  const CMarkupContext& c = *Context;
  RawPoint = point;
  DocPoint = view.IsThreeD() ? point : view.ViewToMarkup(point);
  double width = c.CurWidth;
  if (c.ToolType == markup_type::kFreehand) width = view.ViewLengthToMarkup(c.FreehandWidth);
  else if (c.PixelUnits) width = view.ViewLengthToMarkup(c.CurWidth);
  CurrentWidth = Width = width < 1.0 ? 1.0 : width;
  Type = c.ToolType, SubType = c.ToolSubType, Alternative = c.ToolAlternative;
  Layer = c.CurLayer, Color = c.CurColor, Marker = c.CurMarker, Font = c.CurFont, LineStyle = c.CurLineStyle;
  switch (Type) {
    case markup_type::kPicture:
    case markup_type::kToolOnly8:
    case markup_type::kToolOnly9:
    case markup_type::kPickTool:
      return 0;
    case markup_type::kLinkIcon:
      Corner1 = DocPoint;
      break;
    default:
      break;
  }
  return ContinueCreate(view, dc, state, event, flags);
}

void CMarkupEntity::ApplyEdit(const MarkupDocumentView& view, bool pointMode, int32_t handle, int32_t startAngle,
                              const MarkupPoint& from, const MarkupPoint& to) {
  double dx = to.x - from.x, dy = to.y - from.y;
  if (view.IsThreeD()) {
    const MarkupPoint a = view.ViewToMarkup(from), b = view.ViewToMarkup(to);
    dx = b.x - a.x, dy = b.y - a.y;
  }
  if (pointMode) {
    if (Type != markup_type::kArrow) EditPoint(handle, to);
    else if (!view.IsThreeD()) EditDimensionPoint(handle, to);
  } else {
    EditBox(handle, startAngle, from, to, dx, dy);
    if (handle != 2) return;
  }
  UpdateMeasureText(view);
}

void CMarkupEntity::EditPoint(int32_t handle, MarkupPoint to) {
  if (Rotation != 0) geometry::RotatePointDegrees(360 - Rotation, Centre, &to);
  if (handle >= 0 && handle < GetAllPointCount()) {
    Points[static_cast<size_t>(handle)] = to;
  } else if (Is(markup_type::kPolyline, markup_subtype::kAreaMeasure)) {
    AreaTextOffset = {to.x - Centre.x, to.y - Centre.y, to.z - Centre.z};
  }
}

void CMarkupEntity::EditDimensionPoint(int32_t handle, const MarkupPoint& to) {
  if (handle == 0 || handle == 1) {
    MarkupPoint& corner = handle == 0 ? Corner1 : Corner2;
    corner.x = to.x, corner.y = to.y;
    return;
  }
  MarkupPoint end = Corner2;
  if (SubType == markup_subtype::kHorizontal) end = {Corner2.x, Corner1.y, 0.0};
  if (SubType == markup_subtype::kVertical) end = {Corner1.x, Corner2.y, 0.0};
  const double distance = geometry::PointSegmentDistance(to.x, to.y, Corner1.x, Corner1.y, end.x, end.y);
  const MarkupPoint f = Foot(Corner1, end, to);
  const double dx = Corner1.x - Corner2.x, dy = Corner1.y - Corner2.y;
  bool negative;
  if (SubType == markup_subtype::kVertical) {
    negative = f.x > to.x;
  } else if (SubType == markup_subtype::kHorizontal) {
    negative = !(f.y >= to.y);
  } else if (std::fabs(dy) >= std::fabs(dx)) {
    negative = (f.x < to.x) != (Corner1.y < Corner2.y);
  } else {
    negative = (f.y > to.y) != (Corner1.x < Corner2.x);
  }
  DimensionOffset = negative ? -distance : distance;
}

void CMarkupEntity::EditBox(int32_t handle, int32_t startAngle, const MarkupPoint& from, MarkupPoint to, double dx,
                            double dy) {
  if (handle == 1) {
    int32_t rotation = Rotation + geometry::AngleToPoint(Centre, to) - startAngle;
    while (rotation < 0) rotation += 360;
    while (rotation > 360) rotation -= 360;
    Rotation = static_cast<int16_t>(rotation);
  } else if (handle == 2) {
    if (ShiftHeld()) to.y = from.y + std::trunc(dx);
    if (!IsAnchoredText()) {
      Corner2 = to;
      return;
    }
    // Heights are often stored negative (a character height); the drag changes the size either way
    // and never leaves less than one unit.
    const int32_t height = Font.lfHeight;
    const int64_t size = std::max<int64_t>(1, std::llabs(height) + static_cast<int64_t>(TruncToInt(dy)));
    const int32_t bounded = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
    Font.lfHeight = height < 0 ? -bounded : bounded;
  } else if (handle == 4) {
    if (Type == markup_type::kSelectionFrame) return;
    Corner1.x += dx, Corner1.y += dy;
    if (!IsAnchoredText()) Corner2.x += dx, Corner2.y += dy;
    for (MarkupPoint& p : Points) p.x += dx, p.y += dy;
  }
}

MarkupPoint CMarkupEntity::MapFromFileGeometry(const MarkupDocumentView& view, const MarkupFileFit& fit, double s,
                                               double ox, double oy, const MarkupPoint& point) {
  const double hs = fit.Scale, hox = fit.OrigoX, hoy = fit.OrigoY;
  const int32_t dirX = view.AxisX(), dirY = view.AxisY();
  double x, y;
  if (fit.Version > 0x3300) {
    x = s * (ox * dirX + point.x / hs - dirX * hox);
    y = s * (oy * dirY + point.y / hs - dirY * hoy);
  } else {
    const double in_y = dirY == -1 ? fit.PageHeight - point.y : point.y;
    x = s * (ox + point.x / hs + hox);
    y = s * (oy + hoy + in_y / hs);
    if (dirY == -1) y = view.HeightExtent() - y;
  }
  return {std::trunc(x), std::trunc(y), point.z};
}

void CMarkupEntity::FillOutline(const MarkupDocumentView& view, HDC dc, const MarkupPoint* points,
                                const int32_t* counts, int32_t polygons) {
  const COLORREF colour = Context->SingleColorMode ? Context->SingleColor : Color;
  SetROP2(dc, Marker ? HighlightRop(view.PageBackground()) : R2_COPYPEN);
  const LOGBRUSH solid{BS_SOLID, colour, 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 1, &solid, 0, nullptr);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  // Counts come with the outlines of a text; a negative one makes the whole set unusable.
  int64_t total = 0;
  for (int32_t i = 0; points && counts && i < polygons && total >= 0; ++i) total = counts[i] < 0 ? -1 : total + counts[i];
  POINT* device = points && polygons > 0 && total > 0 ? Context->Scratch.DevicePoints(static_cast<size_t>(total)) : nullptr;
  if (device) {
    for (int64_t i = 0; i < total; ++i) {
      MarkupPoint p = points[i];
      p.x += LabelPosition.x, p.y += LabelPosition.y;
      geometry::RotatePointDegrees(Rotation, Centre, &p);
      p = view.MarkupToView(p);
      device[i] = {TruncToInt(p.x), TruncToInt(p.y)};
    }
    const std::vector<INT> sizes(counts, counts + polygons);
    PolyPolygon(dc, device, sizes.data(), polygons);
  }
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

}  // namespace lumen::control
