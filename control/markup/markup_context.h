// The markup engine's shared block and its document model: CMarkupContext (the markup documents of
// one control, the active one, the current markup settings and the colour override), CMarkupManager
// (the markup document of one open file: its element-handle counter and its user sets),
// CMarkupUserSet (one user's elements in drawing order) and CMarkupEntity (one element).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "gdi/gdi.h"
#include "kernel/wintypes.h"

namespace lumen::control {

class CMarkupFacade;
class CMarkupContext;
class CMarkupManager;

// The font of new text elements and of an element without a font of its own: Arial, height -16.
LOGFONT DefaultMarkupFont();

// One markup element.
class CMarkupEntity {
 public:
  explicit CMarkupEntity(CMarkupContext* context, int32_t handle = 0);
  virtual ~CMarkupEntity() = default;
  CMarkupEntity(const CMarkupEntity&) = delete;
  CMarkupEntity& operator=(const CMarkupEntity&) = delete;

  CMarkupContext* Context;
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
  std::string Text;
  // Custom data a host attached; absent until the first SetElementCustomData.
  std::string CustomData;
  bool HasCustomData = false;
  // Deleted elements stay in their set, marked, so that the deletion can be saved and undone.
  int32_t Deleted = 0;
};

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
  // The element being created or edited; -1 for none.
  int16_t CurrentIndex = -1;
  int16_t Count = 0;
  std::array<CMarkupEntity*, kMaxElements> Elements{};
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

  int32_t NextHandle = kFirstHandle;
  CMarkupContext* Context;
  std::string Key;               // at most kKeyBytes - 1 bytes
  std::string MarkupFileName;    // at most kKeyBytes - 1 bytes
  std::string MarkupFileList;    // ";"-separated; empty when none was given
  std::string LayoutName;
  std::string FilterName;
  int32_t Changed = 0;
  int32_t UndoAvailable = 0;
  int16_t UserCount = 0;
  int16_t ActiveUser = 0;
  std::array<CMarkupUserSet*, kMaxUsers> Users{};
};

// The block of settings and state every markup object reaches.
class CMarkupContext {
 public:
  static constexpr int kMaxDocuments = 50;
  static constexpr size_t kFolderBytes = 260;
  static constexpr size_t kUserNameBytes = 100;
  static constexpr size_t kExtensionBytes = 260;

  explicit CMarkupContext(CMarkupFacade* facade) : Facade(facade) {}
  ~CMarkupContext();
  CMarkupContext(const CMarkupContext&) = delete;
  CMarkupContext& operator=(const CMarkupContext&) = delete;

  static constexpr int kLayerCount = 1000;

  // The active markup document, or null while there is none.
  CMarkupManager* ActiveManager() const {
    if (DocumentCount <= 0 || ActiveDocument < 0 || ActiveDocument >= DocumentCount) return nullptr;
    return Documents[ActiveDocument];
  }
  // The active user's set of the active markup document, or null.
  CMarkupUserSet* ActiveUserSet() const;
  // The first element with the handle: the active user's set first, then every other set in order.
  CMarkupEntity* FindElement(int32_t handle) const;
  // The element with the handle in the active user's set only.
  CMarkupEntity* FindActiveUserElement(int32_t handle) const;
  // The element the active user edits, while Selecting is set.
  CMarkupEntity* SelectedElement() const;

  CMarkupFacade* Facade;
  int32_t LastError = 0;
  std::array<CMarkupManager*, kMaxDocuments> Documents{};
  int16_t ActiveDocument = 0;
  int16_t DocumentCount = 0;
  std::string UserName = "Unknown";
  std::string FileExtension = "XCM";
  int16_t FileType = 0;
  int16_t FolderType = 0;
  std::string Folder;  // at most kFolderBytes - 1 bytes
  // While SingleColorMode is set, every element is drawn in SingleColor (0x00BBGGRR) instead of its
  // own colour, and its metafiles are recoloured record by record.
  int32_t SingleColorMode = 0;
  COLORREF SingleColor = 0;

  // What the next element gets, and the options the control hands over with its markup settings.
  COLORREF CurColor = 0x0000FF;
  int16_t CurLayer = 1;
  int16_t CurWidth = 1;
  int16_t FreehandWidth = 8;
  int16_t CurRotation = 0;
  int32_t CurMarker = 0;
  int32_t CurLineStyle = 0;
  int16_t ToolType = 0, ToolSubType = 0, ToolAlternative = 0;
  LOGFONT CurFont = DefaultMarkupFont();
  int32_t PixelUnits = 1;
  int32_t EditClipOff = 0;
  int32_t ClaimOwnSet = 0;
  int32_t RevcloudStyle = 0;
  int32_t HideMeasureText = 0;
  std::array<int32_t, kLayerCount> LayerVisible = [] {
    std::array<int32_t, kLayerCount> all{};
    all.fill(1);
    return all;
  }();
  // Whether an element is being created, or one of the active user is selected for editing.
  int32_t Creating = 0;
  int32_t Selecting = 0;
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
