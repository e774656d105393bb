// The registered resource tables and the Load* calls that read them.
#include "ui/resources.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "gdi/qt_device.h"
#include "ui/window_system.h"

namespace lumen::ui {
namespace {

// Refers to the table without owning it. The table has to outlive its ResourceRegistration, whose
// destructor takes the entry out.
struct Entry {
  HINSTANCE module;
  const ResourceTable* table;
};

// Created on first use and never deleted, so static registrations can use it in whatever order
// static objects are built and destroyed.
std::vector<Entry>& Tables() {
  static auto* tables = new std::vector<Entry>;
  return *tables;
}

std::mutex& TablesMutex() {
  static auto* m = new std::mutex;
  return *m;
}

// The tables in the order a null module searches them: the program's first, then by registration.
std::vector<Entry> SearchOrder(HINSTANCE module) {
  // Returns a copy, so the lock is not held while the callers search the tables.
  std::lock_guard lock(TablesMutex());
  std::vector<Entry> out;
  // A given module is searched alone, with no fallback to the program's tables.
  if (module) {
    for (const Entry& e : Tables()) {
      if (e.module == module) out.push_back(e);
    }
    return out;
  }
  HMODULE program = GetModuleHandleA(nullptr);
  for (const Entry& e : Tables()) {
    if (e.module == program) out.push_back(e);
  }
  for (const Entry& e : Tables()) {
    if (e.module != program) out.push_back(e);
  }
  return out;
}

// `member` picks the list to search, for example &ResourceTable::strings. The first match wins, so
// under a null module the program's entry hides one with the same id elsewhere. The result points
// into the table itself, and the icon and cursor caches use that address as their key.
template <class T, class F>
const T* FindIn(HINSTANCE module, UINT id, F member) {
  for (const Entry& e : SearchOrder(module)) {
    for (const T& item : (e.table->*member)) {
      if (item.id == id) return &item;
    }
  }
  return nullptr;
}

struct IconObject {
  QPixmap pixmap;
  // A shared icon survives DestroyIconHandle, because LoadIconA gives the same handle to later
  // callers.
  bool shared = true;
};

std::unordered_map<HICON, std::unique_ptr<IconObject>>& Icons() {
  static auto* icons = new std::unordered_map<HICON, std::unique_ptr<IconObject>>;
  return *icons;
}

// The handle is a number from a counter, not an address. The counter only rises, so an erased
// icon's handle does not come back for another icon.
HICON AddIcon(QPixmap pixmap) {
  static uintptr_t next = 0x00D00000;
  HICON h = reinterpret_cast<HICON>(next);
  next += 4;
  auto icon = std::make_unique<IconObject>();
  icon->pixmap = std::move(pixmap);
  Icons().emplace(h, std::move(icon));
  return h;
}

// Pictures are bounded before they are decoded: a resource is part of the program, but a wrong table
// must not ask for gigabytes.
constexpr size_t kMaxImageBytes = 16u << 20;
// Applies to width and height separately; 8192 itself is still allowed.
constexpr int kMaxImageSide = 8192;

// Missing data, too many bytes, undecodable data and too large a picture all give a null image, so
// callers have one test to make. The cast to int cannot overflow, because the size is at most 16
// MiB at that point.
QImage DecodeImage(const unsigned char* data, size_t size) {
  if (!data || size == 0 || size > kMaxImageBytes) return {};
  QImage image = QImage::fromData(data, static_cast<int>(size));
  if (image.isNull() || image.width() > kMaxImageSide || image.height() > kMaxImageSide) return {};
  return image;
}

}  // namespace

MenuResourceItem MenuItem(const char* text, UINT id, UINT flags) { return {text, id, flags, {}}; }
MenuResourceItem MenuSeparator() { return {nullptr, 0, MF_SEPARATOR, {}}; }
// MF_POPUP is added here, so callers pass only their extra flags. A popup has no command of its
// own and gets id 0.
MenuResourceItem MenuPopup(const char* text, std::vector<MenuResourceItem> items, UINT flags) {
  return {text, 0, flags | MF_POPUP, std::move(items)};
}

// The style is taken as given. The control helpers below instead add the caller's style to the
// bits that make their kind of control.
DialogResourceTemplate DialogTemplate(const char* caption, int x, int y, int cx, int cy,
                                      std::vector<DialogItemResource> items, DWORD style, const char* font,
                                      int pointSize, DWORD exStyle) {
  DialogResourceTemplate t;
  t.caption = caption;
  t.style = style;
  t.exStyle = exStyle;
  t.x = x, t.y = y, t.cx = cx, t.cy = cy;
  t.font = font;
  t.pointSize = pointSize;
  t.items = std::move(items);
  return t;
}

// WS_GROUP makes the label start a new group, which also ends a run of radio buttons before it.
// The caller's style is or-ed in, so it can add bits but not take these away.
DialogItemResource LText(const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
  return {"STATIC", text, id, x, y, cx, cy, SS_LEFT | WS_GROUP | style};
}
DialogItemResource CText(const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
  return {"STATIC", text, id, x, y, cx, cy, SS_CENTER | WS_GROUP | style};
}
DialogItemResource RText(const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
  return {"STATIC", text, id, x, y, cx, cy, SS_RIGHT | WS_GROUP | style};
}
DialogItemResource PushButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_PUSHBUTTON | style};
}
DialogItemResource DefPushButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_DEFPUSHBUTTON | style};
}
// An edit control has no text in its template and takes its style from the caller alone.
DialogItemResource EditText(int id, int x, int y, int cx, int cy, DWORD style) {
  return {"EDIT", "", id, x, y, cx, cy, style};
}
DialogItemResource AutoCheckBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_AUTOCHECKBOX | style};
}
// Arrow keys and automatic unchecking work within a group, so the first button of a set needs
// WS_GROUP in `style`.
DialogItemResource AutoRadioButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_AUTORADIOBUTTON | style};
}
DialogItemResource GroupBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_GROUPBOX | style};
}
DialogItemResource ComboBox(int id, int x, int y, int cx, int cy, DWORD style) {
  return {"COMBOBOX", "", id, x, y, cx, cy, style};
}
DialogItemResource ListBox(int id, int x, int y, int cx, int cy, DWORD style) {
  return {"LISTBOX", "", id, x, y, cx, cy, style};
}
// For classes without a helper of their own. The arguments come in a different order than the
// fields they fill.
DialogItemResource Control(const char* text, int id, const char* className, DWORD style, int x, int y, int cx, int cy,
                           DWORD exStyle) {
  return {className, text, id, x, y, cx, cy, style, exStyle};
}

