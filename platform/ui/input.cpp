// Input state: virtual keys and their Qt counterparts, the key state table, mouse capture, keyboard
// focus and cursors.
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "ui/resources.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// The key state table as GetKeyState reads it: bit 0x80 down, bit 0x01 toggled.
std::array<uint8_t, 256> g_keys{};
// Keys that went down since GetAsyncKeyState last asked about them (its bit 0x0001).
std::array<bool, 256> g_pressedSinceAsked{};
HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_mouseWindow = nullptr;
HCURSOR g_cursor = nullptr;
POINT g_cursorPos{0, 0};
int g_cursorShow = 0;

struct KeyPair {
  int qt;
  UINT vk;
};
// Keys whose Qt code differs from their virtual key. Letters and digits are the same in both.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},     {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},        {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},        {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},        {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},            {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},              {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},      {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},      {Qt::Key_Help, VK_HELP},       {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},          {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},    {Qt::Key_Colon, VK_OEM_1},     {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},      {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},    {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},     {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},    {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    // The shifted digits of the US layout report the digit key.
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

struct CursorObject {
  QCursor cursor;
  int hotX = 0;
  int hotY = 0;
  bool shared = false;  // standard and resource cursors are never destroyed
};

std::unordered_map<HCURSOR, std::unique_ptr<CursorObject>>& Cursors() {
  static auto* map = new std::unordered_map<HCURSOR, std::unique_ptr<CursorObject>>;
  return *map;
}

uintptr_t g_nextCursor = 0x00C00000;

HCURSOR AddCursor(QCursor cursor, int hotX, int hotY, bool shared) {
  auto c = std::make_unique<CursorObject>();
  c->cursor = std::move(cursor);
  c->hotX = hotX;
  c->hotY = hotY;
  c->shared = shared;
  HCURSOR h = reinterpret_cast<HCURSOR>(g_nextCursor);
  g_nextCursor += 4;
  Cursors().emplace(h, std::move(c));
  return h;
}

CursorObject* FindCursor(HCURSOR h) {
  auto it = Cursors().find(h);
  return it == Cursors().end() ? nullptr : it->second.get();
}

void ApplyCursor() {
  Window* w = Find(g_mouseWindow);
  if (!w || !w->widget) return;
  if (CursorObject* c = FindCursor(g_cursor); c && g_cursorShow >= 0) w->widget->setCursor(c->cursor);
  else w->widget->setCursor(Qt::BlankCursor);
}

}  // namespace

void UpdateKeyState(UINT vk, bool down) {
  vk &= 0xFF;
  uint8_t& s = g_keys[vk];
  if (down) {
    if (!(s & 0x80)) s ^= 0x01;
    s |= 0x80;
    g_pressedSinceAsked[vk] = true;
  } else {
    s &= ~0x80;
  }
  auto mirror = [](UINT side, UINT both) { g_keys[side] = g_keys[both]; };
  if (vk == VK_SHIFT) mirror(VK_LSHIFT, VK_SHIFT);
  if (vk == VK_CONTROL) mirror(VK_LCONTROL, VK_CONTROL);
  if (vk == VK_MENU) mirror(VK_LMENU, VK_MENU);
}

namespace {

// A key or button as Qt reports it, changed only where the state differs.
void FollowKeyState(UINT vk, bool down) {
  if (bool(g_keys[vk] & 0x80) != down) UpdateKeyState(vk, down);
}

}  // namespace

void UpdateModifierState(int mods) {
  FollowKeyState(VK_SHIFT, mods & Qt::ShiftModifier);
  FollowKeyState(VK_CONTROL, mods & Qt::ControlModifier);
  FollowKeyState(VK_MENU, mods & Qt::AltModifier);
}

void UpdateButtonState(int buttons) {
  FollowKeyState(VK_LBUTTON, buttons & Qt::LeftButton);
  FollowKeyState(VK_RBUTTON, buttons & Qt::RightButton);
  FollowKeyState(VK_MBUTTON, buttons & Qt::MiddleButton);
}

