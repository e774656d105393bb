/*
 * Converts text between code pages, UTF-16 and UTF-8, for the Win32 calls and for callers inside
 * lumen. UTF-8 goes to the helpers of unicode.h; every other supported page has a table, built at
 * first use and then kept, that Decode and Encode index by byte, byte pair or UTF-16 unit. The
 * lumen functions put '?' for what a page cannot express, while the Win32 calls check arguments
 * and flags, can be strict and report through SetLastError. Aliases such as CP_ACP must go through
 * Resolve before a table is looked up.
 */
#include "code_pages.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "unicode.h"

namespace lumen {

namespace {

// U+FFFF is a noncharacter in Unicode, so the mark hides no real character.
constexpr char16_t kUndefined = 0xFFFF;   // no character for this byte or byte pair
// Cannot clash with a byte pair, as lead bytes end at 0xFE.
constexpr uint16_t kNoBytes = 0xFFFF;     // no encoding for this character
constexpr UINT kAnsiCodePage = 1252;
constexpr UINT kOemCodePage = 437;

struct PageInfo {
  UINT code_page;
  // Null for 1252, which BuildTable fills without iconv.
  const char* iconv_name;
  bool double_byte;
};

// 1252 comes from unicode.cpp's own table: glibc leaves its five unassigned bytes undefined where
// Windows maps them to C1 controls.
constexpr PageInfo kPages[] = {
    {932, "CP932", true},    {936, "CP936", true},     {949, "CP949", true},       {950, "CP950", true},
    {1252, nullptr, false},  {437, "CP437", false},    {850, "CP850", false},      {866, "CP866", false},
    {874, "CP874", false},   {1250, "CP1250", false},  {1251, "CP1251", false},    {1253, "CP1253", false},
    {1254, "CP1254", false}, {1256, "CP1256", false},  {1257, "CP1257", false},    {20127, "US-ASCII", false},
    {28591, "ISO-8859-1", false}, {28605, "ISO-8859-15", false},
};

const PageInfo* FindPage(UINT code_page) {
  for (const PageInfo& page : kPages) {
    if (page.code_page == code_page) return &page;
  }
  return nullptr;
}

// Other numbers come back unchanged, supported or not, so callers still have to check them.
UINT Resolve(UINT code_page) {
  if (code_page == CP_ACP || code_page == CP_THREAD_ACP) return kAnsiCodePage;
  if (code_page == CP_OEMCP) return kOemCodePage;
  return code_page;
}

// Expects a resolved page. In page 932 the gap from 0xA0 to 0xDF is left out because half-width
// katakana are single bytes there.
bool IsLeadByte(UINT code_page, unsigned char b) {
  switch (code_page) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

// One range for all double-byte pages; pairs inside it that a page does not assign are caught by
// kUndefined in the pair table. It includes ASCII letters, so a byte such as 0x41 can be the
// second half of a character.
bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE; }

struct Table {
  UINT code_page = 0;
  bool double_byte = false;
  // Lead bytes stay kUndefined here, apart from values BuildTable sets itself.
  std::array<char16_t, 256> single{};
  std::vector<char16_t> pair;      // by lead << 8 | trail
  // Values up to 0xFF mean one byte. In page 932 U+0041 gives 0x41 and U+3042 gives 0x82A0.
  std::vector<uint16_t> reverse;   // by UTF-16 unit: a byte, or lead << 8 | trail
};

// One conversion of a short sequence; false unless it gives exactly one UTF-16 unit.
bool ConvertOne(iconv_t cd, const char* in, size_t in_size, char* out, size_t out_capacity, size_t* out_size) {
  // Null input returns the descriptor to its initial state, so a sequence that failed before
  // cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  char* dst = out;
  size_t in_left = in_size, out_left = out_capacity;
  if (iconv(cd, &src, &in_left, &dst, &out_left) == static_cast<size_t>(-1) || in_left != 0) return false;
  // Writes out whatever the converter still holds back, so that it is counted in the size. That
  // size is in bytes, and callers compare it with what they expect: 2 for one UTF-16 unit.
  if (iconv(cd, nullptr, nullptr, &dst, &out_left) == static_cast<size_t>(-1)) return false;
  *out_size = out_capacity - out_left;
  return true;
}

void BuildFromIconv(Table& table, const char* name) {
  iconv_t decode = iconv_open("UTF-16LE", name);
  iconv_t encode = iconv_open(name, "UTF-16LE");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
    // One direction may have opened without the other.
    if (decode != reinterpret_cast<iconv_t>(-1)) iconv_close(decode);
    if (encode != reinterpret_cast<iconv_t>(-1)) iconv_close(encode);
    for (int b = 0; b < 0x80; ++b) table.single[b] = static_cast<char16_t>(b);
    return;
  }
  char out[8];
  size_t got = 0;
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    // A lead byte alone is no character.
    if (IsLeadByte(table.code_page, static_cast<unsigned char>(b))) continue;
    if (ConvertOne(decode, &byte, 1, out, sizeof(out), &got) && got == 2) {
      // UTF-16LE puts the low byte first: 0x42 0x30 becomes 0x3042. The unsigned casts keep bytes
      // from 0x80 up from being sign-extended into the high half.
      table.single[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    }
  }
  if (table.double_byte) {
    table.pair.assign(65536, kUndefined);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      if (!IsLeadByte(table.code_page, static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        if (ConvertOne(decode, bytes, 2, out, sizeof(out), &got) && got == 2) {
          table.pair[lead << 8 | trail] =
              static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
        }
      }
    }
    // The encoder's own choice among characters with several byte forms (Windows prefers one of
    // them); a character that decodes to nothing else keeps it.
    table.reverse.assign(65536, kNoBytes);
    for (uint32_t u = 0; u < 0x10000; ++u) {
      // Half of a surrogate pair is no character and has no encoding.
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      char unit[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      if (!ConvertOne(encode, unit, 2, out, sizeof(out), &got)) continue;
      // Two bytes count only when the first is a lead byte, so Decode will read them as a pair and
      // not as two characters.
      if (got == 1) {
        table.reverse[u] = static_cast<unsigned char>(out[0]);
      } else if (got == 2 && IsLeadByte(table.code_page, static_cast<unsigned char>(out[0]))) {
        table.reverse[u] = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
      }
    }
  }
  iconv_close(decode);
  iconv_close(encode);
}

std::unique_ptr<Table> BuildTable(const PageInfo& page) {
  auto table = std::make_unique<Table>();
  table->code_page = page.code_page;
  table->double_byte = page.double_byte;
  table->single.fill(kUndefined);
  if (page.code_page == 1252) {
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      table->single[b] = Cp1252ToUtf16(std::string_view(&byte, 1))[0];
    }
  } else {
    BuildFromIconv(*table, page.iconv_name);
  }
  // Set before the reverse loop below, so that a character iconv gave no bytes for, such as
  // U+F8F0, can be encoded back to its byte.
  if (page.code_page == 932) {
    // Windows gives these single bytes of its page 932 characters of their own.
    table->single[0x80] = 0x0080;
    table->single[0xA0] = 0xF8F0;
    table->single[0xFD] = 0xF8F1;
    table->single[0xFE] = 0xF8F2;
    table->single[0xFF] = 0xF8F3;
  }
  if (table->reverse.empty()) table->reverse.assign(65536, kNoBytes);
  // Counting down lets the lowest byte win when several bytes of a single-byte page share a
  // character. In a double-byte page the loop only fills gaps, keeping the encoder's choice.
  for (int b = 255; b >= 0; --b) {
    char16_t u = table->single[b];
    if (u != kUndefined && (!table->double_byte || table->reverse[u] == kNoBytes)) table->reverse[u] = static_cast<uint16_t>(b);
  }
  return table;
}

// Expects a resolved page and gives null for one not in kPages. Building under the mutex makes
// each table once; it is never changed or freed while the program runs, so the pointer is used
// without the lock.
const Table* TableFor(UINT code_page) {
  const PageInfo* page = FindPage(code_page);
  if (!page) return nullptr;
  static std::mutex mutex;
  static std::unique_ptr<Table> tables[std::size(kPages)];
  size_t index = static_cast<size_t>(page - kPages);
  std::lock_guard<std::mutex> lock(mutex);
  if (!tables[index]) tables[index] = BuildTable(*page);
  return tables[index].get();
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    char32_t c = NextUtf8CodePoint(text, &i);
    // 0xFFFD reports a malformed sequence, but it is also a character that text may contain, so
    // its own three bytes are let through.
    if (c == 0xFFFD && !(i - start == 3 && text.compare(start, 3, "\xEF\xBF\xBD") == 0)) return false;
  }
  return true;
}

