#include "statistics.h"

#include "memory_services.h"

namespace prism {
namespace {

int64_t g_counters[kCounterCount] = {};
int g_mode = 0;
void (*g_purge)(uint32_t) = nullptr;

HRESULT SelectMode(int mode) {
  if (mode == g_mode || mode == 1) return S_OK;
  g_mode = mode;
  if (g_purge) g_purge(56);
  SetLowMemory(mode != 2);
  MinimizeAllAllocators();
  return S_OK;
}

class MemoryHandler final : public IJMemoryHandler {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_NOINTERFACE;
    *out = nullptr;
    if (!(riid == IID_IUnknown || riid == IJMemoryHandler::kIid)) return E_NOINTERFACE;
    *out = static_cast<IJMemoryHandler*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return refs_ > 1 ? --refs_ : 1; }
  HRESULT MemoryRecovered() override { return SelectMode(2); }
  HRESULT MemoryLow(BOOL on) override { return SelectMode(on ? 4 : 1); }
  HRESULT MemoryCritical(BOOL on) override { return SelectMode(on ? 6 : 1); }
  HRESULT MemoryExhausted(BOOL on) override { return SelectMode(on ? 5 : 1); }
  HRESULT Notify(DWORD) override { return S_OK; }
  HRESULT Reserved8(DWORD) override { return E_NOTIMPL; }
  HRESULT Reserved9(DWORD) override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return S_OK; }
  HRESULT Reserved11() override { return S_OK; }
  HRESULT Reserved12() override { return 0; }

 private:
  ULONG refs_ = 1;
};

}  // namespace

int64_t SetCounter(uint32_t index, int64_t value) {
  if (index >= kCounterCount) return 0;
  int64_t old = g_counters[index];
  g_counters[index] = value;
  return old;
}

int64_t AddCounter(uint32_t index, int64_t delta) {
  if (index >= kCounterCount) return 0;
  return g_counters[index] += delta;
}

int64_t ReadCounter(uint32_t index, bool reset) {
  if (index == kResetAllCounters) {
    RefreshMemoryCounters();
    for (auto& c : g_counters) c = 0;
    return 0;
  }
  if (index >= kCounterCount) return 0;
  if (reset) {
    g_counters[index] = 0;
    if (index > 35 && index < 51) RefreshMemoryCounters();
  }
  return g_counters[index];
}

MemorySnapshot TakeMemorySnapshot() {
  MemorySnapshot s;
  GlobalMemoryStatus(&s.status);
  GetSystemInfo(&s.system);
  MEMORY_BASIC_INFORMATION info{};
  for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info);) {
    uint64_t size = info.RegionSize;
    if (info.State == MEM_COMMIT) {
      s.committed += size;
      if (info.Type == MEM_IMAGE) s.imageCommitted += size;
      else if (info.Type == MEM_MAPPED) s.mappedCommitted += size;
      else if (info.Type == MEM_PRIVATE) s.privateCommitted += size;
      else s.otherCommitted += size;
    } else if (info.State == MEM_RESERVE) {
      s.reserved += size;
    } else if (info.State == MEM_FREE) {
      s.free += size;
      if (size > s.largestFree) s.largestFree = size;
    }
    uintptr_t next = reinterpret_cast<uintptr_t>(info.BaseAddress) + size;
    if (next <= at) break;
    at = next;
  }
  return s;
}

void RefreshMemoryCounters() {
  MemorySnapshot s = TakeMemorySnapshot();
  const int64_t values[] = {int64_t(s.status.dwTotalPhys),     int64_t(s.status.dwAvailPhys),
                            int64_t(s.status.dwTotalPageFile), int64_t(s.status.dwAvailPageFile),
                            int64_t(s.status.dwTotalVirtual),  int64_t(s.status.dwAvailVirtual),
                            int64_t(s.reserved),               int64_t(s.committed),
                            int64_t(s.free),                   int64_t(s.largestFree),
                            int64_t(s.imageCommitted),         int64_t(s.mappedCommitted),
                            int64_t(s.privateCommitted),       int64_t(s.otherCommitted),
                            int64_t(ReservedBytesOfAllAllocators())};
  for (uint32_t i = 0; i < 15; ++i) g_counters[36 + i] = values[i];
}

IJMemoryHandler* GMemoryHandler() {
  static MemoryHandler handler;
  return &handler;
}

int MemoryMode() { return g_mode; }
void SetCachePurge(void (*purge)(uint32_t)) { g_purge = purge; }

}  // namespace prism
