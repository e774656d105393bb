// The markup engine's shared block and its document model: CMarkupContext (the markup documents of
// one control, the active one, the settings of new elements, the mouse results, the scratch buffers,
// the background DC and the options) and CMarkupUserSet (one user's elements in drawing order).
// The markup document of one open file, CMarkupManager, is in markup_manager.h; CMarkupEntity is in
// markup_entity.h.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/content/dib_canvas.h"
#include "control/markup/markup_entity.h"
#include "gdi/gdi.h"
#include "kernel/wintypes.h"

class CDocumentFile;
struct IUnknown;

namespace lumen::control {

class CMarkupFacade;
class CMarkupContext;
class CMarkupManager;

// The font of new text elements and of an element without a font of its own: Arial, height -16.
LOGFONT DefaultMarkupFont();

// The markup of one user in one markup document.
class CMarkupUserSet {
 public:
  static constexpr int kMaxElements = 1000;
  static constexpr size_t kNameBytes = 100;

  CMarkupUserSet(CMarkupContext* context, CMarkupManager* document, std::string_view name);
  virtual ~CMarkupUserSet();
  CMarkupUserSet(const CMarkupUserSet&) = delete;
  CMarkupUserSet& operator=(const CMarkupUserSet&) = delete;

  // Appends an element the set then owns; null (and the element deleted) when the set is full.
  CMarkupEntity* AddElement(CMarkupEntity* element);
  CMarkupEntity* GetElement(int index) const { return index >= 0 && index < Count ? Elements[index] : nullptr; }

  CMarkupContext* Context;
  CMarkupManager* Document;
  std::string Name;  // at most kNameBytes - 1 bytes
  std::string FileName;
  SYSTEMTIME Time{};  // when the set's markup file was written (UTC); year 0 while unknown
  int32_t Visible = 1;
  int32_t DeleteMark = 0;
  int32_t PointMode = 0;  // the edited element's points are being moved
  // The element being created or edited; -1 for none.
  int16_t CurrentIndex = -1;
  int16_t Count = 0;
  std::array<CMarkupEntity*, kMaxElements> Elements{};

  // What the markup document hands on to its sets. Until the sets' editing comes these do the
  // least: input and drawing change nothing, the commands leave the elements as they are.
  // One mouse or key event, the point in markup-document coordinates.
  void OnMouse(HDC dc, int32_t key, int16_t event, int16_t flags, const MarkupPoint& point);
  // The index of the first element under the point that hovering reacts to (a note, a link icon or
  // an element with a hyperlink; with `force_pick` any element), -1 for none, with its type, layer
  // and whether it carries a hyperlink. With `force_pick`, and for notes and link icons, the element
  // is reported as picked.
  int HitTestHover(HDC dc, int force_pick, int* type, int* layer, const MarkupPoint& point, int* has_link);
  // 1, also for an empty set.
  int Draw(HDC dc, int background);
  void DrawToSinkAll(IUnknown* sink);
  void DrawSnapMark(HDC dc, int32_t show, int16_t shape, COLORREF color, int32_t x, int32_t y);
  // 1 when something was undone.
  int Undo();
  // Ends a creation or a selection; 1 when one was active.
  int EndEdit();
  void DeleteSelected();
  void DeleteByHandle(int32_t handle);
  void AttachCaption(int32_t handle, std::string_view text);
  void PushSelected(int32_t to_front);
  void PushElement(int32_t handle, int32_t to_front);
  void ApplyUserName();
  void ApplyTextFont();
  void ApplyOtherFont();
  void ApplyColor();
  void ApplyLayer();
  void ApplyWidth();
  void DuplicateSelected();
  // 1 when a picture was pasted.
  int PasteFromClipboard();
  void AddElementFromRect(double x1, double y1, double x2, double y2);
};

// The scratch outline buffers every element draws through. They grow to the largest outline asked
// for and keep that size, so that drawing allocates only when an outline is larger than any before;
// an outline read from a file can be as long as it likes without running past the buffer.
class MarkupScratchBuffers {
 public:
  // Room for `count` points; null when that much memory cannot be had.
  MarkupPoint* Points(size_t count) { return Reserve(&points_, count); }
  POINT* DevicePoints(size_t count) { return Reserve(&devicePoints_, count); }
  size_t PointCapacity() const { return points_.size(); }
  size_t DevicePointCapacity() const { return devicePoints_.size(); }

 private:
  template <class T>
  static T* Reserve(std::vector<T>* buffer, size_t count);
  std::vector<MarkupPoint> points_;
  std::vector<POINT> devicePoints_;
};

// The off-screen canvas picture elements are drawn through.
class CMarkupCanvas : public CDibCanvas {
 public:
  using CDibCanvas::CDibCanvas;
};

// The block of settings and state every markup object reaches. Texts are kept within the byte
// capacities of their fields (terminator included), as the engine's files and callers expect.
class CMarkupContext {
 public:
  static constexpr int kMaxDocuments = 50;
  static constexpr int kLayerCount = 1000;
  static constexpr size_t kUserNameBytes = 100;
  static constexpr size_t kExtensionBytes = 260;
  static constexpr size_t kFolderBytes = 260;
  static constexpr size_t kCurTextBytes = 8000;
  static constexpr size_t kLinkTextBytes = 260;
  static constexpr size_t kHoverTextBytes = 260;
  static constexpr size_t kLengthUnitBytes = 26;
  static constexpr size_t kAreaUnitBytes = 25;
  // Resources of the selection frame's three buttons, the link icon and the note icon.
  static constexpr std::array<int, 5> kBitmapResources = {213, 210, 208, 214, 215};

