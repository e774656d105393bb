// The user set's mouse input: the editing state machine, picking and window selection, the handles
// of a selection and the hover test.
#include <cmath>
#include <cstdio>

#include "control/markup/markup_facade.h"
#include "control/markup/markup_user_set.h"

namespace lumen::control {

namespace {

// Events drive a state machine whose state is kept in EditState between calls. OnMouse either
// starts a creation and feeds it through BeginCreate until it finishes, or hands the event to
// EditStep while a selection is shown. A finished window selection goes through PickAt, which
// marks elements and builds the frame that HitTestHandle tests. EditStep then turns a press or key
// into a handle, and DragStep applies the movement until the release. Creation works in view
// pixels, while picking, handles and element edits use markup coordinates, so points are converted
// on the way.
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kInsertKey = 45;
constexpr int32_t kDeleteKey = 46;
constexpr int16_t kPress = 1, kRelease = 2;
constexpr int16_t kRightRelease = 2;
constexpr int16_t kSelectionTool = markup_type::kSelectionFrame;
constexpr double kHandlePixels = 8.0;

bool IsPolylineFamily(const CMarkupEntity* e) { return e->Type == markup_type::kPolyline; }
bool HasPointHandles(const CMarkupEntity* e) {
  return e->Type == markup_type::kPolyline || e->Type == markup_type::kArrow;
}
bool IsCallout(const CMarkupEntity* e) { return e->Is(markup_type::kText, markup_subtype::kCallout); }

// The tolerance is a square around the point: with 8, an offset of (8, 8) still counts although it
// is over 11 away.
bool Near(const MarkupPoint& a, const MarkupPoint& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// The rectangle of a box as a closed polygon of four corners.
void BoxPolygon(const MarkupPoint& low, const MarkupPoint& high, MarkupPoint polygon[4]) {
  // The order matters to HitTestHandle: corner 0 carries the points handle, corner 1 rotation and
  // corner 2 resizing.
  polygon[0] = {low.x, low.y, 0.0};
  polygon[1] = {high.x, low.y, 0.0};
  polygon[2] = {high.x, high.y, 0.0};
  polygon[3] = {low.x, high.y, 0.0};
}

}  // namespace

void CMarkupUserSet::Redraw(HDC dc, CMarkupEntity* element, int mode) {
  // Without a device context only the derived geometry is brought up to date.
  element->Draw(dc, dc ? mode : 0);
}

void CMarkupUserSet::RedrawSelection(HDC dc, int mode) {
  for (int i = 0; i < Count; ++i)
    if (Elements[i]->Selected || IsCaptionOfSelected(Elements[i])) Redraw(dc, Elements[i], mode);
}

void CMarkupUserSet::RedrawSelectionFrame(HDC dc) {
  if (PointMode) {
    if (CMarkupEntity* e = CurrentElement()) Redraw(dc, e, 4);
  } else if (Frame) {
    Redraw(dc, Frame, 3);
  }
}

// --- The state machine ---

void CMarkupUserSet::OnMouse(HDC dc, int32_t key, int16_t event, int16_t flags, const MarkupPoint& point) {
  const MarkupPoint pixel = ToPixels(point);
  if (Context->Selecting) {
    // StartHandle sets this again when a press hits no handle. Only such a press goes on below; a
    // selection ended by Escape or the right button uses up its event.
    Missed = 0;
    EditStep(dc, key, event, flags, pixel);
    if (EditState != kEditIdle || !Missed) return;
    Context->ActionCode = kActionEditEnded;
    // EndSelection leaves the Selected marks in place, so the elements that were edited can still
    // be found and reported here.
    for (int i = 0; i < Count; ++i)
      if (Elements[i]->Selected) Context->Facade->OnElementChanged(Elements[i]->Handle);
    // The press that missed the selection may start something new.
  }
  if (EditState == kEditIdle) {
    if (event != kPress || Context->ToolType == 0) return;
    SetAllWasSelected(true);
    if (Context->ToolType == kSelectionTool) {
      // The new frame is allocated before the old one is deleted, so a failed allocation leaves
      // Frame usable.
      CMarkupEntity* frame = new (std::nothrow) CMarkupEntity(this, Context);
      if (!frame) return;
      delete Frame;
      Frame = frame;
    } else {
      if (!AddElement()) return;
      Elements[Current]->Selected = 1;
    }
    // A press that has just ended a selection keeps kActionEditEnded, so the view learns of the
    // end rather than of the new start.
    if (Context->ActionCode == kActionNone) Context->ActionCode = kActionCreationStarted;
    Context->Creating = 1;
    Context->Selecting = 0;
    PointMode = 0;
  }
  if (!Context->Creating) return;
  CMarkupEntity* created = Context->ToolType == kSelectionTool ? Frame : Elements[Current];
  // Keys do not reach BeginCreate; during a creation, Escape is the only one that has an effect.
  if (key == -1 && created) EditState = created->BeginCreate(View(), dc, EditState, event, flags, pixel);
  if (EditState == kEditIdle) {
    FinishCreation(point, dc);
  } else if ((key == kEscapeKey) || EditState == kEditFailed) {
    CancelCreation();
  }
}

void CMarkupUserSet::FinishCreation(const MarkupPoint& point, HDC dc) {
  Context->Creating = 0;
  Context->ActionCode = kActionEditEnded;
  if (Context->ToolType != kSelectionTool) {
    UndoKind = kUndoAdded;
    Document->Changed = Document->UndoAvailable = 1;
    for (int i = 0; i < Count; ++i) {
      CMarkupEntity* e = Elements[i];
      // The new element does not stay selected; WasSelected remembers the mark before it is
      // dropped.
      e->WasSelected = e->Selected;
      if (e->Selected) Context->Facade->OnElementAdded(e->Handle);
      e->Selected = 0;
    }
    return;
  }
  if (PickAt(dc, point)) {
    Document->Changed = Document->UndoAvailable = 1;
    DragLast = point;
    if (SingleSelection) {
      char text[CMarkupContext::kHoverTextBytes];
      // Layers are counted from 0 but shown from 1, so Layer 0 reads "layer 1". A long name is cut
      // to fit the buffer.
      std::snprintf(text, sizeof text, "%s, layer %d", Name.c_str(), Elements[Current]->Layer + 1);
      Context->HoverText = text;
      Context->HoverFlag = 1;
    }
    EditState = kEditShown;
    return;
  }
  // Nothing was picked, so the rubber band, which is still held in Frame, is wiped from the
  // screen.
  RestoreRegion(dc);
  if (Document->GetHoverText(dc, point)) Context->HoverFlag = 1;
  Context->ActionCode = kActionEditEnded;
}

void CMarkupUserSet::CancelCreation() {
  // The selection tool adds no element, so Current would then name an existing one that must not
  // be removed.
  if (Context->ToolType != kSelectionTool) RemoveAt(Current);
  Context->ActionCode = kActionEditEnded;
  Context->Creating = 0;
  EditState = kEditIdle;
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::EditStep(HDC dc, int32_t key, int16_t event, int16_t flags, const MarkupPoint& pixel) {
  const MarkupPoint point = ToMarkup(pixel);
  // The old state tells a selection that ends in this very step from one that was idle before, so
  // EndSelection runs once.
  const int16_t before = EditState;
  if (EditState == kEditShown) {
    const TakenHandle taken = TakeHandle(dc, key, event, point);
    if (taken.kind == TakenHandle::kInserted) {  // nothing else happens in this step
      LastPoint = point;
      return;
    }
    if (taken.kind == TakenHandle::kPoint) {
      StartPointDrag(dc, taken.handle, point);
    } else if (taken.kind == TakenHandle::kBox) {
      StartHandle(dc, taken.handle, point);
    } else if (key == kEscapeKey || flags == kRightRelease) {
      EditState = kEditIdle;
    } else {
      const int over = HitTestHandle(dc, point);
      // In point mode the result is a point index, so 4 means the fifth point and not kHandleMove;
      // it is reported as a handle.
      Context->ActionCode = over == kHandleNone                 ? kActionOverNothing
                            : over == kHandleMove && !PointMode ? kActionOverInside
                                                                : kActionOverHandle;
    }
  } else if (EditState == kEditDragging) {
    // The release itself moves nothing: the last DragStep has set the geometry, and only the frame
    // or the point handles are painted again.
    if (event == kRelease) {
      RedrawSelectionFrame(dc);
      EditState = kEditShown;
    } else {
      DragStep(dc, point);
    }
  }
  if (EditState == kEditIdle && before != kEditIdle) EndSelection(dc);
  LastPoint = point;
}

// What a key or a press takes. Keys are commands on the selection, also in point mode; a press
// takes the handle under it, a point of the element in point mode.
CMarkupUserSet::TakenHandle CMarkupUserSet::TakeHandle(HDC dc, int32_t key, int16_t event, const MarkupPoint& point) {
  if (key >= 0) {
    // Keys act on the selection only when there is a device context to draw on.
    if (!dc) return {};
    if (key == kDeleteKey || key == 'D' || key == 'd') return {TakenHandle::kBox, kHandleDelete};
    if ((key == 'C' || key == 'c') && CanEditPoints) return {TakenHandle::kBox, kHandlePoints};
    CMarkupEntity* e = CurrentElement();
    if (key == kInsertKey && e && e->Selected && IsPolylineFamily(e)) {
      InsertPointAt(dc, point);
      return {TakenHandle::kInserted, kHandleNone};
    }
    return {};
  }
  if (event != kPress) return {};
  const int handle = HitTestHandle(dc, point);
  // A miss in point mode is returned as kBox with -1, so StartHandle ends the selection. The kind
  // also keeps the Delete key apart from the fourth point, since both have the value 3.
  return {PointMode && handle >= 0 ? TakenHandle::kPoint : TakenHandle::kBox, handle};
}

void CMarkupUserSet::InsertPointAt(HDC dc, const MarkupPoint& point) {
  CMarkupEntity* e = CurrentElement();
  e->InsertPoint(dc, 0, point);
  if (PointMode) Context->Facade->OnElementChanged(e->Handle);
  RedrawSelectionFrame(dc);
}

void CMarkupUserSet::StartPointDrag(HDC dc, int pointIndex, const MarkupPoint& point) {
  // Here ActiveHandle holds a point index, not a MarkupHandle; ApplyEdit is given PointMode to
  // tell them apart.
  ActiveHandle = pointIndex;
  if (CMarkupEntity* e = CurrentElement()) {
    // DragStep rebuilds the element from these copies, so they must be taken before the state
    // becomes kEditDragging.
    RefreshDragCopies(e);
    RestoreRegion(dc);
    Redraw(dc, e, 4);
  }
  DragLast = point;
  EditState = kEditDragging;
}

void CMarkupUserSet::StartHandle(HDC dc, int handle, const MarkupPoint& point) {
  CMarkupEntity* e = CurrentElement();
  ActiveHandle = handle;
  switch (handle) {
    case kHandleNone:
      // The idle state makes EditStep end the selection, and Missed lets OnMouse use the same
      // press to start something new.
      Missed = 1;
      EditState = kEditIdle;
      return;
    case kHandleDelete:
      DeleteSelection();
      return;
    case kHandlePoints:
      RestoreRegion(dc);
      // Polylines and arrows enter point mode here; for a text only the action code is left, and
      // the set's state stays as it is.
      if (e && e->Selected && HasPointHandles(e)) {
        PointMode = 1;
        EditState = kEditShown;
      }
      if (e && e->Type == markup_type::kText) Context->ActionCode = kActionTextPointEdit;
      Context->RedrawFlag = 1;
      return;
    case kHandleRotate:
    case kHandleResize:
    case kHandleMove:
    case kHandleLeaderEnd:
      if (SingleSelection && e) RefreshDragCopies(e);
      RestoreRegion(dc);
      // The background does not hold the selected elements, so restoring the region wipes them too
      // and they have to be painted again.
      RedrawSelection(dc, 1);
      DragLast = DragStart = point;
      // The angle from the centre to the press is the reference for ApplyEdit, so a rotation can
      // be measured from where the drag began.
      if (SingleSelection && e) StartAngle = geometry::AngleToPoint(e->Centre, point);
      EditState = kEditDragging;
      if (handle == kHandleMove) Context->ActionCode = kActionMoveStarted;
      return;
    default:
      return;
  }
}

void CMarkupUserSet::RefreshDragCopies(CMarkupEntity* element) {
  WorkCopy->ReleaseData();
  WorkCopy->CopyFrom(*element);
  // Without a caption the old CaptionCopy stays; DragStep reads it only for an element flagged as
  // having one.
  if (const CMarkupEntity* caption = FindCaption(element->Handle)) {
    CaptionCopy->ReleaseData();
    CaptionCopy->CopyFrom(*caption);
  }
}

void CMarkupUserSet::DragStep(HDC dc, const MarkupPoint& point) {
  // The erasing relies on the frame from the previous step, so it comes before any geometry
  // changes.
  RestoreRegion(dc);
  CMarkupEntity* e = CurrentElement();
  if (SingleSelection && e) {
    // Every step starts again from the element as it was when the drag began.
    e->ReleaseData();
    // DragLast stays at the press for a single element. With a press at x = 100 and moves to 110
    // and 125, the copy is shifted by 10, then by 25, so rounding and repeated edits do not add
    // up.
    e->CopyFrom(*WorkCopy);
    if (IsCallout(e) && ActiveHandle == kHandleLeaderEnd) {
      e->Corner2 = point;
    } else {
      e->ApplyEdit(View(), PointMode != 0, ActiveHandle, StartAngle, DragLast, point);
    }
    if (e->Flags & markup_flag::kHasCaption) {
      for (int i = 0; i < Count; ++i) {
        CMarkupEntity* caption = Elements[i];
        if (caption->Associated != e->Handle) continue;
        caption->ReleaseData();
        caption->CopyFrom(*CaptionCopy);
        // The caption is also rebuilt from its copy and follows the pointer's full offset,
        // whichever handle of the element is dragged.
        MoveBy(caption, DragLast, point);
        Redraw(dc, caption, 1);
      }
    }
    Redraw(dc, e, PointMode ? 4 : 1);
  } else {
    for (int i = 0; i < Count; ++i) {
      if (!Elements[i]->Selected) continue;
      MoveBy(Elements[i], DragLast, point);
      Redraw(dc, Elements[i], 1);
    }
    // Several elements have no copies to start from, so they move by increments: in the same
    // example by 10, then by 15. Without this line the first 10 would be applied twice.
    DragLast = point;
  }
  // The next step erases by this frame, and the release paints it, so it must match the elements
  // just moved.
  ComputeSelectionFrame();
}

void CMarkupUserSet::EndSelection(HDC dc) {
  RestoreRegion(dc);
  Context->ActionCode = kActionEditEnded;
  Context->RedrawFlag = 1;
  Context->Selecting = 0;
  PointMode = 0;
  // The selected elements were erased together with the frame and are painted again without
  // handles.
  RedrawSelection(dc, 1);
}

// --- Picking ---

// Marks every drawable element whose turned extent lies wholly inside the frame; the count, and
// the last one marked in `last`.
int CMarkupUserSet::SelectInsideFrame(HDC dc, int* last) {
  MarkupPoint window[4];
  BoxPolygon(Frame->Corner1, Frame->Corner2, window);
  // The rubber band was drawn in view pixels, while extents are in markup coordinates. This holds
  // only until ComputeSelectionFrame overwrites the corners with markup coordinates, so the window
  // test has to come first.
  for (MarkupPoint& corner : window) corner = ToMarkup(corner);
  int found = 0;
  for (int i = 0; i < Count; ++i) {
    CMarkupEntity* e = Elements[i];
    // Mode 0 serves as a test here: an element for which Draw returns 0 cannot be picked.
    if (!e->Draw(dc, 0)) continue;
    const MarkupBox extent = e->GetRotatedExtent();
    if (geometry::PointInPolygon(window, 4, extent.min) && geometry::PointInPolygon(window, 4, extent.max)) {
      e->Selected = 1;
      ++found;
      *last = i;
    }
  }
  return found;
}

// The smallest drawable element whose turned extent holds the point inside, the first of equal
// ones; -1 for none.
int CMarkupUserSet::SmallestUnder(HDC dc, const MarkupPoint& point) {
  int best = -1;
  double smallest = 0.0;
  for (int i = 0; i < Count; ++i) {
    CMarkupEntity* e = Elements[i];
    if (!e->Draw(dc, 0)) continue;
    const MarkupBox extent = e->GetRotatedExtent();
    // The comparisons are strict, so a point exactly on the edge of an extent does not hit it.
    if (!(point.x > extent.min.x && point.x < extent.max.x && point.y > extent.min.y && point.y < extent.max.y))
      continue;
    // Size is width plus height, not area: a box of 100 by 2 counts 102 and loses to one of 40 by
    // 40, which counts 80.
    const double size = (extent.max.x - extent.min.x) + (extent.max.y - extent.min.y);
    if (best < 0 || size < smallest) best = i, smallest = size;
  }
  return best;
}

int CMarkupUserSet::PickAt(HDC dc, const MarkupPoint& point) {
  if (!Visible || !Frame) return 0;
  int last = -1;
  int found = SelectInsideFrame(dc, &last);
  if (!found) {
    last = SmallestUnder(dc, point);
    if (last < 0) return 0;
    found = 1;
  }
  if (found == 1) {
    Current = static_cast<int16_t>(last);
    TakeSingleSelection(Elements[last], true);
  } else {
    SingleSelection = 0;
    // Without these capabilities HitTestHandle can offer only the move handle for a group.
    CanEditPoints = CanRotate = CanResize = 0;
    UndoKind = kUndoMoveSeveral;
    Context->CurRotation = 0;
    Context->ActionCode = kActionPickedSeveral;
    Context->Facade->OnElementPicked(0);
  }
  ShowSelection();
  return 1;
}

void CMarkupUserSet::TakeSingleSelection(CMarkupEntity* element, bool byMouse) {
  SingleSelection = 1;
  element->Selected = 1;
  RefreshCopies(element);
  if (const CMarkupEntity* caption = FindCaption(element->Handle)) {
    CaptionCopy->ReleaseData();
    CaptionCopy->CopyFrom(*caption);
  }
  // There is a single undo step, so picking an element replaces whatever Undo would have reversed
  // before.
  UndoKind = kUndoEditOne;
  SetCapabilities(element, byMouse);
  Context->ActionCode = kActionPickedOne;
  Context->Facade->OnElementPicked(element->Handle);
}

void CMarkupUserSet::ShowSelection() {
  // EditState is not touched here; after a mouse pick FinishCreation sets it to kEditShown.
  ComputeSelectionFrame();
  Context->Creating = 0;
  Context->Selecting = 1;
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::SetCapabilities(CMarkupEntity* e, bool byMouse) {
  CanEditPoints = CanRotate = CanResize = 0;
  if (e->Type == markup_type::kText) {
    if (e->Version < 20480) {
      // Picking an older text changes the element itself: its version is raised and its rotation
      // is dropped.
      e->Version = 20480;
      e->Rotation = 0;
    }
    CanRotate = Context->TextOutlineMode && !Is3D() ? 1 : 0;
    CanEditPoints = 1;
    // This limit holds for mouse picks only; the same text selected through SelectByHandle keeps
    // the rotation handle.
    if (byMouse && e->SubType == 2) CanRotate = 0;
    // 0x6200 is 25088, the same limit as the test for link icons below. A text just raised to
    // 20480 lies under it, so with SubType 2 it cannot be resized.
    CanResize = e->SubType == 2 && e->Version < 0x6200 ? 0 : 1;
  }
  if ((e->Type == markup_type::kPolyline && e->SubType != 0) || e->Type == markup_type::kArrow) CanEditPoints = 1;
  if (e->Type == markup_type::kShape || e->Type == markup_type::kPicture) CanResize = CanRotate = 1;
  if (e->Type == markup_type::kLinkIcon && e->Version > 25087) CanResize = 1;
}

HRESULT CMarkupUserSet::SelectByHandle(int32_t handle) {
  const int index = IndexOfHandle(handle);
  // An unknown handle leaves the current selection and its undo state as they were.
  if (index < 0) return E_FAIL;
  Current = static_cast<int16_t>(index);
  TakeSingleSelection(Elements[index], false);
  ShowSelection();
  return S_OK;
}

void CMarkupUserSet::EnterPointEdit() {
  ActiveHandle = kHandlePoints;
  CMarkupEntity* e = CurrentElement();
  // CanEditPoints is not consulted, so a polyline with SubType 0 can enter point mode here
  // although its frame offers no points handle.
  if (e && HasPointHandles(e)) {
    PointMode = 1;
    EditState = kEditShown;
  }
}

// --- Handles and hovering ---

int CMarkupUserSet::HitTestHandle(HDC, const MarkupPoint& point) {
  // The reach stays the same on screen at any zoom: where a pixel covers half a unit, 8 pixels
  // become 4 units.
  const double tolerance = Is3D() ? kHandlePixels : PixelsToLength(kHandlePixels);
  CMarkupEntity* e = CurrentElement();
  // In this mode the result is the index of a point and must not be read as a MarkupHandle.
  if (PointMode) {
    if (!e) return kHandleNone;
    if (e->Type == markup_type::kArrow) {
      if (Near(e->Corner1, point, tolerance)) return 0;
      if (Near(e->Corner2, point, tolerance)) return 1;
      if (Near(e->WorkPoints[10], point, tolerance)) return 2;
      return kHandleNone;
    }
    for (int i = 0; i < e->PointCount(); ++i)
      if (Near(e->Points[i], point, tolerance)) return i;
    if (e->Is(markup_type::kPolyline, markup_subtype::kAreaMeasure) && Near(e->WorkPoints[10], point, tolerance))
      return e->GetAllPointCount();
    return kHandleNone;
  }
  if (!Frame) return kHandleNone;
  const bool aroundText = Frame->SubType == kFrameAroundText;
  const MarkupPoint& low = aroundText ? Frame->LabelBox.min : Frame->Bounds.min;
  const MarkupPoint& high = aroundText ? Frame->LabelBox.max : Frame->Bounds.max;
  const MarkupPoint pivot =
      aroundText ? MarkupPoint{(low.x + high.x) / 2, (low.y + high.y) / 2, 0.0} : Frame->Centre;
  MarkupPoint corners[4];
  BoxPolygon(low, high, corners);
  // The corners turn with the frame, so the handles are tested where they appear. A text turns
  // about the middle of its label box, not about the frame's centre.
  for (MarkupPoint& corner : corners) geometry::RotatePointDegrees(Frame->Rotation, pivot, &corner);
  // Handles are tested before the inside, since each reaches into the box and would otherwise be
  // taken as a move. When a small box makes them overlap, points win over rotation, and rotation
  // over resizing.
  if (CanEditPoints && Near(corners[0], point, tolerance)) return kHandlePoints;
  if (CanRotate && Near(corners[1], point, tolerance)) return kHandleRotate;
  if (CanResize && Near(corners[2], point, tolerance)) return kHandleResize;
  if (aroundText && e && Near(e->Corner2, point, tolerance)) return kHandleLeaderEnd;
  if (geometry::PointInPolygon(corners, 4, point)) return kHandleMove;
  return kHandleNone;
}

int CMarkupUserSet::HitTestHover(HDC dc, int forcePick, int* type, int* layer, const MarkupPoint& point,
                                 int* hasLink) {
  // A hover only describes what lies under the pointer; it never reports a pick to the host.
  for (int i = 0; i < Count; ++i) {
    CMarkupEntity* e = Elements[i];
    if (!e->Draw(dc, 0)) continue;
    MarkupPoint box[4];
    // The unturned bounds are tested here, unlike in SmallestUnder, and the first match in drawing
    // order wins whatever its size.
    BoxPolygon(e->Bounds.min, e->Bounds.max, box);
    if (!geometry::PointInPolygon(box, 4, point)) continue;
    const bool reported =
        forcePick || e->Is(markup_type::kText, markup_subtype::kNote) || e->Type == markup_type::kLinkIcon;
    const bool linked = !reported && !e->Hyperlink.empty();
    if (!reported && !linked) continue;
    if (type) *type = e->Type;
    if (layer) *layer = e->Layer;
    // The flag is set only when the hyperlink is the sole reason for the report, so a note with a
    // hyperlink leaves it alone. It is never cleared, so the caller must start it at 0.
    if (linked && hasLink) *hasLink = 1;
    return i;
  }
  return -1;
}

}  // namespace lumen::control
