// The source of a document (VemEngine.KvDataObject): a file, a compound file or a URL bound by name,
// or a stream or storage attached by the caller.
#pragma once

#include "interfaces/kv_filter.h"

namespace lumen::engine {

HRESULT CreateDataObject(REFIID riid, void** object);

// Where a display name points: a URL scheme, a file URL, or a path.
KV_STORAGE_SCHEME SchemeOf(std::string_view displayName);

}  // namespace lumen::engine
