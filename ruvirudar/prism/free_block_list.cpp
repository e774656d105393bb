#include "free_block_list.h"

#include <iterator>

#include "memory_section.h"

namespace prism {

int32_t FreeBlockList::NewNode(uint32_t size, uint8_t* header) {
  int32_t index;
  if (!spare_.empty()) {
    index = spare_.back();
    spare_.pop_back();
  } else {
    // Node storage grows in blocks of 64 nodes.
    if (nodes_.size() == nodes_.capacity()) nodes_.reserve(nodes_.size() + 64);
    nodes_.push_back({});
    index = static_cast<int32_t>(nodes_.size() - 1);
  }
  nodes_[index] = {size, header, -1, -1, {}, false};
  byHeader_[header] = index;
  ++count_;
  return index;
}

void FreeBlockList::Link(int32_t node, int32_t before) {
  Node& n = nodes_[node];
  if (before < 0) {
    n.previous = last_;
    n.next = -1;
    if (last_ >= 0) nodes_[last_].next = node;
    else first_ = node;
    last_ = node;
    return;
  }
  n.next = before;
  n.previous = nodes_[before].previous;
  if (n.previous >= 0) nodes_[n.previous].next = node;
  else first_ = node;
  nodes_[before].previous = node;
}

void FreeBlockList::Unlink(int32_t node) {
  Node& n = nodes_[node];
  if (n.previous >= 0) nodes_[n.previous].next = n.next;
  else first_ = n.next;
  if (n.next >= 0) nodes_[n.next].previous = n.previous;
  else last_ = n.previous;
  auto it = byHeader_.find(n.header);
  if (it != byHeader_.end() && it->second == node) byHeader_.erase(it);
  if (n.inIndex) index_.erase(n.indexed);
  n.inIndex = false;
  spare_.push_back(node);
  --count_;
}

void FreeBlockList::InsertSorted(uint32_t size, uint8_t* header) {
  int32_t node = NewNode(size, header);
  int32_t at = first_;
  if (sorted_) {
    // Before the first node whose size is at most this one's.
    auto place = index_.lower_bound(size);
    at = place == index_.end() ? -1 : place->second;
    nodes_[node].indexed = index_.emplace_hint(place, size, node);
    nodes_[node].inIndex = true;
  } else {
    while (at >= 0 && nodes_[at].size > size) at = nodes_[at].next;
  }
  Link(node, at);
  clean_ = false;
}

void FreeBlockList::RebuildIndex() {
  index_.clear();
  for (int32_t at = first_; at >= 0; at = nodes_[at].next) {
    nodes_[at].indexed = sorted_ ? index_.emplace_hint(index_.end(), nodes_[at].size, at) : SizeIndex::iterator();
    nodes_[at].inIndex = sorted_;
  }
}

void FreeBlockList::Append(uint32_t size, uint8_t* header) {
  if (sorted_) {
    sorted_ = false;
    RebuildIndex();
  }
  Link(NewNode(size, header), -1);
  clean_ = false;
}

bool FreeBlockList::Remove(uint8_t* header) {
  auto it = byHeader_.find(header);
  if (it == byHeader_.end()) return false;
  Unlink(it->second);
  return true;
}

int32_t FreeBlockList::BestFitNode(uint32_t n) const {
  if (sorted_) {
    // The last node of at least n bytes: the one before the first smaller than n.
    if (first_ < 0 || nodes_[first_].size < n) return -1;
    auto smaller = n ? index_.lower_bound(n - 1) : index_.end();
    if (smaller == index_.begin()) return -1;
    return std::prev(smaller)->second;
  }
  int32_t chosen = -1;
  for (int32_t at = first_; at >= 0 && nodes_[at].size >= n; at = nodes_[at].next) chosen = at;
  return chosen;
}

uint8_t* FreeBlockList::TakeBestFit(uint32_t n) {
  int32_t chosen = BestFitNode(n);
  if (chosen < 0) return nullptr;
  uint8_t* header = nodes_[chosen].header;
  uint32_t size = ReadHeader(header).size;
  Unlink(chosen);
  if (size > 1024 && size - n > n / 4) {
    WriteHeader(header, n, kTagGranted);
    uint8_t* rest = header + 8 + n;
    WriteHeader(rest, size - n - 8, kTagFreed);
    Append(size - n - 8, rest);
  } else {
    WriteHeader(header, size, kTagGranted);
  }
  return header + 8;
}

void FreeBlockList::MergeAdjacent(const std::vector<std::pair<uint8_t*, uint8_t*>>& sections) {
  if (clean_) return;
  bool merged = false;
  for (int32_t at = first_; at >= 0; at = nodes_[at].next) {
    uint8_t* header = nodes_[at].header;
    BlockHeader h = ReadHeader(header);
    if (h.tag != kTagFreed) continue;
    uint8_t* end = nullptr;
    for (const auto& [b, e] : sections)
      if (header >= b && header < e) end = e;
    if (!end) continue;
    // A neighbour is merged only when its whole header lies inside the same section.
    for (uint8_t* next = header + 8 + h.size; next + 8 <= end; next = header + 8 + h.size) {
      BlockHeader n = ReadHeader(next);
      if (n.tag != kTagFreed) break;
      h.size += n.size + 8;
      WriteHeader(next, n.size, kTagAbsorbed);
      WriteHeader(header, h.size, kTagFreed);
      merged = true;
    }
    nodes_[at].size = h.size;
  }
  if (merged) Purge();
  SortIfNeeded();
  RebuildIndex();
  clean_ = true;
}

void FreeBlockList::Purge() {
  for (int32_t at = first_; at >= 0;) {
    int32_t next = nodes_[at].next;
    uint32_t tag = ReadHeader(nodes_[at].header).tag;
    bool known = tag == kTagGranted || tag == kTagTail || tag == kTagSentinel || tag == kTagFreed;
    if (!known || nodes_[at].size > 100000000u) Unlink(at);
    at = next;
  }
  clean_ = true;
}

void FreeBlockList::SortIfNeeded() {
  if (sorted_) return;
  // Insertion pass over the payloads; the nodes stay where they are.
  for (int32_t at = first_ >= 0 ? nodes_[first_].next : -1; at >= 0; at = nodes_[at].next) {
    for (int32_t here = at; nodes_[here].previous >= 0 && nodes_[nodes_[here].previous].size < nodes_[here].size;
         here = nodes_[here].previous) {
      Node& a = nodes_[nodes_[here].previous];
      Node& b = nodes_[here];
      std::swap(a.size, b.size);
      std::swap(a.header, b.header);
      byHeader_[a.header] = b.previous;
      byHeader_[b.header] = here;
    }
  }
  sorted_ = true;
  RebuildIndex();
}

uint32_t FreeBlockList::LargestFit(uint32_t n) const {
  if (n == 0) return first_ >= 0 ? nodes_[first_].size : 0;
  int32_t chosen = BestFitNode(n);
  return chosen >= 0 ? nodes_[chosen].size : 0;
}

HRESULT FreeBlockList::Verify() const {
  HRESULT last = S_OK;
  for (int32_t at = first_; at >= 0; at = nodes_[at].next) {
    const Node& n = nodes_[at];
    if (ReadHeader(n.header).size != n.size) return kSizeMismatch;
    if (sorted_ && n.next >= 0 && n.size < nodes_[n.next].size) last = kListUnsorted;
    HRESULT check = CheckBlockHeader(n.header, n.size);
    if (check < 0) return check;
  }
  return last;
}

void FreeBlockList::Clear() {
  nodes_.clear();
  spare_.clear();
  byHeader_.clear();
  index_.clear();
  first_ = last_ = -1;
  count_ = 0;
  sorted_ = clean_ = true;
}

}  // namespace prism