UINT MouseKeyFlags() {
  UINT f = 0;
  if (g_keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (g_keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (g_keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (g_keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (g_keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

UINT VirtualKeyFromQt(int key, int mods) {
  if (mods & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Enter: return VK_RETURN;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  for (const KeyPair& k : kKeys) {
    if (k.qt == key) return k.vk;
  }
  return 0;
}

int QtKeyFromVirtualKey(UINT vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
  switch (vk) {
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    case VK_LSHIFT: case VK_RSHIFT: return Qt::Key_Shift;
    case VK_LCONTROL: case VK_RCONTROL: return Qt::Key_Control;
    case VK_LMENU: case VK_RMENU: return Qt::Key_Alt;
  }
  for (const KeyPair& k : kKeys) {
    if (k.vk == vk) return k.qt;
  }
  return 0;
}

void SetMouseWindow(Window* w) {
  HWND h = w ? w->hwnd : nullptr;
  if (h == g_mouseWindow) return;
  g_mouseWindow = h;
}

void ForgetWindowInput(Window* w) {
  if (g_capture == w->hwnd) ReleaseCapture();
  if (g_focus == w->hwnd) g_focus = nullptr;
  if (g_mouseWindow == w->hwnd) g_mouseWindow = nullptr;
}

// Focus as the window procedures see it; Qt's focus follows where it can.
void NoteFocus(HWND hwnd) {
  if (g_focus == hwnd) return;
  HWND old = g_focus;
  g_focus = hwnd;
  if (Find(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (Find(hwnd) && g_focus == hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void NoteFocusLost(HWND hwnd) {
  if (g_focus != hwnd) return;
  g_focus = nullptr;
  SendMessageA(hwnd, WM_KILLFOCUS, 0, 0);
}

void NoteCursorPos(POINT screen) { g_cursorPos = screen; }

HWND CaptureWindow() { return Find(g_capture) ? g_capture : nullptr; }

// The QCursor of a cursor handle, for widgets that show one of their own.
bool CursorOf(HCURSOR h, QCursor* out, POINT* hot) {
  CursorObject* c = FindCursor(h);
  if (!c) return false;
  if (out) *out = c->cursor;
  if (hot) *hot = {c->hotX, c->hotY};
  return true;
}

HCURSOR MakeCursorFromArt(const CursorResource& r) {
  int height = static_cast<int>(r.rows.size());
  int width = 0;
  for (const char* row : r.rows) width = std::max<int>(width, static_cast<int>(std::strlen(row)));
  if (width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < height; ++y) {
    const char* row = r.rows[y];
    for (int x = 0; row[x]; ++x) {
      switch (row[x]) {
        case '#': case 'X': image.setPixel(x, y, qRgba(0, 0, 0, 255)); break;
        case '.': case 'o': image.setPixel(x, y, qRgba(255, 255, 255, 255)); break;
        default: break;
      }
    }
  }
  int hx = std::clamp(r.hotX, 0, width - 1), hy = std::clamp(r.hotY, 0, height - 1);
  return AddCursor(QCursor(QPixmap::fromImage(image), hx, hy), hx, hy, true);
}

}  // namespace lumen::ui::detail

using namespace lumen::ui::detail;

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  uint8_t s = g_keys[vk];
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const bool pressed = std::exchange(g_pressedSinceAsked[vk], false);
  return static_cast<SHORT>(((g_keys[vk] & 0x80) ? 0x8000 : 0) | (pressed ? 0x0001 : 0));
}

HWND SetCapture(HWND hwnd) {
  HWND old = CaptureWindow();
  Window* w = Find(hwnd);
  if (!w) return old;
  if (old == hwnd) return old;
  g_capture = hwnd;
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = g_capture;
  g_capture = nullptr;
  if (Find(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return CaptureWindow(); }

HWND GetFocus() { return Find(g_focus) ? g_focus : nullptr; }

HWND SetFocus(HWND hwnd) {
  HWND old = GetFocus();
  if (!hwnd) {
    NoteFocus(nullptr);
    return old;
  }
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->widget) {
    if (w->widget->focusPolicy() == Qt::NoFocus && w->cls->kind != ClassKind::kStatic)
      w->widget->setFocusPolicy(Qt::ClickFocus);
    w->widget->setFocus(Qt::OtherFocusReason);
  }
  NoteFocus(hwnd);
  return old;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = g_cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  g_cursorPos = {x, y};
  QCursor::setPos(x, y);
  return TRUE;
}

namespace {
RECT g_clip{};
bool g_clipSet = false;
}  // namespace

BOOL ClipCursor(const RECT* rect) {
  g_clipSet = rect != nullptr;
  if (rect) g_clip = *rect;
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  if (g_clipSet) *rect = g_clip;
  else *rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance && IS_INTRESOURCE(name)) {
    static std::unordered_map<uintptr_t, HCURSOR> standard;
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (auto it = standard.find(id); it != standard.end()) return it->second;
    struct Std {
      uintptr_t id;
      Qt::CursorShape shape;
      int hx, hy;
    };
    static constexpr Std kStd[] = {
        {32512, Qt::ArrowCursor, 0, 0},      {32513, Qt::IBeamCursor, 16, 16},   {32514, Qt::WaitCursor, 16, 16},
        {32515, Qt::CrossCursor, 16, 16},    {32516, Qt::UpArrowCursor, 16, 0},  {32642, Qt::SizeFDiagCursor, 16, 16},
        {32643, Qt::SizeBDiagCursor, 16, 16}, {32644, Qt::SizeHorCursor, 16, 16}, {32645, Qt::SizeVerCursor, 16, 16},
        {32646, Qt::SizeAllCursor, 16, 16},  {32648, Qt::ForbiddenCursor, 16, 16}, {32649, Qt::PointingHandCursor, 5, 0},
        {32650, Qt::BusyCursor, 0, 0},       {32651, Qt::WhatsThisCursor, 0, 0},
    };
    for (const Std& s : kStd) {
      if (s.id == id) {
        HCURSOR h = AddCursor(QCursor(s.shape), s.hx, s.hy, true);
        standard[id] = h;
        return h;
      }
    }
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return lumen::ui::LoadCursorResource(instance, name);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  ApplyCursor();
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

int ShowCursor(BOOL show) {
  g_cursorShow += show ? 1 : -1;
  ApplyCursor();
  return g_cursorShow;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  CursorObject* c = FindCursor(icon);
  if (!c || !info) return FALSE;
  *info = ICONINFO{FALSE, static_cast<DWORD>(c->hotX), static_cast<DWORD>(c->hotY), nullptr, nullptr};
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) {
  auto it = Cursors().find(cursor);
  if (it == Cursors().end()) return FALSE;
  if (!it->second->shared) Cursors().erase(it);
  return TRUE;
}

BOOL DestroyIcon(HICON icon) { return lumen::ui::DestroyIconHandle(icon); }
