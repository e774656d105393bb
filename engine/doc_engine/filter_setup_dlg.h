// The engine's filter settings dialog: the settings a filter hands through IKvFilterSetup, one row
// each (a check box for a yes/no setting, a text field for the others), written back to the filter
// when the user confirms.
#pragma once

#include <string>
#include <string_view>

#include "filter_registry.h"
#include "interfaces/kv_filter.h"

namespace lumen::engine {

// Shows the settings of one filter modally under `caption`; S_OK when they were written back,
// S_FALSE when the user cancelled or the filter has none, a failure of the filter otherwise.
HRESULT ShowFilterSettingsDialog(IKvFilterSetup* setup, const std::string& caption, const std::string& filter_name);

// The setup of a registered filter as the user meets it: the filter's own page when it names one
// (ISpecifyPropertyPages), in a frame with OK, Cancel and Apply, else the dialog above; the filter
// object starts from the user's saved values, and what the user applied is saved for the filter
// objects made later. S_OK when something was applied, S_FALSE when not, E_FAIL for a filter that
// cannot be made or has no settings interface.
HRESULT ShowFilterSetupOf(const RegisteredFilter& filter, const std::string& caption, std::string_view settingsKey);

}  // namespace lumen::engine
