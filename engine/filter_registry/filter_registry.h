// The format filters the engine knows: the rows of the filters key under HKEY_LOCAL_MACHINE, with the
// user's own settings for each (enabled, extension patterns, priority) kept under the engine's filter
// settings key in HKEY_CURRENT_USER, and the order in which they are tried on a source. Used by the
// engine's documents and by the document-tree objects that open a source without the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interfaces/kv_filter.h"

namespace lumen::engine {

// The registration key of the filters, under HKEY_LOCAL_MACHINE.
inline constexpr const char* kFiltersKey = "Software\\Kelvanto\\KvFilters";
// Where the user's filter settings live unless the engine is given another key (HKEY_CURRENT_USER).
inline constexpr const char* kDefaultFilterSettingsKey = "Software\\Kelvanto\\ZurerU\\KvFilters";

// One row of the filters key with the user's settings applied.
struct RegisteredFilter {
  std::string key;  // the class name, e.g. "KvFilterSTL": the filter's name
  std::string progId;
  std::string group;
  std::string format;
  std::string extensions;  // comma-separated patterns, the user's when set
  std::string version{};
  int32_t setup = 0;       // 1: the filter has a setup page
  bool enabled = true;
  int32_t priority = 0;    // higher first among filters that match alike
};

// The registered filters (rows without a ProgID are passed over), in the registry's order.
std::vector<RegisteredFilter> ListRegisteredFilters(std::string_view settingsKey = kDefaultFilterSettingsKey);

// A format a file dialog offers: its name and its patterns, "*.VSD;*.VDX".
struct OpenableFormat {
  std::string name;
  std::string patterns;
};

// The formats the enabled filters open, each once, in the order of their names. Patterns holding a
// separator of the dialogs' filter strings ("|;()") are left out, as are filters without any.
std::vector<OpenableFormat> OpenableFormats(std::string_view settingsKey = kDefaultFilterSettingsKey);

// The filter of that name: its key, ProgID or format, without regard to case. False when none is.
bool FindRegisteredFilter(std::string_view name, RegisteredFilter* filter,
                          std::string_view settingsKey = kDefaultFilterSettingsKey);

// The user's settings of a filter (by its key name). False when the registry refuses the write.
bool SaveFilterEnabled(std::string_view settingsKey, std::string_view filterKey, bool enabled);
bool SaveFilterExtension(std::string_view settingsKey, std::string_view filterKey, std::string_view patterns);
bool SaveFilterPriority(std::string_view settingsKey, std::string_view filterKey, int32_t priority);

// Whether `fileName` matches one of the comma-separated patterns ("*.STL,*.STLA"), without regard to
// case.
bool MatchesExtensions(std::string_view patterns, std::string_view fileName);

// The engine's own reader of picture files (TIFF, PNG, JPEG, BMP, EMF, WMF), which takes a file by
// its signature only. It is no row of the filters key: the user's filter list never shows it.
const RegisteredFilter& EnginePictureReader();

// The enabled filters in the order they are tried for a source named `name`: those whose extensions
// match its file name first, then the others; each group by priority, highest first, then in the
// registry's order. Disabled filters are never tried. The engine's picture reader comes last.
std::vector<RegisteredFilter> CandidateFilters(std::string_view name,
                                               std::string_view settingsKey = kDefaultFilterSettingsKey);

// Creates each candidate by its ProgID and calls its OpenDocument, the source's stream put back to
// its start before each; a filter that refuses has the document closed again, so that nothing it
// wrote stays. The first that takes the source is the result (as its IKvFilter); `filters` is handed
// on. Each filter made gets the user's saved values of its own settings first (from `settingsKey`).
// E_FAIL when none takes it.
HRESULT OpenWithFilters(const std::vector<RegisteredFilter>& candidates, IKvDataObject* data, IKvDocument* document,
                        IKvFilters* filters, ComPtr<IUnknown>* filter, std::string* progId = nullptr,
                        std::string_view settingsKey = kDefaultFilterSettingsKey);

}  // namespace lumen::engine
