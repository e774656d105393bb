// The drawing an owner-drawn control asks of its parent: WM_DRAWITEM on a picture of one item, which
// the control's Qt widget then shows.
#pragma once

#include <QImage>
#include <QRect>

class QComboBox;

#include "ui/commctrl.h"

namespace lumen::ui::detail {

// Has the parent of `hwnd` draw `item` (CtlType, itemID, itemAction, itemState and itemData filled in)
// over `client`, a rectangle in the control's client coordinates: makes a 32-bpp picture of it, fills
// in CtlID, hwndItem, hDC and rcItem and sends WM_DRAWITEM. Returns the picture (RGB32), a null image
// when the control has no parent or the rectangle is empty.
QImage DrawItemByOwner(HWND hwnd, DRAWITEMSTRUCT item, const QRect& client);

// An owner-drawn combo box (CBS_OWNERDRAWFIXED): the entries of its list are drawn by the parent of
// `hwnd` (ODT_COMBOBOX, ODS_SELECTED on the highlighted one), each entry's CB_SETITEMDATA value read
// from `dataRole`; the entries' height is asked once with WM_MEASUREITEM.
void MakeComboOwnerDrawn(QComboBox* combo, HWND hwnd, int dataRole);
// Paints the closed box: its frame and arrow, and over the edit field the selected entry as the parent
// draws it (ODS_COMBOBOXEDIT; itemID -1 when none is selected).
void PaintOwnerDrawnComboFace(QComboBox* combo, HWND hwnd, int dataRole);

}  // namespace lumen::ui::detail
