// Two-byte Japanese text for the stroked-text output: half-width katakana to JIS X 0208, Shift JIS to
// and from JIS X 0208, and the split of a text into lines of cell codes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "oxu_kit_private.h"

namespace {
// Maps bytes between Japanese encodings by table and arithmetic, and turns text into cells, each a
// character with a code beside it. The conversions keep no state and write their results through
// pointers. oxu_text_split_lines counts the lines, has fill_line build the cells of each one
// through put, and passes the whole array to a callback whose answer decides who frees it.
struct Kana {
  uint8_t row, plain, voiced, semi_voiced;
};
// 0xA0-0xDF: the JIS X 0208 row and the cells of the plain, voiced and semi-voiced forms.
constexpr Kana kKana[64] = {
    {0x21, 0x21, 0, 0},       {0x21, 0x23, 0, 0},       {0x21, 0x56, 0, 0},       {0x21, 0x57, 0, 0},
    {0x21, 0x22, 0, 0},       {0x21, 0x26, 0, 0},       {0x25, 0x72, 0, 0},       {0x25, 0x21, 0, 0},
    {0x25, 0x23, 0, 0},       {0x25, 0x25, 0, 0},       {0x25, 0x27, 0, 0},       {0x25, 0x29, 0, 0},
    {0x25, 0x63, 0, 0},       {0x25, 0x65, 0, 0},       {0x25, 0x67, 0, 0},       {0x25, 0x43, 0, 0},
    {0x21, 0x3C, 0, 0},       {0x25, 0x22, 0, 0},       {0x25, 0x24, 0, 0},       {0x25, 0x26, 0x74, 0},
    {0x25, 0x28, 0, 0},       {0x25, 0x2A, 0, 0},       {0x25, 0x2B, 0x2C, 0},    {0x25, 0x2D, 0x2E, 0},
    {0x25, 0x2F, 0x30, 0},    {0x25, 0x31, 0x32, 0},    {0x25, 0x33, 0x34, 0},    {0x25, 0x35, 0x36, 0},
    {0x25, 0x37, 0x38, 0},    {0x25, 0x39, 0x3A, 0},    {0x25, 0x3B, 0x3C, 0},    {0x25, 0x3D, 0x3E, 0},
    {0x25, 0x3F, 0x40, 0},    {0x25, 0x41, 0x42, 0},    {0x25, 0x44, 0x45, 0},    {0x25, 0x46, 0x47, 0},
    {0x25, 0x48, 0x49, 0},    {0x25, 0x4A, 0, 0},       {0x25, 0x4B, 0, 0},       {0x25, 0x4C, 0, 0},
    {0x25, 0x4D, 0, 0},       {0x25, 0x4E, 0, 0},       {0x25, 0x4F, 0x50, 0x51}, {0x25, 0x52, 0x53, 0x54},
    {0x25, 0x55, 0x56, 0x57}, {0x25, 0x58, 0x59, 0x5A}, {0x25, 0x5B, 0x5C, 0x5D}, {0x25, 0x5E, 0, 0},
    {0x25, 0x5F, 0, 0},       {0x25, 0x60, 0, 0},       {0x25, 0x61, 0, 0},       {0x25, 0x62, 0, 0},
    {0x25, 0x64, 0, 0},       {0x25, 0x66, 0, 0},       {0x25, 0x68, 0, 0},       {0x25, 0x69, 0, 0},
    {0x25, 0x6A, 0, 0},       {0x25, 0x6B, 0, 0},       {0x25, 0x6C, 0, 0},       {0x25, 0x6D, 0, 0},
    {0x25, 0x6F, 0, 0},       {0x25, 0x73, 0, 0},       {0x21, 0x2B, 0, 0},       {0x21, 0x2C, 0, 0},
};
// The two marks are also entries of the table, its last two, so a mark that cannot join the byte
// before it still has a cell of its own.
constexpr uint8_t kVoicedMark = 0xDE, kSemiVoicedMark = 0xDF;

// Shift JIS lead bytes, fixed here rather than taken from the process locale.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A high byte shows as "." and the byte less 128, both cells 3001; a kit setting that is always on.
constexpr bool kSingleHighBytes = true;
}  // namespace

// Zero is the answer for Japanese: when the language begins with "ja", as in "ja_JP", or when
// OXU_JAPANESE is set, even to nothing. Other languages and null give 1.
int32_t oxu_japanese_active(const char* language) {
  if (std::getenv("OXU_JAPANESE") != nullptr) return 0;
  return language != nullptr && std::strncmp(language, "ja", 2) == 0 ? 0 : 1;
}

// The scan needs no care for trail bytes, as it stops at the first lead byte. Half-width katakana,
// 0xA0-0xDF, do not count, and null gives 0.
int32_t oxu_has_lead_byte(const char* text) {
  for (const char* c = text; c != nullptr && *c != '\0'; ++c)
    if (is_lead_byte(static_cast<unsigned char>(*c))) return 1;
  return 0;
}

// Returns how many bytes were used: 0 outside the katakana range, 2 when a following mark was
// merged in, otherwise 1. The caller moves on by that number.
int32_t oxu_kana_to_jis(uint8_t byte, uint8_t next, uint8_t* row, uint8_t* cell) {
  if (byte < 0xA0 || byte > 0xDF) {
    *row = *cell = 0;
    return 0;
  }
  const Kana& k = kKana[byte - 0xA0];
  *row = k.row;
  // 0xB6 then 0xDE gives 0x25 0x2C and 2. 0xB1 has no voiced form, so before 0xDE it gives its
  // plain cell and 1, and the mark is left for the next call.
  if (next == kVoicedMark && k.voiced != 0) return *cell = k.voiced, 2;
  if (next == kSemiVoicedMark && k.semi_voiced != 0) return *cell = k.semi_voiced, 2;
  *cell = k.plain;
  return 1;
}

