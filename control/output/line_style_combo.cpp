/*
 * Draws the entries of a pen-style combo box and offers the line drawing to other owner-drawn
 * controls. A WM_DRAWITEM message reaches OnChildNotify, which unpacks it for DrawItem, and
 * DrawItem calls DrawStyleLine for entries after the first. Nothing is kept between calls, so the
 * look depends on the arguments alone.
 */
#include "control/output/line_style_combo.h"

#include "kernel/inverse_color.h"
#include "kernel/system_colors.h"

namespace lumen::control {

// The width stays 1 because CreatePen gives dashed and dotted lines only at that width.
void DrawStyleLine(HDC dc, int style, COLORREF colour, const RECT& cell) {
  HPEN pen = style >= PS_SOLID && style <= PS_DASHDOTDOT ? CreatePen(style, 1, colour) : nullptr;
  if (!pen) return;
  HGDIOBJ old = SelectObject(dc, pen);
  const int y = cell.top + (cell.bottom - cell.top) / 2;
  MoveToEx(dc, cell.left + 2, y, nullptr);
  LineTo(dc, cell.right - 2, y);
  // The old pen goes back first, since a GDI object must not be deleted while it is selected into
  // a DC.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void CLineStyleCombo::DrawItem(HDC dc, int index, const RECT& rect, bool selected, bool disabled_edit_field) {
  const COLORREF back = GetSysColor(disabled_edit_field ? COLOR_BTNFACE : COLOR_WINDOW);
  const COLORREF text = GetSysColor(disabled_edit_field ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  // FillRect leaves out the right and bottom edges, so the fill is one pixel larger each way.
  const RECT fill{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &fill, brush);
  DeleteObject(brush);
  if (index == 0) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    TextOutA(dc, rect.left + 2, rect.top + 2, "Default", 7);
  } else if (index > 0) {
    // Item 3 draws style 2, a dotted line. An index of -1, sent for an empty box, gets the
    // background alone.
    DrawStyleLine(dc, index - 1, InverseColor(back), rect);
  }
  if (selected) DrawFocusRect(dc, &rect);
}

BOOL CLineStyleCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The pointer is read only once the message is known to be WM_DRAWITEM; for other messages
  // lParam means something else.
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (message != WM_DRAWITEM || !item || item->CtlType != ODT_COMBOBOX)
    return CComboBox::OnChildNotify(message, wParam, lParam, result);
  const bool edit_field = (item->itemState & ODS_COMBOBOXEDIT) != 0;
  DrawItem(item->hDC, static_cast<int>(item->itemID), item->rcItem, (item->itemState & ODS_SELECTED) != 0,
           edit_field && !IsWindowEnabled());
  *result = TRUE;
  return TRUE;
}

}  // namespace lumen::control
