// Inside the window manager: the record behind each HWND, window classes, and the helpers that the
// message, painting, control and menu sources of the library share. Not a public header.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/winuser.h"

class QFont;
class QWidget;
class QCursor;
class QPixmap;
class QScrollBar;
class QMenuBar;
class QEvent;
class QString;
class QColor;

namespace lumen::ui {
struct MenuResource;
struct CursorResource;
}

namespace lumen::ui::detail {

// On the thread that runs the Qt event loop, or before there is an application.
bool OnUiThread();
// A UTF-8 text as Qt holds it.
QString ToQt(const std::string& text);
// A COLORREF as Qt holds it.
QColor ToQColor(COLORREF colour);

enum class ClassKind { kGeneric, kDialog, kButton, kEdit, kStatic, kComboBox, kListBox, kScrollBar, kTrackBar,
                       kListView, kProgress, kTreeView };

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  ClassKind kind = ClassKind::kGeneric;
};

struct ScrollBarState {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
  bool visible = false;
  bool enabled = true;
  QScrollBar* bar = nullptr;
};

// The behaviour of a built-in control class: its Qt widget and its messages.
class Control {
 public:
  virtual ~Control() = default;
  virtual QWidget* widget() = 0;
  // Handles a message of the class; false sends it on to the default window procedure.
  virtual bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
};

struct Insets {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct Window {
  HWND hwnd = nullptr;
  WindowClass* cls = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  Window* parent = nullptr;  // for child windows
  HWND owner = nullptr;      // for top-level windows
  std::vector<Window*> children;  // in z-order, top first
  QWidget* widget = nullptr;      // covers the whole window rectangle
  WNDPROC proc = nullptr;         // the current window procedure
  void* wnd = nullptr;            // the attached class-library object (CWnd*)
  std::string text;
  RECT rect{};  // child windows: in the parent's client area; top-level windows: on the screen
  HMENU menu = nullptr;
  QMenuBar* menuBar = nullptr;
  ScrollBarState hscroll, vscroll;
  HFONT font = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR msgResult = 0;
  std::map<std::string, HANDLE> props;
  std::unique_ptr<Control> control;

  // The back buffer that window DCs draw into, the client size in pixels.
  HBITMAP backing = nullptr;
  void* bits = nullptr;
  int backWidth = 0;
  int backHeight = 0;
  std::vector<HBITMAP> retired;  // earlier back buffers still selected into a DC
  RECT invalid{};
  bool erasePending = true;
  bool paintEventActive = false;
  bool paintedOnce = false;
  HDC paintDC = nullptr;

  // Dialogs.
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;
  int baseUnitX = 0;
  int baseUnitY = 0;
  bool inModalLoop = false;

