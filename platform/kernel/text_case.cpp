/*
 * Maps letter case and orders text held as UTF-8, as UTF-16 or as a single code page 1252
 * character. UpperChar and LowerChar do the mapping for the string, buffer and pointer forms. The
 * linguistic compares decode both strings to code points, turn each into a SortKey and let
 * CompareKeys weigh the two keys level by level. CompareStringOrdinal and the _stricmp family
 * build no keys and stop at the first differing unit. The shared state is one locale object,
 * created on first use and kept for the life of the process.
 */
#include "text_case.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "unicode.h"

namespace lumen {

namespace {

// glibc's built-in C.UTF-8 locale carries the full Unicode case tables whatever locale the process
// runs in; without it only Latin-1 is mapped.
locale_t CaseLocale() {
  // Initialised once, even with several threads calling. If newlocale fails, the null result is
  // kept as well, so callers must test it and use their own fallback.
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

// A null pointer also passes this test. The Char functions then treat it as character 0 and hand
// back null instead of reading through it.
bool IsAnsiHandle(const void* text) { return (reinterpret_cast<uintptr_t>(text) >> 16) == 0; }

template <typename Map>
void MapUtf8InPlace(char* text, size_t length, Map map) {
  std::string_view view(text, length);
  size_t i = 0;
  while (i < length) {
    size_t start = i;
    char32_t c = NextUtf8CodePoint(view, &i);
    // NextUtf8CodePoint also reports malformed bytes as U+FFFD. Skipping them leaves the original
    // bytes untouched instead of writing a replacement over them.
    if (c == 0xFFFD) continue;
    char32_t mapped = map(c);
    if (mapped == c) continue;
    std::string encoded;
    AppendUtf8(encoded, mapped);
    if (encoded.size() == i - start) std::memcpy(text + start, encoded.data(), encoded.size());
  }
}

// Goes through UTF-16 and back. Byte 0xFF maps to U+0178 and returns as 0x9F.
template <typename Map>
char MapCp1252Char(char byte, Map map) {
  std::u16string wide = Cp1252ToUtf16(std::string_view(&byte, 1));
  char16_t mapped = static_cast<char16_t>(map(wide[0]));
  std::string back = Utf16ToCp1252(std::u16string_view(&mapped, 1));
  // A '?' that was not the mapped character means 1252 has no place for the result, so the byte
  // stays as it was: 0xB5 would become U+039C and is returned unchanged.
  return back[0] == '?' && mapped != u'?' ? byte : back[0];
}

// Base letter (high byte, 'a'-'z') and diacritic (low byte) of U+00C0-U+017F; 0 where a letter
// expands to two (handled in AppendWeights) or the character is no letter.
constexpr uint16_t kLatinBase[192] = {
    0x6101, 0x6102, 0x6103, 0x6104, 0x6109, 0x610B, 0, 0x6328,  // U+00C0
    0x6501, 0x6502, 0x6503, 0x6509, 0x6901, 0x6902, 0x6903, 0x6909,  // U+00C8
    0x6436, 0x6E04, 0x6F01, 0x6F02, 0x6F03, 0x6F04, 0x6F09, 0,  // U+00D0
    0x6F39, 0x7501, 0x7502, 0x7503, 0x7509, 0x7902, 0, 0,  // U+00D8
    0x6101, 0x6102, 0x6103, 0x6104, 0x6109, 0x610B, 0, 0x6328,  // U+00E0
    0x6501, 0x6502, 0x6503, 0x6509, 0x6901, 0x6902, 0x6903, 0x6909,  // U+00E8
    0x6436, 0x6E04, 0x6F01, 0x6F02, 0x6F03, 0x6F04, 0x6F09, 0,  // U+00F0
    0x6F39, 0x7501, 0x7502, 0x7503, 0x7509, 0x7902, 0, 0x7909,  // U+00F8
    0x6105, 0x6105, 0x6107, 0x6107, 0x6129, 0x6129, 0x6302, 0x6302,  // U+0100
    0x6303, 0x6303, 0x6308, 0x6308, 0x630D, 0x630D, 0x640D, 0x640D,  // U+0108
    0x6436, 0x6436, 0x6505, 0x6505, 0x6507, 0x6507, 0x6508, 0x6508,  // U+0110
    0x6529, 0x6529, 0x650D, 0x650D, 0x6703, 0x6703, 0x6707, 0x6707,  // U+0118
    0x6708, 0x6708, 0x6728, 0x6728, 0x6803, 0x6803, 0x6836, 0x6836,  // U+0120
    0x6904, 0x6904, 0x6905, 0x6905, 0x6907, 0x6907, 0x6929, 0x6929,  // U+0128
    0x6908, 0x6971, 0, 0, 0x6A03, 0x6A03, 0x6B28, 0x6B28,  // U+0130
    0x6B72, 0x6C02, 0x6C02, 0x6C28, 0x6C28, 0x6C0D, 0x6C0D, 0x6C73,  // U+0138
    0x6C73, 0x6C39, 0x6C39, 0x6E02, 0x6E02, 0x6E28, 0x6E28, 0x6E0D,  // U+0140
    0x6E0D, 0x6E74, 0x6E75, 0x6E75, 0x6F05, 0x6F05, 0x6F07, 0x6F07,  // U+0148
    0x6F0C, 0x6F0C, 0, 0, 0x7202, 0x7202, 0x7228, 0x7228,  // U+0150
    0x720D, 0x720D, 0x7302, 0x7302, 0x7303, 0x7303, 0x7328, 0x7328,  // U+0158
    0x730D, 0x730D, 0x7428, 0x7428, 0x740D, 0x740D, 0x7436, 0x7436,  // U+0160
    0x7504, 0x7504, 0x7505, 0x7505, 0x7507, 0x7507, 0x750B, 0x750B,  // U+0168
    0x750C, 0x750C, 0x7529, 0x7529, 0x7703, 0x7703, 0x7903, 0x7903,  // U+0170
    0x7909, 0x7A02, 0x7A02, 0x7A08, 0x7A08, 0x7A0D, 0x7A0D, 0x7376,  // U+0178
};

// The top byte of a primary weight is its group, and code points fit in the lower 24 bits, so
// groups never overlap. '9' weighs 0x02000009 and stays below 'a' at 0x03000000.
constexpr uint32_t kSymbolGroup = 0x01000000;
constexpr uint32_t kDigitGroup = 0x02000000;
constexpr uint32_t kLatinGroup = 0x03000000;
constexpr uint32_t kLetterGroup = 0x04000000;
constexpr uint32_t kOtherGroup = 0x05000000;

// Tertiary bits. Plain lower-case, narrow, hiragana text has none set and therefore sorts first
// among otherwise equal strings.
constexpr uint8_t kUpperBit = 1;
constexpr uint8_t kWideBit = 2;
constexpr uint8_t kKatakanaBit = 4;

// One sortable element: primary is the letter or symbol itself, secondary its diacritic (0 for
// none), tertiary the case, width and kana bits.
struct Weight {
  uint32_t primary;
  uint16_t secondary;
  uint8_t tertiary;
};

struct SortKey {
  std::vector<Weight> weights;
  // Word-sort characters (hyphen, apostrophe) by position, weighed last.
  std::vector<std::pair<uint32_t, char32_t>> specials;
};

// Besides '-' and the apostrophe, this covers the soft hyphen, U+2010 and the non-breaking hyphen
// U+2011.
bool IsSpecial(char32_t c) { return c == u'-' || c == u'\'' || c == 0x00AD || c == 0x2010 || c == 0x2011; }

// Control characters, zero-width marks and the byte order mark get no weight, so strings that
// differ only in these compare equal. That includes NULs inside an explicit length.
bool IsIgnorable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF;
}

// Letters are spaced 0x100 apart, from 'a' at 0 to 'z' at 0x1900 within the group. base must be
// 'a' to 'z'.
void AppendLatin(SortKey& key, char base, uint16_t accent, uint8_t tertiary) {
  uint32_t primary = kLatinGroup + static_cast<uint32_t>(base - 'a') * 0x100;
  key.weights.push_back({primary, accent, tertiary});
}

// Adds the weights of one code point: none, one, or two for a ligature. The order of the tests
// matters, since the full-width and katakana steps rewrite c before the letter and digit tests see
// it.
void AppendWeights(SortKey& key, char32_t c, uint32_t position, DWORD flags) {
  if (IsIgnorable(c)) return;
  if (c >= 0x0300 && c <= 0x036F) {
    // A combining mark becomes the diacritic of the weight before it. 'e' followed by U+0301 gets
    // secondary 2, the same as the table's 0x6502 for U+00E9, so both spellings compare equal. A
    // mark with nothing before it, or a second mark on one letter, is dropped.
    if (!key.weights.empty() && key.weights.back().secondary == 0)
      key.weights.back().secondary = static_cast<uint16_t>(c - 0x0300 + 1);
    return;
  }
  bool ignoreSymbols = (flags & NORM_IGNORESYMBOLS) != 0;
  // In a word sort these leave the weights alone and are only noted with their position. With
  // SORT_STRINGSORT they fall through and weigh as ordinary symbols.
  if (IsSpecial(c) && !(flags & SORT_STRINGSORT)) {
    if (!ignoreSymbols) key.specials.emplace_back(position, c);
    return;
  }
  uint8_t tertiary = 0;
  if (c >= 0xFF01 && c <= 0xFF5E) {
    // For example U+FF21 - 0xFEE0 = 0x41, 'A', with the wide bit recording the difference.
    c -= 0xFEE0;  // full-width forms weigh as their ASCII twins
    tertiary |= kWideBit;
  }
  if (c >= 0x30A1 && c <= 0x30F6) {
    c -= 0x60;  // katakana weighs as hiragana
    tertiary |= kKatakanaBit;
  }
  // Upper case is folded out of the primary weight and survives only as a tertiary bit, which is
  // what lets the case flags ignore it later.
  char32_t lower = LowerChar(c);
  if (lower != c) tertiary |= kUpperBit;
  if (lower >= u'a' && lower <= u'z') {
    AppendLatin(key, static_cast<char>(lower), 0, tertiary);
    return;
  }
  if (lower >= u'0' && lower <= u'9') {
    // Digits weigh one by one, not as whole numbers, so "file10" sorts before "file9".
    key.weights.push_back({kDigitGroup + (lower - u'0'), 0, tertiary});
    return;
  }
  if (lower >= 0xC0 && lower < 0x180) {
    // Each ligature adds the same weights as its two letters spelled out, so U+00E6 compares equal
    // to "ae" and U+00DF to "ss".
    switch (lower) {
      case 0xE6: AppendLatin(key, 'a', 0, tertiary); AppendLatin(key, 'e', 0, tertiary); return;
      case 0x153: AppendLatin(key, 'o', 0, tertiary); AppendLatin(key, 'e', 0, tertiary); return;
      case 0x133: AppendLatin(key, 'i', 0, tertiary); AppendLatin(key, 'j', 0, tertiary); return;
      case 0xDF: AppendLatin(key, 's', 0, tertiary); AppendLatin(key, 's', 0, tertiary); return;
      // U+00FE takes the slot after 'z' (25 * 0x100), so it sorts behind the whole Latin alphabet.
      case 0xFE: key.weights.push_back({kLatinGroup + 26 * 0x100, 0, tertiary}); return;
      default: break;
    }
    uint16_t entry = kLatinBase[lower - 0xC0];
    // A zero entry, such as the multiplication sign, goes on to the general classification below.
    if (entry != 0) {
      AppendLatin(key, static_cast<char>(entry >> 8), entry & 0xFF, tertiary);
      return;
    }
  }
  locale_t locale = CaseLocale();
  // Without the locale there are no class tables, so anything from 0x80 up counts as a letter.
  bool alnum = locale ? iswalnum_l(static_cast<wint_t>(lower), locale) != 0 : lower >= 0x80;
  if (!alnum) {
    if (!ignoreSymbols) key.weights.push_back({kSymbolGroup + c, 0, tertiary});
    return;
  }
  bool alpha = locale ? iswalpha_l(static_cast<wint_t>(lower), locale) != 0 : true;
  // Scripts below U+2E80 sort by code point after Latin; later ones, such as hiragana and CJK,
  // sort after those. U+03B1 weighs 0x040003B1, U+3042 weighs 0x05003042.
  key.weights.push_back({(alpha && lower < 0x2E80 ? kLetterGroup : kOtherGroup) + lower, 0, tertiary});
}

// Positions count code points of the input, ignorable ones included, so specials can be compared
// by where they stood.
SortKey MakeSortKey(std::u32string_view text, DWORD flags) {
  SortKey key;
  for (size_t i = 0; i < text.size(); ++i) AppendWeights(key, text[i], static_cast<uint32_t>(i), flags);
  return key;
}

template <typename T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// Runs through the whole string at one level before trying the next. "Ab" against "aa" is decided
// by b over a at the primary level, and the capital is never looked at.
int CompareKeys(const SortKey& a, const SortKey& b, DWORD flags) {
  auto level = [&](auto field) {
    size_t n = std::min(a.weights.size(), b.weights.size());
    for (size_t i = 0; i < n; ++i) {
      int r = Order(field(a.weights[i]), field(b.weights[i]));
      if (r != 0) return r;
    }
    // A shorter key that is a prefix sorts first. Keys of different length already differ at the
    // primary level, so the later levels see keys of equal length.
    return Order(a.weights.size(), b.weights.size());
  };
  if (int r = level([](const Weight& w) { return w.primary; })) return r;
  if (!(flags & (NORM_IGNORENONSPACE | LINGUISTIC_IGNOREDIACRITIC))) {
    if (int r = level([](const Weight& w) { return w.secondary; })) return r;
  }
  // Bits cleared from the mask vanish from both sides. With NORM_IGNORECASE the mask is 7 & ~1 =
  // 6, and 'A' and 'a' tie.
  uint8_t mask = kUpperBit | kWideBit | kKatakanaBit;
  if (flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE)) mask &= ~kUpperBit;
  if (flags & NORM_IGNOREWIDTH) mask &= ~kWideBit;
  if (flags & NORM_IGNOREKANATYPE) mask &= ~kKatakanaBit;
  if (int r = level([mask](const Weight& w) { return static_cast<uint8_t>(w.tertiary & mask); })) return r;
  // Last tie-break: "co-op" has the weights of "coop" plus the special (2, '-'), and an empty list
  // is smaller, so "coop" comes first.
  return Order(a.specials, b.specials);
}

std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  size_t i = 0;
  while (i < utf8.size()) out += NextUtf8CodePoint(utf8, &i);
  return out;
}

