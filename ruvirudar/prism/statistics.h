// The statistics counters (68 signed 64-bit values, fifteen of them refreshed from a memory
// snapshot) and GMemoryHandler, through which a host can report memory pressure.
#pragma once

#include <cstdint>

#include "com/unknown.h"
#include "kernel/virtual_memory.h"

namespace prism {

inline constexpr uint32_t kCounterCount = 68;
inline constexpr uint32_t kResetAllCounters = 69;

int64_t SetCounter(uint32_t index, int64_t value);
int64_t AddCounter(uint32_t index, int64_t delta);
int64_t ReadCounter(uint32_t index, bool reset);
void RefreshMemoryCounters();

struct MemorySnapshot {
  uint64_t committed = 0, reserved = 0, free = 0, privateCommitted = 0, mappedCommitted = 0, imageCommitted = 0,
           otherCommitted = 0, largestFree = 0;
  MEMORYSTATUS status{};
  SYSTEM_INFO system{};
};
MemorySnapshot TakeMemorySnapshot();

struct IJMemoryHandler : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{2718AC67-C76C-4A32-86EB-1421AC9168FD}");
  virtual HRESULT MemoryRecovered() = 0;          // slot 3: mode 2
  virtual HRESULT MemoryLow(BOOL on) = 0;         // slot 4: mode 4, or 1
  virtual HRESULT MemoryCritical(BOOL on) = 0;    // slot 5: mode 6, or 1
  virtual HRESULT MemoryExhausted(BOOL on) = 0;   // slot 6: mode 5, or 1
  virtual HRESULT Notify(DWORD) = 0;              // slot 7: nothing
  virtual HRESULT Reserved8(DWORD) = 0;           // E_NOTIMPL
  virtual HRESULT Reserved9(DWORD) = 0;           // E_NOTIMPL
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;               // 0

 protected:
  ~IJMemoryHandler() = default;
};

// The one handler object; its count never destroys it. A mode change purges the caches (through the
// purge function, when one is set), sets the low-memory flag (cleared for mode 2) and minimizes every
// allocator; the slots answer S_OK.
IJMemoryHandler* GMemoryHandler();
int MemoryMode();
void SetCachePurge(void (*purge)(uint32_t slot_bits));

}  // namespace prism
