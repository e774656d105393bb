// The freed blocks of a section allocator: a list of (size, header) nodes, kept in descending size
// order while it is short, with merging of neighbouring freed blocks and a best-fit search.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "com/hresult.h"
#include "kernel/wintypes.h"

namespace prism {

class FreeBlockList {
 public:
  void InsertSorted(uint32_t size, uint8_t* header);
  void Append(uint32_t size, uint8_t* header);
  // Removes the node of a block; false when it has none.
  bool Remove(uint8_t* header);
  // The block granted for n bytes (split when much larger), or null.
  uint8_t* TakeBestFit(uint32_t n);
  void MergeAdjacent(const std::vector<std::pair<uint8_t*, uint8_t*>>& sections);
  void Purge();
  void SortIfNeeded();
  uint32_t LargestFit(uint32_t n) const;
  HRESULT Verify() const;
  void Clear();
  uint32_t Count() const { return count_; }
  bool sorted() const { return sorted_; }

 private:
  // While the list is sorted, an index by size (in the list's own order) finds where a node goes
  // and which node fits best without walking the list.
  using SizeIndex = std::multimap<uint32_t, int32_t, std::greater<uint32_t>>;
  struct Node {
    uint32_t size;
    uint8_t* header;
    int32_t previous, next;
    SizeIndex::iterator indexed;
    bool inIndex;
  };
  void RebuildIndex();
  int32_t NewNode(uint32_t size, uint8_t* header);
  void Link(int32_t node, int32_t before);  // before -1: at the end
  void Unlink(int32_t node);
  int32_t BestFitNode(uint32_t n) const;

  std::vector<Node> nodes_;
  std::vector<int32_t> spare_;
  std::unordered_map<uint8_t*, int32_t> byHeader_;
  SizeIndex index_;
  int32_t first_ = -1, last_ = -1;
  uint32_t count_ = 0;
  bool sorted_ = true, clean_ = true;
};

}  // namespace prism