// Example: 0x82 0xA0 gives row 2 * 130 - 225 + 1 = 36 and cell 160 - 126 = 34, that is 0x2422. A
// second byte below 63 leaves *cell unwritten, so the caller gives it a value first.
void oxu_sjis_to_jis(uint8_t first, uint8_t second, uint8_t* row, uint8_t* cell, int32_t blank_to_space) {
  if (blank_to_space == 1 && first == 32 && second == 32) {
    *row = *cell = 33;
    return;
  }
  // Closes the gap between 0x9F and 0xE0, so that 0xE0 counts as 160, right after 159.
  int32_t f = first >= 0xE0 ? first - 64 : first;
  // One lead byte covers two rows; a second byte above 158 belongs to the even one.
  int32_t r = 2 * f - 225 + (second > 158 ? 1 : 0);
  *row = static_cast<uint8_t>(r);
  if (second >= 63 && second < 128) *cell = static_cast<uint8_t>(second - 31);
  else if (second >= 128 && second <= 158) *cell = static_cast<uint8_t>(second - 32);
  else if (second > 158) *cell = static_cast<uint8_t>(second - 126);
}

// Undoes oxu_sjis_to_jis: row 36, cell 34 gives 1 + 129 = 0x82, and 34 + 125 = 159, raised to
// 0xA0. The return value holds both bytes, here 0x82A0.
int32_t oxu_jis_to_sjis(uint8_t row, uint8_t cell, uint8_t* first, uint8_t* second) {
  int32_t f = ((row - 33) >> 1) + 129;
  if (f >= 160) f += 64;
  int32_t s = (row & 1) != 0 ? cell + 31 : cell + 125;
  // Shift JIS leaves 0x7F out as a second byte, so values from there on move up by one.
  if (s >= 127) ++s;
  *first = static_cast<uint8_t>(f);
  *second = static_cast<uint8_t>(s);
  return f * 256 + s;
}

namespace {
// Appends one cell; the line's buffers were sized for the worst case of its bytes.
void put(OxuTextLine& line, char c, int32_t code) {
  line.text[line.length] = c;
  line.codes[line.length++] = code;
  line.text[line.length] = '\0';
}

int32_t fill_line(OxuTextLine& line, const unsigned char* bytes, size_t n) {
  // A byte makes two cells at most, so 4 * n is ample; the extra 1 holds the terminator and gives
  // an empty line a real buffer too.
  line.text = static_cast<char*>(oxu_calloc(4 * n + 1, 1));
  line.codes = static_cast<int32_t*>(oxu_calloc(4 * n + 1, sizeof(int32_t)));
  line.length = 0;
  // Whichever buffer was obtained stays in the line, for the caller to free with the rest.
  if (line.text == nullptr || line.codes == nullptr) return OXU_E_MEMORY;
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] < 128) {
      put(line, static_cast<char>(bytes[i]), 1);
    } else if (kSingleHighBytes || i + 1 >= n) {
      put(line, '.', 3001);
      // Byte 0xB1 (177) becomes "." and "1", since 177 - 128 = 49.
      put(line, static_cast<char>(bytes[i] - 128), 3001);
    } else {
      uint8_t row = 0, cell = 0;
      oxu_sjis_to_jis(bytes[i], bytes[i + 1], &row, &cell, 1);
      char hex[5];
      std::snprintf(hex, sizeof hex, "%02X%02X", row, cell);
      for (int k = 0; k < 4; ++k) put(line, hex[k], 2001);
      ++i;
    }
  }
  return OXU_OK;
}
}  // namespace

int32_t oxu_text_split_lines(OxuLinesCallback callback, const char* text, void* user_data) {
  if (text == nullptr) return OXU_E_ARGUMENT;
  // There is one line more than there are newlines: an empty text has one empty line, and "a\n"
  // has a second, empty one.
  int32_t lines_count = 1;
  for (const char* c = text; *c != '\0'; ++c) lines_count += *c == '\n';
  auto* lines = static_cast<OxuTextLine*>(oxu_calloc(static_cast<size_t>(lines_count), sizeof(OxuTextLine)));
  if (lines == nullptr) return OXU_E_MEMORY;
  const char* start = text;
  for (int32_t l = 0; l < lines_count; ++l) {
    const char* end = std::strchr(start, '\n');
    size_t n = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
    if (fill_line(lines[l], reinterpret_cast<const unsigned char*>(start), n) != OXU_OK) {
      // Lines not yet filled hold the null pointers of the zeroed array, so the whole array can be
      // freed at any point.
      oxu_text_lines_free(lines_count - 1, lines);
      return OXU_E_MEMORY;
    }
    // After the last line this points past the terminator, but the loop ends before it is read.
    start += n + 1;
  }
  // The callback gets the index of the last line, not the count. If it returns 0 it keeps the
  // array and must free it later with oxu_text_lines_free; otherwise the array is freed here.
  if (callback(lines_count - 1, lines, user_data) != 0) oxu_text_lines_free(lines_count - 1, lines);
  return OXU_OK;
}

void oxu_text_lines_free(int32_t last_line_index, OxuTextLine* lines) {
  if (lines == nullptr) return;
  for (int32_t i = 0; i <= last_line_index; ++i) {
    std::free(lines[i].text);
    std::free(lines[i].codes);
  }
  std::free(lines);
}
