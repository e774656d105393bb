// CMarkupUserSet: the markup of one user in one markup document. It owns the user's elements in
// drawing order (index 0 is drawn first) and the whole editing machinery of that user: creation by
// mouse, picking and window selection, the handles of the selection frame (move, resize, rotate,
// point edit, delete), soft deletion, reordering, duplicates, pictures, symbols, stamps, captions,
// applying the current settings to every element, the snap mark and a one-step undo.
//
// After each mouse event the set leaves an action code (MarkupAction), a redraw flag and a hover
// flag in the markup context for the view.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/unknown.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_manager.h"

namespace lumen::control {

// What a mouse event left for the view, as CMarkupContext::ActionCode.
enum MarkupAction : int16_t {
  kActionNone = 0,
  kActionOverLink = 1,        // the pointer is over a note, a link icon or a hyperlink
  kActionLeftLink = 2,        // the pointer has left such an element
  kActionLinkReleased = 3,    // released over a link; the hover text holds the target
  kActionNoteReleased = 5,    // released over a note; the current text holds its text
  kActionCreationStarted = 6,
  kActionPickedOne = 7,
  kActionPickedSeveral = 8,
  kActionOverNothing = 9,     // a selection is shown and the pointer is over no handle
  kActionOverInside = 10,     // ... inside the selection (a press moves it)
  kActionOverHandle = 11,     // ... over a handle
  kActionMoveStarted = 12,
  kActionEditEnded = 13,      // a creation, an edit or a selection ended
  kActionTextPointEdit = 14,  // the point handle was taken on a text
};

// The handles of a selection, as ActiveHandle and HitTestHandle give them.
enum MarkupHandle : int32_t {
  kHandleNone = -1,
  kHandlePoints = 0,
  kHandleRotate = 1,
  kHandleResize = 2,
  kHandleDelete = 3,
  kHandleMove = 4,
  kHandleLeaderEnd = 5,
};

// What Undo reverses.
enum MarkupUndoKind : int32_t {
  kUndoNothing = 0,
  kUndoAdded = 1,
  kUndoEditOne = 2,
  kUndoMoveSeveral = 3,
  kUndoDeletions = 4,
};

// EditState values.
enum MarkupEditState : int16_t {
  kEditFailed = -1,
  kEditIdle = 0,
  kEditDragging = 1,  // creating, or dragging a handle of the selection
  kEditShown = 2,     // a selection is shown and waits
};

// The document of the element's set; one kept in view pixels for an element outside any set.
const MarkupDocumentView& DocumentViewOf(const CMarkupEntity& element);
// What an element outside any markup document sees: view pixels, unmirrored, on white.
const MarkupDocumentView& NoDocumentView();

class CMarkupUserSet {
 public:
  static constexpr int kMaxElements = 1000;
  static constexpr size_t kNameBytes = 100;
  static constexpr size_t kFileNameBytes = 260;
  static constexpr int kMarkSide = 16;  // the canvas that keeps the pixels under the snap mark
  // The SubType of a selection frame around a text: its handles lie on the text's label box.
  static constexpr int16_t kFrameAroundText = 1;

  // The set takes a fresh handle from the active markup document for each of its three copies.
  CMarkupUserSet(CMarkupContext* context, CMarkupManager* document, std::string_view name);
  virtual ~CMarkupUserSet();
  CMarkupUserSet(const CMarkupUserSet&) = delete;
  CMarkupUserSet& operator=(const CMarkupUserSet&) = delete;

  // --- Element list ---
  // Appends a new element and makes it current; 0 when 1000 exist or it cannot be allocated.
  int AddElement();
  // The same, handing back the new element (null on failure).
  int AddElementReturning(CMarkupEntity** element);
  // Appends an element made elsewhere, which the set then owns; null (and the element deleted)
  // when the set is full.
  CMarkupEntity* AddElement(CMarkupEntity* element);
  CMarkupEntity* GetElement(int index) const { return index >= 0 && index < Count ? Elements[index] : nullptr; }
  void RemoveAt(int index);
  // Removes every element that was both made and deleted since loading: nothing in a file needs it.
  void PurgeNewDeleted();
  CMarkupEntity* FindCaption(int32_t handle) const;
  // Marks deleted every caption of the element.
  void DeleteCaptions(const CMarkupEntity* element);
  int IndexOfHandle(int32_t handle) const;

