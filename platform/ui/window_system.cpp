// Window classes, the handle table, creation and destruction, geometry, text and the default window
// procedure.
#include "ui/window_system.h"

#include "kernel/files.h"
#include "ui/tree_ctrl.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QMenuBar>
#include <QScrollBar>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "gdi/text.h"
#include "gdi/qt_device.h"
#include "gdi/top_down_dib.h"
#include "kernel/unicode.h"
#include "kernel/text_case.h"
#include "ui/commctrl.h"
#include "ui/display.h"
#include "ui/wnd_widget.h"

namespace lumen::ui {

bool DisplayConfigured() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform && *platform) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace lumen::ui

namespace lumen::ui::detail {
namespace {

struct WindowTable {
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  std::vector<Window*> topLevel;  // in creation order
  uintptr_t next = 0x00020000;
};

WindowTable& Table() {
  static WindowTable* table = new WindowTable;  // outlives every static window owner
  return *table;
}

std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static auto* classes = [] {
    auto* list = new std::vector<std::unique_ptr<WindowClass>>;
    auto add = [&](const char* name, ClassKind kind, UINT style, HBRUSH background) {
      auto c = std::make_unique<WindowClass>();
      c->name = name;
      c->kind = kind;
      c->style = style;
      c->proc = &DefWindowProcA;
      c->background = background;
      list->push_back(std::move(c));
    };
    auto sys = [](int index) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1)); };
    // The class library registers its windows under these names; all are generic windows.
    add("LumenWnd", ClassKind::kGeneric, CS_DBLCLKS, sys(COLOR_WINDOW));
    add("AfxWnd", ClassKind::kGeneric, CS_DBLCLKS, nullptr);
    add("AfxFrameOrView", ClassKind::kGeneric, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, sys(COLOR_WINDOW));
    add("AfxControlBar", ClassKind::kGeneric, CS_DBLCLKS, sys(COLOR_BTNFACE));
    add(WC_DIALOG, ClassKind::kDialog, CS_DBLCLKS | CS_SAVEBITS, sys(COLOR_BTNFACE));
    add(WC_BUTTONA, ClassKind::kButton, CS_DBLCLKS, nullptr);
    add(WC_EDITA, ClassKind::kEdit, CS_DBLCLKS, nullptr);
    add(WC_STATICA, ClassKind::kStatic, 0, nullptr);
    add(WC_COMBOBOXA, ClassKind::kComboBox, CS_DBLCLKS, nullptr);
    add(WC_LISTBOXA, ClassKind::kListBox, CS_DBLCLKS, nullptr);
    add(WC_SCROLLBARA, ClassKind::kScrollBar, CS_DBLCLKS, nullptr);
    add(TRACKBAR_CLASSA, ClassKind::kTrackBar, 0, nullptr);
    add(WC_LISTVIEWA, ClassKind::kListView, CS_DBLCLKS, nullptr);
    add(WC_TREEVIEWA, ClassKind::kTreeView, CS_DBLCLKS, nullptr);
    add(PROGRESS_CLASSA, ClassKind::kProgress, 0, nullptr);
    return list;
  }();
  return *classes;
}

WindowClass* FindClass(const char* name) {
  if (!name) name = "LumenWnd";
  if (IS_INTRESOURCE(name)) {
    // The atom of the dialog class.
    if (reinterpret_cast<uintptr_t>(name) == 0x8002) name = WC_DIALOG;
    else return nullptr;
  }
  for (auto& c : Classes()) {
    if (lumen::EqualsNoCase(c->name, name)) return c.get();
  }
  return nullptr;
}

HBRUSH ResolveBrush(HBRUSH brush) {
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  if (v > 0 && v <= 31) return GetSysColorBrush(static_cast<int>(v - 1));
  return brush;
}

PreTranslateHook g_preTranslate = nullptr;
std::function<bool(MSG*)> g_trackingHook;

// The window DCs that gdi hands out through GetDC.
HDC ProvideWindowDC(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying) return nullptr;
  EnsureBacking(w);
  return lumen::gdi::CreateWindowSurfaceDC(w->backing);
}

int ReleaseWindowDC(HWND hwnd, HDC dc) {
  if (!dc || !DeleteDC(dc)) return 0;
  if (Window* w = Find(hwnd)) ShowBacking(w);
  return 1;
}

