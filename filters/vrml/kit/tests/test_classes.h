// Small kit classes the tests define the way a reader or a device of the kit would.
#pragma once

#include "kit/oxu_kit.h"

namespace oxu_test {

// The data type of a list of pointers, as readers declare their entity lists.
inline const DataType kPointer{6, 0, sizeof(void*), 0, nullptr};

// Makes a stream over a copy of bytes (fmemopen), closed by the caller.
FILE* memory_stream(const void* bytes, size_t size);

}  // namespace oxu_test