  // --- Mouse input and editing ---
  // The key is -1 for mouse events; event 0 move or key, 1 press, 2 release, 3 double-click; the flags
  // carry the right button (1 press, 2 release); the point is in markup-document coordinates.
  void OnMouse(HDC dc, int32_t key, int16_t event, int16_t flags, const MarkupPoint& point);
  // One step while a selection is shown or dragged; the point is in view pixels for 2D documents
  // (markup-document coordinates for 3D ones, where markup is kept in pixels).
  void EditStep(HDC dc, int32_t key, int16_t event, int16_t flags, const MarkupPoint& point);
  // Window selection inside the frame, else the smallest element under the point; 1 when any.
  int PickAt(HDC dc, const MarkupPoint& point);
  // The handle of the selection under the point, or -1: each answers within 8 pixels (8 units in 3D).
  int HitTestHandle(HDC dc, const MarkupPoint& point);
  // The first drawable element under the point that a hover reports (a note, a link icon or one
  // with a hyperlink; any with forcePick): its index, or -1. Never reports a pick to the facade.
  int HitTestHover(HDC dc, int forcePick, int* type, int* layer, const MarkupPoint& point, int* hasLink);
  HRESULT SelectByHandle(int32_t handle);
  void EnterPointEdit();
  void ComputeSelectionFrame();
  void RestoreRegion(HDC dc);
  static void CopyDCToBackground(CMarkupContext* context, HDC source, const MarkupPoint& from, const MarkupPoint& to);
  static void CopyBackgroundToDC(CMarkupContext* context, HDC target, int x, int y);
  int EndEdit();
  int Undo();

  // --- Commands ---
  void DeleteByHandle(int32_t handle);
  void DeleteSelected();
  void PushSelected(int32_t toFront);
  void PushElement(int32_t handle, int32_t toFront);
  void DuplicateSelected();
  int PasteFromClipboard();
  int AddSymbolElement(int x, int y, int size, HENHMETAFILE metafile, std::string_view name,
                       std::string_view library, std::string_view id, std::string_view description,
                       std::string_view link, int32_t* handle);
  int AddStampElement(int x, int y, int size, HENHMETAFILE metafile, std::string_view text, int32_t* handle);
  int AddElementFromRect(double x1, double y1, double x2, double y2);
  void AttachCaption(int32_t handle, std::string_view text);
  void ApplyUserName();
  void ApplyColor();
  void ApplyLayer();
  void ApplyWidth();
  void ApplyTextFont();
  void ApplyOtherFont();

  // --- Drawing ---
  // Background 1 draws what is not being edited; 0 draws the selection and the creation over it.
  int Draw(HDC dc, int background);
  // Elements reach an export sink with the export drawing; until then nothing is sent.
  void DrawToSinkAll(IUnknown* sink);
  void DrawSnapMark(HDC dc, int32_t show, int16_t shape, COLORREF color, int32_t x, int32_t y);
  // The document as the elements see it.
  const MarkupDocumentView& View() const;

