// A modal frame for one property page of one object, as a host shows an object's own settings page:
// the page's window inside a dialog with OK, Cancel and Apply below it. Apply is enabled while the
// page is dirty and applies it; OK applies a dirty page and closes (a page that refuses to apply
// stays open); Cancel closes without applying.
#pragma once

#include <string>

#include "com/unknown.h"
#include "ui/ole_property_page.h"

namespace lumen::ui {

inline constexpr int kIdPropertyFrameApply = 0x3021;

// S_OK when the page applied at least once, S_FALSE when nothing was applied; the failure of making
// or activating the page otherwise. The caption is the page's title after `caption` and " - ".
HRESULT ShowPropertyFrame(HWND owner, const std::string& caption, IUnknown* object, REFCLSID page);

}  // namespace lumen::ui
