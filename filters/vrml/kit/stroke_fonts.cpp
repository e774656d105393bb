// The stroke-font file: read whole at load and checked against itself, so that every count, range,
// sub-table, glyph-map entry and pen-move offset is known to lie inside it before text uses it. A
// short or damaged file loads nothing (-104); no file stays open. Pen moves are decoded on first use.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "oxu_drawing.h"
#include "oxu_kit_private.h"

namespace {
constexpr long kMaxFontFile = 64L << 20;

struct FontRange {
  int8_t low, high;  // compared as signed bytes
  int32_t base;      // >= 0: glyph-map index of low; < 0: sub-table -base - 1 + (byte - low)
};
struct SubTable {
  uint8_t range_count;
  int16_t first_range;
};

struct LoadedFonts {
  std::vector<StrokeFont> fonts;
  std::vector<FontRange> ranges;
  std::vector<SubTable> subtables;
  std::vector<int32_t> map;
  std::vector<GlyphHeader> glyphs;
  std::vector<std::unique_ptr<PenMove[]>> moves;  // by glyph, empty until first use
  std::string strokes;
};
std::unique_ptr<LoadedFonts> g_fonts;

struct BigEndian {
  const std::string& bytes;
  size_t at = 0;
  bool ok = true;
  bool has(uint64_t count, int size) const { return count <= (bytes.size() - at) / size; }
  uint32_t take(int n) {
    if (!ok || bytes.size() - at < static_cast<size_t>(n)) return ok = false, 0;
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at++]);
    return v;
  }
  // A count of records of `size` bytes that the rest of the file can hold, else -1.
  int64_t count(int size) {
    int32_t n = static_cast<int32_t>(take(4));
    return ok && n >= 0 && has(static_cast<uint64_t>(n), size) ? n : (ok = false, -1);
  }
};

bool read_whole(const char* path, std::string* bytes) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes->size() <= kMaxFontFile) bytes->append(chunk, n);
  bool ok = !std::ferror(f) && bytes->size() <= kMaxFontFile;
  std::fclose(f);
  return ok;
}

bool ranges_fit(int64_t first, int64_t count, size_t ranges) { return first >= 0 && first + count <= static_cast<int64_t>(ranges); }

// Sections 1-5, the unused word and the stroke data; every index checked.
bool parse(const std::string& bytes, LoadedFonts* t) {
  BigEndian r{bytes};
  for (int64_t i = 0, n = r.count(7); i < n; ++i) {
    int32_t code = static_cast<int32_t>(r.take(4));
    uint8_t count = static_cast<uint8_t>(r.take(1));
    t->fonts.push_back({code, count, static_cast<int16_t>(r.take(2))});
  }
  for (int64_t i = 0, n = r.count(6); i < n; ++i) {
    int8_t low = static_cast<int8_t>(r.take(1)), high = static_cast<int8_t>(r.take(1));
    t->ranges.push_back({low, high, static_cast<int32_t>(r.take(4))});
  }
  for (int64_t i = 0, n = r.count(3); i < n; ++i) {
    uint8_t count = static_cast<uint8_t>(r.take(1));
    t->subtables.push_back({count, static_cast<int16_t>(r.take(2))});
  }
  for (int64_t i = 0, n = r.count(4); i < n; ++i) t->map.push_back(static_cast<int32_t>(r.take(4)));
  for (int64_t i = 0, n = r.count(10); i < n; ++i) {
    GlyphHeader g{};
    g.offset = static_cast<int32_t>(r.take(4));
    g.moves = static_cast<int16_t>(r.take(2));
    g.advance = static_cast<uint16_t>(r.take(2));
    g.height = static_cast<uint16_t>(r.take(2));
    t->glyphs.push_back(g);
  }
  r.take(4);
  if (!r.ok || t->glyphs.empty()) return false;
  t->strokes = bytes.substr(r.at);
  for (const StrokeFont& f : t->fonts)
    if (!ranges_fit(f.first_range, f.range_count, t->ranges.size())) return false;
  for (const SubTable& s : t->subtables)
    if (!ranges_fit(s.first_range, s.range_count, t->ranges.size())) return false;
  for (const FontRange& range : t->ranges) {
    int64_t span = static_cast<int64_t>(range.high) - range.low;  // a negative span matches nothing
    if (span < 0) continue;
    if (range.base >= 0 && range.base + span >= static_cast<int64_t>(t->map.size())) return false;
    if (range.base < 0 && -static_cast<int64_t>(range.base) - 1 + span >= static_cast<int64_t>(t->subtables.size()))
      return false;
  }
  for (int32_t glyph : t->map)
    if (glyph < 0 || glyph >= static_cast<int64_t>(t->glyphs.size())) return false;
  for (const GlyphHeader& g : t->glyphs)
    if (g.offset < 0 || g.moves < 0 || g.height == 0 || (static_cast<int64_t>(g.offset) + g.moves) * 5 > static_cast<int64_t>(t->strokes.size()))
      return false;
  t->moves.resize(t->glyphs.size());
  return true;
}
}  // namespace