const bool kDCProviderInstalled = [] {
  lumen::gdi::SetWindowDCProvider(&ProvideWindowDC, &ReleaseWindowDC);
  return true;
}();

void DropRetired(Window* w) {
  std::erase_if(w->retired, [](HBITMAP b) { return DeleteObject(b) != FALSE; });
}

void DestroyRecursive(Window* w);

}  // namespace

Window* Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& t = Table().windows;
  auto it = t.find(hwnd);
  return it == t.end() ? nullptr : it->second.get();
}

Window* FindByWidget(const QWidget* widget) {
  for (const QWidget* wd = widget; wd; wd = wd->parentWidget()) {
    QVariant v = wd->property("lumenHwnd");
    if (v.isValid()) {
      if (Window* w = Find(reinterpret_cast<HWND>(v.value<quintptr>()))) return w;
    }
  }
  return nullptr;
}

std::vector<Window*> TopLevelWindows() { return Table().topLevel; }

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (!DisplayConfigured()) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt complains on every start without a session's runtime folder; give it one of our own.
  lumen::EnsureRuntimeFolder();
  static int argc = 1;
  static char name[] = "lumen";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

void SetPreTranslateHook(PreTranslateHook hook) { g_preTranslate = hook; }
void SetTrackingHook(std::function<bool(MSG*)> hook) { g_trackingHook = std::move(hook); }

Insets NonClientInsets(const Window* w) {
  Insets in;
  if (w->cls->kind != ClassKind::kGeneric && w->cls->kind != ClassKind::kDialog) return in;
  int border = 0;
  if (w->style & WS_CHILD) {
    if (w->style & WS_BORDER) border += 1;
    if (w->exStyle & WS_EX_CLIENTEDGE) border += 2;
    if (w->exStyle & WS_EX_STATICEDGE) border += 1;
  }
  in.left = in.top = in.right = in.bottom = border;
  if (w->menuBar) in.top += w->menuBar->sizeHint().height();
  if (w->vscroll.visible) in.right += GetSystemMetrics(SM_CXVSCROLL);
  if (w->hscroll.visible) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return in;
}

SIZE ClientSize(const Window* w) {
  Insets in = NonClientInsets(w);
  LONG cx = w->rect.right - w->rect.left - in.left - in.right;
  LONG cy = w->rect.bottom - w->rect.top - in.top - in.bottom;
  return {std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

POINT ClientOrigin(const Window* w) {
  Insets in = NonClientInsets(w);
  return {in.left, in.top};
}

void LayoutNonClient(Window* w) {
  if (w->cls->kind != ClassKind::kGeneric && w->cls->kind != ClassKind::kDialog) return;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  int border = 0;
  if (w->style & WS_CHILD) {
    if (w->style & WS_BORDER) border += 1;
    if (w->exStyle & WS_EX_CLIENTEDGE) border += 2;
    if (w->exStyle & WS_EX_STATICEDGE) border += 1;
  }
  int menuHeight = 0;
  if (w->menuBar) {
    menuHeight = w->menuBar->sizeHint().height();
    w->menuBar->setGeometry(border, border, std::max(width - 2 * border, 0), menuHeight);
  }
  int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
  int top = border + menuHeight;
  int innerW = std::max(width - 2 * border, 0), innerH = std::max(height - border - top, 0);
  if (w->vscroll.bar) {
    w->vscroll.bar->setVisible(w->vscroll.visible);
    int h = innerH - (w->hscroll.visible ? sbh : 0);
    w->vscroll.bar->setGeometry(border + innerW - sbw, top, sbw, std::max(h, 0));
  }
  if (w->hscroll.bar) {
    w->hscroll.bar->setVisible(w->hscroll.visible);
    int ww = innerW - (w->vscroll.visible ? sbw : 0);
    w->hscroll.bar->setGeometry(border, top + innerH - sbh, std::max(ww, 0), sbh);
  }
}

void ApplyGeometry(Window* w) {
  if (!w->widget) return;
  QRect r(w->rect.left, w->rect.top, std::max<LONG>(w->rect.right - w->rect.left, 0),
          std::max<LONG>(w->rect.bottom - w->rect.top, 0));
  if (w->cls->kind == ClassKind::kComboBox) {
    // The list drops down over other windows: the control itself is one line high.
    int h = w->widget->sizeHint().height();
    r.setHeight(h);
    w->rect.bottom = w->rect.top + h;
  }
  if (w->parent) {
    POINT o = ClientOrigin(w->parent);
    r.translate(o.x, o.y);
  }
  if (w->widget->geometry() != r) w->widget->setGeometry(r);
  LayoutNonClient(w);
}

void NotifySizeChange(Window* w, bool force) {
  SIZE s = ClientSize(w);
  if (!force && s.cx == w->sentClientSize.cx && s.cy == w->sentClientSize.cy) return;
  w->sentClientSize = s;
  // A new size makes the whole client area invalid, as the class library's windows redraw then.
  w->invalid = {0, 0, s.cx, s.cy};
  w->erasePending = true;
  HWND hwnd = w->hwnd;
  // Children sit in the client area, which a change of the non-client area moves.
  for (Window* c : w->children) ApplyGeometry(c);
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.cx, s.cy));
  if (Window* again = Find(hwnd)) {
    if (again->widget) again->widget->update();
  }
}

