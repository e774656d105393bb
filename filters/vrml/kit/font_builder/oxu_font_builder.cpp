// Builds the kit's stroke-font file from Hershey fonts in the .jhf form, and dumps such a file.
//   oxu_font_builder OUTPUT HERSHEY_FOLDER   writes the font file (big-endian throughout)
//   oxu_font_builder --dump FILE [BYTE]       prints fonts, ranges, glyph counts and the pen moves of
//                                             one glyph of the first font (default 'A')
// Each .jhf file holds the 95 printable bytes 32-126 in order (a 96th glyph, for 127, is left out). A glyph is a number (5 columns), a
// pair count (3 columns) and pairs of letters, 'R' being 0: the first pair is the left and right
// side, " R" lifts the pen. Long glyphs go on over the next line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/command_usage.h"

namespace {

// Packs four Hershey sets into one table-driven stroke font, and reads such a file back for
// inspection. build runs parse_jhf on each set in the order of kFonts, gathers the glyphs in one
// list behind a blank, and has Writer lay out fonts, byte ranges, glyph map, glyph table and pen
// moves in memory before the disk is touched. dump walks the same tables in the same order through
// Reader, so the layout has to change in both together. A byte is resolved by way of font, range,
// map entry and glyph to its moves.
struct Move {
  uint8_t code;  // 1: pen up, start a new polyline here
  // x counts from the glyph's left side and y upwards from the baseline, so strokes below the
  // baseline have a negative y.
  int16_t x, y;
};
struct Glyph {
  std::vector<Move> moves;
  uint16_t advance = 0;
};

// The font codes and the Hershey sets that serve them.
struct FontSource {
  int32_t code;
  const char* file;
};
constexpr FontSource kFonts[] = {{1, "rowmans.jhf"}, {1001, "symbolic.jhf"}, {1002, "greek.jhf"}, {1003, "futural.jhf"}};
constexpr int kFirstByte = 32, kLastByte = 126;
constexpr int kGlyphsPerFont = kLastByte - kFirstByte + 1;
// Subtracting the source y from this turns it into a height above the baseline: a capital's top at
// -12 becomes 9 + 12 = 21, the same as kDesignHeight.
constexpr int kBaseline = 9;  // Hershey y (down) of the baseline; capitals reach -12
constexpr uint16_t kDesignHeight = 21;
constexpr uint16_t kBlankAdvance = 16;

// Appends glyphs until the text ends. On failure *error gives the cause and the glyphs already
// read stay in the list, which is why build passes a fresh vector for each file. An empty text
// succeeds with no glyphs and is turned down by the count check in build.
bool parse_jhf(const std::string& text, std::vector<Glyph>* glyphs, std::string* error) {
  size_t at = 0;
  auto skip_newlines = [&] {
    while (at < text.size() && (text[at] == '\n' || text[at] == '\r')) ++at;
  };
  while (true) {
    skip_newlines();
    if (at >= text.size()) return true;
    if (at + 8 > text.size()) return *error = "short glyph header", false;
    // Cut by column, not at blanks, because a three-digit count touches the number before it.
    int pairs = std::atoi(text.substr(at + 5, 3).c_str());
    at += 8;
    std::string letters;
    // The pair count ends a glyph, not the end of a line; newlines are dropped wherever they fall
    // between the letters.
    while (letters.size() < static_cast<size_t>(pairs) * 2 && at < text.size()) {
      if (text[at] != '\n' && text[at] != '\r') letters += text[at];
      ++at;
    }
    // The sides take up the first pair, so one pair is the least a glyph can have; exactly one
    // gives a glyph with an advance and no moves. The test also rejects a negative count, which
    // the cast above turns into a huge length.
    if (pairs < 1 || letters.size() != static_cast<size_t>(pairs) * 2) return *error = "short glyph", false;
    int left = letters[0] - 'R', right = letters[1] - 'R';
    Glyph glyph;
    // Sides J and Z are -8 and 8, an advance of 16. The left side is also taken off each x below,
    // so with these sides the pair RF becomes x = 0 + 8 = 8 and y = 9 + 12 = 21.
    glyph.advance = static_cast<uint16_t>(right - left);
    bool pen_up = true;
    for (int i = 1; i < pairs; ++i) {
      char cx = letters[2 * i], cy = letters[2 * i + 1];
      // Has to be tested before decoding, as the blank would otherwise pass for an x of -50.
      if (cx == ' ' && cy == 'R') {
        pen_up = true;
        continue;
      }
      glyph.moves.push_back({static_cast<uint8_t>(pen_up ? 1 : 0), static_cast<int16_t>(cx - 'R' - left),
                             static_cast<int16_t>(kBaseline - (cy - 'R'))});
      pen_up = false;
    }
    glyphs->push_back(glyph);
  }
}

// Shifts instead of copying memory, so the high byte comes first whatever the machine's byte
// order: u16(0x1234) appends 12, then 34.
struct Writer {
  std::string bytes;
  void u8(uint8_t v) { bytes += static_cast<char>(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v >> 8));
    u8(static_cast<uint8_t>(v));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v >> 16));
    u16(static_cast<uint16_t>(v));
  }
};