ResourceRegistration::ResourceRegistration(const ResourceTable* table, HINSTANCE module) : table_(table) {
  // Without a module, the table's own address tells which one it belongs to, so a library's tables
  // are filed under that library.
  if (!module) module = lumen::ModuleHandleOf(table);
  std::lock_guard lock(TablesMutex());
  // The order of registration is also the order of search within a module.
  Tables().push_back({module, table});
}

ResourceRegistration::~ResourceRegistration() {
  std::lock_guard lock(TablesMutex());
  // Entries are matched by table pointer, whatever module they were filed under.
  std::erase_if(Tables(), [this](const Entry& e) { return e.table == table_; });
}

// Gives the first table in search order, or null when the module has none.
const ResourceTable* FindResourceTable(HINSTANCE module) {
  std::vector<Entry> order = SearchOrder(module);
  return order.empty() ? nullptr : order.front().table;
}

// An entry with null text is found and gives an empty string; nullopt means that no table has the
// id. LoadStringA reports an error only for the second.
std::optional<std::string> LoadResourceString(HINSTANCE module, UINT id) {
  if (const StringResource* s = FindIn<StringResource>(module, id, &ResourceTable::strings)) {
    return std::string(s->text ? s->text : "");
  }
  return std::nullopt;
}

// Each kind of resource has its own list, so a menu and a dialog may share an id.
const MenuResource* FindMenuResource(HINSTANCE module, UINT id) {
  return FindIn<MenuResource>(module, id, &ResourceTable::menus);
}
const DialogResource* FindDialogResource(HINSTANCE module, UINT id) {
  return FindIn<DialogResource>(module, id, &ResourceTable::dialogs);
}
const BitmapResource* FindBitmapResource(HINSTANCE module, UINT id) {
  return FindIn<BitmapResource>(module, id, &ResourceTable::bitmaps);
}
const ToolbarResource* FindToolbarResource(HINSTANCE module, UINT id) {
  return FindIn<ToolbarResource>(module, id, &ResourceTable::toolbars);
}

