// The creation of an element by mouse, one step per mouse event: each kind's points follow the
// pointer as rubber-band feedback over the saved view, and each step answers 1 while the gesture
// goes on, 0 when the element is complete and -1 when it is cancelled (or its points cannot grow).
// Also the insertion of a point into a polyline being edited.
#include <cmath>
#include <new>

#include "control/markup/markup_context.h"
#include "control/markup/markup_entity.h"
#include "ui/winuser.h"

namespace lumen::control {

namespace {

constexpr int16_t kLeftPress = 1, kLeftRelease = 2, kDoubleClick = 3;
constexpr int16_t kRightPress = 1;
constexpr int kDrawMode = 1, kRubberBandMode = 2;
constexpr size_t kLinkIcon = 3, kNoteIcon = 4;

}  // namespace

bool IsShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

// --- Shared steps ---

void CMarkupEntity::SaveBackground(HDC dc) const {
  if (!dc || !Context->BackgroundDC || Context->BackgroundSaveOff) return;
  BitBlt(Context->BackgroundDC, 0, 0, Context->ScreenWidth, Context->ScreenHeight, dc, 0, 0, SRCCOPY);
}

void CMarkupEntity::RestoreBackground(HDC dc) const {
  if (!dc || !Context->BackgroundDC) return;
  BitBlt(dc, 0, 0, Context->ScreenWidth, Context->ScreenHeight, Context->BackgroundDC, Context->BackgroundOffset.x,
         Context->BackgroundOffset.y, SRCCOPY);
}

// The element's own drawing is what the feedback shows; until elements draw themselves the view
// keeps only the restored picture, and the gesture's geometry is all a step changes.
void CMarkupEntity::ShowFeedback(const MarkupDocumentView&, HDC, int) {}

void CMarkupEntity::UpdateLastPoint() {
  Corner2 = DocPoint;
  if (IsShiftDown()) geometry::ConstrainToAxis(Corner1, &Corner2);
  if (!Points.empty()) Points.back() = Corner2;
}

bool CMarkupEntity::AppendPoint(size_t spare) {
  try {
    Points.reserve(Points.size() + 1 + spare);
    Points.push_back(Points.empty() ? Corner1 : Points.back());
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

void CMarkupEntity::TakeCurrentFont(const MarkupDocumentView& view) {
  Font = Context->CurFont;
  if (Context->PixelUnits) Font.lfHeight = static_cast<LONG>(std::trunc(view.ViewLengthToMarkup(Font.lfHeight)));
}

MarkupPoint CMarkupEntity::IconBox(const MarkupDocumentView& view, size_t bitmap, int width, int height) const {
  BITMAP info{};
  if (HBITMAP icon = Context->Bitmaps[bitmap]; icon && GetObject(icon, sizeof info, &info) == sizeof info)
    width = info.bmWidth, height = info.bmHeight;
  return {std::trunc(view.ViewLengthToMarkup(width + 4)), std::trunc(view.ViewLengthToMarkup(height + 4)), 0.0};
}

int16_t CMarkupEntity::ContinueCreate(const MarkupDocumentView& view, HDC dc, int16_t state, int16_t event,
                                      int16_t right) {
  switch (Type) {
    case markup_type::kFreehand:
      return TrackFreehand(view, dc, event, state);
    case markup_type::kPolyline:
      return TrackPolyline(view, dc, event, right, state);
    case markup_type::kShape:
      return TrackShape(view, dc, event, right, state);
    case markup_type::kArrow:
      return TrackArrowOrDimension(view, dc, event, right, state);
    case markup_type::kText:
      return TrackText(view, dc, event, right, state);
    case markup_type::kLinkIcon:
      return PlaceLinkIcon(view, dc);
    case markup_type::kSelectionFrame:
      return TrackSelectionFrame(view, dc, event, state);
    case markup_type::kPointMark:
      return PlacePointMark(view, dc);
    default:
      return -1;
  }
}

// --- Strokes and polylines ---

int16_t CMarkupEntity::TrackFreehand(const MarkupDocumentView& view, HDC dc, int16_t event, int16_t state) {
  if (state == 0 && event == kLeftPress) {
    SaveBackground(dc);
    Corner1 = DocPoint;
    Points.clear();
    if (!AppendPoint(0) || !AppendPoint(0)) return -1;
    UpdateLastPoint();
    ShowFeedback(view, dc, kDrawMode);
    return 1;
  }
  if (state == 1 && event != kLeftRelease) {
    if (!AppendPoint(0)) return -1;
    UpdateLastPoint();
    ShowFeedback(view, dc, kDrawMode);  // the stroke grows over itself
    return 1;
  }
  return 0;
}

int16_t CMarkupEntity::TrackPolyline(const MarkupDocumentView& view, HDC dc, int16_t event, int16_t right,
                                     int16_t state) {
  TakeCurrentFont(view);
  const bool sketch = SubType == markup_subtype::kSketch;
  if (state == 0) {
    if (event != kLeftPress) return -1;
    SaveBackground(dc);
    Corner1 = DocPoint;
    Points.clear();
    // Beyond a sketch's first point, the rubber point that follows the pointer.
    if (!AppendPoint(0) || (!sketch && !AppendPoint(0))) return -1;
    UpdateLastPoint();
    if (!sketch) ShowFeedback(view, dc, kDrawMode);
    return 1;
  }
  if (sketch) {
    if (event == kLeftRelease) return 0;
    // The last point follows the pointer and is then repeated: each event adds the pointer once.
    UpdateLastPoint();
    if (!AppendPoint(0)) return -1;
    UpdateLastPoint();
    Corner1 = Corner2;
    ShowFeedback(view, dc, kDrawMode);
    return 1;
  }
  if (right == kRightPress || event == kDoubleClick) return FinishPolyline(view, dc);
  RestoreBackground(dc);
  UpdateLastPoint();
  if (event == kLeftPress) {
    // The vertex stays; a new rubber point starts one unit off it so that the two never coincide.
    if (!AppendPoint(1)) return -1;
    Corner1 = Corner2;
    DocPoint.x += 1, DocPoint.y += 1;
    UpdateLastPoint();
  }
  UpdateMeasureText(view);
  ShowFeedback(view, dc, kDrawMode);
  return 1;
}

int16_t CMarkupEntity::FinishPolyline(const MarkupDocumentView& view, HDC dc) {
  RestoreBackground(dc);
  if (!Points.empty()) Points.pop_back();  // the rubber point
  const size_t count = Points.size();
  const size_t least = SubType == markup_subtype::kAreaMeasure || Alternative != markup_fill::kOpen ? 3 : 2;
  if (count < least) {
    Points.clear();
    return 0;
  }
  // A curve runs through pairs of control points after its start, so its count stays odd.
  if (SubType == markup_subtype::kCurve && count % 2 == 0) Points.pop_back();
  UpdateMeasureText(view);
  ShowFeedback(view, dc, kDrawMode);
  return 0;
}

// --- Boxes: shapes, arrows and dimensions, texts, icons, frames and marks ---

int16_t CMarkupEntity::TrackShape(const MarkupDocumentView& view, HDC dc, int16_t event, int16_t right,
                                  int16_t state) {
  if (state == 0 && event == kLeftPress) {
    SaveBackground(dc);
    Corner1 = Corner2 = DocPoint;
    Rotation = Context->CurRotation;
    ShowFeedback(view, dc, kDrawMode);
    return 1;
  }
  if (state != 1 || event == kLeftPress) return 0;  // the next press places the shape
  RestoreBackground(dc);
  if (right == kRightPress) return -1;
  Corner2 = DocPoint;
  Rotation = Context->CurRotation;
  if (IsShiftDown()) Corner2.y = Corner1.y + (Corner2.x - Corner1.x);
  ShowFeedback(view, dc, kDrawMode);
  return 1;
}

int16_t CMarkupEntity::TrackArrowOrDimension(const MarkupDocumentView& view, HDC dc, int16_t event, int16_t right,
                                             int16_t state) {
  TakeCurrentFont(view);
  if (state == 0 && event == kLeftPress) {
    SaveBackground(dc);
    Corner1 = Corner2 = DocPoint;
    UpdateMeasureText(view);
    ShowFeedback(view, dc, kDrawMode);
    return 1;
  }
  if (state != 1 || event == kLeftPress) return 0;
  RestoreBackground(dc);
  if (right == kRightPress) return -1;
  Corner2 = DocPoint;
  if (IsShiftDown()) geometry::ConstrainToAxis(Corner1, &Corner2);
  UpdateMeasureText(view);
  ShowFeedback(view, dc, kDrawMode);
  return 1;
}

int16_t CMarkupEntity::TrackText(const MarkupDocumentView& view, HDC dc, int16_t event, int16_t right,
                                 int16_t state) {
  if (Context->CurText.empty()) return -1;
  try {
    Text = Context->CurText;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  TakeCurrentFont(view);
  Rotation = Context->CurRotation;
  if (state == 0 && event == kLeftPress) {
    SaveBackground(dc);
    Corner1 = DocPoint;
    const MarkupPoint box = IconBox(view, kNoteIcon, 32, 32);
    Corner2 = {Corner1.x + box.x, Corner1.y + box.y, Corner1.z};
    ShowFeedback(view, dc, kDrawMode);
    return SubType == markup_subtype::kCallout ? 1 : 0;  // the others are placed with one click
  }
  if (state != 1 || event == kLeftPress) return 0;
  RestoreBackground(dc);
  if (right == kRightPress) return -1;
  Corner1 = DocPoint;  // a callout's first corner follows the pointer until the next press
  ShowFeedback(view, dc, kDrawMode);
  return 1;
}

int16_t CMarkupEntity::PlaceLinkIcon(const MarkupDocumentView& view, HDC dc) {
  const MarkupPoint box = IconBox(view, kLinkIcon, 16, 15);
  Corner2 = {Corner1.x + box.x, Corner1.y + box.y, Corner1.z};
  try {
    Text = Context->CurText;  // the link target, which may be empty
  } catch (const std::bad_alloc&) {
    return -1;
  }
  ShowFeedback(view, dc, kDrawMode);
  return 0;
}

// The frame lies in view pixels: what it selects is found on the screen.
int16_t CMarkupEntity::TrackSelectionFrame(const MarkupDocumentView& view, HDC dc, int16_t event, int16_t state) {
  if (state == 0 && event == kLeftPress) {
    SaveBackground(dc);
    Corner1 = Corner2 = RawPoint;
    Rotation = 0;
    ShowFeedback(view, dc, kRubberBandMode);
    return 1;
  }
  RestoreBackground(dc);
  if (state != 1 || event == kLeftRelease) return 0;
  Corner2 = RawPoint;
  ShowFeedback(view, dc, kRubberBandMode);
  return 1;
}

int16_t CMarkupEntity::PlacePointMark(const MarkupDocumentView& view, HDC dc) {
  double size = Context->CurWidth;
  if (Context->PixelUnits) size = std::trunc(view.ViewLengthToMarkup(size));
  const double half = std::trunc(size / 2);
  Corner1 = {DocPoint.x - half, DocPoint.y - half, DocPoint.z};
  Corner2 = {Corner1.x + size, Corner1.y + size, Corner1.z};
  ShowFeedback(view, dc, kDrawMode);
  return 0;
}

// --- Point insertion ---

int16_t CMarkupEntity::InsertPoint(const MarkupDocumentView& view, HDC dc, int32_t position, const MarkupPoint& q) {
  RestoreBackground(dc);
  try {
    Points.reserve(Points.size() + 2);
  } catch (const std::exception&) {
    return -1;
  }
  const size_t count = static_cast<size_t>(PointCount());
  size_t at = count;
  if (position == 0) {
    const bool closed = Alternative != markup_fill::kOpen;
    // Segment i runs from point i to the next one; a closed outline's last one back to its start.
    const size_t segments = count == 0 ? 0 : closed ? count : count - 1;
    double best = 1e13;
    size_t nearest = segments;
    for (size_t i = 0; i < segments; ++i) {
      const MarkupPoint& a = Points[i];
      const MarkupPoint& b = Points[(i + 1) % count];
      const double d = geometry::PointSegmentDistance(q.x, q.y, a.x, a.y, b.x, b.y);
      if (d < best) best = d, nearest = i;
    }
    if (nearest < segments) {
      if (!closed && nearest == 0) at = 0;
      else if (!closed && nearest == segments - 1) at = count;
      else at = nearest + 1;
    }
  } else if (position == 1) {
    at = 0;
  } else if (position != 2) {
    UpdateMeasureText(view);
    ShowFeedback(view, dc, kDrawMode);
    return 1;
  }
  Points.insert(Points.begin() + static_cast<std::ptrdiff_t>(at), q);
  Corner1 = Corner2 = q;
  UpdateMeasureText(view);
  ShowFeedback(view, dc, kDrawMode);
  return 1;
}

}  // namespace lumen::control
