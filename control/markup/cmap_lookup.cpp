#include "control/markup/cmap_lookup.h"

#include <algorithm>
#include <vector>

namespace lumen::control {
namespace {

// GetFontData's table tags have their first letter in the lowest byte.
constexpr DWORD kCmapTag = 'c' | 'm' << 8 | 'a' << 16 | DWORD('p') << 24;
constexpr DWORD kSubtableHeaderBytes = 14;
constexpr uint16_t kFormat4 = 4;
constexpr uint16_t kWindowsPlatform = 3;

uint16_t BigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t BigEndian32(const uint8_t* p) { return uint32_t(BigEndian16(p)) << 16 | BigEndian16(p + 2); }

// Where the subtable of the last Windows Unicode (or symbol) record starts; false when the records
// cannot be read or none fits.
bool FindWindowsSubtable(const CmapReader& read, DWORD* offset) {
  uint8_t count[2];
  if (!read(2, count, 2)) return false;
  bool found = false;
  for (DWORD i = 0, n = BigEndian16(count); i < n; ++i) {
    uint8_t record[8];
    if (!read(4 + 8 * i, record, 8)) return false;
    const uint16_t platform = BigEndian16(record), encoding = BigEndian16(record + 2);
    if (platform == kWindowsPlatform && (encoding == 1 || encoding == 0)) {
      *offset = BigEndian32(record + 4);
      found = true;
    }
  }
  return found;
}

}  // namespace

CmapSubtable::CmapSubtable(const void* data, size_t bytes)
    : words_(static_cast<const uint16_t*>(data)), count_(data ? bytes / 2 : 0) {
  // Header (7 words), end codes, a pad word, then start codes, deltas and range offsets.
  const size_t segments = Word(3) / 2;
  if (count_ >= 7 && Word(0) == kFormat4 && segments > 0 && 8 + 4 * segments <= count_) segments_ = int(segments);
}

int LoadCmapSubtable(const CmapReader& read, void* buffer, DWORD size, DWORD* needed) {
  DWORD at = 0;
  if (!FindWindowsSubtable(read, &at)) return 0;
  uint8_t header[kSubtableHeaderBytes];
  if (!read(at, header, kSubtableHeaderBytes) || BigEndian16(header) != kFormat4) return 0;
  const DWORD length = BigEndian16(header + 2);
  if (needed) *needed = length;
  if (!buffer || size < length || length < kSubtableHeaderBytes) return 0;
  std::vector<uint8_t> bytes(length);
  std::copy(header, header + kSubtableHeaderBytes, bytes.begin());
  if (!read(at + kSubtableHeaderBytes, bytes.data() + kSubtableHeaderBytes, length - kSubtableHeaderBytes))
    return 0;
  auto* words = static_cast<uint16_t*>(buffer);
  for (DWORD i = 0; i < length / 2; ++i) words[i] = BigEndian16(&bytes[2 * i]);
  if (length % 2) static_cast<uint8_t*>(buffer)[length - 1] = bytes[length - 1];
  return 1;
}

int LoadCmapSubtable(HDC dc, void* buffer, DWORD size, DWORD* needed) {
  // Exactly the bytes asked for, or nothing.
  const CmapReader read = [dc](DWORD offset, void* out, DWORD bytes) {
    return GetFontData(dc, kCmapTag, offset, out, bytes) == bytes;
  };
  return LoadCmapSubtable(read, buffer, size, needed);
}

int FindCmapSegment(const CmapSubtable& table, WORD ch, int* segment) {
  for (int i = 0; i < table.SegmentCount(); ++i) {
    if (table.EndCode(i) < ch) continue;
    if (segment) *segment = i;
    return table.StartCode(i) <= ch ? 1 : 0;
  }
  return 0;
}

WORD GlyphFromCmap(const CmapSubtable& table, WORD ch) {
  int s = 0;
  if (!FindCmapSegment(table, ch, &s)) return 0;
  const uint16_t delta = table.IdDelta(s), rangeOffset = table.IdRangeOffset(s);
  if (rangeOffset == 0) return WORD(ch + delta);
  const size_t at = size_t(8 + 3 * table.SegmentCount() + s) + rangeOffset / 2 + (ch - table.StartCode(s));
  if (at >= table.WordCount()) return 0;
  const uint16_t glyph = table.Word(at);
  return glyph == 0 ? 0 : WORD(glyph + delta);
}

WORD GetGlyphIndex(HDC dc, WORD ch) {
  DWORD needed = 0;
  LoadCmapSubtable(dc, nullptr, 0, &needed);
  if (needed < kSubtableHeaderBytes) return 0;
  std::vector<uint16_t> words((needed + 1) / 2);
  if (!LoadCmapSubtable(dc, words.data(), DWORD(words.size() * 2), &needed)) return 0;
  return GlyphFromCmap(CmapSubtable(words.data(), needed), ch);
}

}  // namespace lumen::control
