// Dialog windows from templates and the Win32 calls that work on dialogs and their items.
#include "ui/dialog_window.h"

#include <QFont>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi/text.h"
#include "kernel/text_case.h"
#include "ui/commctrl.h"
#include "ui/dialog_group_layout.h"
#include "ui/modal.h"
#include "ui/window_system.h"

namespace lumen::ui {
namespace {

int FontPixels(int pointSize) { return MulDiv(std::clamp(pointSize, 1, 200), 96, 72); }

QFont DialogFont(const char* face, int pointSize) {
  QFont f(QString::fromStdString(detail::SubstituteFace(face ? face : "")));
  f.setPixelSize(FontPixels(pointSize));
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// The class a template's class name stands for.
const char* ClassFor(const char* name) {
  if (!name) return nullptr;
  static const std::pair<const char*, const char*> kNames[] = {
      {"BUTTON", WC_BUTTONA},         {"EDIT", WC_EDITA},           {"STATIC", WC_STATICA},
      {"COMBOBOX", WC_COMBOBOXA},     {"LISTBOX", WC_LISTBOXA},     {"SCROLLBAR", WC_SCROLLBARA},
      {"msctls_trackbar32", TRACKBAR_CLASSA}, {"SysListView32", WC_LISTVIEWA},
      {"msctls_progress32", PROGRESS_CLASSA},
  };
  for (auto& [from, to] : kNames) {
    if (lumen::EqualsNoCase(name, from)) return to;
  }
  return name;
}

}  // namespace

DialogBaseUnits BaseUnitsOfFont(const char* face, int pointSize) {
  detail::EnsureApplication();
  // As the system takes them: the font's height, and the average width of the 52 letters, rounded,
  // both from the text metrics of the dialog font on the screen.
  DialogBaseUnits u{6, 13};
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontA(-FontPixels(pointSize), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face ? face : "MS Sans Serif");
  if (dc && font) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    SIZE letters{};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (GetTextMetricsA(dc, &tm) && GetTextExtentPoint32A(dc, kLetters, 52, &letters)) {
      u.cx = std::max<LONG>(1, (letters.cx / 26 + 1) / 2);
      u.cy = std::max<LONG>(1, tm.tmHeight);
    }
    SelectObject(dc, old);
  }
  if (font) DeleteObject(font);
  if (dc) ReleaseDC(nullptr, dc);
  return u;
}

RECT MapTemplateRect(const DialogBaseUnits& u, int x, int y, int cx, int cy) {
  int left = MulDiv(x, u.cx, 4), top = MulDiv(y, u.cy, 8);
  return {left, top, left + MulDiv(cx, u.cx, 4), top + MulDiv(cy, u.cy, 8)};
}

HWND CreateDialogWindow(const DialogResourceTemplate& t, HINSTANCE module, HWND parent) {
  detail::EnsureApplication();
  const char* face = (t.style & DS_SETFONT) && t.font ? t.font : "MS Sans Serif";
  int points = (t.style & DS_SETFONT) ? t.pointSize : 8;
  DialogBaseUnits units = BaseUnitsOfFont(face, points);
  RECT r = MapTemplateRect(units, t.x, t.y, t.cx, t.cy);
  bool child = (t.style & WS_CHILD) || (t.style & DS_CONTROL);
  DWORD style = t.style & ~WS_VISIBLE;
  if (child) style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)) | WS_CHILD;
  int x = r.left, y = r.top;
  if (!child) {
    // The template places a dialog relative to its owner's client area, or centres it.
    POINT origin{0, 0};
    if (parent) ClientToScreen(parent, &origin);
    x += origin.x;
    y += origin.y;
    if (t.style & DS_CENTER) {
      RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      if (parent) GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
      x = area.left + ((area.right - area.left) - (r.right - r.left)) / 2;
      y = area.top + ((area.bottom - area.top) - (r.bottom - r.top)) / 2;
    }
  }
  HWND dialog = CreateWindowExA(t.exStyle | (child ? WS_EX_CONTROLPARENT : 0), WC_DIALOG, t.caption, style, x, y,
                                r.right - r.left, r.bottom - r.top, parent, nullptr, module, nullptr);
  if (!dialog) return nullptr;
  detail::Window* w = detail::Find(dialog);
  w->baseUnitX = units.cx;
  w->baseUnitY = units.cy;
  std::string mapped = detail::SubstituteFace(face);
  w->font = CreateFontA(-FontPixels(points), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
  if (w->widget) w->widget->setFont(DialogFont(face, points));
  for (const DialogItemResource& item : t.items) {
    const char* cls = ClassFor(item.className);
    RECT ir = MapTemplateRect(units, item.x, item.y, item.cx, item.cy);
    DWORD itemStyle = item.style | WS_CHILD;
    if (!(item.style & kItemHidden)) itemStyle |= WS_VISIBLE;
    HWND control = CreateWindowExA(item.exStyle, cls, item.text ? item.text : "", itemStyle & ~kItemHidden, ir.left,
                                   ir.top, ir.right - ir.left, ir.bottom - ir.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), module, nullptr);
    if (!control) {
      DestroyWindow(dialog);
      return nullptr;
    }
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(w->font), FALSE);
  }
  detail::PlaceGroupContents(dialog);
  return dialog;
}

}  // namespace lumen::ui

