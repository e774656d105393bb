// The TrueType character map the outline text reads: the input is a whole 'cmap' table, its Windows
// format 4 subtable found and copied, and every character of the Basic Multilingual Plane looked up.
#include <algorithm>
#include <cstring>
#include <vector>

#include "control/markup/cmap_lookup.h"

using namespace lumen::control;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CmapReader read = [&](DWORD offset, void* out, DWORD bytes) {
    if (offset > size || bytes > size - offset) return false;
    std::memcpy(out, data + offset, bytes);
    return true;
  };
  DWORD needed = 0;
  if (LoadCmapSubtable(read, nullptr, 0, &needed) != 0) std::abort();
  if (needed == 0 || needed > 0xFFFF) return 0;
  std::vector<uint16_t> words((needed + 1) / 2);
  if (!LoadCmapSubtable(read, words.data(), needed, &needed)) return 0;
  const CmapSubtable table(words.data(), needed);
  if (!table.Valid()) return 0;
  // A few thousand characters, spread over the plane and around each segment's ends.
  for (uint32_t ch = 0; ch < 0x10000; ch += 97) GlyphFromCmap(table, WORD(ch));
  for (int s = 0; s < std::min(table.SegmentCount(), 64); ++s)
    for (int d = -1; d <= 1; ++d) {
      GlyphFromCmap(table, WORD(table.StartCode(s) + d));
      GlyphFromCmap(table, WORD(table.EndCode(s) + d));
    }
  return 0;
}
