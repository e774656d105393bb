// The user set's drawing: the two passes (what is not edited, then the selection and the creation
// over it), the selection frame, the clean background through which edit feedback is erased, and
// the snap mark.
#include <algorithm>
#include <cmath>

#include "control/markup/markup_user_set.h"

namespace lumen::control {

namespace {

// Edit feedback is erased by copying pixels back from a background picture instead of painting the
// elements again. During an edit by the active user, Draw with background 0 fills that picture
// from the target just before it paints the selection, so the target must already hold the result
// of the pass with background 1. RestoreRegion then copies back the area around the selection
// frame, whose geometry comes from ComputeSelectionFrame. The snap mark stands apart and keeps the
// pixels under it in its own small canvas.
int TruncTowardZero(double value) { return static_cast<int>(value); }

// A box in view pixels grown by `margin` on every side, copied from the background picture.
void CopyBoxFromBackground(CMarkupContext* context, HDC dc, const MarkupBox& box, int margin) {
  // Both edges are cut to whole pixels before they are subtracted: x from 10.7 to 30.2 with margin
  // 10 gives a start of 0 and a width of 40. Source and target use the same position, so both must
  // share one origin.
  const int x = TruncTowardZero(box.min.x) - margin, y = TruncTowardZero(box.min.y) - margin;
  const int width = TruncTowardZero(box.max.x) - TruncTowardZero(box.min.x) + 2 * margin;
  const int height = TruncTowardZero(box.max.y) - TruncTowardZero(box.min.y) + 2 * margin;
  BitBlt(dc, x, y, width, height, context->BackgroundDC, x, y, SRCCOPY);
}

}  // namespace

void CMarkupUserSet::CopyDCToBackground(CMarkupContext* context, HDC source, const MarkupPoint& from,
                                        const MarkupPoint& to) {
  // The second point is the far corner, not a size: from (100, 50) to (300, 200) copies 200 by 150
  // pixels to the background's origin.
  const int x1 = TruncTowardZero(from.x), y1 = TruncTowardZero(from.y), x2 = TruncTowardZero(to.x), y2 = TruncTowardZero(to.y);
  ++context->BackgroundWrites;
  BitBlt(context->BackgroundDC, 0, 0, x2 - x1, y2 - y1, source, x1, y1, SRCCOPY);
}

void CMarkupUserSet::CopyBackgroundToDC(CMarkupContext* context, HDC target, int x, int y) {
  BitBlt(target, 0, 0, context->ScreenWidth, context->ScreenHeight, context->BackgroundDC, x, y, SRCCOPY);
}

void CMarkupUserSet::RestoreRegion(HDC dc) {
  if (!dc || !Frame) return;
  // The frame of a turned text follows the text's turned label box, which its extent does not hold.
  if (Frame->SubType == kFrameAroundText && Frame->Rotation != 0) {
    CopyBackgroundToDC(Context, dc, 0, 0);
    return;
  }
  // This erases the frame where it was last computed, so it has to run before
  // ComputeSelectionFrame moves the frame.
  CopyBoxFromBackground(Context, dc, Frame->GetViewExtent(View()), 10);
}

void CMarkupUserSet::ComputeSelectionFrame() {
  if (!Frame) {
    Frame = new (std::nothrow) CMarkupEntity(this, Context);
    if (!Frame) return;
  }
  Frame->Type = markup_type::kSelectionFrame;
  bool any = false;
  MarkupPoint low, high;
  for (int i = 0; i < Count; ++i) {
    CMarkupEntity* e = Elements[i];
    if (!e->Selected && (e->IsDeleted || !IsCaptionOfSelected(e))) continue;
    // A single element gives its unturned box because the frame itself takes over the element's
    // rotation below. Several elements share an unturned frame, so each gives its turned extent.
    const MarkupBox box = SingleSelection ? e->Bounds : e->GetRotatedExtent();
    // The first box seeds the limits; starting from (0, 0) would stretch every frame to the
    // origin.
    if (!any) {
      low = box.min, high = box.max;
      any = true;
      continue;
    }
    low.x = std::min(low.x, box.min.x), low.y = std::min(low.y, box.min.y);
    high.x = std::max(high.x, box.max.x), high.y = std::max(high.y, box.max.y);
  }
  Frame->Corner1.x = low.x, Frame->Corner1.y = low.y;
  Frame->Corner2.x = high.x, Frame->Corner2.y = high.y;
  Frame->Rotation = 0;
  Frame->SubType = 0;
  CMarkupEntity* single = SingleSelection ? CurrentElement() : nullptr;
  if (single) {
    Frame->Rotation = single->Rotation;
    if (single->Type == markup_type::kText && single->SubType == markup_subtype::kCallout) {
      Frame->LabelBox = single->LabelBox;
      Frame->LabelPosition = single->Corner2;
      Frame->SubType = kFrameAroundText;
    }
  }
  // Drawing without a device context brings the frame's derived geometry up to date, which
  // HitTestHandle and RestoreRegion read.
  Frame->Draw(nullptr, 0);
}

int CMarkupUserSet::Draw(HDC dc, int background) {
  if (background) {
    for (int i = 0; i < Count; ++i)
      if (!Elements[i]->Selected && !IsCaptionOfSelected(Elements[i])) Elements[i]->Draw(dc, 1);
    return 1;
  }
  const bool editing = Context->Creating || Context->Selecting;
  // Only the active user edits; the clean background is taken before the edited elements go on.
  const bool active = Document && Document->GetUser(Document->ActiveUser) == this;
  if (!Context->EditClipOff && editing && active)
    CopyDCToBackground(Context, dc, MarkupPoint{},
                       MarkupPoint{double(Context->ScreenWidth), double(Context->ScreenHeight)});
  const int mode = EditState == kEditShown && PointMode ? 4 : 1;
  for (int i = 0; i < Count; ++i) {
    CMarkupEntity* e = Elements[i];
    if (!e->Selected && !IsCaptionOfSelected(e)) continue;
    if (Context->Creating && e->Selected && dc) {
      CopyBoxFromBackground(Context, dc, e->GetViewExtent(View()), 10);
    }
    e->Draw(dc, mode);
  }
  // The frame goes on last, over the elements. In point mode it is left out, because the element's
  // own points are the handles then.
  if (active && Context->Selecting && EditState == kEditShown && !PointMode) {
    ComputeSelectionFrame();
    if (Frame) Frame->Draw(dc, 3);
  }
  return 1;
}

// The canvas holds the pixels of one place only, so a shown mark must be hidden before it is drawn
// elsewhere. Without a canvas the mark is drawn but cannot be erased here.
void CMarkupUserSet::DrawSnapMark(HDC dc, int32_t show, int16_t shape, COLORREF color, int32_t x, int32_t y) {
  HDC saved = MarkCanvas ? MarkCanvas->dc() : nullptr;
  if (!show) {
    if (MarkShown && saved) BitBlt(dc, MarkX - 6, MarkY - 6, kMarkSide, kMarkSide, saved, 0, 0, SRCCOPY);
    MarkShown = 0;
    return;
  }
  // For x = 100 this saves columns 94 to 109, while the figure spans 95 to 105; the spare pixels
  // take in the width of the pen.
  if (saved) BitBlt(saved, 0, 0, kMarkSide, kMarkSide, dc, x - 6, y - 6, SRCCOPY);
  MarkX = x, MarkY = y;
  const int l = x - 5, t = y - 5, r = x + 5, b = y + 5;
  HPEN pen = CreatePen(PS_SOLID, 2, color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  switch (shape) {
    case 1:
    case 256: {
      const POINT hourglass[] = {{l, t}, {r, b}, {l, b}, {r, t}, {l, t}};
      Polyline(dc, hourglass, 5);
      break;
    }
    case 2: {
      const POINT square[] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
      Polyline(dc, square, 5);
      break;
    }
    case 4: {
      const POINT triangle[] = {{x, t}, {r, b}, {l, b}, {x, t}};
      Polyline(dc, triangle, 4);
      break;
    }
    case 8:
      Ellipse(dc, l, t, r, b);
      break;
    case 16:
      MoveToEx(dc, x, t, nullptr);
      LineTo(dc, x, b);
      MoveToEx(dc, l, y, nullptr);
      LineTo(dc, r, y);
      break;
    default:
      break;
  }
  // The old objects go back first, because a pen must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  MarkShown = 1;
}

}  // namespace lumen::control
