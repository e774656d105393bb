// The resources of a module: strings, menus, dialog templates, bitmaps, cursors, icons and toolbars
// by number, written as C++ tables in the module and registered under its module handle. LoadString,
// LoadMenu, LoadBitmap, LoadCursor, LoadIcon and the dialogs look them up there.
//
//   const lumen::ui::ResourceTable kResources{
//       .strings = {{1, "Lumen Control"}, {200, "General"}},
//       .menus = {{246, {MenuPopup("Context", {MenuItem("&Copy", 32794), MenuSeparator()})}}},
//       .dialogs = {{200, DialogTemplate("", 0, 0, 250, 62, {LText("Note", IDC_STATIC, 7, 7, 200, 8)})}},
//       .bitmaps = {{304, kAboutBmp, sizeof(kAboutBmp)}},  // bytes of a .bmp or .png file
//   };
//   LUMEN_REGISTER_RESOURCES(kResources);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kernel/module.h"
#include "ui/winuser.h"

namespace lumen::ui {

struct StringResource {
  UINT id;
  const char* text;
};

// One entry of a menu: an item, a separator, or a popup with items of its own.
struct MenuResourceItem {
  const char* text = nullptr;
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MFT_RADIOCHECK ...
  std::vector<MenuResourceItem> items;
};
MenuResourceItem MenuItem(const char* text, UINT id, UINT flags = 0);
MenuResourceItem MenuSeparator();
MenuResourceItem MenuPopup(const char* text, std::vector<MenuResourceItem> items, UINT flags = 0);

struct MenuResource {
  UINT id;
  std::vector<MenuResourceItem> items;
};

// In the style of a template item: the control starts hidden ("NOT WS_VISIBLE" of a resource script).
// Items are visible otherwise; WS_POPUP, the same bit, means nothing for a control.
inline constexpr DWORD kItemHidden = 0x80000000;

// One control of a dialog template, in dialog units.
struct DialogItemResource {
  const char* className;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "LISTBOX", "msctls_trackbar32", ...
  const char* text;       // for SS_BITMAP/SS_ICON statics "#<id>" names the resource
  int id;
  int x, y, cx, cy;
  DWORD style;            // WS_CHILD and, without kItemHidden, WS_VISIBLE are added
  DWORD exStyle = 0;
};

struct DialogResourceTemplate {
  const char* caption = "";
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  const char* font = "MS Sans Serif";
  int pointSize = 8;
  std::vector<DialogItemResource> items;
};

struct DialogResource {
  UINT id;
  DialogResourceTemplate dialog;
};

// The statements of a resource script, as functions that give template items.
DialogResourceTemplate DialogTemplate(const char* caption, int x, int y, int cx, int cy,
                                      std::vector<DialogItemResource> items,
                                      DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                      const char* font = "MS Sans Serif", int pointSize = 8, DWORD exStyle = 0);
DialogItemResource LText(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItemResource CText(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItemResource RText(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItemResource PushButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style = WS_TABSTOP);
DialogItemResource DefPushButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style = WS_TABSTOP);
DialogItemResource EditText(int id, int x, int y, int cx, int cy, DWORD style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
DialogItemResource AutoCheckBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style = WS_TABSTOP);
DialogItemResource AutoRadioButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItemResource GroupBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItemResource ComboBox(int id, int x, int y, int cx, int cy, DWORD style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
DialogItemResource ListBox(int id, int x, int y, int cx, int cy, DWORD style = LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP);
DialogItemResource Control(const char* text, int id, const char* className, DWORD style, int x, int y, int cx, int cy,
                           DWORD exStyle = 0);

struct BitmapResource {
  UINT id;
  const unsigned char* data;  // a .bmp or .png file
  size_t size;
};

// A cursor drawn as text rows: '#' or 'X' black, '.' or 'o' white, anything else transparent.
struct CursorResource {
  UINT id;
  int hotX;
  int hotY;
  std::vector<const char*> rows;
};

struct IconResource {
  UINT id;
  const unsigned char* data;  // a .png, .bmp or .ico file
  size_t size;
};

// A toolbar: its buttons' command ids (0 for a separator); the images come from the bitmap of the
// same id, one button width after the other.
struct ToolbarResource {
  UINT id;
  int buttonWidth;
  int buttonHeight;
  std::vector<UINT> buttons;
};

struct ResourceTable {
  std::vector<StringResource> strings = {};
  std::vector<MenuResource> menus = {};
  std::vector<DialogResource> dialogs = {};
  std::vector<BitmapResource> bitmaps = {};
  std::vector<CursorResource> cursors = {};
  std::vector<IconResource> icons = {};
  std::vector<ToolbarResource> toolbars = {};
};

// Keeps `table` registered under `module` (by default the module that holds the table) while alive.
class ResourceRegistration {
 public:
  explicit ResourceRegistration(const ResourceTable* table, HINSTANCE module = nullptr);
  ~ResourceRegistration();
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;

 private:
  const ResourceTable* table_;
};

#define LUMEN_REGISTER_RESOURCES(table) \
  static const ::lumen::ui::ResourceRegistration lumen_resource_registration_##table(&(table))

// Lookups. A null module searches every registered table, the program's first.
const ResourceTable* FindResourceTable(HINSTANCE module);
std::optional<std::string> LoadResourceString(HINSTANCE module, UINT id);
const MenuResource* FindMenuResource(HINSTANCE module, UINT id);
const DialogResource* FindDialogResource(HINSTANCE module, UINT id);
const BitmapResource* FindBitmapResource(HINSTANCE module, UINT id);
const ToolbarResource* FindToolbarResource(HINSTANCE module, UINT id);
// The module whose table holds a dialog template, or null.
HINSTANCE FindDialogModule(HINSTANCE preferred, UINT id);

// A resource name: MAKEINTRESOURCE(id) or "#id" gives the number; other names have none.
std::optional<UINT> ResourceNumber(LPCSTR name);

HCURSOR LoadCursorResource(HINSTANCE module, LPCSTR name);
BOOL DestroyIconHandle(HICON icon);

}  // namespace lumen::ui
