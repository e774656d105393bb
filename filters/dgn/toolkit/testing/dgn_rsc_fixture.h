// Writes MicroStation font resource (RSC) files of one font for tests: the directory, an index per
// type, the library and names, the header, the character table, vector offsets and glyphs, laid out
// as the toolkit's loader reads them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace dgn::testing {

using RscBytes = std::vector<uint8_t>;

// Stores the low `width` bytes of v at offset `at`, lowest byte first: 0x1234 in two bytes becomes
// 34 12. The vector grows with zeros when the field ends past it, so passing b.size() as the
// offset appends.
inline void PutRscValue(RscBytes& b, size_t at, uint64_t v, int width) {
  if (b.size() < at + width) b.resize(at + width, 0);
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct RscGlyph {
  uint16_t code, width;
  RscBytes words;  // after the 12-byte glyph header
};

// Words of one glyph element: kind 1 a polyline, 2 to 5 a filled outline.
inline RscBytes RscElement(uint16_t kind, std::initializer_list<std::pair<int16_t, int16_t>> points) {
  RscBytes w;
  PutRscValue(w, w.size(), kind, 2);
  PutRscValue(w, w.size(), points.size(), 2);
  for (auto [x, y] : points) {
    PutRscValue(w, w.size(), static_cast<uint16_t>(x), 2);
    PutRscValue(w, w.size(), static_cast<uint16_t>(y), 2);
  }
  return w;
}

inline RscBytes RscFile(uint32_t version, int32_t number, const std::string& name, const std::vector<RscGlyph>& glyphs,
                        uint16_t cell = 1000, uint16_t default_width = 500, const std::string& id_name = "") {
  // The first 96 bytes are held for the file header, whose directory offset is known only at the
  // end.
  RscBytes f(96, 0);
  // Appends a block and returns its offset. The padding keeps block starts on multiples of 4, as
  // 96 is one itself.
  auto blob = [&](const RscBytes& data) {
    const size_t at = f.size();
    f.insert(f.end(), data.begin(), data.end());
    while (f.size() % 4) f.push_back(0);
    return static_cast<uint32_t>(at);
  };
  // A block of one name: the count 1 at byte 4, the value at 16, the length at 24 and the text
  // from 28.
  auto names = [&](uint32_t value, const std::string& n) {
    RscBytes r(8, 0);
    PutRscValue(r, 4, 1, 4);
    PutRscValue(r, 8 + 8, value, 4);
    PutRscValue(r, 8 + 16, n.size(), 4);
    r.insert(r.end(), n.begin(), n.end());
    if (version == 10)
      while (r.size() % 4) r.push_back(0);
    return r;
  };
  RscBytes header(96, 0);
  PutRscValue(header, 54, cell, 2);
  PutRscValue(header, 56, default_width, 2);
  PutRscValue(header, 32, glyphs.size(), 2);
  RscBytes characters, offsets, vectors;
  for (const RscGlyph& g : glyphs) {
    RscBytes record(20, 0);
    PutRscValue(record, 0, g.code, 2);
    PutRscValue(record, 2, g.width, 2);
    characters.insert(characters.end(), record.begin(), record.end());
    RscBytes glyph(12, 0);
    glyph.insert(glyph.end(), g.words.begin(), g.words.end());
    // Offsets count from the start of the vector block, so the pair is written before the glyph is
    // appended: a first glyph with 12 bytes of words gives 0 and 24, and the second starts at 24.
    PutRscValue(offsets, offsets.size(), vectors.size(), 4);
    PutRscValue(offsets, offsets.size(), glyph.size(), 4);
    vectors.insert(vectors.end(), glyph.begin(), glyph.end());
  }
  const uint32_t kTags[6] = {0x66744C42, 0x66744E4D, 0x66744844, 0x66744348, 0x6674564F, 0x66745643};
  // Runs parallel to kTags. The two null entries stand for the name blocks, which the loop below
  // picks before it would dereference them.
  const RscBytes* kData[6] = {nullptr, nullptr, &header, &characters, &offsets, &vectors};
  const RscBytes library = names(static_cast<uint32_t>(number), name);
  const RscBytes name_records = names(0, id_name.empty() ? name : id_name);
  uint32_t data_at[6];
  for (int t = 0; t < 6; ++t) data_at[t] = blob(t == 0 ? library : t == 1 ? name_records : *kData[t]);
  RscBytes directory;
  // Index blocks are appended to f during this loop, so the entries gather in their own buffer and
  // stay contiguous, 6 times 24 bytes.
  for (int t = 0; t < 6; ++t) {
    RscBytes index(32, 0);
    PutRscValue(index, 8, data_at[t], 4);
    const uint32_t index_at = blob(index);
    RscBytes entry(24, 0);
    PutRscValue(entry, 4, kTags[t], 4);
    PutRscValue(entry, 8, 1, 4);
    PutRscValue(entry, 12, index_at, 4);
    directory.insert(directory.end(), entry.begin(), entry.end());
  }
  const uint32_t directory_at = blob(directory);
  PutRscValue(f, 76, directory_at, 4);
  PutRscValue(f, 80, 6, 4);
  PutRscValue(f, 84, version, 4);
  return f;
}

}  // namespace dgn::testing
