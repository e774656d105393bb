// File mappings over mmap: CreateFileMapping of a file handle (the file grows to the mapping's size),
// MapViewOfFileEx, whose base address is a hint only (an address in use is never replaced), and
// UnmapViewOfFile. Mappings close with CloseHandle; a view stays valid until it is unmapped.
#pragma once

#include "files.h"
#include "wintypes.h"

inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// PAGE_READONLY or PAGE_READWRITE of virtual_memory.h; the name must be null (no named mappings).
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD size_high,
                          DWORD size_low, LPCSTR name);
LPVOID MapViewOfFileEx(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes,
                       LPVOID base_hint);
inline LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes) {
  return MapViewOfFileEx(mapping, access, offset_high, offset_low, bytes, nullptr);
}
BOOL UnmapViewOfFile(LPCVOID base);
