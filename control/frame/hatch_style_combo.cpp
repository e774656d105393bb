#include "control/frame/hatch_style_combo.h"

#include <cstdlib>
#include <string>

#include "kernel/system_colors.h"

namespace lumen::control {

void CHatchStyleCombo::FillStyles() {
  for (const char* style : {"0", "1", "2", "3", "4", "5"}) AddString(style);
}

void CHatchStyleCombo::DrawItem(HDC dc, const RECT& rect, int index, UINT state) {
  const bool selected = state & kSelected;
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  SetTextColor(dc, selected ? (~text & 0xFFFFFF) : text);
  SetBkColor(dc, back);
  HBRUSH fill = CreateSolidBrush(back);
  FillRect(dc, &rect, fill);
  DeleteObject(fill);
  if (state & kFocused) DrawFocusRect(dc, &rect);
  if (index == -1) return;
  std::string entry;
  if (m_hWnd && index >= 0 && index < GetCount()) GetLBText(index, entry);
  const int style = entry.empty() ? index : std::atoi(entry.c_str());
  const COLORREF ink = GetSysColor((state & kDisabled) ? COLOR_INACTIVECAPTIONTEXT : COLOR_WINDOWTEXT);
  // The hatch's gaps show the background colour set above.
  SetBkMode(dc, OPAQUE);
  HBRUSH hatch = CreateHatchBrush(style, ink);
  HPEN pen = CreatePen(PS_SOLID, 0, ink);
  HGDIOBJ old_brush = SelectObject(dc, hatch);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(hatch);
}

BOOL CHatchStyleCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (message != WM_DRAWITEM || !item || item->CtlType != ODT_COMBOBOX)
    return CComboBox::OnChildNotify(message, wParam, lParam, result);
  UINT state = 0;
  if (item->itemState & ODS_SELECTED) state |= kSelected;
  if (item->itemState & ODS_FOCUS) state |= kFocused;
  if (!IsWindowEnabled()) state |= kDisabled;
  DrawItem(item->hDC, item->rcItem, static_cast<int>(item->itemID), state);
  *result = TRUE;
  return TRUE;
}

}  // namespace lumen::control