// Goes through the tables in the same order as FindDialogResource, so it names the module of the
// very dialog that one returns. This matters for a null `preferred`, where the caller cannot know
// it.
HINSTANCE FindDialogModule(HINSTANCE preferred, UINT id) {
  for (const Entry& e : SearchOrder(preferred)) {
    for (const DialogResource& d : e.table->dialogs) {
      if (d.id == id) return e.module;
    }
  }
  return nullptr;
}

// Accepts an id packed into the pointer or text such as "#123", which gives 123. A name in words,
// a lone "#" and "#12a" give nothing.
std::optional<UINT> ResourceNumber(LPCSTR name) {
  if (!name) return std::nullopt;
  if (IS_INTRESOURCE(name)) return static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
  if (name[0] != '#' || !name[1]) return std::nullopt;
  UINT v = 0;
  for (const char* p = name + 1; *p; ++p) {
    // Testing v before it grows keeps it at or below 655359, so it cannot overflow however long
    // the text is. "#65536" gets through the loop and is turned away after it.
    if (*p < '0' || *p > '9' || v > 0xFFFF) return std::nullopt;
    v = v * 10 + UINT(*p - '0');
  }
  if (v > 0xFFFF) return std::nullopt;
  return v;
}

HCURSOR LoadCursorResource(HINSTANCE module, LPCSTR name) {
  std::optional<UINT> id = ResourceNumber(name);
  if (!id) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // A cursor resource is loaded once and shared, as LoadCursor does.
  static std::map<std::pair<const CursorResource*, int>, HCURSOR> loaded;
  const CursorResource* r = FindIn<CursorResource>(module, *id, &ResourceTable::cursors);
  if (!r) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // The key is the table's record and not its id, so equal ids in two modules get separate
  // cursors.
  auto key = std::make_pair(r, 0);
  if (auto it = loaded.find(key); it != loaded.end()) return it->second;
  // Qt needs its application object before a cursor can be made.
  detail::EnsureApplication();
  HCURSOR h = detail::MakeCursorFromArt(*r);
  // A failure is not remembered, so the next call tries again.
  if (h) loaded[key] = h;
  return h;
}

// Handles not in the icon map are passed on as cursors. Shared icons report success but stay
// loaded.
BOOL DestroyIconHandle(HICON icon) {
  auto it = Icons().find(icon);
  if (it == Icons().end()) return DestroyCursor(icon);
  if (!it->second->shared) Icons().erase(it);
  return TRUE;
}

}  // namespace lumen::ui

namespace lumen::ui::detail {

// Takes icons and cursors alike, looking among the icons first. With a null `out` it only tells
// whether the handle has a picture.
bool IconPixmap(HICON icon, QPixmap* out) {
  auto it = Icons().find(icon);
  if (it != Icons().end()) {
    if (out) *out = it->second->pixmap;
    return true;
  }
  QCursor cursor;
  if (CursorOf(icon, &cursor, nullptr)) {
    if (out) *out = cursor.pixmap();
    return true;
  }
  return false;
}

// `out` is left untouched when the bitmap gives no image.
bool BitmapPixmap(HBITMAP bitmap, QPixmap* out) {
  QImage image = lumen::gdi::BitmapToImage(bitmap);
  if (image.isNull()) return false;
  if (out) *out = QPixmap::fromImage(image);
  return true;
}

}  // namespace lumen::ui::detail

