// Private heaps: HeapCreate to HeapDestroy. A heap keeps the blocks it handed out, so HeapSize can
// answer and HeapDestroy frees what is left; a block of another heap, or none at all, is refused.
#pragma once

#include "wintypes.h"

inline constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
inline constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x00000004;
inline constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;
inline constexpr DWORD HEAP_REALLOC_IN_PLACE_ONLY = 0x00000010;

// A maximum of 0 lets the heap grow; otherwise allocations beyond it fail.
HANDLE HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T maximum_size);
BOOL HeapDestroy(HANDLE heap);
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// (SIZE_T)-1 for a block the heap did not hand out.
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);
// The largest block the heap could hand out at once (here: what is left below its maximum).
SIZE_T HeapCompact(HANDLE heap, DWORD flags);
// The process's default heap.
HANDLE GetProcessHeap();
