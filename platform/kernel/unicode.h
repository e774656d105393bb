// Conversions between UTF-8 (the text of the code inside), UTF-16 (BSTR, wide records) and the
// Windows ANSI code page 1252. Malformed input never fails: it becomes U+FFFD, or '?' in 1252.
#pragma once

#include <string>
#include <string_view>

namespace lumen {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

std::u16string Cp1252ToUtf16(std::string_view ansi);
// Characters 1252 cannot hold become '?', as WideCharToMultiByte's default character.
std::string Utf16ToCp1252(std::u16string_view utf16);

// Length of a NUL-terminated UTF-16 string.
size_t Utf16Length(const char16_t* s);

// Decodes the code point that starts at text[*pos] and moves *pos past it. A malformed byte gives
// U+FFFD and moves one byte on, as Utf8ToUtf16 treats it.
char32_t NextUtf8CodePoint(std::string_view text, size_t* pos);
void AppendUtf8(std::string& out, char32_t c);
void AppendUtf16(std::u16string& out, char32_t c);

}  // namespace lumen
