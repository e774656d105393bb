// Upper and lower case, and the string comparisons of Windows: CharUpper/CharLower, the linguistic
// lstrcmp/lstrcmpi/CompareString, the ordinal CompareStringOrdinal and the run-time library's
// _stricmp family. Narrow strings are UTF-8 text, wide strings UTF-16.
#pragma once

#include <string>
#include <string_view>

#include "wintypes.h"

inline constexpr DWORD NORM_IGNORECASE = 0x00000001;
inline constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
inline constexpr DWORD NORM_IGNORESYMBOLS = 0x00000004;
inline constexpr DWORD LINGUISTIC_IGNORECASE = 0x00000010;
inline constexpr DWORD LINGUISTIC_IGNOREDIACRITIC = 0x00000020;
inline constexpr DWORD SORT_STRINGSORT = 0x00001000;
inline constexpr DWORD NORM_IGNOREKANATYPE = 0x00010000;
inline constexpr DWORD NORM_IGNOREWIDTH = 0x00020000;
inline constexpr DWORD NORM_LINGUISTIC_CASING = 0x08000000;

inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;

// A pointer whose high bits are zero carries one character in its low word; the result then holds
// the converted character the same way. Otherwise the string is converted in place and returned.
// Narrow single characters are code page 1252 bytes; a narrow string is UTF-8, and only changes
// that keep a character's byte length are made in place.
LPSTR CharUpperA(LPSTR text);
LPSTR CharLowerA(LPSTR text);
LPWSTR CharUpperW(LPWSTR text);
LPWSTR CharLowerW(LPWSTR text);
inline LPSTR CharUpper(LPSTR text) { return CharUpperA(text); }
inline LPSTR CharLower(LPSTR text) { return CharLowerA(text); }
inline LPWSTR CharUpper(LPWSTR text) { return CharUpperW(text); }
inline LPWSTR CharLower(LPWSTR text) { return CharLowerW(text); }
// Converts `length` bytes or units in place; returns the number processed.
DWORD CharUpperBuffA(LPSTR text, DWORD length);
DWORD CharLowerBuffA(LPSTR text, DWORD length);
DWORD CharUpperBuffW(LPWSTR text, DWORD length);
DWORD CharLowerBuffW(LPWSTR text, DWORD length);

// Linguistic comparison in the manner of the Windows sort tables: letters in alphabetical order with
// accented letters beside their base letter, lower case before upper case when only case differs,
// symbols before digits before letters, and hyphen and apostrophe weighed only when everything else
// is equal (unless SORT_STRINGSORT). Lengths of -1 mean NUL-terminated. 0 on bad arguments.
int CompareStringA(LCID locale, DWORD flags, LPCSTR a, int a_length, LPCSTR b, int b_length);
int CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int a_length, LPCWSTR b, int b_length);
// Code-unit order; with ignore_case both sides are upper-cased first, as file systems compare names.
int CompareStringOrdinal(LPCWSTR a, int a_length, LPCWSTR b, int b_length, BOOL ignore_case);

// <0, 0, >0 as CompareString with the user's locale.
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
inline int lstrcmp(LPCSTR a, LPCSTR b) { return lstrcmpA(a, b); }
inline int lstrcmpi(LPCSTR a, LPCSTR b) { return lstrcmpiA(a, b); }
inline int lstrcmp(LPCWSTR a, LPCWSTR b) { return lstrcmpW(a, b); }
inline int lstrcmpi(LPCWSTR a, LPCWSTR b) { return lstrcmpiW(a, b); }

// The run-time library's compares in its "C" locale: only A-Z and a-z fold, bytes or units compare
// as unsigned numbers.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count);

namespace lumen {

// Simple (one to one) case mapping of a code point; characters without a case stay as they are.
char32_t UpperChar(char32_t c);
char32_t LowerChar(char32_t c);
std::string ToUpperUtf8(std::string_view text);
std::string ToLowerUtf8(std::string_view text);
std::u16string ToUpperUtf16(std::u16string_view text);
std::u16string ToLowerUtf16(std::u16string_view text);

// Equality without regard to case, character by character, as Windows compares file names.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace lumen
