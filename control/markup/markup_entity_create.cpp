// The mouse gestures that make elements, one step per event: the selection frame's rubber band,
// shapes, arrows and dimensions, freehand strokes, polylines, point marks, and texts, notes and link
// icons from the context's current text.
//
// Each step answers 1 while the gesture goes on, 0 when the element is finished and -1 when it is
// abandoned. Feedback is erased by copying the clean background back over the view.
#include <cmath>

#include "control/markup/markup_entity.h"
#include "control/markup/markup_user_set.h"
#include "ui/winuser.h"

namespace lumen::control {

namespace {

constexpr int16_t kLeftPress = 1, kLeftRelease = 2, kDoubleClick = 3;
constexpr int16_t kRightPress = 1;


void SaveBackground(const CMarkupEntity& e, HDC dc) {
  if (!dc) return;
  const CMarkupContext* c = e.Context;
  CMarkupUserSet::CopyDCToBackground(e.Context, dc, MarkupPoint{},
                                     MarkupPoint{double(c->ScreenWidth), double(c->ScreenHeight)});
}

void Restore(const CMarkupEntity& e, HDC dc) {
  if (dc) CMarkupUserSet::CopyBackgroundToDC(e.Context, dc, 0, 0);
}

// Corner2 follows the mouse (on an axis while Shift is held) and becomes the last point.
void UpdateLastPoint(CMarkupEntity& e) {
  e.Corner2 = e.DocPoint;
  if (ShiftHeld()) geometry::ConstrainToAxis(e.Corner1, &e.Corner2);
  if (!e.Points.empty()) e.Points.back() = e.Corner2;
}

int16_t TrackSelectionFrame(CMarkupEntity& e, HDC dc, int16_t state, int16_t event) {
  if (state == 0 && event == kLeftPress) {
    SaveBackground(e, dc);
    e.Corner1 = e.Corner2 = e.RawPoint;
    e.Rotation = 0;
    e.Draw(dc, 2);
    return 1;
  }
  Restore(e, dc);
  if (state == 1 && event != kLeftRelease) {
    e.Corner2 = e.RawPoint;
    e.Draw(dc, 2);
    return 1;
  }
  return 0;
}

int16_t TrackShape(CMarkupEntity& e, const MarkupDocumentView& view, HDC dc, int16_t state, int16_t event,
                   int16_t flags) {
  const bool arrow = e.Type == markup_type::kArrow;
  if (arrow) e.TakeCurrentFont(view);
  if (state == 0 && event == kLeftPress) {
    SaveBackground(e, dc);
    e.Corner1 = e.Corner2 = e.DocPoint;
    if (arrow) e.UpdateMeasureText(view);
    else e.Rotation = e.Context->CurRotation;
    e.Draw(dc, 1);
    return 1;
  }
  if (state == 0) return -1;
  if (flags == kRightPress) {
    Restore(e, dc);
    return -1;
  }
  if (event == kLeftPress) return 0;
  Restore(e, dc);
  e.Corner2 = e.DocPoint;
  if (arrow) {
    if (ShiftHeld()) geometry::ConstrainToAxis(e.Corner1, &e.Corner2);
    e.UpdateMeasureText(view);
  } else {
    e.Rotation = e.Context->CurRotation;
    if (ShiftHeld()) e.Corner2.y = e.Corner1.y + (e.Corner2.x - e.Corner1.x);
  }
  e.Draw(dc, 1);
  return 1;
}

int16_t TrackFreehand(CMarkupEntity& e, HDC dc, int16_t state, int16_t event) {
  if (state == 0 && event == kLeftPress) {
    SaveBackground(e, dc);
    e.Corner1 = e.DocPoint;
    e.Points.assign(2, e.Corner1);
    UpdateLastPoint(e);
    e.Draw(dc, 1);
    return 1;
  }
  if (state == 1 && event != kLeftRelease) {
    e.Points.push_back(e.Points.back());
    UpdateLastPoint(e);
    e.Draw(dc, 1);
    return 1;
  }
  return 0;
}

int16_t TrackPolyline(CMarkupEntity& e, const MarkupDocumentView& view, HDC dc, int16_t state, int16_t event,
                      int16_t flags) {
  e.TakeCurrentFont(view);
  const bool sketch = e.SubType == markup_subtype::kSketch;
  if (state == 0 && event == kLeftPress) {
    SaveBackground(e, dc);
    e.Corner1 = e.DocPoint;
    e.Points.assign(sketch ? 1 : 2, e.Corner1);
    UpdateLastPoint(e);
    if (!sketch) e.Draw(dc, 1);
    return 1;
  }
  if (state == 0) return -1;
  if (sketch) {
    if (event == kLeftRelease) return 0;
    UpdateLastPoint(e);
    e.Points.push_back(e.Corner2);
    UpdateLastPoint(e);
    e.Corner1 = e.Corner2;
    e.Draw(dc, 1);
    return 1;
  }
  Restore(e, dc);
  if (flags == kRightPress || event == kDoubleClick) {
    e.Points.pop_back();
    const size_t needed = e.SubType == markup_subtype::kAreaMeasure || e.Alternative != 0 ? 3 : 2;
    if (e.Points.size() < needed) {
      e.Points.clear();
      return 0;
    }
    if (e.SubType == markup_subtype::kCurve && e.Points.size() % 2 == 0) e.Points.pop_back();
    e.UpdateMeasureText(view);
    e.Draw(dc, 1);
    return 0;
  }
  UpdateLastPoint(e);
  if (event == kLeftPress) {
    // The vertex is fixed; the new rubber point starts one unit off it.
    e.Points.push_back(e.Corner2);
    e.Corner1 = e.Corner2;
    e.DocPoint.x += 1, e.DocPoint.y += 1;
    UpdateLastPoint(e);
  }
  e.UpdateMeasureText(view);
  e.Draw(dc, 1);
  return 1;
}

int16_t PlacePointMark(CMarkupEntity& e, const MarkupDocumentView& view, HDC dc) {
  double size = e.Context->CurWidth;
  if (e.Context->PixelUnits) size = static_cast<int32_t>(view.ViewLengthToMarkup(size));
  const double half = static_cast<int32_t>(size / 2);
  e.Corner1 = {e.DocPoint.x - half, e.DocPoint.y - half, e.DocPoint.z};
  e.Corner2 = {e.Corner1.x + size, e.Corner1.y + size, e.DocPoint.z};
  e.Draw(dc, 1);
  return 0;
}


// The size of an icon of the context (a Bitmaps index, or width x height where it has none) with a
// margin of 4 pixels, in whole markup lengths.
MarkupPoint IconBox(const CMarkupEntity& e, const MarkupDocumentView& view, size_t bitmap, int width, int height) {
  BITMAP info{};
  if (HBITMAP icon = e.Context->Bitmaps[bitmap]; icon && GetObject(icon, sizeof info, &info) == sizeof info)
    width = info.bmWidth, height = info.bmHeight;
  return {std::trunc(view.ViewLengthToMarkup(width + 4)), std::trunc(view.ViewLengthToMarkup(height + 4)), 0.0};
}

constexpr size_t kLinkIcon = 3, kNoteIcon = 4;

// A text, callout or note with the current text: one click places it; a callout's first corner then
// follows the pointer to the next press.
int16_t TrackText(CMarkupEntity& e, const MarkupDocumentView& view, HDC dc, int16_t state, int16_t event,
                  int16_t flags) {
  if (e.Context->CurText.empty()) return -1;
  e.Text = e.Context->CurText;
  e.TakeCurrentFont(view);
  e.Rotation = e.Context->CurRotation;
  if (state == 0 && event == kLeftPress) {
    SaveBackground(e, dc);
    e.Corner1 = e.DocPoint;
    const MarkupPoint box = IconBox(e, view, kNoteIcon, 32, 32);
    e.Corner2 = {e.Corner1.x + box.x, e.Corner1.y + box.y, e.Corner1.z};
    e.Draw(dc, 1);
    return e.SubType == markup_subtype::kCallout ? 1 : 0;
  }
  if (state != 1 || event == kLeftPress) return 0;
  Restore(e, dc);
  if (flags == kRightPress) return -1;
  e.Corner1 = e.DocPoint;
  e.Draw(dc, 1);
  return 1;
}

// A link icon at the click point, its target the current text (which may be empty).
int16_t PlaceLinkIcon(CMarkupEntity& e, const MarkupDocumentView& view, HDC dc) {
  const MarkupPoint box = IconBox(e, view, kLinkIcon, 16, 15);
  e.Corner2 = {e.Corner1.x + box.x, e.Corner1.y + box.y, e.Corner1.z};
  e.Text = e.Context->CurText;
  e.Draw(dc, 1);
  return 0;
}

}  // namespace

int16_t CMarkupEntity::ContinueCreate(const MarkupDocumentView& view, HDC dc, int16_t state, int16_t event,
                                      int16_t flags) {
  switch (Type) {
    case markup_type::kSelectionFrame:
      return TrackSelectionFrame(*this, dc, state, event);
    case markup_type::kShape:
    case markup_type::kArrow:
      return TrackShape(*this, view, dc, state, event, flags);
    case markup_type::kFreehand:
      return TrackFreehand(*this, dc, state, event);
    case markup_type::kPolyline:
      return TrackPolyline(*this, view, dc, state, event, flags);
    case markup_type::kPointMark:
      return PlacePointMark(*this, view, dc);
    case markup_type::kText:
      return TrackText(*this, view, dc, state, event, flags);
    case markup_type::kLinkIcon:
      return PlaceLinkIcon(*this, view, dc);
    default:
      return -1;
  }
}

int CMarkupEntity::InsertPoint(HDC dc, int position, const MarkupPoint& point) {
  if (dc && Owner) CMarkupUserSet::CopyBackgroundToDC(Context, dc, 0, 0);
  std::vector<MarkupPoint> outline(Outline().begin(), Outline().end());
  size_t at = outline.size();
  if (position == 1) {
    at = 0;
  } else if (position == 0 && outline.size() >= 2) {
    // The nearest segment, the closing one too for a closed outline; the first of equal ones.
    const bool closed = Alternative != 0;
    const size_t segments = outline.size() - 1 + (closed ? 1 : 0);
    double nearest = 1e13;
    size_t best = 0;
    for (size_t i = 0; i < segments; ++i) {
      const MarkupPoint& a = outline[i];
      const MarkupPoint& b = outline[(i + 1) % outline.size()];
      const double d = geometry::PointSegmentDistance(point.x, point.y, a.x, a.y, b.x, b.y);
      if (d < nearest) nearest = d, best = i;
    }
    if (!closed && best == 0) at = 0;
    else if (!closed && best == segments - 1) at = outline.size();
    else at = best + 1;
  } else if (position != 2 && position != 0) {
    return 1;
  }
  outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(at), point);
  SetOutline(outline);
  Corner1 = Corner2 = point;
  UpdateMeasureText(DocumentViewOf(*this));
  if (dc) Draw(dc, 1);
  return 1;
}

void CMarkupEntity::TakeCurrentFont(const MarkupDocumentView& view) {
  Font = Context->CurFont;
  if (Context->PixelUnits) Font.lfHeight = static_cast<LONG>(std::trunc(view.ViewLengthToMarkup(Font.lfHeight)));
}

}  // namespace lumen::control