int32_t oxu_fonts_load(const char* path) {
  if (g_fonts != nullptr) return 0;
  char* found = path != nullptr ? oxu_strdup(path) : oxu_find_data_file("oxufonts.dat", "OXU_FONT_DATA");
  if (found == nullptr) return OXU_E_NOT_FOUND;
  std::string bytes;
  bool read = read_whole(found, &bytes);
  std::free(found);
  if (!read) return OXU_E_FILE;
  auto tables = std::make_unique<LoadedFonts>();
  if (!parse(bytes, tables.get())) return OXU_E_SHORT_READ;
  g_fonts = std::move(tables);
  return 0;
}

void oxu_fonts_release() { g_fonts.reset(); }

int32_t oxu_fonts_loaded() { return g_fonts != nullptr ? 1 : 0; }

int32_t oxu_font_find(int32_t code, const StrokeFont** font) {
  *font = nullptr;
  if (g_fonts == nullptr || g_fonts->fonts.empty()) return OXU_E_NOT_FOUND;
  for (const StrokeFont& f : g_fonts->fonts)
    if (f.code == code) return *font = &f, 0;
  *font = &g_fonts->fonts.front();
  return OXU_E_NOT_FOUND;
}

int32_t oxu_glyph_lookup(const StrokeFont* font, const char* text, GlyphHeader** glyph, int32_t* used) {
  *glyph = &g_fonts->glyphs[0];
  *used = 1;
  int32_t first = font->first_range, count = font->range_count;
  for (int32_t position = 0;; ++position) {
    int8_t byte = static_cast<int8_t>(text[position]);
    if (byte == 0) return 0;
    const FontRange* hit = nullptr;
    for (int32_t i = first; i < first + count && hit == nullptr; ++i) {
      const FontRange& range = g_fonts->ranges[i];
      if (range.low <= byte && byte <= range.high) hit = &range;
    }
    if (hit == nullptr) return 0;
    if (hit->base >= 0) {
      *glyph = &g_fonts->glyphs[g_fonts->map[hit->base + (byte - hit->low)]];
      *used = position + 1;
      return 0;
    }
    const SubTable& next = g_fonts->subtables[-static_cast<int64_t>(hit->base) - 1 + (byte - hit->low)];
    first = next.first_range;
    count = next.range_count;
  }
}

int32_t oxu_glyph_strokes(GlyphHeader* glyph, const PenMove** moves) {
  if (glyph->loaded == nullptr) {
    const size_t index = static_cast<size_t>(glyph - g_fonts->glyphs.data());
    std::unique_ptr<PenMove[]> array(new (std::nothrow) PenMove[glyph->moves > 0 ? glyph->moves : 1]);
    if (array == nullptr) return OXU_E_MEMORY;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(g_fonts->strokes.data()) + 5 * static_cast<size_t>(glyph->offset);
    for (int32_t i = 0; i < glyph->moves; ++i, at += 5)
      array[i] = {at[0], static_cast<int16_t>(at[1] << 8 | at[2]), static_cast<int16_t>(at[3] << 8 | at[4])};
    glyph->loaded = array.get();
    g_fonts->moves[index] = std::move(array);
  }
  *moves = glyph->loaded;
  return 0;
}
