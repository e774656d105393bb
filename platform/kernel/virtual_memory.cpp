#include "virtual_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

constexpr uintptr_t kMinimumAddress = 0x10000;
constexpr uintptr_t kMaximumAddress = 0x7FFFFFFEFFFFull;

std::mutex g_mutex;
std::map<uintptr_t, size_t>& Reservations() {
  static auto* reservations = new std::map<uintptr_t, size_t>;
  return *reservations;
}

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

LPVOID Reserve(LPVOID address, SIZE_T size) {
  size = RoundUp(size, kAllocationGranularity);
  // A hint only: an address already in use is never replaced.
  void* base = mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  Reservations()[reinterpret_cast<uintptr_t>(base)] = size;
  return base;
}

bool InsideReservation(uintptr_t start, size_t size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Reservations().upper_bound(start);
  if (it == Reservations().begin()) return false;
  --it;
  return start >= it->first && start + size <= it->first + it->second;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  if (size == 0 || !(type & (MEM_RESERVE | MEM_COMMIT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LPVOID base = address;
  if ((type & MEM_RESERVE) || !address) {
    base = Reserve(address, size);
    if (!base) return nullptr;
    if (!(type & MEM_COMMIT)) return base;
  }
  uintptr_t start = reinterpret_cast<uintptr_t>(base) / PageSize() * PageSize();
  size_t length = RoundUp(reinterpret_cast<uintptr_t>(base) + size - start, PageSize());
  if (!InsideReservation(start, length)) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  int prot = protect == PAGE_NOACCESS ? PROT_NONE : protect == PAGE_READONLY ? PROT_READ : PROT_READ | PROT_WRITE;
  if (mprotect(reinterpret_cast<void*>(start), length, prot) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return base;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (type == MEM_RELEASE) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Reservations().find(start);
    if (size != 0 || it == Reservations().end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    munmap(address, it->second);
    Reservations().erase(it);
    return TRUE;
  }
  if (type == MEM_DECOMMIT && InsideReservation(start, size)) {
    mprotect(address, size, PROT_NONE);
    madvise(address, size, MADV_DONTNEED);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info, SIZE_T length) {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (!info || length < sizeof *info || at > kMaximumAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memset(info, 0, sizeof *info);
  std::ifstream maps("/proc/self/maps");
  uintptr_t previousEnd = 0;
  for (std::string line; std::getline(maps, line);) {
    unsigned long start = 0, end = 0, offset = 0, inode = 0;
    char perms[5] = {}, device[16] = {}, path[512] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %lx %15s %lu %511s", &start, &end, perms, &offset, device, &inode,
                    path) < 6)
      continue;
    if (at < start) {
      info->BaseAddress = reinterpret_cast<PVOID>(at / PageSize() * PageSize());
      info->RegionSize = start - reinterpret_cast<uintptr_t>(info->BaseAddress);
      info->State = MEM_FREE;
      info->Protect = PAGE_NOACCESS;
      return sizeof *info;
    }
    previousEnd = end;
    if (at >= end) continue;
    bool none = perms[0] == '-' && perms[1] == '-' && perms[2] == '-';
    info->BaseAddress = reinterpret_cast<PVOID>(start);
    info->AllocationBase = info->BaseAddress;
    info->RegionSize = end - start;
    info->State = none ? MEM_RESERVE : MEM_COMMIT;
    info->Protect = none ? PAGE_NOACCESS : perms[1] == 'w' ? PAGE_READWRITE : PAGE_READONLY;
    info->AllocationProtect = info->Protect;
    std::string file = path;
    info->Type = inode == 0 ? MEM_PRIVATE : (file.find(".so") != std::string::npos || perms[2] == 'x') ? MEM_IMAGE
                                                                                                      : MEM_MAPPED;
    return sizeof *info;
  }
  uintptr_t base = std::max<uintptr_t>(previousEnd, at / PageSize() * PageSize());
  if (base > kMaximumAddress) return 0;
  info->BaseAddress = reinterpret_cast<PVOID>(base);
  info->RegionSize = kMaximumAddress + 1 - base;
  info->State = MEM_FREE;
  info->Protect = PAGE_NOACCESS;
  return sizeof *info;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->wProcessorArchitecture = 9;  // x64
  info->dwPageSize = static_cast<DWORD>(PageSize());
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(kMinimumAddress);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(kMaximumAddress);
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  info->dwActiveProcessorMask =
      info->dwNumberOfProcessors >= 64 ? ~ULONG_PTR(0) : (ULONG_PTR(1) << info->dwNumberOfProcessors) - 1;
  info->dwAllocationGranularity = kAllocationGranularity;
  info->dwProcessorType = 8664;
}

namespace {

uint64_t MemInfoBytes(const std::string& field) {
  std::ifstream meminfo("/proc/meminfo");
  for (std::string name; meminfo >> name;) {
    uint64_t kb = 0;
    meminfo >> kb;
    if (name == field + ":") return kb * 1024;
    meminfo.ignore(64, '\n');
  }
  return 0;
}

uint64_t ProcessVirtualBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * PageSize();
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  std::memset(status, 0, sizeof *status);
  status->dwLength = sizeof *status;
  uint64_t total = MemInfoBytes("MemTotal"), available = MemInfoBytes("MemAvailable");
  status->dwTotalPhys = total;
  status->dwAvailPhys = available;
  status->dwTotalPageFile = total + MemInfoBytes("SwapTotal");
  status->dwAvailPageFile = available + MemInfoBytes("SwapFree");
  status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
  rlimit limit{};
  uint64_t virtualTotal = kMaximumAddress + 1 - kMinimumAddress;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < virtualTotal)
    virtualTotal = limit.rlim_cur;
  uint64_t used = ProcessVirtualBytes();
  status->dwTotalVirtual = virtualTotal;
  status->dwAvailVirtual = used < virtualTotal ? virtualTotal - used : 0;
}

BOOL GetProcessMemoryInfo(HANDLE, PROCESS_MEMORY_COUNTERS* counters, DWORD size) {
  if (!counters || size < sizeof *counters) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(counters, 0, sizeof *counters);
  counters->cb = sizeof *counters;
  std::ifstream status("/proc/self/status");
  for (std::string name; status >> name;) {
    uint64_t kb = 0;
    if (name == "VmRSS:" && status >> kb) counters->WorkingSetSize = kb * 1024;
    else if (name == "VmHWM:" && status >> kb) counters->PeakWorkingSetSize = kb * 1024;
    else if (name == "VmData:" && status >> kb) counters->PagefileUsage = kb * 1024;
    else if (name == "VmPeak:" && status >> kb) counters->PeakPagefileUsage = kb * 1024;
    status.ignore(256, '\n');
  }
  return TRUE;
}