// Passing through UTF-8 gives wide and narrow text the same keys. An unpaired surrogate arrives as
// U+FFFD.
std::u32string CodePoints(std::u16string_view utf16) { return CodePoints(Utf16ToUtf8(utf16)); }

// Flags outside this set are refused. NORM_LINGUISTIC_CASING and the last bit are accepted but do
// not change the result.
constexpr DWORD kCompareFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS |
                                LINGUISTIC_IGNORECASE | LINGUISTIC_IGNOREDIACRITIC | SORT_STRINGSORT |
                                NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | NORM_LINGUISTIC_CASING |
                                0x40000000 /* LOCALE_USE_CP_ACP */;

// Shared by the A and W forms. The result is 1, 2 or 3, which leaves 0 free to signal an error
// with the last error set. A null pointer is an error even with length 0.
template <typename Char, typename Text>
int CompareStringImpl(DWORD flags, const Char* a, int a_length, const Char* b, int b_length) {
  if (!a || !b || a_length < -1 || b_length < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags & ~kCompareFlags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  Text ta = a_length < 0 ? Text(a) : Text(a, static_cast<size_t>(a_length));
  Text tb = b_length < 0 ? Text(b) : Text(b, static_cast<size_t>(b_length));
  int r = CompareKeys(MakeSortKey(CodePoints(ta), flags), MakeSortKey(CodePoints(tb), flags), flags);
  return r < 0 ? CSTR_LESS_THAN : r > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

// lstrcmp treats a null pointer as the smallest string instead of failing.
template <typename Char, typename Text>
int LstrCompare(const Char* a, const Char* b, DWORD flags) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  // Subtracting CSTR_EQUAL (2) turns 1, 2, 3 into -1, 0, 1. The error value 0 cannot occur, as the
  // pointers were checked and the callers pass accepted flags.
  return CompareStringImpl<Char, Text>(flags, a, -1, b, -1) - CSTR_EQUAL;
}

}  // namespace