void EnsureBacking(Window* w) {
  SIZE s = ClientSize(w);
  int cx = std::max<LONG>(s.cx, 1), cy = std::max<LONG>(s.cy, 1);
  if (w->backing && w->backWidth == cx && w->backHeight == cy) return;
  void* bits = nullptr;
  HBITMAP bitmap = lumen::gdi::CreateTopDownDib(nullptr, cx, cy, 32, &bits);
  if (!bitmap) return;
  if (w->backing) {
    // What was drawn stays where it was; the rest is exposed.
    int rows = std::min(cy, w->backHeight), cols = std::min(cx, w->backWidth);
    for (int y = 0; y < rows; ++y) {
      std::memcpy(static_cast<uint8_t*>(bits) + size_t(y) * cx * 4,
                  static_cast<const uint8_t*>(w->bits) + size_t(y) * w->backWidth * 4, size_t(cols) * 4);
    }
    if (!DeleteObject(w->backing)) w->retired.push_back(w->backing);
  } else {
    std::memset(bits, 0xFF, size_t(cx) * cy * 4);
  }
  w->backing = bitmap;
  w->bits = bits;
  w->backWidth = cx;
  w->backHeight = cy;
  DropRetired(w);
}

void ShowBacking(Window* w) {
  if (!w->widget) return;
  if (!OnUiThread()) {
    HWND hwnd = w->hwnd;
    QMetaObject::invokeMethod(qApp, [hwnd] { if (Window* x = Find(hwnd)) ShowBacking(x); }, Qt::QueuedConnection);
    return;
  }
  DropRetired(w);
  if (!w->paintEventActive) w->widget->update();
}

