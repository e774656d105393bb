// Finds the filter that takes a source: the registered filters in the order the user's settings give
// (filter_registry.h), each asked in turn to open the document.
#pragma once

#include <string>

#include "filter_registry.h"
#include "interfaces/kv_filter.h"

namespace lumen::engine {

// The candidates for the source's storage name, tried with OpenWithFilters. E_FAIL when no filter
// takes the source.
HRESULT LocateFilter(IKvDataObject* data, IKvDocument* document, IKvFilters* filters, ComPtr<IUnknown>* filter,
                     std::string* progId = nullptr);

}  // namespace lumen::engine