// ASCII is answered without the locale. The fallback after it knows only the Latin-1 letters and
// U+00FF.
char32_t UpperChar(char32_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? c - 0x20 : c;
  if (locale_t locale = CaseLocale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
  // U+00F7, the division sign, sits among the letters and would otherwise turn into U+00D7.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  return c == 0xFF ? 0x178 : c;
}

// Mirror of UpperChar; the fallback leaves U+00D7 alone for the same reason.
char32_t LowerChar(char32_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? c + 0x20 : c;
  if (locale_t locale = CaseLocale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c == 0x178 ? 0xFF : c;
}

// Builds a new string, so a mapping may change a character's byte length, unlike MapUtf8InPlace. A
// malformed byte comes out as the three bytes of U+FFFD.
std::string ToUpperUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) AppendUtf8(out, UpperChar(NextUtf8CodePoint(text, &i)));
  return out;
}

std::string ToLowerUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // Searches fold whole documents; ASCII, most of their text, needs no decoding.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // This shortcut must give the same result as LowerChar does below 0x80.
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : static_cast<char>(c));
      ++i;
      continue;
    }
    AppendUtf8(out, LowerChar(NextUtf8CodePoint(text, &i)));
  }
  return out;
}

// Unit by unit, as Windows maps wide strings: surrogates have no case and stay.
std::u16string ToUpperUtf16(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // The unit count never changes. Characters beyond U+FFFF keep their case here, while
    // ToUpperUtf8 does map them.
    if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(UpperChar(c));
  }
  return out;
}