LRESULT DeliverInput(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{w->hwnd, message, wParam, lParam, GetTickCount(), {}};
  GetCursorPos(&msg.pt);
  if (g_trackingHook) {
    std::function<bool(MSG*)> hook = g_trackingHook;
    if (hook(&msg)) return 0;
  }
  if (g_preTranslate && g_preTranslate(&msg)) return 0;
  return SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string FromCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size_t n = std::min(text.size(), size_t(size - 1));
  // Never end in the middle of a UTF-8 sequence.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

std::string SubstituteFace(const std::string& face) {
  // The faces GDI draws with for Windows names; Qt is given the same family.
  return lumen::gdi::InstalledFamilyForFace(face);
}

namespace {

HWND NewHandle() {
  WindowTable& t = Table();
  HWND h = reinterpret_cast<HWND>(t.next);
  t.next += 4;
  if (t.next >= 0x7FFFFFF0u) t.next = 0x00020000;  // handles stay within 31 bits
  while (t.windows.count(reinterpret_cast<HWND>(t.next))) t.next += 4;
  return h;
}

Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle, ClassKind kind) {
  Qt::WindowFlags f = (kind == ClassKind::kDialog) ? Qt::Dialog : Qt::Window;
  if (exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
  if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  return f;
}

void DestroyRecursive(Window* w) {
  HWND hwnd = w->hwnd;
  w->destroying = true;
  // Owned windows go first, as the system destroys them with their owner.
  for (Window* t : TopLevelWindows()) {
    if (t->owner == hwnd && !t->destroying) DestroyRecursive(t);
  }
  if (w->widget && (w->style & WS_VISIBLE)) w->widget->hide();
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  std::vector<Window*> kids = w->children;
  for (Window* c : kids) {
    if (Find(c->hwnd) && !c->destroying) DestroyRecursive(c);
  }
  ForgetWindowInput(w);
  KillWindowTimers(hwnd);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  RemovePostedMessages(hwnd);
  DestroyMenuBar(w);
  if (!(w->style & WS_CHILD) && w->menu) {
    DestroyMenu(w->menu);
    w->menu = nullptr;
  }
  if (w->parent) std::erase(w->parent->children, w);
  std::erase(Table().topLevel, w);
  w->control.reset();
  if (w->paintDC) DeleteDC(w->paintDC);
  if (w->backing && !DeleteObject(w->backing)) w->retired.push_back(w->backing);
  DropRetired(w);
  // Whatever is still selected somewhere is given up on; the DC that holds it frees nothing twice.
  if (QWidget* widget = w->widget) {
    widget->setProperty("lumenHwnd", QVariant());
    if (auto* ww = dynamic_cast<WndWidget*>(widget)) ww->Detach();
    widget->hide();
    widget->deleteLater();
  }
  Table().windows.erase(hwnd);
}

}  // namespace

}  // namespace lumen::ui::detail

using namespace lumen::ui::detail;

// --- Classes ---

WORD RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpszClassName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc ? wc->lpfnWndProc : &DefWindowProcA;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  Classes().push_back(std::move(c));
  return static_cast<WORD>(0xC000 + Classes().size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  auto& list = Classes();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (className && !IS_INTRESOURCE(className) && lumen::EqualsNoCase((*it)->name, className)) {
      for (auto& [h, w] : Table().windows) {
        if (w->cls == it->get()) return FALSE;  // still in use
      }
      list.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
  WindowClass* c = FindClass(className);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = WNDCLASSA{c->style, c->proc, 0, 0, c->instance, c->icon, c->cursor, c->background, nullptr, c->name.c_str()};
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR name, int size) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  return CopyText(w->cls->name, name, size);
}

// --- Creation and destruction ---

namespace lumen::ui::detail {

bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

QString ToQt(const std::string& text) { return QString::fromUtf8(text.c_str(), static_cast<int>(text.size())); }

// Set by the class library while it creates a window, so that the object is attached before the first
// message reaches the window.
thread_local CreationHook g_creationHook = nullptr;
thread_local void* g_creationContext = nullptr;
void SetCreationHook(CreationHook hook, void* context) {
  g_creationHook = hook;
  g_creationContext = context;
}
}  // namespace lumen::ui::detail

