// Small kit classes the tests define the way a reader or a device of the kit would.
#pragma once

#include "kit/oxu_kit.h"

namespace oxu_test {

// Makes a stream over a copy of bytes (fmemopen), closed by the caller.
FILE* memory_stream(const void* bytes, size_t size);

}  // namespace oxu_test
