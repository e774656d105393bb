// CLineStyleCombo, the style box of the pen-table page: item 0 "Default", items from 1 the line
// styles 0 to 4 (solid, dash, dot, dash-dot, dash-dot-dot), each drawn as a line across the item.
#pragma once

#include "ui/common_controls.h"

namespace lumen::control {

class CLineStyleCombo : public CComboBox {
 public:
  // Draws item `index` into `rect`: the background (button face with grey text for the edit field of
  // a disabled box, else the window colour with the button-text colour), then "Default" for item 0 or
  // a one-pixel line of style index - 1 in the inverse of the background, and a focus rectangle for
  // a selected item.
  static void DrawItem(HDC dc, int index, const RECT& rect, bool selected, bool disabled_edit_field);

 protected:
  // Created with CBS_OWNERDRAWFIXED, the box draws the items its parent is asked to draw.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A horizontal one-pixel line of pen style `style` (PS_SOLID to PS_DASHDOTDOT) from 2 pixels inside
// the cell's left edge to 2 pixels inside its right edge, at half its height; nothing for a style the
// pen cannot be made of. Shared by the style box and the pen list.
void DrawStyleLine(HDC dc, int style, COLORREF colour, const RECT& cell);

}  // namespace lumen::control
