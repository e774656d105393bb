// The markup engine's shared block and its document model: CMarkupContext (the markup documents of
// one control, the active one, the settings of new elements, the mouse results, the scratch buffers,
// the background DC and the options), CMarkupManager
// (the markup document of one open file: its element-handle counter and its user sets),
// CMarkupUserSet (one user's elements in drawing order) and CMarkupEntity (one element).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/content/dib_canvas.h"
#include "gdi/gdi.h"
#include "kernel/wintypes.h"

class CDocumentFile;

namespace lumen::control {

class CMarkupFacade;
class CMarkupContext;
class CMarkupManager;

// One point of an element's outline: drawing coordinates, or view pixels for 3D markup.
struct MarkupPoint {
  double x = 0.0, y = 0.0, z = 0.0;
};

// The font of new text elements and of an element without a font of its own: Arial, height -16.
LOGFONT DefaultMarkupFont();

class CMarkupUserSet;

// One markup element.
class CMarkupEntity {
 public:
  explicit CMarkupEntity(CMarkupContext* context, int32_t handle = 0);
  // A new element of the set, with the next handle of the active markup document.
  CMarkupEntity(CMarkupUserSet* owner, CMarkupContext* context);
  virtual ~CMarkupEntity() = default;
  CMarkupEntity(const CMarkupEntity&) = delete;
  CMarkupEntity& operator=(const CMarkupEntity&) = delete;

  // A deep copy of the source, except the handle and the new mark.
  void CopyFrom(const CMarkupEntity* source);
  void ReleaseData();
  void MarkDeleted(std::string_view user);
  void Undelete();
  void SetText(std::string_view text, bool countTerminator);
  void SetPoints(const MarkupPoint* points, int count);
  // Starts or continues the creation of the context's current tool: 1 goes on, 0 done, -1 failed.
  int16_t BeginCreate(HDC dc, int16_t state, int16_t event, int16_t flags, const MarkupPoint& pixel);
  // One drag step of an edit with a handle of the selection, from `from` to `to`.
  void ApplyEdit(int32_t pointMode, int32_t handle, int32_t startAngle, const MarkupPoint& from, const MarkupPoint& to);
  // Mode 0 brings the derived geometry up to date; 1 when the element is drawn.
  int Draw(HDC dc, int mode);
  int InsertPoint(HDC dc, int position, const MarkupPoint& point);
  int PasteFromClipboard();
  int SetSymbolPicture(int x, int y, int size, HENHMETAFILE metafile);
  int SetStampPicture(int x, int y, int size, HENHMETAFILE metafile);
  void GetRotatedExtent(MarkupPoint box[2]) const;
  void GetViewExtent(MarkupPoint box[2]) const;
  int PointInPolygon(int count, const MarkupPoint* polygon, const MarkupPoint& point) const;
  int AngleToPoint(const MarkupPoint& centre, const MarkupPoint& point) const;
  void RotatePointDegrees(int degrees, const MarkupPoint& centre, MarkupPoint* point) const;

  CMarkupContext* Context;
  CMarkupUserSet* Owner = nullptr;
  uint16_t Version = 30992;
  // Unique within the element's markup document.
  int32_t Handle;
  int16_t Type = 0;
  int16_t SubType = 0;
  int16_t Alternative = 0;
  int32_t Marker = 0;
  COLORREF Color = 0;
  int16_t Layer = 0;
  double Width = 0.0;
  int16_t Rotation = 0;  // whole degrees
  LOGFONT Font{};
  int32_t LineStyle = 0;
  int32_t Flags = 0;  // measurement and display flags
  // The element's box, and the outline of the kinds that have one.
  MarkupPoint Corner1, Corner2;
  std::vector<MarkupPoint> Points;
  std::array<MarkupPoint, 11> WorkPoints{};
  std::string Text;
  int32_t TextLength = 0;
  std::string Hyperlink;
  std::string EntityName;  // at most 99 bytes
  std::string Layout, View;  // where the element was made; at most 24 bytes each
  std::string CreatedBy;
  std::string SymbolName, LibraryName, SymbolID, SymbolDescription, SymbolLink;
  std::string StampText;
  std::vector<uint8_t> Data;
  SYSTEMTIME Created{}, Modified{}, DeletedTime{};  // UTC; year 0 while unset
  std::string ModifiedBy, DeletedBy;
  int32_t Revision = 0;
  // Custom data a host attached; absent until the first SetElementCustomData.
  std::string CustomData;
  bool HasCustomData = false;
  // Deleted elements stay in their set, marked, so that the deletion can be saved and undone.
  int32_t IsDeleted = 0;
  int32_t IsNew = 1;
  int32_t Hidden = 0;
  int32_t Associated = 0;
  int32_t Selected = 0, WasSelected = 0;
  std::array<MarkupPoint, 2> Bounds{}, LabelBox{};
  MarkupPoint Centre, LabelPosition, RawPoint, DocPoint;
};

// The markup document of one open file, found by its key (the file name).
class CMarkupManager {
 public:
  static constexpr int kMaxUsers = 1000;
  static constexpr size_t kKeyBytes = 2600;
  static constexpr int32_t kFirstHandle = 0x10000000;

  CMarkupManager(CMarkupContext* context, std::string_view key);
  virtual ~CMarkupManager();
  CMarkupManager(const CMarkupManager&) = delete;
  CMarkupManager& operator=(const CMarkupManager&) = delete;

  // A new user set the document owns; null when 1000 exist or it cannot be made.
  CMarkupUserSet* AddUser(std::string_view name);
  CMarkupUserSet* GetUser(int index) const { return index >= 0 && index < UserCount ? Users[index] : nullptr; }
  // Loads the markup of a page. Markup files are not read yet: the current user gets a set of their
  // own (the set of the context's user name, made when missing) and it becomes the active one.
  void LoadMarkup(CDocumentFile* document, int page);

  int32_t NextHandle = kFirstHandle;
  CMarkupContext* Context;
  std::string Key;               // at most kKeyBytes - 1 bytes
  std::string MarkupFileName;    // at most kKeyBytes - 1 bytes
  std::string MarkupFileList;    // ";"-separated; empty when none was given
  std::string LayoutName = "Default";
  std::string ViewName = "Default";
  std::string FilterName;
  double MediaMinX = 0.0, MediaMinY = 0.0;
  int32_t Is3D = 0;
  // Markup-document coordinates and view pixels; a markup document without its document keeps its
  // markup in view pixels at zoom 1.
  MarkupPoint MarkupToPixels(const MarkupPoint& point) const;
  MarkupPoint PixelsToMarkup(const MarkupPoint& point) const;
  double PixelsToLength(double pixels) const;
  // Names the first element of another user under the point in the hover text; 1 when found.
  int GetHoverText(HDC dc, const MarkupPoint& point);
  int32_t Changed = 0;
  int32_t HasElements = 0;
  int32_t UndoAvailable = 0;
  int16_t UserCount = 0;
  int16_t ActiveUser = 0;
  std::array<CMarkupUserSet*, kMaxUsers> Users{};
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