int build(const char* output, const std::string& folder) {
  std::vector<Glyph> glyphs(1);  // glyph 0: a blank for bytes no range covers
  glyphs[0].advance = kBlankAdvance;
  for (const FontSource& font : kFonts) {
    std::string path = folder + "/" + font.file;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Glyph> parsed;
    std::string error;
    // A file that opens but is empty leaves the stream good and goes on to the glyph count check,
    // which reports it.
    if (!in.good() && text.empty()) return std::fprintf(stderr, "cannot read %s\n", path.c_str()), 1;
    if (!parse_jhf(text, &parsed, &error)) return std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str()), 1;
    if (parsed.size() < kGlyphsPerFont)
      return std::fprintf(stderr, "%s: %zu glyphs, not %d\n", path.c_str(), parsed.size(), kGlyphsPerFont), 1;
    // Taking exactly 95 glyphs per font keeps the index arithmetic below true: font f owns glyphs
    // 95f + 1 to 95f + 95.
    glyphs.insert(glyphs.end(), parsed.begin(), parsed.begin() + kGlyphsPerFont);
  }
  const int32_t fonts = static_cast<int32_t>(std::size(kFonts));
  Writer w;
  w.u32(fonts);
  for (int32_t f = 0; f < fonts; ++f) {
    w.u32(static_cast<uint32_t>(kFonts[f].code));
    // One range per font, and range f belongs to font f, hence the count of 1 and f as the first
    // range.
    w.u8(1);
    w.u16(static_cast<uint16_t>(f));
  }
  w.u32(fonts);
  for (int32_t f = 0; f < fonts; ++f) {
    w.u8(kFirstByte);
    w.u8(kLastByte);
    // The base is the map index of the range's first byte: 0, 95, 190 and 285 for the four fonts.
    w.u32(static_cast<uint32_t>(f * kGlyphsPerFont));
  }
  w.u32(0);  // no sub-tables: the package has no two-byte fonts
  w.u32(fonts * kGlyphsPerFont);
  // Entry i names glyph i + 1 because the blank holds place 0. 'A' in the second font: 95 + 65 -
  // 32 = entry 128, glyph 129.
  for (int32_t i = 0; i < fonts * kGlyphsPerFont; ++i) w.u32(static_cast<uint32_t>(i + 1));
  w.u32(static_cast<uint32_t>(glyphs.size()));
  uint32_t offset = 0;
  for (const Glyph& g : glyphs) {
    // Offsets count moves, not bytes; dump multiplies them by the 5 bytes of a move.
    w.u32(offset);
    w.u16(static_cast<uint16_t>(g.moves.size()));
    w.u16(g.advance);
    w.u16(kDesignHeight);
    offset += static_cast<uint32_t>(g.moves.size());
  }
  w.u32(0);
  for (const Glyph& g : glyphs) {
    for (const Move& m : g.moves) {
      w.u8(m.code);
      w.u16(static_cast<uint16_t>(m.x));
      w.u16(static_cast<uint16_t>(m.y));
    }
  }
  std::string temporary = std::string(output) + ".part";
  {
    // The inner block ends the stream, which flushes and closes it, before the rename below. A
    // write error caught here returns with an existing OUTPUT untouched.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
    if (!out.good()) return std::fprintf(stderr, "cannot write %s\n", temporary.c_str()), 1;
  }
  if (std::rename(temporary.c_str(), output) != 0) return std::fprintf(stderr, "cannot write %s\n", output), 1;
  return 0;
}

