// The address space of the process: VirtualAlloc reserves (PROT_NONE) and commits (read-write) pages,
// VirtualQuery describes regions from /proc/self/maps, and GetSystemInfo, GlobalMemoryStatus and the
// process memory counters describe the machine and the process.
#pragma once

#include "wintypes.h"

inline constexpr DWORD MEM_COMMIT = 0x00001000;
inline constexpr DWORD MEM_RESERVE = 0x00002000;
inline constexpr DWORD MEM_DECOMMIT = 0x00004000;
inline constexpr DWORD MEM_RELEASE = 0x00008000;
inline constexpr DWORD MEM_FREE = 0x00010000;
inline constexpr DWORD MEM_PRIVATE = 0x00020000;
inline constexpr DWORD MEM_MAPPED = 0x00040000;
inline constexpr DWORD MEM_TOP_DOWN = 0x00100000;
inline constexpr DWORD MEM_IMAGE = 0x01000000;
inline constexpr DWORD PAGE_NOACCESS = 0x01;
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD PAGE_EXECUTE_READ = 0x20;
inline constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;

// The allocation granularity: reservations start on 64 KB boundaries.
inline constexpr DWORD kAllocationGranularity = 0x10000;

// MEM_RESERVE takes address space (at `address` when that range is free, else anywhere);
// MEM_COMMIT makes reserved pages (or, with MEM_RESERVE, new ones) readable and writable.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
// MEM_RELEASE gives back a whole reservation (size 0, its base); MEM_DECOMMIT makes pages
// inaccessible again.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);

struct MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};
// The region holding `address`: its bounds, MEM_COMMIT, MEM_RESERVE (no access) or MEM_FREE, and
// MEM_IMAGE (a mapped module), MEM_MAPPED (another file) or MEM_PRIVATE. 0 past the highest
// application address.
SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  ULONG_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
void GetSystemInfo(SYSTEM_INFO* info);

// Virtual sizes come from the process's address-space limit (RLIMIT_AS), else from the
// user address space of the machine.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

struct PROCESS_MEMORY_COUNTERS {
  DWORD cb;
  DWORD PageFaultCount;
  SIZE_T PeakWorkingSetSize;
  SIZE_T WorkingSetSize;
  SIZE_T QuotaPeakPagedPoolUsage;
  SIZE_T QuotaPagedPoolUsage;
  SIZE_T QuotaPeakNonPagedPoolUsage;
  SIZE_T QuotaNonPagedPoolUsage;
  SIZE_T PagefileUsage;
  SIZE_T PeakPagefileUsage;
};
// The calling process only; `process` is not looked at.
BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size);