namespace {
// Top-level windows are held to the screen's maximum track size, so that no window asks the toolkit
// for more backing store than a screen can show.
void LimitToMaxTrackSize(int* width, int* height) {
  *width = std::min(*width, GetSystemMetrics(SM_CXMAXTRACK));
  *height = std::min(*height, GetSystemMetrics(SM_CYMAXTRACK));
}
}  // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  EnsureApplication();
  if (!OnUiThread()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  WindowClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parentWindow = nullptr;
  if (parent && parent != HWND_MESSAGE) {
    parentWindow = Find(parent);
    if (!parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  bool child = (style & WS_CHILD) != 0;
  if (child && !parentWindow) {
    SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
    return nullptr;
  }
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->hwnd = NewHandle();
  w->cls = cls;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance;
  w->proc = cls->proc;
  w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
  if (child) {
    w->id = reinterpret_cast<UINT_PTR>(menuOrId);
    w->parent = parentWindow;
  } else {
    w->menu = menuOrId;
    // The owner of a top-level window is the top-level window of whatever was named.
    Window* o = parentWindow;
    while (o && o->parent) o = o->parent;
    w->owner = o ? o->hwnd : nullptr;
  }
  if (child) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  } else {
    if (x == CW_USEDEFAULT) x = y = 40;
    if (width == CW_USEDEFAULT) {
      width = 800;
      height = 600;
    }
  }
  if (!child) LimitToMaxTrackSize(&width, &height);
  w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  HWND hwnd = w->hwnd;
  Table().windows.emplace(hwnd, std::move(owned));
  if (child) parentWindow->children.push_back(w);
  else Table().topLevel.push_back(w);

  QWidget* parentWidget = child ? parentWindow->widget : nullptr;
  if (!child && w->owner) parentWidget = Find(w->owner)->widget;
  if (cls->kind == ClassKind::kGeneric || cls->kind == ClassKind::kDialog) {
    Qt::WindowFlags flags = child ? Qt::Widget : TopLevelFlags(style, exStyle, cls->kind);
    auto* widget = new WndWidget(hwnd, parentWidget, flags);
    w->widget = widget;
  } else {
    w->control = CreateControl(w, parentWidget);
    w->widget = w->control ? w->control->widget() : nullptr;
    if (w->widget && !child) w->widget->setWindowFlags(TopLevelFlags(style, exStyle, cls->kind));
  }
  if (!w->widget) {
    DestroyRecursive(w);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  w->widget->setProperty("lumenHwnd", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(hwnd)));
  if (!child) w->widget->setWindowTitle(QString::fromStdString(w->text));
  if (style & WS_DISABLED) w->widget->setEnabled(false);
  // Edits, combo and list boxes and list views scroll with bars of their own widgets: WS_VSCROLL and
  // WS_HSCROLL ask those for bars, and a window bar over them would cover their text.
  const ClassKind kind = cls->kind;
  const bool own_bars = kind == ClassKind::kEdit || kind == ClassKind::kComboBox || kind == ClassKind::kListBox ||
                        kind == ClassKind::kListView;
  if ((style & WS_VSCROLL) && !own_bars) w->vscroll.visible = true;
  if ((style & WS_HSCROLL) && !own_bars) w->hscroll.visible = true;
  if (w->vscroll.visible || w->hscroll.visible) {
    SCROLLINFO none{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (w->vscroll.visible) SetScrollInfo(hwnd, SB_VERT, &none, FALSE), ShowScrollBar(hwnd, SB_VERT, TRUE);
    if (w->hscroll.visible) SetScrollInfo(hwnd, SB_HORZ, &none, FALSE), ShowScrollBar(hwnd, SB_HORZ, TRUE);
  }
  if (w->menu && !child) RebuildMenuBar(w);
  ApplyGeometry(w);

  if (g_creationHook) {
    CreationHook hook = g_creationHook;
    g_creationHook = nullptr;
    hook(hwnd, g_creationContext);
  }
  CREATESTRUCTA cs{param, instance, w->menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   cls->name.c_str(), exStyle};
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (Window* again = Find(hwnd)) DestroyRecursive(again);
    return nullptr;
  }
  if (!Find(hwnd)) return nullptr;
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (Window* again = Find(hwnd)) DestroyRecursive(again);
    SetLastError(1400);
    return nullptr;
  }
  w = Find(hwnd);
  if (!w) return nullptr;
  NotifySizeChange(w, true);
  if (!(w = Find(hwnd))) return nullptr;
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if ((w = Find(hwnd)) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
  return Find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->destroying) return FALSE;
  DestroyRecursive(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) && !Find(hwnd)->destroying ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
  }
  return Find(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Find(hwnd);
  for (Window* p = w ? w->parent : nullptr; p; p = p->parent) {
    if (p->hwnd == parent) return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  if (w->widget) w->widget->setEnabled(enable != FALSE);
  if (!enable && GetCapture() == hwnd) ReleaseCapture();
  SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool show = command != SW_HIDE;
  if (show == bool(wasVisible)) {
    if (show && !(w->style & WS_CHILD) && w->widget) {
      if (command == SW_SHOWMAXIMIZED) w->widget->showMaximized();
    }
    return wasVisible;
  }
  SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!(w = Find(hwnd))) return wasVisible;
  if (show) {
    w->style |= WS_VISIBLE;
    SIZE cs = ClientSize(w);
    w->invalid = {0, 0, cs.cx, cs.cy};
    w->erasePending = true;
    if (w->widget) {
      w->widget->setVisible(true);
      if (!(w->style & WS_CHILD) && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
          command != SW_SHOWMINNOACTIVE)
        w->widget->activateWindow();
    }
  } else {
    w->style &= ~WS_VISIBLE;
    if (w->widget) w->widget->setVisible(false);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT old = w->rect;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) pos.x = old.left, pos.y = old.top;
  if (flags & SWP_NOSIZE) pos.cx = old.right - old.left, pos.cy = old.bottom - old.top;
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = Find(hwnd))) return FALSE;
  pos.cx = std::max(pos.cx, 0);
  pos.cy = std::max(pos.cy, 0);
  if (!(w->style & WS_CHILD)) LimitToMaxTrackSize(&pos.cx, &pos.cy);
  w->rect = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  ApplyGeometry(w);
  if (!(flags & SWP_NOZORDER) && w->widget) {
    std::vector<Window*>* siblings = w->parent ? &w->parent->children : nullptr;
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
      w->widget->raise();
      if (siblings) std::erase(*siblings, w), siblings->insert(siblings->begin(), w);
    } else if (insertAfter == HWND_BOTTOM) {
      w->widget->lower();
      if (siblings) std::erase(*siblings, w), siblings->push_back(w);
    } else if (Window* after = Find(insertAfter); after && siblings && after->parent == w->parent) {
      w->widget->stackUnder(after->widget);
      std::erase(*siblings, w);
      siblings->insert(std::find(siblings->begin(), siblings->end(), after) + 1, w);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (!(w = Find(hwnd))) return TRUE;
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = Find(hwnd))) return TRUE;
  if (old.left != w->rect.left || old.top != w->rect.top) {
    // WM_MOVE carries where the client area now starts.
    Insets in = NonClientInsets(w);
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + in.left, w->rect.top + in.top));
  }
  if ((w = Find(hwnd))) NotifySizeChange(w);
  if ((w = Find(hwnd)) && !(flags & SWP_NOREDRAW) && w->widget) w->widget->update();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  SIZE s = ClientSize(w);
  *rect = {0, 0, s.cx, s.cy};
  return TRUE;
}

