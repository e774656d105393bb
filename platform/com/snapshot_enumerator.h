// The IEnum* objects of COM: each walks a snapshot of a list taken when it was made, so that changes
// of the list during a walk neither move the walk nor invalidate it. Clones share the snapshot.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "com/unknown.h"

namespace lumen {

// Policy describes one enumerator's items; it derives from one of the argument rules below and adds
//   using Item = ...;      what Next hands out (CONNECTDATA, IMoniker*, STATSTG, ...)
//   using Stored = ...;    what the snapshot keeps
//   static HRESULT Hand(const Stored& stored, Item* out); fills *out; the caller then owns it
//   static void Take(Item& item);                         frees what Hand gave (when Next fails)
// The argument rules of Next that the enumerators of this system follow, each with the error its
// interface gives for a null pointer:
// a null array, or a count other than one without a place for the number fetched, is refused;
template <HRESULT BadPointer>
struct FetchedOrSingleArguments {
  static constexpr HRESULT kBadPointer = BadPointer;
  template <class Item>
  static bool ValidNextArguments(ULONG count, Item* out, ULONG* fetched) {
    return out && (fetched || count == 1);
  }
};
// a null array, or a count above one without a place for the number fetched, is refused;
template <HRESULT BadPointer>
struct ArrayOrSingleArguments {
  static constexpr HRESULT kBadPointer = BadPointer;
  template <class Item>
  static bool ValidNextArguments(ULONG count, Item* out, ULONG* fetched) {
    return out && (count <= 1 || fetched);
  }
};
// only a null array for a count above zero is refused.
template <HRESULT BadPointer>
struct ArrayWhenCountedArguments {
  static constexpr HRESULT kBadPointer = BadPointer;
  template <class Item>
  static bool ValidNextArguments(ULONG count, Item* out, ULONG*) {
    return out || count == 0;
  }
};

// Items that are interface pointers: each one handed out is a new reference.
template <class Pointed, class ArgumentRule>
struct InterfacePointerItems : ArgumentRule {
  using Item = Pointed*;
  using Stored = ComPtr<Pointed>;
  static HRESULT Hand(const Stored& stored, Item* out) {
    *out = stored.CopyOut();
    return S_OK;
  }
  static void Take(Item& item) {
    if (item) item->Release();
    item = nullptr;
  }
};

template <class Interface, class Policy>
class SnapshotEnumerator final : public ComObject<Interface> {
 public:
  using Item = typename Policy::Item;
  using Stored = typename Policy::Stored;
  using List = std::vector<Stored>;

  explicit SnapshotEnumerator(std::shared_ptr<const List> items, size_t position = 0)
      : items_(std::move(items)), position_(position) {}

  // Makes an enumerator over a list, as a new reference; null when memory ran out.
  static Interface* Create(List items) {
    try {
      return new SnapshotEnumerator(std::make_shared<const List>(std::move(items)));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  // Either every item handed out so far stays the caller's, or, when one cannot be handed, none
  // does and the walk stays where it was.
  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!Policy::ValidNextArguments(count, out, fetched)) return Policy::kBadPointer;
    ULONG given = 0;
    while (given < count && position_ + given < items_->size()) {
      if (HRESULT hr = Policy::Hand((*items_)[position_ + given], &out[given]); FAILED(hr)) {
        for (ULONG i = 0; i < given; ++i) Policy::Take(out[i]);
        return hr;
      }
      ++given;
    }
    position_ += given;
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(ULONG count) override {
    size_t left = items_->size() - position_;
    if (count > left) {
      position_ = items_->size();
      return S_FALSE;
    }
    position_ += count;
    return S_OK;
  }

  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

  HRESULT Clone(Interface** copy) override {
    if (!copy) return Policy::kBadPointer;
    *copy = nullptr;
    auto* clone = new (std::nothrow) SnapshotEnumerator(items_, position_);
    if (!clone) return E_OUTOFMEMORY;
    *copy = clone;
    return S_OK;
  }

 private:
  std::shared_ptr<const List> items_;
  size_t position_;
};

}  // namespace lumen
