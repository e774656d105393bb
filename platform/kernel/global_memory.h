// Global and local memory blocks with Windows' handle rules: fixed blocks are named by their address,
// moveable ones by a handle that GlobalLock turns into an address; discardable blocks can be
// discarded and allocated again. Unknown handles are refused (ERROR_INVALID_HANDLE), never followed.
#pragma once

#include "wintypes.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NOCOMPACT = 0x0010;
inline constexpr UINT GMEM_NODISCARD = 0x0020;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;
inline constexpr UINT GMEM_NOT_BANKED = 0x1000;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_NOTIFY = 0x4000;
inline constexpr UINT GMEM_DISCARDED = 0x4000;
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
inline constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_NOCOMPACT = 0x0010;
inline constexpr UINT LMEM_NODISCARD = 0x0020;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LMEM_MODIFY = 0x0080;
inline constexpr UINT LMEM_DISCARDABLE = 0x0F00;
inline constexpr UINT LMEM_DISCARDED = 0x4000;
inline constexpr UINT LMEM_INVALID_HANDLE = 0x8000;
inline constexpr UINT LMEM_LOCKCOUNT = 0x00FF;
inline constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Sizes above 2 GB are refused (ERROR_NOT_ENOUGH_MEMORY), as in the 32-bit system. A moveable block
// of size 0 starts discarded.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
// Null for a discarded block (ERROR_DISCARDED). Fixed blocks are not counted.
LPVOID GlobalLock(HGLOBAL memory);
// True while still locked; false with last error NO_ERROR when the count reaches 0, ERROR_NOT_LOCKED
// when it was not locked.
BOOL GlobalUnlock(HGLOBAL memory);
// 0 for a discarded block.
SIZE_T GlobalSize(HGLOBAL memory);
// GMEM_MODIFY changes only the discardable flag; size 0 with GMEM_MOVEABLE discards a moveable
// unlocked block; a discarded block is allocated again; a fixed or locked block moves only with
// GMEM_MOVEABLE.
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T size, UINT flags);
// Null on success, the handle on failure.
HGLOBAL GlobalFree(HGLOBAL memory);
// Lock count | GMEM_DISCARDABLE | GMEM_DISCARDED | GMEM_DDESHARE, or GMEM_INVALID_HANDLE.
UINT GlobalFlags(HGLOBAL memory);
// The handle of the block that starts at `address`.
HGLOBAL GlobalHandle(LPCVOID address);
inline HGLOBAL GlobalDiscard(HGLOBAL memory) { return GlobalReAlloc(memory, 0, GMEM_MOVEABLE); }

HLOCAL LocalAlloc(UINT flags, SIZE_T size);
LPVOID LocalLock(HLOCAL memory);
BOOL LocalUnlock(HLOCAL memory);
SIZE_T LocalSize(HLOCAL memory);
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T size, UINT flags);
HLOCAL LocalFree(HLOCAL memory);
UINT LocalFlags(HLOCAL memory);
HLOCAL LocalHandle(LPCVOID address);
inline HLOCAL LocalDiscard(HLOCAL memory) { return LocalReAlloc(memory, 0, LMEM_MOVEABLE); }