// Decodes; false when `strict` and a byte sequence is undefined.
bool Decode(const Table& table, std::string_view text, bool strict, std::u16string* out) {
  // Each byte yields at most one unit, so this is enough for the whole text.
  out->reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (table.double_byte && IsLeadByte(table.code_page, b)) {
      if (i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
        char16_t u = table.pair[b << 8 | static_cast<unsigned char>(text[i + 1])];
        // The pair is consumed even if it is undefined, giving one '?' for two bytes.
        ++i;
        if (u == kUndefined && strict) return false;
        *out += u == kUndefined ? u'?' : u;
        continue;
      }
      // A lead byte at the end or before a byte that cannot follow it is replaced alone, and the
      // next byte is decoded by itself: in page 932, 0x82 0x20 gives "?" and a space.
      if (strict) return false;
      *out += u'?';
      continue;
    }
    char16_t u = table.single[b];
    if (u == kUndefined && strict) return false;
    *out += u == kUndefined ? u'?' : u;
  }
  return true;
}

// `used_default` is only ever set to true here, so the caller must clear it first.
void Encode(const Table& table, std::u16string_view text, std::string_view default_char, bool* used_default,
            std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    uint16_t bytes = (u >= 0xD800 && u <= 0xDFFF) ? kNoBytes : table.reverse[u];
    if (bytes == kNoBytes) {
      // Skips the low half, so a character outside the basic plane gives one default character
      // instead of two.
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      *out += default_char;
      *used_default = true;
    } else if (bytes > 0xFF) {
      *out += static_cast<char>(bytes >> 8);
      *out += static_cast<char>(bytes & 0xFF);
    } else {
      *out += static_cast<char>(bytes);
    }
  }
}