  SIZE sentClientSize{-1, -1};
  bool destroying = false;
  // A top-level window whose widget lives inside a widget of a Qt program (ui/control_widget.h): its
  // rectangle is in that widget's coordinates, and its screen position is the widget's.
  bool embedded = false;
};

// The window of a handle; null for a handle that names no live window.
Window* Find(HWND hwnd);
// The window whose widget is `widget` or holds it.
Window* FindByWidget(const QWidget* widget);
std::vector<Window*> TopLevelWindows();

// Makes sure a Qt application object exists (offscreen when no display is configured).
void EnsureApplication();
// Lets Qt deliver what the window system sent once, without waiting; the posted messages and timers
// stay in the message queue, for whoever takes messages next.
void DeliverEventsKeepingMessages();

// The client area inside the window rectangle: borders, menu bar and shown scroll bars.
Insets NonClientInsets(const Window* w);
SIZE ClientSize(const Window* w);
// Where the client area's origin lies inside the window's widget.
POINT ClientOrigin(const Window* w);
// Places the widget, scroll bars and menu bar after a change of rectangle or non-client area.
void ApplyGeometry(Window* w);
void LayoutNonClient(Window* w);
// Sends WM_SIZE when the client size differs from the last one sent.
void NotifySizeChange(Window* w, bool force = false);

// Back buffer and paint support.
void EnsureBacking(Window* w);
void ShowBacking(Window* w);  // asks Qt to repaint the window from the back buffer

// Input that comes from a widget: runs the class library's pre-translation, then the window
// procedure. Answers whether it was delivered.
LRESULT DeliverInput(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
using PreTranslateHook = bool (*)(MSG* msg);
void SetPreTranslateHook(PreTranslateHook hook);
// While a modal tracking loop runs, input goes to it first; true takes the message.
void SetTrackingHook(std::function<bool(MSG* msg)> hook);

// Key state kept from the input that reached our windows.
void UpdateKeyState(UINT vk, bool down);
void UpdateModifierState(int qtModifiers);
void UpdateButtonState(int qtButtons);
UINT MouseKeyFlags();
// Virtual key of a Qt key (0 for none) and the reverse, with the text a key types.
UINT VirtualKeyFromQt(int qtKey, int qtModifiers);
int QtKeyFromVirtualKey(UINT vk);
void SetMouseWindow(Window* w);
void ForgetWindowInput(Window* w);  // a window going away drops capture, focus and timers
void KillWindowTimers(HWND hwnd);
void RemovePostedMessages(HWND hwnd);

// Top-level windows are held to the screen's maximum track size, so that no window asks the toolkit
// for more backing store than a screen can show.
void LimitToMaxTrackSize(int* width, int* height);

// Scroll bars: the state of a window's bar (SB_HORZ, SB_VERT) or of a scroll-bar control (SB_CTL),
// and the Qt bar that shows it, which reports the user's actions as WM_HSCROLL/WM_VSCROLL.
ScrollBarState* ScrollState(HWND hwnd, int which);
void ConnectScrollBar(QScrollBar* bar, HWND hwnd, int which);
// The SB_ code of a slider's action (a track bar's TB_ codes are the same numbers); false for an
// action that has none.
bool ScrollCodeOfAction(int action, UINT* code);
void SyncScrollBar(ScrollBarState& state);

// Built-in control classes: makes the Qt widget and the behaviour of `w` (its class is not generic).
std::unique_ptr<Control> CreateControl(Window* w, QWidget* parentWidget);
std::unique_ptr<Control> CreateListView(Window* w, QWidget* parentWidget);
std::unique_ptr<Control> CreateTreeView(Window* w, QWidget* parentWidget);
// A common control's WM_NOTIFY to its parent: fills the header's sender fields and sends it; 0 when
// the control has no parent (any more).
LRESULT SendNotification(HWND control, UINT code, NMHDR* header);
// Sets a flag for a scope and puts its old value back: controls mark the changes they make
// themselves, so that the widget's signals they cause are not taken for the user's.
struct ScopedFlag {
  bool& flag;
  bool old;
  explicit ScopedFlag(bool& f) : flag(f), old(f) { flag = true; }
  ~ScopedFlag() { flag = old; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;
};
// WM_SETFONT on a Qt widget.
void ApplyFontToWidget(QWidget* widget, HFONT font);
// The Qt font that stands for a LOGFONT (its face substituted).
QFont QtFontOfLogFont(LOGFONTA font);

// Menus shown by windows.
void RebuildMenuBar(Window* w);
void DestroyMenuBar(Window* w);
// A popup of the menu bar as the user opens it (the owner updates it first), and a command chosen in it.
struct ShownMenuItem {
  std::string text;
  UINT id = 0;
  bool enabled = false;
  bool checked = false;
  bool separator = false;
  bool popup = false;
};
std::vector<ShownMenuItem> ShowMenuBarPopup(HWND hwnd, int index);
bool TriggerMenuBarCommand(HWND hwnd, int index, UINT id);

// Focus, activation, capture and the cursor as input reaches the windows.
void NoteFocus(HWND hwnd);
void NoteFocusLost(HWND hwnd);
void NoteActivation(HWND hwnd, bool active);
void NoteCursorPos(POINT screen);
HWND CaptureWindow();
bool CursorOf(HCURSOR cursor, QCursor* out, POINT* hotSpot);
HCURSOR MakeCursorFromArt(const lumen::ui::CursorResource& resource);
// The colour of the class background; false when the class paints none.
bool BackgroundColor(const Window* w, COLORREF* color);

// The class library attaches its object to a window before the window's first message.
using CreationHook = void (*)(HWND hwnd, void* context);
void SetCreationHook(CreationHook hook, void* context);

// Pictures of icon and bitmap handles for Qt widgets; false for an unknown handle.
bool IconPixmap(HICON icon, QPixmap* out);
bool BitmapPixmap(HBITMAP bitmap, QPixmap* out);
// A menu built from a resource description.
HMENU BuildMenuFromResource(const lumen::ui::MenuResource& resource);

// The face that stands in for a Windows face name, and the Qt font of a LOGFONT or dialog font.
std::string SubstituteFace(const std::string& face);

// Text with Windows line ends for multi-line controls, and back.
std::string ToCrLf(const std::string& text);
std::string FromCrLf(const std::string& text);
// Copies text into a caller's buffer of `size` bytes with a NUL; the count copied without the NUL.
int CopyText(const std::string& text, char* buffer, int size);

}  // namespace lumen::ui::detail