std::u16string ToLowerUtf16(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(LowerChar(c));
  }
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (UpperChar(NextUtf8CodePoint(a, &i)) != UpperChar(NextUtf8CodePoint(b, &j))) return false;
  }
  // Both strings must be used up; otherwise one is merely a prefix of the other.
  return i == a.size() && j == b.size();
}

}  // namespace lumen

using lumen::LowerChar;
using lumen::UpperChar;

namespace {

// Halves of a surrogate pair must not go through the case tables one at a time, so they pass
// unchanged.
char32_t UpperUnit(char32_t c) { return c >= 0xD800 && c <= 0xDFFF ? c : UpperChar(c); }
char32_t LowerUnit(char32_t c) { return c >= 0xD800 && c <= 0xDFFF ? c : LowerChar(c); }

}  // namespace

LPSTR CharUpperA(LPSTR text) {
  if (lumen::IsAnsiHandle(text)) {
    char c = static_cast<char>(reinterpret_cast<uintptr_t>(text) & 0xFF);
    // The step through unsigned char prevents sign extension: 0xE4 returns as the pointer value
    // 0xC4, with the high bits zero.
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(lumen::MapCp1252Char(c, UpperChar))));
  }
  lumen::MapUtf8InPlace(text, std::strlen(text), UpperChar);
  return text;
}

