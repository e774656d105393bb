// Element operations the user sets rely on, kept small until the element gets its own files: the
// record's copy and deletion marks, creation of the selection frame, shapes, freehand strokes and
// polylines, the edit steps, the derived extent and the geometry the hit tests use. Drawing itself
// (mode 1 and up) puts nothing on the device context yet.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/markup/markup_user_set.h"
#include "kernel/system_time.h"

namespace lumen::control {

namespace {

constexpr int16_t kLeftPress = 1, kLeftRelease = 2, kRightPress = 1;

CMarkupManager* DocumentOf(const CMarkupEntity* e) { return e->Owner ? e->Owner->Document : nullptr; }

bool Is3D(const CMarkupEntity* e) {
  const CMarkupManager* d = DocumentOf(e);
  return d && d->Is3D;
}

double PixelLength(const CMarkupEntity* e, double pixels) {
  const CMarkupManager* d = DocumentOf(e);
  return d ? d->PixelsToLength(pixels) : pixels;
}

}  // namespace

CMarkupEntity::CMarkupEntity(CMarkupUserSet* owner, CMarkupContext* context)
    : Context(context), Owner(owner), Handle(0), Font(DefaultMarkupFont()) {
  Layer = context->CurLayer;
  Color = context->CurColor;
  Rotation = context->CurRotation;
  Width = context->CurWidth;
  if (CMarkupManager* active = context->ActiveManager()) Handle = active->NextHandle++;
  if (CMarkupManager* d = DocumentOf(this)) {
    Layout = d->LayoutName;
    View = d->ViewName;
  }
  GetSystemTime(&Created);
  CreatedBy = context->UserName;
  Revision = 1;
}

void CMarkupEntity::CopyFrom(const CMarkupEntity* s) {
  Owner = s->Owner;
  Version = s->Version, Type = s->Type, SubType = s->SubType, Alternative = s->Alternative;
  Marker = s->Marker, Color = s->Color, Layer = s->Layer, Width = s->Width, Rotation = s->Rotation;
  Font = s->Font, LineStyle = s->LineStyle, Flags = s->Flags;
  Corner1 = s->Corner1, Corner2 = s->Corner2, Points = s->Points, WorkPoints = s->WorkPoints;
  Text = s->Text, TextLength = s->TextLength, Hyperlink = s->Hyperlink, EntityName = s->EntityName;
  Layout = s->Layout, View = s->View, CreatedBy = s->CreatedBy;
  SymbolName = s->SymbolName, LibraryName = s->LibraryName, SymbolID = s->SymbolID;
  SymbolDescription = s->SymbolDescription, SymbolLink = s->SymbolLink, StampText = s->StampText;
  Data = s->Data;
  Created = s->Created, Modified = s->Modified, DeletedTime = s->DeletedTime;
  ModifiedBy = s->ModifiedBy, DeletedBy = s->DeletedBy, Revision = s->Revision;
  CustomData = s->CustomData, HasCustomData = s->HasCustomData;
  IsDeleted = s->IsDeleted, Hidden = s->Hidden, Associated = s->Associated;
  Selected = s->Selected, WasSelected = s->WasSelected;
  Bounds = s->Bounds, LabelBox = s->LabelBox, Centre = s->Centre, LabelPosition = s->LabelPosition;
}

void CMarkupEntity::ReleaseData() {
  Text.clear();
  TextLength = 0;
  Points.clear();
  Data.clear();
}

void CMarkupEntity::MarkDeleted(std::string_view user) {
  IsDeleted = 1;
  GetSystemTime(&DeletedTime);
  DeletedBy = user;
}

void CMarkupEntity::Undelete() {
  IsDeleted = 0;
  DeletedTime = {};
  DeletedBy.clear();
}

void CMarkupEntity::SetText(std::string_view text, bool countTerminator) {
  Text = text;
  TextLength = static_cast<int32_t>(Text.size()) + (countTerminator ? 1 : 0);
}

void CMarkupEntity::SetPoints(const MarkupPoint* points, int count) { Points.assign(points, points + count); }

int16_t CMarkupEntity::BeginCreate(HDC, int16_t state, int16_t event, int16_t flags, const MarkupPoint& pixel) {
  RawPoint = pixel;
  CMarkupManager* d = DocumentOf(this);
  DocPoint = d && !d->Is3D ? d->PixelsToMarkup(pixel) : pixel;
  Type = Context->ToolType, SubType = Context->ToolSubType, Alternative = Context->ToolAlternative;
  Layer = Context->CurLayer, Color = Context->CurColor, Marker = Context->CurMarker;
  const double width = Type == 1 ? PixelLength(this, Context->FreehandWidth)
                                 : Context->PixelUnits ? PixelLength(this, Context->CurWidth) : Context->CurWidth;
  Width = std::max(width, 1.0);
  const bool start = state == 0 && event == kLeftPress;
  switch (Type) {
    case 10:  // the rubber band, in view pixels
      if (start) {
        Corner1 = Corner2 = RawPoint;
        Rotation = 0;
        return 1;
      }
      if (state == 1 && event != kLeftRelease) {
        Corner2 = RawPoint;
        return 1;
      }
      return 0;
    case 3:
      if (start) {
        Corner1 = Corner2 = DocPoint;
        Rotation = Context->CurRotation;
        return 1;
      }
      if (state == 0) return -1;
      if (flags == kRightPress) return -1;
      if (event == kLeftPress) return 0;
      Corner2 = DocPoint;
      return 1;
    case 1:
    case 2:
      if (start) {
        Corner1 = Corner2 = DocPoint;
        Points.assign(Type == 2 && SubType == 0 ? 1 : 2, DocPoint);
        return 1;
      }
      if (state == 0) return -1;
      if (Type == 1 || SubType == 0) {
        if (event == kLeftRelease) return 0;
        Points.push_back(DocPoint);
        return 1;
      }
      if (flags == kRightPress || event == 3) {
        Points.pop_back();
        if (Points.size() < (Alternative ? 3u : 2u)) Points.clear();
        return 0;
      }
      Points.back() = DocPoint;
      if (event == kLeftPress) Points.push_back(DocPoint);
      return 1;
    case 12:
      Corner1 = {DocPoint.x - 2, DocPoint.y - 2, 0.0};
      Corner2 = {Corner1.x + 5, Corner1.y + 5, 0.0};
      return 0;
    default:
      return 0;
  }
}

void CMarkupEntity::ApplyEdit(int32_t pointMode, int32_t handle, int32_t startAngle, const MarkupPoint& from,
                              const MarkupPoint& to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const bool anchoredText = Type == 5 && (SubType == 0 || SubType == 1);
  if (pointMode) {
    if (Type == 4) {
      if (handle == 0) Corner1 = to;
      if (handle == 1) Corner2 = to;
      return;
    }
    MarkupPoint target = to;
    if (Rotation) RotatePointDegrees(360 - Rotation, Centre, &target);
    if (handle >= 0 && handle < static_cast<int>(Points.size())) Points[handle] = target;
    return;
  }
  switch (handle) {
    case 1: {
      int angle = AngleToPoint(Centre, to);
      int rotation = Rotation + angle - startAngle;
      while (rotation < 0) rotation += 360;
      while (rotation > 360) rotation -= 360;
      Rotation = static_cast<int16_t>(rotation);
      break;
    }
    case 2:
      if (anchoredText)
        Font.lfHeight = std::max<LONG>(1, Font.lfHeight + static_cast<LONG>(dy));
      else
        Corner2 = to;
      break;
    case 4:
      if (Type == 10) break;
      Corner1.x += dx, Corner1.y += dy;
      if (!anchoredText) Corner2.x += dx, Corner2.y += dy;
      for (MarkupPoint& p : Points) p.x += dx, p.y += dy;
      break;
    default:
      break;
  }
}

int CMarkupEntity::Draw(HDC, int) {
  if (IsDeleted || Hidden || Type == 0) return 0;
  const bool visible = !Context->MarkupOff && Layer >= 0 && Layer < CMarkupContext::kLayerCount &&
                       Context->LayerVisible[Layer] && (!Owner || Owner->Visible);
  if (!visible && Type != 10) return 0;
  // The extent of the outline, grown by half the line width and two pixels as drawing grows it.
  std::vector<MarkupPoint> outline = Points;
  if (outline.empty() || (Type != 1 && Type != 2)) outline = {Corner1, Corner2};
  MarkupPoint low = outline[0], high = outline[0];
  for (const MarkupPoint& p : outline) {
    low.x = std::min(low.x, p.x), low.y = std::min(low.y, p.y);
    high.x = std::max(high.x, p.x), high.y = std::max(high.y, p.y);
  }
  Centre.x = (low.x + high.x) / 2, Centre.y = (low.y + high.y) / 2;
  if (!Is3D(this)) {
    const double grow = (Alternative != 2 && Type != 10 ? Width / 2 : 0.0) + PixelLength(this, 2.0);
    low.x -= grow, low.y -= grow, high.x += grow, high.y += grow;
  }
  Bounds = {low, high};
  return 1;
}

int CMarkupEntity::InsertPoint(HDC, int, const MarkupPoint& point) {
  Points.push_back(point);
  Corner1 = Corner2 = point;
  return 1;
}

int CMarkupEntity::PasteFromClipboard() { return 0; }

int CMarkupEntity::SetSymbolPicture(int, int, int, HENHMETAFILE) { return 0; }

int CMarkupEntity::SetStampPicture(int, int, int, HENHMETAFILE) { return 0; }

void CMarkupEntity::RotatePointDegrees(int degrees, const MarkupPoint& centre, MarkupPoint* point) const {
  if (degrees == 0) return;
  const double a = degrees * 0.017453292519943295;
  const double dx = point->x - centre.x, dy = point->y - centre.y;
  point->x = std::trunc(dx * std::cos(a) - dy * std::sin(a)) + centre.x;
  point->y = std::trunc(dx * std::sin(a) + dy * std::cos(a)) + centre.y;
}

void CMarkupEntity::GetRotatedExtent(MarkupPoint box[2]) const {
  MarkupPoint corners[4] = {{Bounds[0].x, Bounds[0].y, 0},
                            {Bounds[1].x, Bounds[0].y, 0},
                            {Bounds[1].x, Bounds[1].y, 0},
                            {Bounds[0].x, Bounds[1].y, 0}};
  box[0] = box[1] = Bounds[0];
  for (int i = 0; i < 4; ++i) {
    RotatePointDegrees(Rotation, Centre, &corners[i]);
    if (i == 0) box[0].x = box[1].x = corners[0].x, box[0].y = box[1].y = corners[0].y;
    box[0].x = std::min(box[0].x, corners[i].x), box[0].y = std::min(box[0].y, corners[i].y);
    box[1].x = std::max(box[1].x, corners[i].x), box[1].y = std::max(box[1].y, corners[i].y);
  }
}

void CMarkupEntity::GetViewExtent(MarkupPoint box[2]) const {
  GetRotatedExtent(box);
  const CMarkupManager* d = DocumentOf(this);
  if (!d || d->Is3D) return;
  const MarkupPoint a = d->MarkupToPixels(box[0]), b = d->MarkupToPixels(box[1]);
  box[0] = {std::min(a.x, b.x), std::min(a.y, b.y), 0.0};
  box[1] = {std::max(a.x, b.x), std::max(a.y, b.y), 0.0};
}

int CMarkupEntity::PointInPolygon(int count, const MarkupPoint* v, const MarkupPoint& p) const {
  int inside = 0;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    if ((v[i].y <= p.y && p.y < v[j].y && (p.x - v[i].x) * (v[j].y - v[i].y) < (p.y - v[i].y) * (v[j].x - v[i].x)) ||
        (v[j].y <= p.y && p.y < v[i].y && (p.y - v[i].y) * (v[j].x - v[i].x) < (p.x - v[i].x) * (v[j].y - v[i].y)))
      inside = !inside;
  }
  return inside;
}

int CMarkupEntity::AngleToPoint(const MarkupPoint& c, const MarkupPoint& p) const {
  if (p.x == c.x) return p.y > c.y ? 180 : 0;
  if (p.y == c.y) return p.x >= c.x ? 90 : 270;
  double base, a, d;
  if (p.y < c.y && p.x > c.x) {
    base = 0, a = p.x - c.x, d = (c.y - p.y) + a;
  } else if (p.y > c.y && p.x > c.x) {
    base = 90, a = p.y - c.y, d = (p.x - c.x) + a;
  } else if (p.y > c.y && p.x < c.x) {
    base = 180, a = c.x - p.x, d = (p.y - c.y) + a;
  } else {
    base = 270, a = c.y - p.y, d = (c.x - p.x) + a;
  }
  int angle = static_cast<int>(base);
  if (d > 0) angle += static_cast<int>(90 * a / d);
  while (angle < 0) angle += 360;
  while (angle > 359) angle -= 360;
  return angle;
}

}  // namespace lumen::control
