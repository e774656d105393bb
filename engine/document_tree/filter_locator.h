// Finds the filter that takes a source: the filters registered under the maker's filters key, those
// whose extensions match the source's name first, each asked in turn to open the document.
#pragma once

#include <string>
#include <vector>

#include "interfaces/kv_filter.h"

namespace lumen::engine {

// The registration key of the filters, under HKEY_LOCAL_MACHINE.
inline constexpr const char* kFiltersKey = "Software\\Kelvanto\\KvFilters";

// One row of the filters key.
struct RegisteredFilter {
  std::string key;  // the class name, e.g. "KvFilterSTL"
  std::string progId;
  std::string group;
  std::string format;
  std::string extensions;  // comma-separated patterns
  std::string version;
};

std::vector<RegisteredFilter> ListRegisteredFilters();

// Whether `fileName` matches one of the comma-separated patterns ("*.STL,*.STLA"), without regard to
// case.
bool MatchesExtensions(std::string_view patterns, std::string_view fileName);

// The registered filters in the order they are tried for a source named `name`.
std::vector<RegisteredFilter> CandidateFilters(std::string_view name);

// Creates each candidate by its ProgID and calls its OpenDocument; the first that succeeds is the
// result (as its IKvFilter). `filters` is handed on. E_FAIL when no filter takes the source.
HRESULT LocateFilter(IKvDataObject* data, IKvDocument* document, IKvFilters* filters, ComPtr<IUnknown>* filter,
                     std::string* progId = nullptr);

}  // namespace lumen::engine
