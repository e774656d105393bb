#include "core/dgn_level_mask.h"

namespace dgn {

bool DgnLevelMask::IsLevelOn(uint32_t level) const {
  if (level == 0 || words_.empty() || level > bit_count_) return true;
  return (words_[(level - 1) / 16] >> ((level - 1) % 16)) & 1;
}

void DgnLevelMask::SetLevel(uint32_t level, bool on) {
  if (level == 0 || level > bit_count_) return;
  uint16_t bit = static_cast<uint16_t>(1u << ((level - 1) % 16));
  uint16_t& word = words_[(level - 1) / 16];
  word = on ? static_cast<uint16_t>(word | bit) : static_cast<uint16_t>(word & ~bit);
}

void DgnLevelMask::SetBitCount(uint32_t count) {
  bit_count_ = count;
  words_.assign((count + 15) / 16, 0xFFFF);
}

}  // namespace dgn
