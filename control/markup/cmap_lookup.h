// Characters to glyph indices through the TrueType character map of the font selected into a DC:
// its format 4 subtable (segments of consecutive characters with a delta or a glyph array), read
// with GetFontData and kept in host byte order. The outline text uses it to ask for double-byte
// characters by glyph index where glyphs cannot be asked for by wide character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "gdi/gdi.h"

namespace lumen::control {

// A format 4 subtable as LoadCmapSubtable copies it: 16-bit words in host order, header included.
// Every word the accessors read lies inside the copy: a segment count the length cannot hold makes
// the view empty.
class CmapSubtable {
 public:
  CmapSubtable(const void* data, size_t bytes);

  bool Valid() const { return segments_ > 0; }
  int SegmentCount() const { return segments_; }
  uint16_t EndCode(int segment) const { return Word(7 + segment); }
  uint16_t StartCode(int segment) const { return Word(8 + segments_ + segment); }
  uint16_t IdDelta(int segment) const { return Word(8 + 2 * segments_ + segment); }
  uint16_t IdRangeOffset(int segment) const { return Word(8 + 3 * segments_ + segment); }
  // The word at an index, 0 beyond the subtable.
  uint16_t Word(size_t index) const { return index < count_ ? words_[index] : 0; }
  size_t WordCount() const { return count_; }

 private:
  const uint16_t* words_;
  size_t count_;
  int segments_ = 0;
};

// Copies the format 4 subtable of the last Windows character map (platform 3, encoding 1 or 0) of the
// DC's font into `buffer`, swapped to host order: 1 when copied. `needed` receives the subtable's
// length once its header is read; without a buffer, or with one smaller than that, the answer is 0.
int LoadCmapSubtable(HDC dc, void* buffer, DWORD size, DWORD* needed);
// The same from a character map read by `read` (offset, buffer, byte count: true when exactly that
// many bytes of the table were read).
using CmapReader = std::function<bool(DWORD offset, void* buffer, DWORD size)>;
int LoadCmapSubtable(const CmapReader& read, void* buffer, DWORD size, DWORD* needed);

// The first segment whose end code is not below `ch`, in `segment`: 1 when it also starts at or
// below `ch`, 0 when no segment holds the character.
int FindCmapSegment(const CmapSubtable& table, WORD ch, int* segment);

// The glyph of `ch` in the subtable; 0 for a character no segment holds or a glyph array position
// beyond the subtable.
WORD GlyphFromCmap(const CmapSubtable& table, WORD ch);

// The glyph of `ch` in the DC's font, the subtable read afresh; 0 when the font has no format 4 map
// or no glyph for it.
WORD GetGlyphIndex(HDC dc, WORD ch);

}  // namespace lumen::control