using namespace lumen::ui;
using lumen::ui::detail::Find;

BOOL EndDialog(HWND dialog, INT_PTR result) {
  detail::Window* w = Find(dialog);
  if (!w) return FALSE;
  w->dialogEnded = true;
  w->dialogResult = result;
  ShowWindow(dialog, SW_HIDE);
  WakeModalLoop();
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  detail::Window* w = Find(dialog);
  if (!w || !rect) return FALSE;
  DialogBaseUnits u{w->baseUnitX, w->baseUnitY};
  if (!u.cx || !u.cy) u = BaseUnitsOfFont("MS Sans Serif", 8);
  rect->left = MulDiv(rect->left, u.cx, 4);
  rect->right = MulDiv(rect->right, u.cx, 4);
  rect->top = MulDiv(rect->top, u.cy, 8);
  rect->bottom = MulDiv(rect->bottom, u.cy, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  DialogBaseUnits u = BaseUnitsOfFont("MS Sans Serif", 8);
  return MAKELONG(static_cast<WORD>(u.cx), static_cast<WORD>(u.cy));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  if (text && size > 0) text[0] = '\0';
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(GetWindowTextA(item, text, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextA(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char buffer[64];
  HWND item = GetDlgItem(dialog, id);
  if (!item) return 0;
  GetWindowTextA(item, buffer, sizeof(buffer));
  const char* p = buffer;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' && isSigned) negative = true, ++p;
  else if (*p == '+') ++p;
  if (*p < '0' || *p > '9') return 0;
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + uint64_t(*p - '0');
    if (v > (isSigned ? (negative ? 2147483648ull : 2147483647ull) : 4294967295ull)) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<int64_t>(v)) : static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  detail::Window* w = Find(dialog);
  if (!w) return FALSE;
  std::vector<HWND> items;
  for (detail::Window* c : w->children) {
    int id = static_cast<int>(c->id);
    if (id >= first && id <= last) items.push_back(c->hwnd);
  }
  for (HWND h : items) SendMessageA(h, BM_SETCHECK, GetDlgCtrlID(h) == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  detail::Window* d = Find(dialog);
  detail::Window* c = Find(control);
  if (!d || !c || c->parent != d) return nullptr;
  auto& kids = d->children;
  auto self = std::find(kids.begin(), kids.end(), c);
  auto first = self;
  while (first != kids.begin() && !((*first)->style & WS_GROUP)) --first;
  auto last = self + 1;
  while (last != kids.end() && !((*last)->style & WS_GROUP)) ++last;
  if (previous) return self == first ? (*(last - 1))->hwnd : (*(self - 1))->hwnd;
  return self + 1 == last ? (*first)->hwnd : (*(self + 1))->hwnd;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  detail::Window* d = Find(dialog);
  if (!d || d->children.empty()) return nullptr;
  std::vector<detail::Window*> stops;
  for (detail::Window* c : d->children) {
    if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) stops.push_back(c);
  }
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), Find(control));
  if (it == stops.end()) return previous ? stops.back()->hwnd : stops.front()->hwnd;
  if (previous) return it == stops.begin() ? stops.back()->hwnd : (*(it - 1))->hwnd;
  return it + 1 == stops.end() ? stops.front()->hwnd : (*(it + 1))->hwnd;
}
