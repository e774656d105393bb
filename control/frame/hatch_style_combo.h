// CHatchStyleCombo, the combo box of the markup properties dialogs in which the user picks the hatch
// pattern of a hatched element: entries "0" to "5", the platform's hatch styles, each drawn as a
// sample of its pattern instead of its number.
#pragma once

#include "ui/common_controls.h"

namespace lumen::control {

class CHatchStyleCombo : public CComboBox {
 public:
  // How an entry is drawn.
  enum ItemState : UINT { kSelected = 1, kFocused = 2, kDisabled = 4 };

  // Appends the six entries; an entry's index is its hatch style.
  void FillStyles();
  // Draws entry `index` (-1: none, only the background) into `rect` of `dc`: the highlight behind a
  // selected entry, the window colour behind the others, the pattern over it in the text colour.
  void DrawItem(HDC dc, const RECT& rect, int index, UINT state);

 protected:
  // Created with CBS_OWNERDRAWFIXED, the combo draws the entries its parent is asked to draw.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

}  // namespace lumen::control
