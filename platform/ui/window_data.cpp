// What a window holds besides its place: its longs and its class's, its text and its properties, and
// the text conversions the window and control code shares.
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>

#include "gdi/text.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {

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

}  // namespace lumen::ui::detail

using namespace lumen::ui::detail;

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
