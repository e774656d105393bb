#include "context_pool.h"

#include <cstdlib>

namespace prism {
namespace {

WorkingContext* g_pool[16] = {};
bool g_shutdown = false;

}  // namespace

void PoolInit() {
  for (auto& slot : g_pool) slot = nullptr;
  g_shutdown = false;
}

void TeardownContext(WorkingContext* context) {
  if (context->componentTeardown) context->componentTeardown(context);
  for (void*& array : context->arrays) {
    std::free(array);
    array = nullptr;
  }
  context->tag = 0;
  for (BlockLink*& head : context->blockLists) {
    // Every block but the last is the list's own; the last belongs to the context.
    for (BlockLink* block = head; block && block->next;) {
      BlockLink* next = block->next;
      std::free(block);
      block = next;
    }
    head = nullptr;
  }
}

void ReleaseContext(WorkingContext* context) {
  if (!context || context->tag != kContextTag) return;
  context->inUse = 0;
  if (!g_shutdown) {
    for (auto& slot : g_pool) {
      if (!slot) {
        slot = context;
        return;
      }
    }
  }
  TeardownContext(context);
  delete context;
}

void PoolDrain() {
  g_shutdown = true;
  for (auto& slot : g_pool) {
    WorkingContext* context = slot;
    slot = nullptr;
    ReleaseContext(context);
  }
}

int PooledContextCount() {
  int n = 0;
  for (auto* slot : g_pool) n += slot != nullptr;
  return n;
}

}  // namespace prism
