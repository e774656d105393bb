// The engine document (VemEngine.KvDocument): the root of a document tree. Open binds its source and
// finds the filter that describes it; the document's contents nodes then load their nodes through
// that filter. The filter holds the document while it is open: Close (or ReleaseDoc) lets go of it
// and empties the tree; nodes attached elsewhere stay where they are.
#pragma once

#include "interfaces/kv_filter.h"

namespace lumen::engine {

HRESULT CreateDocument(REFIID riid, void** object);

}  // namespace lumen::engine