namespace {
// The screen position of the window rectangle's top-left corner, for a top-level window.
POINT ScreenOfTopLevel(const Window* w) {
  if (w->embedded && w->widget) {
    QPoint global = w->widget->mapToGlobal(QPoint(0, 0));
    return {global.x(), global.y()};
  }
  return {w->rect.left, w->rect.top};
}

// The screen position of the client origin.
POINT ScreenOfClient(const Window* w) {
  POINT p = w->parent ? POINT{w->rect.left, w->rect.top} : ScreenOfTopLevel(w);
  Insets in = NonClientInsets(w);
  p.x += in.left;
  p.y += in.top;
  if (w->parent) {
    POINT pp = ScreenOfClient(w->parent);
    p.x += pp.x;
    p.y += pp.y;
  }
  return p;
}
}  // namespace

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  if (w->parent) {
    POINT o = ScreenOfClient(w->parent);
    OffsetRect(rect, o.x, o.y);
  } else if (w->embedded) {
    POINT o = ScreenOfTopLevel(w);
    OffsetRect(rect, o.x - w->rect.left, o.y - w->rect.top);
  }
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ScreenOfClient(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ScreenOfClient(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (Window* f = Find(from)) a = ScreenOfClient(f);
  if (Window* t = Find(to)) b = ScreenOfClient(t);
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  return w->parent ? w->parent->hwnd : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  Window* w = Find(child);
  Window* p = Find(newParent);
  if (!w || (newParent && !p) || !(w->style & WS_CHILD)) return nullptr;
  for (Window* a = p; a; a = a->parent) {
    if (a == w) return nullptr;  // a window cannot become its own descendant
  }
  HWND old = w->parent ? w->parent->hwnd : nullptr;
  if (!p) return nullptr;
  std::erase(w->parent->children, w);
  w->parent = p;
  p->children.push_back(w);
  if (w->widget) {
    bool visible = w->widget->isVisibleTo(w->widget->parentWidget());
    w->widget->setParent(p->widget);
    ApplyGeometry(w);
    w->widget->setVisible(visible);
  }
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (flags == GA_PARENT) return w->parent ? w->parent->hwnd : nullptr;
  while (w->parent) w = w->parent;
  if (flags == GA_ROOTOWNER) {
    while (Window* o = Find(w->owner)) w = o;
  }
  return w->hwnd;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->hwnd;
  if (relation == GW_OWNER) return w->owner;
  const std::vector<Window*>& list = w->parent ? w->parent->children : Table().topLevel;
  auto it = std::find(list.begin(), list.end(), w);
  if (it == list.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return list.front()->hwnd;
    case GW_HWNDLAST: return list.back()->hwnd;
    case GW_HWNDNEXT: return it + 1 == list.end() ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV: return it == list.begin() ? nullptr : (*(it - 1))->hwnd;
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) return Table().topLevel.empty() ? nullptr : Table().topLevel.front()->hwnd;
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = Find(dialog);
  if (!w) return nullptr;
  for (Window* c : w->children) {
    if (static_cast<int>(c->id) == id) return c->hwnd;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

HWND GetDesktopWindow() { return nullptr; }

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* w = Find(parent);
  if (!w) return nullptr;
  SIZE s = ClientSize(w);
  if (pt.x < 0 || pt.y < 0 || pt.x >= s.cx || pt.y >= s.cy) return nullptr;
  for (Window* c : w->children) {
    if (PtInRect(&c->rect, pt)) return c->hwnd;
  }
  return parent;
}

HWND WindowFromPoint(POINT pt) {
  std::vector<Window*> tops = Table().topLevel;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = *it;
    if (!(w->style & WS_VISIBLE) || !PtInRect(&w->rect, pt)) continue;
    // Descend to the deepest visible child under the point.
    for (;;) {
      POINT c = pt;
      ScreenToClient(w->hwnd, &c);
      Window* hit = nullptr;
      for (Window* ch : w->children) {
        if ((ch->style & WS_VISIBLE) && PtInRect(&ch->rect, c)) {
          hit = ch;
          break;
        }
      }
      if (!hit) return w->hwnd;
      w = hit;
    }
  }
  return nullptr;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent->hwnd : w->owner);
    case DWLP_MSGRESULT: return w->msgResult;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      DWORD style = static_cast<DWORD>(value);
      bool visible = style & WS_VISIBLE;
      w->style = (style & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
      if (visible != bool(w->style & WS_VISIBLE)) ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
      // A border that comes or goes changes the client area.
      if ((w = Find(hwnd))) {
        ApplyGeometry(w);
        NotifySizeChange(w);
      }
      break;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      ApplyGeometry(w);
      NotifySizeChange(w);
      break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_WNDPROC: w->proc = value ? reinterpret_cast<WNDPROC>(value) : w->cls->proc; break;
    case DWLP_MSGRESULT: w->msgResult = value; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  return old;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(w->cls->icon);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(w->cls->background);
    case GCL_STYLE: return w->cls->style;
  }
  return 0;
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCLP_HCURSOR: w->cls->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: w->cls->icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HBRBACKGROUND: w->cls->background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_STYLE: w->cls->style = static_cast<UINT>(value); break;
    default: return 0;
  }
  return old;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  return Find(hwnd) ? static_cast<BOOL>(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")))
                    : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = '\0';
  return Find(hwnd) ? static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(text))) : 0;
}

