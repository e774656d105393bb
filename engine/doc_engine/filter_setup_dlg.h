// The engine's filter settings dialog: the settings a filter hands through IKvFilterSetup, one row
// each (a check box for a yes/no setting, a text field for the others), written back to the filter
// when the user confirms.
#pragma once

#include <string>

#include "interfaces/kv_filter.h"

namespace lumen::engine {

// Shows the settings of one filter modally under `caption`; S_OK when they were written back,
// S_FALSE when the user cancelled or the filter has none, a failure of the filter otherwise.
HRESULT ShowFilterSettingsDialog(IKvFilterSetup* setup, const std::string& caption, const std::string& filter_name);

}  // namespace lumen::engine
