// A pool that keeps up to sixteen released working contexts for reuse, set up at module start and
// drained at shut-down. Nothing in the system makes a context, so the pool normally stays empty.
#pragma once

#include <cstdint>

namespace prism {

inline constexpr uint32_t kContextTag = 0x56435458;

struct BlockLink {
  BlockLink* next;
};

// A working context: its tag, an in-use word, two arrays, a component with its own teardown, and
// four block lists whose last block belongs to the context.
struct WorkingContext {
  uint32_t tag = kContextTag;
  uint16_t inUse = 0;
  void* arrays[2] = {nullptr, nullptr};
  void (*componentTeardown)(WorkingContext*) = nullptr;
  BlockLink* blockLists[4] = {nullptr, nullptr, nullptr, nullptr};
};

void PoolInit();
// Ignores null and contexts with another tag; pools the context unless the pool is full or drained,
// in which case the context is torn down and freed (with delete).
void ReleaseContext(WorkingContext* context);
void PoolDrain();
void TeardownContext(WorkingContext* context);
int PooledContextCount();

}  // namespace prism
