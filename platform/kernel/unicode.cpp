/*
 * Converts text between UTF-8, UTF-16 and code page 1252 by way of single code points.
 * NextUtf8CodePoint validates and decodes the input, and the Append functions encode whatever they
 * are given. The functions keep no state, so a caller walking a string holds the position itself.
 */
#include "unicode.h"

namespace lumen {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code page 1252 differs from Latin-1 only in 0x80-0x9F; 0 marks the five unassigned bytes, which
// Windows maps to the C1 control of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Does not check c, so surrogates and values above U+10FFFF must be kept out by the caller. U+00E9
// gives C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves 0xF600, which splits into D83D and DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

// *pos must be below in.size(), as the first byte is read without a check.
char32_t NextUtf8CodePoint(std::string_view in, size_t* pos) {
  size_t i = *pos;
  unsigned char b = static_cast<unsigned char>(in[i]);
  if (b < 0x80) {
    *pos = i + 1;
    return b;
  }
  // Leads 0xC0 and 0xC1 could only start overlong forms and 0xF5 upward would exceed U+10FFFF, so
  // they count as malformed, like a stray continuation byte.
  int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
  char32_t c = b & (0x3F >> extra);
  // Makes sure the last continuation byte is inside the input before the loop reads any.
  bool ok = extra > 0 && i + extra < in.size();
  for (int k = 1; ok && k <= extra; ++k) {
    unsigned char cb = static_cast<unsigned char>(in[i + k]);
    ok = (cb & 0xC0) == 0x80;
    c = (c << 6) | (cb & 0x3F);
  }
  if (ok) {
    bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
    // Rejects values with a shorter encoding, and surrogates, which UTF-8 may not carry.
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ok = false;
  }
  if (!ok) {
    *pos = i + 1;
    return kReplacement;
  }
  *pos = i + extra + 1;
  return c;
}

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) AppendUtf16(out, NextUtf8CodePoint(in, &i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    // Only a high surrogate directly followed by a low one forms a pair; any other surrogate
    // becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Cp1252ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (char ch : in) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0) {
      out += kCp1252High[b - 0x80];
    } else {
      out += static_cast<char16_t>(b);
    }
  }
  return out;
}

std::string Utf16ToCp1252(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char16_t c : in) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k) {
      // Reverses Cp1252ToUtf16, including the unassigned bytes: U+20AC gives 0x80 and U+0081 gives
      // 0x81. The marker 0 cannot match c itself, because c below 0x80 was handled above.
      if (kCp1252High[k] == c || (kCp1252High[k] == 0 && c == 0x80 + k)) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out += mapped;
  }
  return out;
}

// A null pointer counts as an empty string.
size_t Utf16Length(const char16_t* s) {
  size_t n = 0;
  if (s) {
    while (s[n]) ++n;
  }
  return n;
}

}  // namespace lumen
