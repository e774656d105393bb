// Opening a web address in the user's browser. Only http and https addresses are opened, and the
// address reaches the desktop's opener program (xdg-open) as one argument of its own, never through a
// shell. The environment variable LUMEN_URL_OPENER names another opener program (tests use it).
#pragma once

#include <string_view>

namespace lumen::control {

// An http or https address (scheme in any case) with a host and without blanks or control characters.
bool IsWebAddress(std::string_view address);
// Starts the opener with the address; false when the address is refused or the opener cannot be
// started. Does not wait for the browser.
bool OpenWebAddress(std::string_view address);

}  // namespace lumen::control
