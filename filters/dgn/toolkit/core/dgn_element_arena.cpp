#include "core/dgn_element_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/large_array_allocator.h"

namespace dgn {
namespace {

// The tag in front of an object: its arena, or null for an object of the heap.
DgnElementArena** TagOf(void* object) {
  return reinterpret_cast<DgnElementArena**>(static_cast<unsigned char*>(object) - DgnElementArena::kTagBytes);
}

}  // namespace

DgnElementArena* DgnElementArena::Create() noexcept { return new (std::nothrow) DgnElementArena(); }

DgnElementArena::~DgnElementArena() {
  for (void* block : blocks_) std::free(block);
}

void DgnElementArena::RemoveUser() noexcept {
  if (--users_ == 0) delete this;
}

void* DgnElementArena::Allocate(size_t bytes) noexcept {
  bytes = (bytes + kTagBytes - 1) & ~(kTagBytes - 1);
  if (static_cast<size_t>(end_ - cursor_) < bytes) {
    const bool small = blocks_.size() < kSmallBlocks;
    const size_t block_bytes = small ? kBlockBytes : kLargeBlockBytes;
    void* block = small ? std::malloc(block_bytes) : lumen::AllocateHugePages(block_bytes);
    if (!block) return nullptr;
    try {
      blocks_.push_back(block);
    } catch (const std::bad_alloc&) {
      std::free(block);
      return nullptr;
    }
    cursor_ = static_cast<unsigned char*>(block);
    end_ = cursor_ + block_bytes;
    block_bytes_ += block_bytes;
  }
  void* room = cursor_;
  cursor_ += bytes;
  return room;
}

void* DgnElementArena::NewObject(DgnElementArena* arena, size_t bytes) noexcept {
  if (bytes > SIZE_MAX - kTagBytes) return nullptr;
  void* room = arena && bytes <= kLargestObject ? arena->Allocate(kTagBytes + bytes) : nullptr;
  if (room) {
    arena->AddUser();
  } else {
    room = std::malloc(kTagBytes + bytes);
    if (!room) return nullptr;
    arena = nullptr;
  }
  void* object = static_cast<unsigned char*>(room) + kTagBytes;
  *TagOf(object) = arena;
  return object;
}

void DgnElementArena::DeleteObject(void* object) noexcept {
  if (!object) return;
  DgnElementArena* arena = *TagOf(object);
  if (arena) {
    arena->RemoveUser();
  } else {
    std::free(static_cast<unsigned char*>(object) - kTagBytes);
  }
}

void* DgnElementArena::ResizeObject(void* object, size_t kept, size_t bytes) noexcept {
  if (!object) return NewObject(nullptr, bytes);
  if (bytes > SIZE_MAX - kTagBytes) return nullptr;
  if (!*TagOf(object)) {
    void* room = std::realloc(static_cast<unsigned char*>(object) - kTagBytes, kTagBytes + bytes);
    return room ? static_cast<unsigned char*>(room) + kTagBytes : nullptr;
  }
  void* moved = NewObject(nullptr, bytes);
  if (!moved) return nullptr;
  std::memcpy(moved, object, std::min(kept, bytes));
  DeleteObject(object);
  return moved;
}

void* DgnArenaObject::operator new(size_t bytes) {
  void* object = DgnElementArena::NewObject(nullptr, bytes);
  if (!object) throw std::bad_alloc();
  return object;
}

void* DgnArenaObject::operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return DgnElementArena::NewObject(nullptr, bytes);
}

void* DgnArenaObject::operator new(size_t bytes, DgnElementArena* arena, const std::nothrow_t&) noexcept {
  return DgnElementArena::NewObject(arena, bytes);
}

void DgnArenaObject::operator delete(void* object) noexcept { DgnElementArena::DeleteObject(object); }
void DgnArenaObject::operator delete(void* object, const std::nothrow_t&) noexcept {
  DgnElementArena::DeleteObject(object);
}
void DgnArenaObject::operator delete(void* object, DgnElementArena*, const std::nothrow_t&) noexcept {
  DgnElementArena::DeleteObject(object);
}

}  // namespace dgn
