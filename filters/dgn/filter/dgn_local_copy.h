// References read from an internet address are read from a local copy: the bytes the data object
// that bound the address holds (its stream, or the file behind its storage), written to a new file
// of the temporary folder named with the prefix "kva", made exclusively.
#pragma once

#include <string>

#include "interfaces/kv_document_tree.h"

namespace lumen {

// Copies of more than this many bytes are refused and removed.
inline constexpr uint64_t kMaxLocalCopyBytes = uint64_t(1) << 32;

// 1 with the copy's path, 0 when the data object holds nothing to copy, E_FAIL when no temporary file
// could be made or written (nothing is left behind then).
HRESULT MakeLocalCopy(IKvDataObject* data, std::string* copy);

}  // namespace lumen
