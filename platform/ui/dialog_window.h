// Dialog windows made from dialog templates: the dialog font and its base units, the controls at
// their template positions. The class library's CDialog and CPropertyPage are built on this.
#pragma once

#include "ui/resources.h"
#include "ui/winuser.h"

namespace lumen::ui {

// Base units of a dialog font: the average width of the letters and the height of a line, in pixels.
struct DialogBaseUnits {
  int cx = 0;
  int cy = 0;
};
DialogBaseUnits BaseUnitsOfFont(const char* face, int pointSize);

// Creates the dialog window of `tmpl` with its controls, not yet visible and not yet initialised
// (no WM_INITDIALOG). A DS_CONTROL or WS_CHILD template becomes a child of `parent`; any other is a
// top-level window owned by `parent`. Null when the template names a control class that does not
// exist. `module` is where SS_BITMAP/SS_ICON statics find their pictures.
HWND CreateDialogWindow(const DialogResourceTemplate& tmpl, HINSTANCE module, HWND parent);

// The rectangle of a template item in pixels for the base units.
RECT MapTemplateRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);

}  // namespace lumen::ui