  // Reads the system colours and the screen size once, loads the pictures from `instance` and makes
  // the canvas and the background DC.
  CMarkupContext(CMarkupFacade* facade, HINSTANCE instance);
  ~CMarkupContext();
  CMarkupContext(const CMarkupContext&) = delete;
  CMarkupContext& operator=(const CMarkupContext&) = delete;

  // The active markup document, or null while there is none.
  CMarkupManager* ActiveManager() const {
    if (DocumentCount <= 0 || ActiveDocument < 0 || ActiveDocument >= DocumentCount) return nullptr;
    return Documents[ActiveDocument];
  }
  // The active user's set of the active markup document, or null.
  CMarkupUserSet* ActiveUserSet() const;
  // The set of a user index of the active markup document; null for an index outside the users.
  CMarkupUserSet* UserAt(int user) const;
  // The first element with the handle: the active user's set first, then every other set in order.
  CMarkupEntity* FindElement(int32_t handle) const;
  // The element with the handle in the active user's set only.
  CMarkupEntity* FindActiveUserElement(int32_t handle) const;
  // The element the active user edits, while Selecting is set.
  CMarkupEntity* SelectedElement() const;

  CMarkupFacade* Facade;
  std::array<COLORREF, 4> SysColors{};  // button face, menu text, button highlight, 3D dark shadow
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  int32_t LastError = 0;
  int32_t EditClipOff = 0;
  int32_t OriginX = 0, OriginY = 0;
  std::array<CMarkupManager*, kMaxDocuments> Documents{};
  int16_t ActiveDocument = 0;
  int16_t DocumentCount = 0;
  // Whether an element is being created, or one of the active user is selected for editing.
  int32_t Creating = 0;
  int32_t Selecting = 0;
  int32_t MarkupOff = 0;
  int32_t ClaimOwnSet = 0;
  int16_t ToolType = 0, ToolSubType = 0, ToolAlternative = 0;
  // While SingleColorMode is set, every element is drawn in SingleColor (0x00BBGGRR) instead of its
  // own colour, and its metafiles are recoloured record by record.
  int32_t SingleColorMode = 0;
  std::string UserName = "Unknown";
  std::string FileExtension = "XCM";
  int16_t FileType = 0;
  int16_t FolderType = 0;
  std::string Folder;
  // What the next element gets.
  COLORREF CurColor = 0x0000FF;
  int16_t CurLayer = 1;
  int16_t CurWidth = 1;
  int16_t FreehandWidth = 8;
  int16_t CurRotation = 0;
  int32_t CurMarker = 0;
  int32_t PixelUnits = 1;
  LOGFONT CurFont = DefaultMarkupFont();
  std::string CurText;
  std::string LinkText;
  std::string HoverText;
  double MeasureScale = 1.0;
  std::string LengthUnitName = "Inch";
  int16_t MeasurePrecision = 2;
  // Null where the module has no such picture.
  std::array<HBITMAP, 5> Bitmaps{};
  std::array<int32_t, kLayerCount> LayerVisible = [] {
    std::array<int32_t, kLayerCount> all{};
    all.fill(1);
    return all;
  }();
  COLORREF SingleColor = 0;
  int32_t HideMeasureText = 0;
  // What the last mouse event left for the view.
  int32_t RedrawFlag = 0;
  int32_t HoverFlag = 0;
  int16_t ActionCode = 0;
  // Null when it could not be made.
  std::unique_ptr<CMarkupCanvas> Canvas;
  MarkupScratchBuffers Scratch;
  HDC BackgroundDC = nullptr;
  // While set, a gesture keeps the background picture as it is instead of taking the view's.
  int32_t BackgroundSaveOff = 0;
  // Where in the background picture the view's upper-left pixel lies.
  POINT BackgroundOffset{};
  int32_t TextOutlineMode = 1;
  SYSTEMTIME TextStamp{};
  int32_t ExportTextAsText = 1;
  int32_t RevcloudStyle = 0;
  int32_t LabelAlongLineDefault = 0;
  int32_t LabelPlacementDefault = 0;
  int32_t NoLabelBackgroundDefault = 0;
  int32_t ExportHatch = 1;
  int32_t CurLineStyle = 0;
  std::string AreaUnitName;
  int32_t PerimeterDefault = 0;
  // Set while a hover test runs: what it finds under the pointer is only described, never picked,
  // so the element callbacks stay silent (see ScopedHoverTest).
  int32_t HoverTesting = 0;
};

// Marks the context as running a hover test for the guard's life.
class ScopedHoverTest {
 public:
  explicit ScopedHoverTest(CMarkupContext* context) : context_(context) { ++context_->HoverTesting; }
  ~ScopedHoverTest() { --context_->HoverTesting; }
  ScopedHoverTest(const ScopedHoverTest&) = delete;
  ScopedHoverTest& operator=(const ScopedHoverTest&) = delete;

 private:
  CMarkupContext* context_;
};

// Last-error codes of the markup engine.
enum MarkupError : int32_t {
  kMarkupNoError = 0,
  kMarkupOutOfMemory = 1,
  kMarkupTooManyDocuments = 2,
  kMarkupNameNotFound = 3,
  kMarkupWriteFailed = 4,
  kMarkupReadFailed = 5,
  kMarkupOpenFailed = 6,
  kMarkupCreateFailed = 7,
};

}  // namespace lumen::control
