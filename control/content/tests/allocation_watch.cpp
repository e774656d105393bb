/*
 * Replaces the global allocation operators with malloc and free, and while watching is on keeps
 * the largest size requested in an atomic shared by all threads. A request is noted before malloc
 * runs, so one that fails counts too.
 */
#include "control/content/tests/allocation_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void* Allocate(size_t size) {
  if (g_watching.load(std::memory_order_relaxed)) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends once another thread has stored a size at
    // least as large.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
  }
  // malloc(0) may return null, which the throwing operators would take for a failure.
  return std::malloc(size ? size : 1);
}

}  // namespace

namespace content_test {

void StartWatching() {
  // Cleared before the switch goes on, so no watched size is wiped.
  g_largest = 0;
  g_watching = true;
}

size_t StopWatching() {
  g_watching = false;
  return g_largest.load();
}

}  // namespace content_test

void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