// A take that would pass the end yields 0, stays where it is and clears ok, which no later take
// sets again. So dump can read several fields and test ok once, and its table loops stop early
// when a count is larger than the data. The string is held by reference and must outlive the
// reader.
struct Reader {
  const std::string& bytes;
  size_t at = 0;
  bool ok = true;
  uint32_t take(int n) {
    if (at + n > bytes.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at++]);
    return v;
  }
};

int dump(const char* path, int byte) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Reader r{bytes};
  uint32_t fonts = r.take(4);
  std::vector<std::pair<int, int>> font_ranges;
  for (uint32_t f = 0; f < fonts && r.ok; ++f) {
    int32_t code = static_cast<int32_t>(r.take(4));
    int count = static_cast<int>(r.take(1));
    int first = static_cast<int16_t>(r.take(2));
    std::printf("font %d: %d range(s) from range %d\n", code, count, first);
    font_ranges.push_back({first, count});
  }
  uint32_t ranges = r.take(4);
  std::vector<int32_t> range_low, range_base;
  for (uint32_t i = 0; i < ranges && r.ok; ++i) {
    int low = static_cast<int>(r.take(1)), high = static_cast<int>(r.take(1));
    int32_t base = static_cast<int32_t>(r.take(4));
    std::printf("range %u: bytes %d-%d, base %d\n", i, low, high, base);
    range_low.push_back(low);
    range_base.push_back(base);
  }
  uint32_t subtables = r.take(4);
  for (uint32_t i = 0; i < subtables && r.ok; ++i) r.take(3);
  uint32_t map_size = r.take(4);
  std::vector<uint32_t> map;
  for (uint32_t i = 0; i < map_size && r.ok; ++i) map.push_back(r.take(4));
  uint32_t glyphs = r.take(4);
  std::printf("%u sub-table(s), glyph map of %u, %u glyph(s)\n", subtables, map_size, glyphs);
  std::vector<uint32_t> offsets, counts;
  for (uint32_t i = 0; i < glyphs && r.ok; ++i) {
    offsets.push_back(r.take(4));
    counts.push_back(r.take(2));
    // Passes over the advance and the design height, two bytes each.
    r.take(4);
  }
  r.take(4);
  if (!r.ok) return std::fprintf(stderr, "%s: the tables end early\n", path), 1;
  // The pen moves start here, so glyph offsets are measured from this position.
  size_t strokes = r.at;
  if (font_ranges.empty() || font_ranges[0].first < 0 || static_cast<size_t>(font_ranges[0].first) >= range_low.size())
    return 0;
  // 'A' in the first font: 0 + (65 - 32) = map entry 33, which names glyph 34.
  int32_t index = range_base[font_ranges[0].first] + (byte - range_low[font_ranges[0].first]);
  if (index < 0 || static_cast<size_t>(index) >= map.size() || map[index] >= offsets.size()) return 0;
  uint32_t glyph = map[index];
  std::printf("byte %d: glyph %u, %u pen move(s)\n", byte, glyph, counts[glyph]);
  Reader moves{bytes, strokes + 5 * static_cast<size_t>(offsets[glyph])};
  for (uint32_t i = 0; i < counts[glyph]; ++i) {
    int code = static_cast<int>(moves.take(1));
    int x = static_cast<int16_t>(moves.take(2)), y = static_cast<int16_t>(moves.take(2));
    if (!moves.ok) return std::fprintf(stderr, "%s: the pen moves end early\n", path), 1;
    std::printf("  %s %d %d\n", code == 1 ? "move" : "draw", x, y);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: oxu_font_builder OUTPUT HERSHEY_FOLDER | --dump FILE [CHARACTER]\n";
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {"--dump"}, {}, kUsage); answer >= 0) return answer;
  if (argc >= 3 && std::string(argv[1]) == "--dump") return dump(argv[2], argc >= 4 ? argv[3][0] : 'A');
  if (argc == 3) return build(argv[1], argv[2]);
  return lumen::AnswerUsage(kUsage, false);
}
