// What the user is told and asked about markup files that were damaged when they were read: the
// damage when the page's markup is loaded, and before a save replaces such a file, whether it may
// (the old file is kept as a copy).
#pragma once

#include <functional>

#include "gdi/gdi.h"
#include "kernel/wintypes.h"

namespace lumen::control {

class CControlState;

// Tells the user of each damaged markup file of the active page not told yet.
void TellDamagedMarkupFiles(HWND owner, CControlState* state);
// Runs `save`; when it refused to replace a damaged markup file, asks the user and, on Yes, gives
// the consent and runs it again. The last answer of `save`.
HRESULT SaveWithConsentForDamagedFiles(HWND owner, CControlState* state, const std::function<HRESULT()>& save);

}  // namespace lumen::control
