// The task allocator: memory that one module allocates and another frees (strings and arrays handed
// out through interfaces).
#pragma once

#include <string_view>

#include "kernel/wintypes.h"

LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);

namespace lumen {

// A terminated copy of `text` in task memory, for a caller to free with CoTaskMemFree; null when the
// memory runs out.
LPOLESTR TaskMemCopy(std::u16string_view text);

}  // namespace lumen