  CMarkupContext* Context;
  CMarkupManager* Document;
  int16_t EditState = kEditIdle;
  int32_t PointMode = 0;  // the selected element's points are edited instead of its box
  int32_t Missed = 0;     // the last press while a selection was shown hit no handle
  int32_t UndoKind = kUndoNothing;
  int32_t ActiveHandle = kHandleNone;
  int32_t SingleSelection = 0;
  std::unique_ptr<CMarkupCanvas> MarkCanvas;
  uint8_t MarkShown = 0;
  int32_t MarkX = 0, MarkY = 0;
  MarkupPoint DragLast, DragStart;
  int32_t StartAngle = 0;
  int32_t CanEditPoints = 0, CanRotate = 0, CanResize = 0;
  int32_t ActiveMark = 0;  // the active user while a markup document rewrites its files
  std::string Name;        // at most kNameBytes - 1 bytes
  std::string FileName;    // at most kFileNameBytes - 1 bytes
  SYSTEMTIME Time{};       // UTC
  int32_t Visible = 1;
  int32_t DeleteMark = 0;
  int32_t PerUserFile = 0;
  int16_t Count = 0;
  int16_t Current = 0;  // the element being created, selected or last added
  MarkupPoint LastPoint;
  std::array<CMarkupEntity*, kMaxElements> Elements{};
  CMarkupEntity* Frame = nullptr;  // the selection frame, also the rubber band of a window selection
  std::unique_ptr<CMarkupEntity> UndoCopy, WorkCopy, CaptionCopy;

 private:
  bool Is3D() const { return View().IsThreeD(); }
  MarkupPoint ToPixels(const MarkupPoint& point) const { return Is3D() ? point : View().MarkupToView(point); }
  MarkupPoint ToMarkup(const MarkupPoint& point) const { return Is3D() ? point : View().ViewToMarkup(point); }
  double PixelsToLength(double pixels) const { return View().ViewLengthToMarkup(pixels); }
  // The element at Current: the one being created, the selected one, or the last added.
  CMarkupEntity* CurrentElement() const { return GetElement(Current); }
  bool IsCaptionOfSelected(const CMarkupEntity* element) const;
  void SetAllWasSelected(bool clearSelected);
  void ClearSelectionMarks();
  void SetCapabilities(CMarkupEntity* element, bool byMouse);
  int SelectInsideFrame(HDC dc, int* last);
  int SmallestUnder(HDC dc, const MarkupPoint& point);
  void TakeSingleSelection(CMarkupEntity* element, bool byMouse);
  void ShowSelection();
  void RefreshCopies(CMarkupEntity* element);
  void RefreshDragCopies(CMarkupEntity* element);
  void BeginFrameAround(CMarkupEntity* element);
  // A new element that `place` makes a picture of; null, and the element gone again, when it fails.
  CMarkupEntity* AddPictureElement(const std::function<bool(CMarkupEntity*)>& place);
  void ShowNewPicture(CMarkupEntity* picture);
  // Shows a new symbol or stamp selected, hands out its handle and tells the facade.
  void ShowNewPlacedPicture(CMarkupEntity* picture, int32_t* handle);
  void Redraw(HDC dc, CMarkupEntity* element, int mode);
  void RedrawSelection(HDC dc, int mode);
  void RedrawSelectionFrame(HDC dc);
  // `undoable`: the next undo of deletions brings the element and its captions back.
  void MarkDeletedWithCaptions(CMarkupEntity* element, bool notify, bool undoable);
  // Marks the selection deleted, telling the facade, as one step undo reverses.
  void DeleteSelection();
  // Marks the element's captions deleted, adding their handles to `marked` when given.
  void MarkCaptionsDeleted(const CMarkupEntity* element, std::vector<int32_t>* marked);
  void MoveBy(CMarkupEntity* element, const MarkupPoint& from, const MarkupPoint& to);
  void FinishCreation(const MarkupPoint& point, HDC dc);
  void CancelCreation();
  struct TakenHandle {
    enum Kind { kNothing, kInserted, kBox, kPoint } kind = kNothing;
    int handle = kHandleNone;
  };
  TakenHandle TakeHandle(HDC dc, int32_t key, int16_t event, const MarkupPoint& point);
  void StartHandle(HDC dc, int handle, const MarkupPoint& point);
  void StartPointDrag(HDC dc, int pointIndex, const MarkupPoint& point);
  void DragStep(HDC dc, const MarkupPoint& point);
  void InsertPointAt(HDC dc, const MarkupPoint& point);
  void EndSelection(HDC dc);
  void MoveToEnd(int index, int toFront);

  std::vector<int32_t> undoDeleted_;  // handles the last undoable deletion marked
};

}  // namespace lumen::control
