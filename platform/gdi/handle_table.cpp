#include "gdi/handle_table.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace lumen::gdi {
namespace {

// Handle value: kind in bits 24-30, reuse counter in bits 16-23, slot in bits 0-15 (slot 0 unused).
constexpr uint32_t kSlots = 0x10000;
constexpr uint32_t kChunk = 1024;

struct Slot {
  std::atomic<GdiObject*> object{nullptr};
  std::atomic<uint32_t> handle{0};
};

struct Table {
  std::mutex mutex;
  std::atomic<Slot*> chunks[kSlots / kChunk] = {};
  std::deque<uint32_t> free;  // oldest first, so that a stale handle stays stale for long
  uint32_t next = 1;
  uint8_t generation[kSlots] = {};
  size_t live = 0;

  Slot* SlotOf(uint32_t index) {
    Slot* chunk = chunks[index / kChunk].load(std::memory_order_acquire);
    return chunk ? &chunk[index % kChunk] : nullptr;
  }
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: objects may be released during exit
  return *table;
}

}  // namespace

HGDIOBJ HandleTable::Add(std::unique_ptr<GdiObject> object) {
  if (!object) return nullptr;
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.front();
    t.free.pop_front();
  } else {
    if (t.next >= kSlots) return nullptr;
    index = t.next++;
    if (!t.chunks[index / kChunk].load(std::memory_order_relaxed))
      t.chunks[index / kChunk].store(new Slot[kChunk], std::memory_order_release);
  }
  uint8_t gen = ++t.generation[index];
  uint32_t value = (object->type() & 0x7F) << 24 | uint32_t(gen) << 16 | index;
  object->handle_ = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(value));
  Slot* slot = t.SlotOf(index);
  slot->handle.store(value, std::memory_order_relaxed);
  slot->object.store(object.release(), std::memory_order_release);
  ++t.live;
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(value));
}

GdiObject* HandleTable::Find(HGDIOBJ handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || value > 0x7FFFFFFF) return nullptr;
  uint32_t index = value & 0xFFFF;
  if (index == 0) return nullptr;
  Slot* slot = TheTable().SlotOf(index);
  if (!slot || slot->handle.load(std::memory_order_relaxed) != value) return nullptr;
  return slot->object.load(std::memory_order_acquire);
}

std::unique_ptr<GdiObject> HandleTable::Remove(HGDIOBJ handle) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || value > 0x7FFFFFFF || (value & 0xFFFF) == 0) return nullptr;
  uint32_t index = value & 0xFFFF;
  Slot* slot = t.SlotOf(index);
  if (!slot || slot->handle.load(std::memory_order_relaxed) != value) return nullptr;
  GdiObject* object = slot->object.exchange(nullptr, std::memory_order_acq_rel);
  slot->handle.store(0, std::memory_order_relaxed);
  t.free.push_back(index);
  --t.live;
  return std::unique_ptr<GdiObject>(object);
}

size_t HandleTable::LiveCount() {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  return t.live;
}

}  // namespace lumen::gdi