// A high half directly followed by a low half passes as a pair: D83D DE00 is accepted, DE00 D83D
// is not.
bool HasLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Returns 0, the failure result of both conversion calls, so they can return it directly.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

// Does not fail: undefined bytes become '?', and for an unknown page only ASCII is kept.
std::u16string MultiByteToUtf16(UINT code_page, std::string_view text) {
  code_page = Resolve(code_page);
  if (code_page == CP_UTF8) return Utf8ToUtf16(text);
  std::u16string out;
  if (const Table* table = TableFor(code_page)) {
    Decode(*table, text, false, &out);
  } else {
    for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?';
  }
  return out;
}

std::string Utf16ToMultiByte(UINT code_page, std::u16string_view text) {
  code_page = Resolve(code_page);
  if (code_page == CP_UTF8) return Utf16ToUtf8(text);
  std::string out;
  bool used = false;
  if (const Table* table = TableFor(code_page)) {
    Encode(*table, text, "?", &used, &out);
  } else {
    // Without a table each half of a surrogate pair gives its own '?'.
    for (char16_t u : text) out += u < 0x80 ? static_cast<char>(u) : '?';
  }
  return out;
}

namespace {

// Text of single-byte code pages that holds only bytes mapped to themselves is its own UTF-8; the
// text searches of long documents convert every line, nearly all of them ASCII.
bool IsOwnUtf8(UINT code_page, std::string_view text) {
  code_page = Resolve(code_page);
  const Table* table = code_page == CP_UTF8 ? nullptr : TableFor(code_page);
  // For UTF-8 there is no table and the ASCII test below is enough; unknown and double-byte pages
  // take the way through UTF-16.
  if (code_page != CP_UTF8 && (!table || table->double_byte)) return false;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (table && table->single[b] != b)) return false;
  }
  return true;
}

}  // namespace

