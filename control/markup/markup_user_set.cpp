// The user set's life cycle, its element list, its commands (delete, push, duplicate, pictures,
// symbols, stamps, captions, the apply operations) and its one-step undo.
#include "control/markup/markup_user_set.h"

#include <algorithm>
#include <new>

#include "control/core/text_limits.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "interfaces/export_sink.h"
#include "kernel/system_time.h"

namespace lumen::control {

namespace {

// Capacities of the element's symbol and stamp texts, terminators included.
constexpr size_t kSymbolTextBytes = 200;
constexpr size_t kSymbolLongTextBytes = 260;
constexpr size_t kStampTextBytes = 1024;

CMarkupEntity* NewEntity(CMarkupUserSet* owner, CMarkupContext* context) {
  // Yields null instead of throwing when memory runs out, so callers that use the result at once
  // have to test it.
  return new (std::nothrow) CMarkupEntity(owner, context);
}

// A width of the context in document units: converted from pixels when widths are given in pixels,
// and never below 1.
double ContextWidth(const CMarkupContext* context, double pixelsToLength) {
  double width = context->CurWidth;
  // With a factor of 0.5, a width of 3 pixels becomes 1.5, while 1 pixel becomes 0.5 and is raised
  // to 1.
  if (context->PixelUnits) width *= pixelsToLength;
  return std::max(width, 1.0);
}

}  // namespace

// --- The document as the elements see it ---

namespace {

// What an element outside any markup document sees: view pixels, unmirrored, on white.
class PixelDocumentView final : public MarkupDocumentView {
 public:
  bool IsThreeD() const override { return false; }
  MarkupPoint ViewToMarkup(const MarkupPoint& point) const override { return point; }
  MarkupPoint MarkupToView(const MarkupPoint& point) const override { return point; }
  double ViewLengthToMarkup(double pixels) const override { return pixels; }
  int32_t AxisX() const override { return 1; }
  int32_t AxisY() const override { return 1; }
  double HeightExtent() const override { return 0.0; }
  double DrawingWidthFactor() const override { return 1.0; }
  COLORREF PageBackground() const override { return 0xFFFFFF; }
};

// It has no state, so one constant instance can serve every element and set that lacks a document.
const PixelDocumentView kNoDocument;

}  // namespace

const MarkupDocumentView& CMarkupUserSet::View() const {
  // Elements can ask for a view without testing for a document. The cast gives both branches the
  // same base type, so that a reference is returned and not a copy.
  return Document ? static_cast<const MarkupDocumentView&>(*Document) : kNoDocument;
}

const MarkupDocumentView& NoDocumentView() { return kNoDocument; }

const MarkupDocumentView& DocumentViewOf(const CMarkupEntity& element) {
  return element.Owner ? element.Owner->View() : kNoDocument;
}

CMarkupUserSet::CMarkupUserSet(CMarkupContext* context, CMarkupManager* document, std::string_view name)
    : Context(context), Document(document), Name(name) {
  // One byte of the name's capacity is kept for a terminator.
  CutUtf8(&Name, kNameBytes - 1);
  GetSystemTime(&Time);
  // The context outlives the set and is shared with its owner's other code, so making a set ends
  // any creating or selecting state recorded there.
  Context->Creating = Context->Selecting = 0;
  // These elements are kept apart from the list: they hold saved states and are neither counted in
  // Count nor found by handle.
  UndoCopy.reset(NewEntity(this, Context));
  WorkCopy.reset(NewEntity(this, Context));
  CaptionCopy.reset(NewEntity(this, Context));
  MarkCanvas.reset(new (std::nothrow) CMarkupCanvas(kMarkSide, kMarkSide, 24));
}

CMarkupUserSet::~CMarkupUserSet() {
  // The set owns its listed elements and the frame through raw pointers, so an element must not be
  // deleted elsewhere while it is listed.
  for (int i = 0; i < Count; ++i) delete Elements[i];
  delete Frame;
}

// --- Element list ---

int CMarkupUserSet::AddElementReturning(CMarkupEntity** element) {
  // Cleared first, so that a failure for a full list or lack of memory leaves the caller with
  // null.
  if (element) *element = nullptr;
  if (Count >= kMaxElements) return 0;
  CMarkupEntity* made = NewEntity(this, Context);
  if (!made) return 0;
  // The newest element becomes Current. AddPictureElement and the undo of an addition rely on that
  // to find it again.
  Current = Count;
  Elements[Count++] = made;
  if (element) *element = made;
  return 1;
}

int CMarkupUserSet::AddElement() { return AddElementReturning(nullptr); }

// Ownership passes to the set in either case: when the list is full the element is deleted, and
// the caller must not use its pointer after a null result.
CMarkupEntity* CMarkupUserSet::AddElement(CMarkupEntity* element) {
  if (!element) return nullptr;
  if (Count >= kMaxElements) {
    delete element;
    return nullptr;
  }
  Current = Count;
  Elements[Count++] = element;
  return element;
}

void CMarkupUserSet::RemoveAt(int index) {
  if (index < 0 || index >= Count) return;
  delete Elements[index];
  // Just the pointers shift down, so element addresses stay valid while the indices above `index`
  // drop by one.
  std::copy(Elements.begin() + index + 1, Elements.begin() + Count, Elements.begin() + index);
  Elements[--Count] = nullptr;
  // Current goes to the last element wherever the removed one was: taking index 1 out of five
  // leaves Current at 3. Callers that need another position have to set it themselves.
  Current = static_cast<int16_t>(Count > 0 ? Count - 1 : 0);
}

// Elements that are both new and deleted are dropped outright; other deleted ones stay listed with
// their mark. As this shifts indices and can change Current, callers look up indices after calling
// it.
void CMarkupUserSet::PurgeNewDeleted() {
  // Going backwards means RemoveAt shifts just entries that were already visited, so none is
  // skipped.
  for (int i = Count - 1; i >= 0; --i) {
    if (Elements[i]->IsDeleted && Elements[i]->IsNew) RemoveAt(i);
  }
}

int CMarkupUserSet::IndexOfHandle(int32_t handle) const {
  for (int i = 0; i < Count; ++i)
    if (Elements[i]->Handle == handle) return i;
  return -1;
}

// Associated holds the target's handle and 0 means no target, so a handle of 0 would match any
// element that is not a caption. The first match in list order wins.
CMarkupEntity* CMarkupUserSet::FindCaption(int32_t handle) const {
  for (int i = 0; i < Count; ++i)
    if (Elements[i]->Associated == handle) return Elements[i];
  return nullptr;
}

void CMarkupUserSet::DeleteCaptions(const CMarkupEntity* element) { MarkCaptionsDeleted(element, nullptr); }

// Captions stay in the list and are merely marked. The collected handles let Undo reverse exactly
// these marks.
void CMarkupUserSet::MarkCaptionsDeleted(const CMarkupEntity* element, std::vector<int32_t>* marked) {
  for (int i = 0; i < Count; ++i) {
    if (Elements[i]->Associated != element->Handle) continue;
    Elements[i]->MarkDeleted(Context->UserName);
    if (marked) marked->push_back(Elements[i]->Handle);
  }
}

bool CMarkupUserSet::IsCaptionOfSelected(const CMarkupEntity* element) const {
  if (!element->Associated) return false;
  const int target = IndexOfHandle(element->Associated);
  return target >= 0 && Elements[target]->Selected;
}

void CMarkupUserSet::SetAllWasSelected(bool clearSelected) {
  for (int i = 0; i < Count; ++i) {
    // The old selection is saved before it is cleared; Undo of a move reads both fields to find
    // the elements that took part.
    Elements[i]->WasSelected = Elements[i]->Selected;
    if (clearSelected) Elements[i]->Selected = 0;
  }
}

void CMarkupUserSet::ClearSelectionMarks() {
  for (int i = 0; i < Count; ++i) Elements[i]->Selected = Elements[i]->WasSelected = 0;
}

// --- Deleting ---

void CMarkupUserSet::MarkDeletedWithCaptions(CMarkupEntity* element, bool notify, bool undoable) {
  element->MarkDeleted(Context->UserName);
  // Handles are recorded rather than pointers or indices, since those could go stale when elements
  // are removed or reordered before the undo.
  if (undoable) undoDeleted_.push_back(element->Handle);
  // The flag spares a scan of the whole list for elements that never received a caption. The host
  // is told about the element itself, not about its captions.
  if (element->Flags & markup_flag::kHasCaption) MarkCaptionsDeleted(element, undoable ? &undoDeleted_ : nullptr);
  if (notify) Context->Facade->OnElementDeleted(element->Handle);
}

void CMarkupUserSet::DeleteByHandle(int32_t handle) {
  PurgeNewDeleted();
  const int index = IndexOfHandle(handle);
  if (index < 0) return;
  CMarkupEntity* element = Elements[index];
  // Only the deletion of a selected element is what undo reverses next.
  const bool undoable = element->Selected != 0;
  // Deleting an unselected element leaves the recorded handles and the undo kind alone, so the
  // previous step can still be undone.
  if (undoable) undoDeleted_.clear();
  MarkDeletedWithCaptions(element, false, undoable);
  if (undoable) {
    UndoKind = kUndoDeletions;
    EditState = kEditIdle;
    Context->RedrawFlag = 1;
  }
}

void CMarkupUserSet::DeleteSelection() {
  PurgeNewDeleted();
  // The list is emptied first so that one undo covers this deletion and no earlier one. A caption
  // that is selected along with its target can be recorded twice, which does no harm because Undo
  // just tests for membership.
  undoDeleted_.clear();
  for (int i = 0; i < Count; ++i)
    if (Elements[i]->Selected) MarkDeletedWithCaptions(Elements[i], true, true);
  UndoKind = kUndoDeletions;
  EditState = kEditIdle;
}

void CMarkupUserSet::DeleteSelected() {
  DeleteSelection();
  Context->RedrawFlag = 1;
}

// --- Drawing order ---

void CMarkupUserSet::MoveToEnd(int index, int toFront) {
  CMarkupEntity* moved = Elements[index];
  if (toFront) {
    // The ranges overlap while shifting up, so the copy has to run from the back; the shift down
    // below can run forwards.
    std::copy_backward(Elements.begin(), Elements.begin() + index, Elements.begin() + index + 1);
    Elements[0] = moved;
  } else {
    std::copy(Elements.begin() + index + 1, Elements.begin() + Count, Elements.begin() + index);
    Elements[Count - 1] = moved;
  }
}

void CMarkupUserSet::PushSelected(int32_t toFront) {
  PurgeNewDeleted();
  // Pointers are gathered before anything moves, because each move changes the indices of the
  // others. With b and d selected in A b C d, moving to the front gives d b A C, and moving to the
  // end gives A C b d.
  std::vector<CMarkupEntity*> selected;
  for (int i = 0; i < Count; ++i)
    if (Elements[i]->Selected) selected.push_back(Elements[i]);
  // Taken in list order, each moves to its end: to the front the last one taken ends up first.
  for (CMarkupEntity* element : selected) {
    const auto at = std::find(Elements.begin(), Elements.begin() + Count, element);
    // The position is looked up anew for each element, as earlier moves may have shifted it.
    const int index = static_cast<int>(at - Elements.begin());
    MoveToEnd(index, toFront);
  }
  Current = static_cast<int16_t>(toFront || Count == 0 ? 0 : Count - 1);
}

void CMarkupUserSet::PushElement(int32_t handle, int32_t toFront) {
  PurgeNewDeleted();
  const int index = IndexOfHandle(handle);
  if (index >= 0) MoveToEnd(index, toFront);
}

// --- Copies and new elements ---

void CMarkupUserSet::MoveBy(CMarkupEntity* element, const MarkupPoint& from, const MarkupPoint& to) {
  // The shift is the difference between the two points, so swapping them reverses a move, as Undo
  // does.
  element->ApplyEdit(View(), false, kHandleMove, 0, from, to);
}

void CMarkupUserSet::DuplicateSelected() {
  const int16_t current = Current;
  // The count is taken before the loop, so that the copies appended during it are not visited in
  // turn.
  const int sources = Count;
  const double step = Is3D() ? 8.0 : PixelsToLength(8.0);
  for (int i = 0; i < sources; ++i) {
    CMarkupEntity* source = Elements[i];
    if (!source->Selected) continue;
    CMarkupEntity* copy = nullptr;
    // A full list ends the loop; the copies made so far stay.
    if (!AddElementReturning(&copy)) break;
    copy->CopyFrom(*source);
    copy->Selected = copy->WasSelected = 0;
    // The selected original moves by the step, while its unselected copy stays at the old place,
    // so the selection remains on the shifted element.
    MoveBy(source, MarkupPoint{}, MarkupPoint{step, step, 0.0});
  }
  Current = current;
}

void CMarkupUserSet::RefreshCopies(CMarkupEntity* element) {
  // The two copies are reused from edit to edit, so their old data is released before they take
  // the element's state. Undo restores from UndoCopy.
  UndoCopy->ReleaseData();
  UndoCopy->CopyFrom(*element);
  WorkCopy->ReleaseData();
  WorkCopy->CopyFrom(*element);
}

void CMarkupUserSet::ShowNewPicture(CMarkupEntity* picture) {
  // Clearing the selection has to come before the picture is selected below, or it would deselect
  // the new picture too.
  SetAllWasSelected(true);
  BeginFrameAround(picture);
  Document->Changed = Document->UndoAvailable = 1;
  picture->Selected = 1;
  SingleSelection = 1;
  RefreshCopies(picture);
  // Undoing an addition removes the element at Current, so the picture still has to be Current
  // here, as AddPictureElement leaves it.
  UndoKind = kUndoAdded;
  CanEditPoints = 0;
  CanRotate = picture->SubType == 1 ? 0 : 1;
  CanResize = 1;
  Context->Creating = 0;
  Context->Selecting = 1;
  EditState = kEditShown;
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::BeginFrameAround(CMarkupEntity* element) {
  // The replacement is made before the old frame is deleted, so running out of memory keeps the
  // old frame instead of leaving a dangling pointer.
  CMarkupEntity* frame = NewEntity(this, Context);
  if (!frame) return;
  delete Frame;
  Frame = frame;
  Frame->Type = markup_type::kSelectionFrame;
  Frame->Corner1 = element->Corner1;
  Frame->Corner2 = element->Corner2;
}

CMarkupEntity* CMarkupUserSet::AddPictureElement(const std::function<bool(CMarkupEntity*)>& place) {
  CMarkupEntity* picture = nullptr;
  if (!AddElementReturning(&picture)) return nullptr;
  if (place(picture)) return picture;
  // Adding made the new element Current, so this takes back the one that `place` could not fill;
  // `place` must therefore not change the list.
  RemoveAt(Current);
  return nullptr;
}

void CMarkupUserSet::ShowNewPlacedPicture(CMarkupEntity* picture, int32_t* handle) {
  if (handle) *handle = picture->Handle;
  ShowNewPicture(picture);
  // Comes after ShowNewPicture, which sets the flag from the subtype: symbols and stamps can be
  // rotated whatever theirs is.
  CanRotate = 1;
  // The host is notified last, when the element is selected, framed and its handle already handed
  // out.
  Context->Facade->OnElementAdded(picture->Handle);
}

int CMarkupUserSet::PasteFromClipboard() {
  CMarkupEntity* picture = AddPictureElement([](CMarkupEntity* e) { return e->PasteFromClipboard() != 0; });
  if (!picture) return 0;
  ShowNewPicture(picture);
  return 1;
}

int CMarkupUserSet::AddSymbolElement(int x, int y, int size, HENHMETAFILE metafile, std::string_view name,
                                     std::string_view library, std::string_view id, std::string_view description,
                                     std::string_view link, int32_t* handle) {
  CMarkupEntity* symbol =
      AddPictureElement([&](CMarkupEntity* e) { return e->SetSymbolPicture(x, y, size, metafile) != 0; });
  if (!symbol) return 0;
  // The texts are stored after the picture succeeded, so a failed metafile leaves no half-made
  // symbol behind.
  StoreText(&symbol->SymbolName, name, kSymbolTextBytes);
  StoreText(&symbol->LibraryName, library, kSymbolTextBytes);
  StoreText(&symbol->SymbolID, id, kSymbolTextBytes);
  StoreText(&symbol->SymbolDescription, description, kSymbolLongTextBytes);
  // The fifth text is the symbol's link, which markup files carry beside its description.
  StoreText(&symbol->SymbolLink, link, kSymbolLongTextBytes);
  ShowNewPlacedPicture(symbol, handle);
  return 1;
}

int CMarkupUserSet::AddStampElement(int x, int y, int size, HENHMETAFILE metafile, std::string_view text,
                                    int32_t* handle) {
  CMarkupEntity* stamp =
      AddPictureElement([&](CMarkupEntity* e) { return e->SetStampPicture(x, y, size, metafile) != 0; });
  if (!stamp) return 0;
  StoreText(&stamp->StampText, text, kStampTextBytes);
  ShowNewPlacedPicture(stamp, handle);
  return 1;
}

int CMarkupUserSet::AddElementFromRect(double x1, double y1, double x2, double y2) {
  CMarkupEntity* e = nullptr;
  if (!AddElementReturning(&e)) return 0;
  e->Type = Context->ToolType;
  e->SubType = Context->ToolSubType;
  e->Alternative = Context->ToolAlternative;
  e->Marker = Context->CurMarker;
  e->Color = Context->CurColor;
  e->Layer = Context->CurLayer;
  if (e->Type == markup_type::kFreehand) {
    // The freehand width is converted from pixels in any case, whereas the other types are
    // converted only when the context gives widths in pixels. Both end up at 1 or more.
    double width = Context->FreehandWidth * PixelsToLength(1.0);
    e->Width = std::max(width, 1.0);
  } else {
    e->Width = ContextWidth(Context, PixelsToLength(1.0));
  }
  e->Rotation = 0;
  const MarkupPoint first{x1, y1, 0.0}, second{x2, y2, 0.0};
  // Types drawn through a list of points get the two corners as their first two points; the others
  // keep them as corners.
  if (e->Type == markup_type::kFreehand || e->Type == markup_type::kPolyline) {
    e->Points = {first, second};
  } else {
    e->Corner1 = first;
    e->Corner2 = second;
  }
  if (e->Type == markup_type::kText || e->Type == markup_type::kLinkIcon) {
    e->Text = Context->CurText;
    e->Font = Context->CurFont;
  }
  return 1;
}

void CMarkupUserSet::AttachCaption(int32_t handle, std::string_view text) {
  // The index stays good after the caption is added, because additions go to the end of the list.
  const int index = IndexOfHandle(handle);
  if (index < 0) return;
  CMarkupEntity* caption = nullptr;
  if (!AddElementReturning(&caption)) return;
  const CMarkupEntity* target = Elements[index];
  caption->Type = markup_type::kText;
  caption->SubType = markup_subtype::kPlainText;
  caption->Alternative = 0;
  caption->Marker = target->Marker;
  caption->Color = target->Color;
  caption->Layer = target->Layer;
  caption->Width = 1.0;
  caption->Rotation = 0;
  caption->Corner1 = {target->Corner1.x, target->Corner1.y, 0.0};
  caption->Corner2 = {target->Corner2.x, target->Corner2.y, 0.0};
  caption->Text = text;
  caption->Font = Context->CurFont;
  // Elements keep their font height in document units, so a height given in pixels is converted,
  // and its fraction dropped.
  if (Context->PixelUnits) caption->Font.lfHeight = static_cast<LONG>(PixelsToLength(caption->Font.lfHeight));
  caption->Associated = target->Handle;
  caption->Draw(nullptr, 0);
  // Without this flag, MarkDeletedWithCaptions would not look for captions and the text would
  // outlive its target.
  Elements[index]->Flags |= markup_flag::kHasCaption;
}

// --- Applying the current settings ---

void CMarkupUserSet::ApplyUserName() {
  Name = Context->UserName;
  CutUtf8(&Name, kNameBytes - 1);
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::ApplyColor() {
  for (int i = 0; i < Count; ++i) Elements[i]->Color = Context->CurColor;
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::ApplyLayer() {
  for (int i = 0; i < Count; ++i) Elements[i]->Layer = Context->CurLayer;
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::ApplyWidth() {
  // Worked out once, as the width depends on the context and the view but not on the element.
  const double width = ContextWidth(Context, PixelsToLength(1.0));
  for (int i = 0; i < Count; ++i) Elements[i]->Width = width;
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::ApplyTextFont() {
  for (int i = 0; i < Count; ++i)
    if (Elements[i]->Type == markup_type::kText) Elements[i]->Font = Context->CurFont;
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::ApplyOtherFont() {
  for (int i = 0; i < Count; ++i)
    if (Elements[i]->Type != markup_type::kText) Elements[i]->Font = Context->CurFont;
  Context->RedrawFlag = 1;
}

void CMarkupUserSet::DrawToSinkAll(IUnknown* target) {
  IKvExportSink* sink = ExportSinkOfTarget(target);
  if (!sink) return;
  for (int i = 0; i < Count; ++i) Elements[i]->DrawToSink(sink);
}

// --- Undo and ending an edit ---

int CMarkupUserSet::Undo() {
  if (!Visible || Count <= 0) return 0;
  switch (UndoKind) {
    case kUndoAdded:
      // Relies on Current still being the added element, since the addition recorded no handle.
      RemoveAt(Current);
      EditState = kEditIdle;
      Document->UndoAvailable = 0;
      break;
    case kUndoEditOne:
      if (CMarkupEntity* e = CurrentElement()) {
        // The saved state replaces the element in place, so its position in the list and pointers
        // to it stay valid.
        e->ReleaseData();
        e->CopyFrom(*UndoCopy);
      }
      ClearSelectionMarks();
      break;
    case kUndoMoveSeveral:
      // The drag is played backwards: from 5,5 to 20,10 it is undone by a shift of -15,-5. The
      // elements that took part are those selected now or before.
      for (int i = 0; i < Count; ++i)
        if (Elements[i]->Selected || Elements[i]->WasSelected) MoveBy(Elements[i], DragLast, DragStart);
      ClearSelectionMarks();
      break;
    case kUndoDeletions:
      // What the last deletion marked; elements that came deleted from a file stay deleted.
      for (int i = 0; i < Count; ++i)
        if (std::find(undoDeleted_.begin(), undoDeleted_.end(), Elements[i]->Handle) != undoDeleted_.end())
          Elements[i]->Undelete();
      undoDeleted_.clear();
      break;
    default:
      // Leaves before the reset below, so a call with nothing to undo changes neither the
      // selection nor the editing state.
      return 0;
  }
  Context->ActionCode = kActionEditEnded;
  // Clearing the kind is what limits undo to one step: a second call right away returns 0.
  UndoKind = kUndoNothing;
  Context->Creating = Context->Selecting = 0;
  PointMode = 0;
  EditState = kEditIdle;
  Document->UndoAvailable = 0;
  Context->RedrawFlag = 1;
  return 1;
}

int CMarkupUserSet::EndEdit() {
  if (!Visible || Count <= 0) return 0;
  if (Context->Creating) {
    // A rubber band is the frame, not an element: the element at Current is then one of the user's.
    if (Context->ToolType != markup_type::kSelectionFrame) RemoveAt(Current);
    // An unfinished element has just been dropped, so there is nothing left to undo; ending a
    // selection below leaves UndoAvailable as it was.
    Context->Creating = 0;
    EditState = kEditIdle;
    Document->UndoAvailable = 0;
  } else if (Context->Selecting) {
    Context->Selecting = 0;
    PointMode = 0;
    EditState = kEditIdle;
    ClearSelectionMarks();
  } else {
    return 0;
  }
  Context->RedrawFlag = 1;
  return 1;
}

}  // namespace lumen::control