LPSTR CharLowerA(LPSTR text) {
  if (lumen::IsAnsiHandle(text)) {
    char c = static_cast<char>(reinterpret_cast<uintptr_t>(text) & 0xFF);
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(lumen::MapCp1252Char(c, LowerChar))));
  }
  lumen::MapUtf8InPlace(text, std::strlen(text), LowerChar);
  return text;
}

LPWSTR CharUpperW(LPWSTR text) {
  if (lumen::IsAnsiHandle(text)) {
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(UpperUnit(reinterpret_cast<uintptr_t>(text) & 0xFFFF)));
  }
  for (LPWSTR p = text; *p; ++p) *p = static_cast<WCHAR>(UpperUnit(*p));
  return text;
}

LPWSTR CharLowerW(LPWSTR text) {
  if (lumen::IsAnsiHandle(text)) {
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(LowerUnit(reinterpret_cast<uintptr_t>(text) & 0xFFFF)));
  }
  for (LPWSTR p = text; *p; ++p) *p = static_cast<WCHAR>(LowerUnit(*p));
  return text;
}

// length counts bytes, and a NUL does not end the work. A character cut off by the end of the
// buffer decodes as malformed and stays as it is.
DWORD CharUpperBuffA(LPSTR text, DWORD length) {
  if (!text) return 0;
  lumen::MapUtf8InPlace(text, length, UpperChar);
  return length;
}