std::string MultiByteToUtf8(UINT code_page, std::string_view text) {
  if (IsOwnUtf8(code_page, text)) return std::string(text);
  return Utf16ToUtf8(MultiByteToUtf16(code_page, text));
}

std::string Utf8ToMultiByte(UINT code_page, std::string_view text) {
  return Utf16ToMultiByte(code_page, Utf8ToUtf16(text));
}

}  // namespace lumen

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH text, int length, LPWSTR wide, int wide_size) {
  using namespace lumen;
  // -1 is the only negative length allowed and means zero-terminated text.
  if (!text || length == 0 || length < -1 || wide_size < 0 || (wide_size > 0 && !wide)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  code_page = Resolve(code_page);
  bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  // With -1 the terminator is converted and counted too, so "abc" gives 4; with an explicit length
  // no zero is added.
  std::string_view input(text, length < 0 ? std::strlen(text) + 1 : static_cast<size_t>(length));
  std::u16string out;
  if (code_page == CP_UTF8) {
    if (flags & ~MB_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
    if (strict && !IsValidUtf8(input)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    out = Utf8ToUtf16(input);
  } else {
    const Table* table = TableFor(code_page);
    if (!table) return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) ||
        ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
      return Fail(ERROR_INVALID_FLAGS);
    }
    if (!Decode(*table, input, strict, &out)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  }
  if (out.size() > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INVALID_PARAMETER);
  // A size of 0 asks for the length needed. Otherwise the text is written whole or, when it does
  // not fit, not at all.
  if (wide_size == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(wide_size)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(wide, out.data(), out.size() * sizeof(char16_t));
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide, int wide_length, LPSTR text, int size,
                        LPCCH default_char, LPBOOL used_default) {
  using namespace lumen;
  if (!wide || wide_length == 0 || wide_length < -1 || size < 0 || (size > 0 && !text)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  code_page = Resolve(code_page);
  std::u16string_view input(wide, wide_length < 0 ? Utf16Length(wide) + 1 : static_cast<size_t>(wide_length));
  std::string out;
  if (code_page == CP_UTF8) {
    // As on Windows, UTF-8 takes neither of these arguments.
    if (default_char || used_default) return Fail(ERROR_INVALID_PARAMETER);
    if (flags & ~WC_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
    if ((flags & WC_ERR_INVALID_CHARS) && HasLoneSurrogate(input)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    out = Utf16ToUtf8(input);
  } else {
    const Table* table = TableFor(code_page);
    if (!table) return Fail(ERROR_INVALID_PARAMETER);
    if (flags & ~(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS)) {
      return Fail(ERROR_INVALID_FLAGS);
    }
    char substitute[2] = {'?', 0};
    size_t substitute_size = 1;
    // A null or empty default means '?'. The second byte is used only when the first is a lead
    // byte of the page; "ab" gives just "a".
    if (default_char && *default_char) {
      unsigned char first = static_cast<unsigned char>(default_char[0]);
      bool two = table->double_byte && IsLeadByte(table->code_page, first) && default_char[1];
      substitute[0] = default_char[0];
      if (two) substitute[1] = default_char[1];
      substitute_size = two ? 2 : 1;
    }
    bool used = false;
    Encode(*table, input, std::string_view(substitute, substitute_size), &used, &out);
    // Set before the size checks, so it is also valid when the call only asks for the length or
    // the buffer is too small.
    if (used_default) *used_default = used ? TRUE : FALSE;
  }
  if (out.size() > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INVALID_PARAMETER);
  if (size == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(size)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(text, out.data(), out.size());
  return static_cast<int>(out.size());
}

UINT GetACP() { return lumen::kAnsiCodePage; }
UINT GetOEMCP() { return lumen::kOemCodePage; }

BOOL IsValidCodePage(UINT code_page) {
  // Not resolved first, so aliases such as CP_ACP are not valid here.
  return code_page == CP_UTF8 || lumen::FindPage(code_page) != nullptr ? TRUE : FALSE;
}

BOOL IsDBCSLeadByteEx(UINT code_page, BYTE byte) {
  code_page = lumen::Resolve(code_page);
  if (code_page != CP_UTF8 && !lumen::FindPage(code_page)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return lumen::IsLeadByte(code_page, byte) ? TRUE : FALSE;
}

// The ANSI page is 1252, which has no lead bytes, so the answer is always FALSE.
BOOL IsDBCSLeadByte(BYTE byte) { return IsDBCSLeadByteEx(CP_ACP, byte); }

// Steps by UTF-8 code points, not by the ANSI page. At most 4 bytes are looked at, the longest
// UTF-8 sequence, and none past the terminator. At the end the pointer stays where it is.
LPSTR CharNextA(LPCSTR text) {
  if (!text || !*text) return const_cast<LPSTR>(text);
  size_t pos = 0;
  lumen::NextUtf8CodePoint(std::string_view(text, strnlen(text, 4)), &pos);
  return const_cast<LPSTR>(text + pos);
}

// Passes over continuation bytes and accepts a start only if CharNextA leads from it exactly to
// `current`: after C3 A9 it goes back two bytes. In malformed text it goes back one byte.
LPSTR CharPrevA(LPCSTR start, LPCSTR current) {
  if (!start || !current || current <= start) return const_cast<LPSTR>(start);
  for (int back = 1; back <= 4 && current - back >= start; ++back) {
    LPCSTR candidate = current - back;
    if ((static_cast<unsigned char>(*candidate) & 0xC0) == 0x80) continue;
    return CharNextA(candidate) == current ? const_cast<LPSTR>(candidate) : const_cast<LPSTR>(current - 1);
  }
  return const_cast<LPSTR>(current - 1);
}

LPSTR CharNextExA(WORD code_page, LPCSTR text, DWORD) {
  UINT page = lumen::Resolve(code_page);
  if (!text || !*text) return const_cast<LPSTR>(text);
  if (page == CP_UTF8) return CharNextA(text);
  // A lead byte right before the terminator moves on by one, so the terminator is not jumped over.
  if (lumen::IsLeadByte(page, static_cast<unsigned char>(*text)) && text[1]) return const_cast<LPSTR>(text + 2);
  return const_cast<LPSTR>(text + 1);
}

LPSTR CharPrevExA(WORD code_page, LPCSTR start, LPCSTR current, DWORD flags) {
  if (!start || !current || current <= start) return const_cast<LPSTR>(start);
  // Lead and trail bytes overlap, so the only sure way back is to walk forward from the start.
  LPCSTR p = start;
  for (;;) {
    LPCSTR next = CharNextExA(code_page, p, flags);
    // Stops at the character that reaches or spans `current`: in page 932 with 82 A0 41, both
    // offset 1 and offset 2 lead back to 0. The second test ends the walk when the text ends
    // before `current`.
    if (next >= current || next == p) return const_cast<LPSTR>(p);
    p = next;
  }
}

// Moves by UTF-16 units, so a surrogate pair takes two steps.
LPWSTR CharNextW(LPCWSTR text) { return const_cast<LPWSTR>(text && *text ? text + 1 : text); }

LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current) {
  return const_cast<LPWSTR>(!start || !current || current <= start ? start : current - 1);
}
