// DgnLevelMask: which levels a view shows, one bit per level from level 1. The element that reads
// one from a file builds on this answer.
#pragma once

#include <cstdint>
#include <vector>

namespace dgn {

class DgnLevelMask {
 public:
  virtual ~DgnLevelMask() = default;
  // Level 0, a level beyond the bits and a mask without bits count as on.
  virtual bool IsLevelOn(uint32_t level) const;
  // Sets or clears the bit of a level from 1 to the bit count; other levels change nothing.
  void SetLevel(uint32_t level, bool on);
  // `count` bits, all on; the buffer is kept in whole 16-bit words.
  void SetBitCount(uint32_t count);
  uint32_t GetBitCount() const { return bit_count_; }

 private:
  uint32_t bit_count_ = 0;
  std::vector<uint16_t> words_;
};

}  // namespace dgn
