// The user's values of a filter's own settings (IKvFilterSetup), kept from one run to the next under
// the engine's filter settings key in HKEY_CURRENT_USER, in the subkey "Settings" of the filter's key:
// one text value per setting. The engine saves them once the user changed them and gives them back
// to every filter object it makes, each in the type the filter's own set gives it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interfaces/kv_document_tree.h"
#include "interfaces/kv_filter.h"
#include "oleauto/variant.h"

namespace lumen::engine {

// The filter's settings by name with their values, in the order of its set (at most 256), and the
// set itself in `attributes`; empty when it answers none.
std::vector<std::pair<std::string, Variant>> ReadFilterSettings(IKvFilterSetup* setup, ComPtr<IKvAttributes>* attributes);

// Writes every setting the filter answers. False when it has none or the registry refuses a write.
bool SaveFilterSettings(std::string_view settingsKey, std::string_view filterKey, IKvFilterSetup* setup);

// Puts the saved values into `filter` when it answers IKvFilterSetup and values were saved; settings
// without a saved value, or whose text does not read as their type, keep the filter's own.
void ApplySavedFilterSettings(std::string_view settingsKey, std::string_view filterKey, IUnknown* filter);

}  // namespace lumen::engine
