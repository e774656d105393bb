// The colour popup of the command bars and of the colour items of other controls: 40 named colours
// in 8 columns (cells named "colour-0" to "colour-39"), and "More Colors..." for the colour dialog.
#pragma once

#include <functional>

#include "gdi/gdi.h"

class QMenu;
class QString;

namespace lumen::ui {

// `current` gives the colour the dialog starts from; `chosen` gets a picked colour after the popup
// closed. The popup belongs to the caller.
QMenu* CreateColourPopup(const QString& title, std::function<COLORREF()> current,
                         std::function<void(COLORREF)> chosen);

}  // namespace lumen::ui