int GetWindowTextLengthA(HWND hwnd) {
  return Find(hwnd) ? static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

namespace {
// Atoms and names share the table: an atom is kept as "#<number>".
std::string PropKey(LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return name;
  std::string key(1, '#');
  key.append(std::to_string(reinterpret_cast<uintptr_t>(name)));
  return key;
}
}  // namespace

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = Find(hwnd);
  if (!w || !name) return FALSE;
  w->props[PropKey(name)] = data;
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  Window* w = Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  Window* w = Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// --- The default window procedure ---

namespace {

COLORREF BrushColor(HBRUSH brush, bool* solid) {
  *solid = false;
  brush = ResolveBrush(brush);
  if (!brush) return 0;
  LOGBRUSH lb{};
  if (GetObjectA(brush, sizeof(lb), &lb) != sizeof(lb) || lb.lbStyle != BS_SOLID) return 0;
  *solid = true;
  return lb.lbColor;
}

}  // namespace

namespace lumen::ui::detail {
// The colour a window shows where nothing has been drawn: its class background (dialogs: button face).
bool BackgroundColor(const Window* w, COLORREF* color) {
  bool solid = false;
  *color = BrushColor(w->cls->background, &solid);
  return solid;
}
}  // namespace lumen::ui::detail

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (w->control) {
    LRESULT result = 0;
    if (w->control->Handle(message, wParam, lParam, &result)) return result;
    if (!(w = Find(hwnd))) return result;
  }
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->text = text ? text : "";
      if (!(w->style & WS_CHILD) && w->widget) w->widget->setWindowTitle(QString::fromStdString(w->text));
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      if (w->cls->kind == ClassKind::kDialog) {
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
      }
      DestroyWindow(hwnd);
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH brush = ResolveBrush(w->cls->background);
      if (!brush) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_PAINT:
      if (!w->backing) {
        // Nothing of ours was ever drawn here: the widget shows the class background by itself.
        SetRectEmpty(&w->invalid);
        w->erasePending = false;
        return 0;
      } else {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
      }
      return 0;
    case WM_SETCURSOR: {
      if (w->parent && SendMessageA(w->parent->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        if (Window* again = Find(hwnd)) {
          SetCursor(again->cls->cursor ? again->cls->cursor : LoadCursorA(nullptr, IDC_ARROW));
        }
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (w->parent) {
        LRESULT r = SendMessageA(w->parent->hwnd, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      if (w->parent) return SendMessageA(w->parent->hwnd, message, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (w->widget) ApplyFontToWidget(w->widget, w->font);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
      QPixmap pixmap;
      if (w->widget && IconPixmap(reinterpret_cast<HICON>(lParam), &pixmap)) w->widget->setWindowIcon(QIcon(pixmap));
      return 0;
    }
    case WM_NCHITTEST: return HTCLIENT;
    case DM_GETDEFID:
      if (w->cls->kind == ClassKind::kDialog) {
        for (Window* c : w->children) {
          if (c->cls->kind == ClassKind::kButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return MAKELONG(static_cast<WORD>(c->id), DC_HASDEFID);
        }
        return MAKELONG(IDOK, DC_HASDEFID);
      }
      return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return 0;
    case WM_NOTIFY:
    case WM_COMMAND:
      return 0;
  }
  return 0;
}

// --- Focus and activation ---

namespace {
HWND g_active = nullptr;
}

HWND GetActiveWindow() {
  if (Find(g_active)) return g_active;
  if (QWidget* a = QApplication::activeWindow()) {
    if (Window* w = FindByWidget(a)) return w->hwnd;
  }
  return nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  Window* w = Find(hwnd);
  if (!w) return old;
  while (w->parent) w = w->parent;
  if (w->widget) w->widget->activateWindow();
  if (g_active != w->hwnd) {
    if (Find(g_active)) SendMessageA(g_active, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w->hwnd));
    g_active = w->hwnd;
    SendMessageA(w->hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

namespace lumen::ui::detail {
void NoteActivation(HWND hwnd, bool active) {
  if (active) {
    if (g_active != hwnd) {
      HWND old = g_active;
      g_active = hwnd;
      SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
  } else if (g_active == hwnd) {
    g_active = nullptr;
    SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  }
}
}  // namespace lumen::ui::detail

HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || Find(hwnd) ? TRUE : FALSE; }

// --- Rectangles ---

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = {left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT to, const RECT* from) {
  if (!to || !from) return FALSE;
  *to = *from;
  return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
  return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
  return TRUE;
}
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(out);
    return FALSE;
  }
  *out = r;
  return TRUE;
}
BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) return SetRectEmpty(out), FALSE;
    *out = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *out = *a;
    return TRUE;
  }
  *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
          std::max(a->bottom, b->bottom)};
  return TRUE;
}
BOOL SubtractRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r = *a, i;
  if (IntersectRect(&i, a, b)) {
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *out = r;
  return !IsRectEmpty(out);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = int64_t(number) * numerator;
  // Rounds half away from zero, as the system does.
  int64_t half = std::abs(int64_t(denominator)) / 2;
  bool negative = (product < 0) != (denominator < 0);
  int64_t q = (std::abs(product) + half) / std::abs(int64_t(denominator));
  int64_t r = negative ? -q : q;
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<int>(r);
}

void InitCommonControls() { EnsureApplication(); }
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  EnsureApplication();
  return TRUE;
}
