// The task allocator: memory that one module allocates and another frees (strings and arrays handed
// out through interfaces).
#pragma once

#include "kernel/wintypes.h"

LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);