using namespace lumen::ui;

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  std::optional<std::string> text = LoadResourceString(instance, id);
  if (!text) {
    // The caller gets an empty string instead of whatever the buffer held, if there is room for
    // the terminator.
    if (buffer && size > 0) buffer[0] = '\0';
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return detail::CopyText(*text, buffer, size);
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  // A name that is not a number gives no id and ends as not found, the same as an unknown one.
  std::optional<UINT> id = ResourceNumber(name);
  const MenuResource* r = id ? FindMenuResource(instance, *id) : nullptr;
  if (!r) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return detail::BuildMenuFromResource(*r);
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  std::optional<UINT> id = ResourceNumber(name);
  const BitmapResource* r = id ? FindBitmapResource(instance, *id) : nullptr;
  if (!r) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // Converting a null image gives a null image, so the one test below covers both a failed decode
  // and a failed conversion. RGB32 makes each pixel four bytes, as the copy below expects.
  QImage image = DecodeImage(r->data, r->size).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // A device bitmap of the screen's kind: 32 bits, rows top-down.
  std::vector<uint32_t> bits(size_t(image.width()) * image.height());
  // Rows are packed without gaps: in an image 3 pixels wide, row 1 starts at element 3. Copying
  // row by row does not depend on how QImage pads its lines.
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(bits.data() + size_t(y) * image.width(), image.constScanLine(y), size_t(image.width()) * 4);
  }
  // CreateBitmap copies the bits, so the vector may go when the function returns.
  return CreateBitmap(image.width(), image.height(), 1, 32, bits.data());
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  // Both the style's icons and QPixmap need the application object.
  detail::EnsureApplication();
  if (!name) return nullptr;
  // A null instance with a numeric name means a predefined Windows icon and does not search the
  // tables. Text such as "#5" with a null instance still does, since it is not a packed id.
  if (!instance && IS_INTRESOURCE(name)) {
    static std::unordered_map<uintptr_t, HICON> standard;
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (auto it = standard.find(id); it != standard.end()) return it->second;
    QStyle::StandardPixmap sp;
    // The predefined ids are answered with the nearest pictures of the current Qt style. Other ids
    // are not found.
    switch (id) {
      case 32513: sp = QStyle::SP_MessageBoxCritical; break;
      case 32514: sp = QStyle::SP_MessageBoxQuestion; break;
      case 32515: sp = QStyle::SP_MessageBoxWarning; break;
      case 32516: sp = QStyle::SP_MessageBoxInformation; break;
      case 32512: sp = QStyle::SP_DesktopIcon; break;
      default: SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND); return nullptr;
    }
    HICON h = AddIcon(QApplication::style()->standardIcon(sp).pixmap(32, 32));
    // Later calls return this same handle, drawn in the style that was current at the first one.
    standard[id] = h;
    return h;
  }
  std::optional<UINT> id = ResourceNumber(name);
  const IconResource* r = id ? FindIn<IconResource>(instance, *id, &ResourceTable::icons) : nullptr;
  if (!r) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // One handle for each table record, made on first use and shared by later calls.
  static std::map<const IconResource*, HICON> loaded;
  if (auto it = loaded.find(r); it != loaded.end()) return it->second;
  QImage image = DecodeImage(r->data, r->size);
  // Nothing is stored for a picture that fails to decode, so each call for it reports the error
  // again.
  if (image.isNull()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HICON h = AddIcon(QPixmap::fromImage(image));
  loaded[r] = h;
  return h;
}
