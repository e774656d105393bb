// An IStream over a file of this machine, for data objects: read-only, or read-write for the targets
// of BindToStorageWrite. Stat names the file by its full path.
#pragma once

#include <string>

#include "storage/storage.h"

namespace lumen::engine {

// `path` is a native path. Opening for writing creates the file or empties it. Errors: STG_E_FILENOTFOUND,
// STG_E_ACCESSDENIED, STG_E_INVALIDNAME (a folder), or STG_E_READFAULT.
HRESULT OpenFileStream(const std::string& path, bool write, IStream** stream);

}  // namespace lumen::engine