DWORD CharLowerBuffA(LPSTR text, DWORD length) {
  if (!text) return 0;
  lumen::MapUtf8InPlace(text, length, LowerChar);
  return length;
}

DWORD CharUpperBuffW(LPWSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = static_cast<WCHAR>(UpperUnit(text[i]));
  return length;
}

DWORD CharLowerBuffW(LPWSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = static_cast<WCHAR>(LowerUnit(text[i]));
  return length;
}

// The locale argument is ignored; there is a single sort order.
int CompareStringA(LCID, DWORD flags, LPCSTR a, int a_length, LPCSTR b, int b_length) {
  return lumen::CompareStringImpl<char, std::string_view>(flags, a, a_length, b, b_length);
}

int CompareStringW(LCID, DWORD flags, LPCWSTR a, int a_length, LPCWSTR b, int b_length) {
  return lumen::CompareStringImpl<char16_t, std::u16string_view>(flags, a, a_length, b, b_length);
}

// Compares unit by unit without keys, so NULs within an explicit length count here. A surrogate
// pair sorts below U+E000, as its first unit is at most 0xDBFF.
int CompareStringOrdinal(LPCWSTR a, int a_length, LPCWSTR b, int b_length, BOOL ignore_case) {
  if (!a || !b || a_length < -1 || b_length < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view ta = a_length < 0 ? std::u16string_view(a) : std::u16string_view(a, static_cast<size_t>(a_length));
  std::u16string_view tb = b_length < 0 ? std::u16string_view(b) : std::u16string_view(b, static_cast<size_t>(b_length));
  size_t n = std::min(ta.size(), tb.size());
  for (size_t i = 0; i < n; ++i) {
    char32_t ca = ignore_case ? UpperUnit(ta[i]) : ta[i];
    char32_t cb = ignore_case ? UpperUnit(tb[i]) : tb[i];
    if (ca != cb) return ca < cb ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  }
  return ta.size() < tb.size() ? CSTR_LESS_THAN : ta.size() > tb.size() ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

int lstrcmpA(LPCSTR a, LPCSTR b) { return lumen::LstrCompare<char, std::string_view>(a, b, 0); }
int lstrcmpiA(LPCSTR a, LPCSTR b) { return lumen::LstrCompare<char, std::string_view>(a, b, NORM_IGNORECASE); }
int lstrcmpW(LPCWSTR a, LPCWSTR b) { return lumen::LstrCompare<char16_t, std::u16string_view>(a, b, 0); }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return lumen::LstrCompare<char16_t, std::u16string_view>(a, b, NORM_IGNORECASE);
}

namespace {

// Folds to lower case, which decides how the characters between 'Z' and 'a' sort: '_' (0x5F) comes
// before 'A', folded to 0x61. The unsigned type keeps byte 0xE4 at 228 instead of a negative
// number.
template <typename Char>
int RuntimeCompareNoCase(const Char* a, const Char* b, size_t count) {
  using Unit = std::make_unsigned_t<Char>;
  for (size_t i = 0; i < count; ++i) {
    Unit ca = static_cast<Unit>(a[i]), cb = static_cast<Unit>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<Unit>(ca + 0x20);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<Unit>(cb + 0x20);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    // Both units are equal here, so one zero means both strings have ended. This is what stops the
    // calls that pass SIZE_MAX.
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace

int _stricmp(const char* a, const char* b) { return RuntimeCompareNoCase(a, b, SIZE_MAX); }
int _strnicmp(const char* a, const char* b, size_t count) { return RuntimeCompareNoCase(a, b, count); }
int _wcsicmp(const char16_t* a, const char16_t* b) { return RuntimeCompareNoCase(a, b, SIZE_MAX); }
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count) { return RuntimeCompareNoCase(a, b, count); }
