// Multibyte code pages: MultiByteToWideChar/WideCharToMultiByte with Windows' sizing rules for the
// ANSI code page (1252), UTF-8 and the double-byte pages 932, 936, 949 and 950 (and a few single-byte
// pages), lead-byte tests and stepping through double-byte text. The tables of the double-byte pages
// come from glibc's iconv, built once per page.
#pragma once

#include <string>
#include <string_view>

#include "wintypes.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_COMPOSITE = 0x00000002;
inline constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

inline constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
inline constexpr DWORD WC_DISCARDNS = 0x00000010;
inline constexpr DWORD WC_SEPCHARS = 0x00000020;
inline constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// Lengths of -1 mean NUL-terminated input, and the NUL is converted (and counted) too. An output size
// of 0 asks for the size needed; a too small output gives 0 and ERROR_INSUFFICIENT_BUFFER. Undefined
// bytes become U+FFFD in UTF-8 and '?' in the other pages, unless MB_ERR_INVALID_CHARS makes them
// fail with ERROR_NO_UNICODE_TRANSLATION.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH text, int length, LPWSTR wide, int wide_size);
// Characters the page lacks become the default character ('?' or `default_char`) and set
// *used_default; no "best fit" look-alikes are chosen.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide, int wide_length, LPSTR text, int size,
                        LPCCH default_char, LPBOOL used_default);

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT code_page);
// For the ANSI code page (1252, no lead bytes) and for any page.
BOOL IsDBCSLeadByte(BYTE byte);
BOOL IsDBCSLeadByteEx(UINT code_page, BYTE byte);

// Step over one character. Narrow text is UTF-8 for CharNextA/CharPrevA; the Ex forms read the
// given code page. Neither steps past the terminating NUL nor before `start`.
LPSTR CharNextA(LPCSTR text);
LPSTR CharPrevA(LPCSTR start, LPCSTR current);
LPSTR CharNextExA(WORD code_page, LPCSTR text, DWORD flags);
LPSTR CharPrevExA(WORD code_page, LPCSTR start, LPCSTR current, DWORD flags);
LPWSTR CharNextW(LPCWSTR text);
LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current);
inline LPSTR CharNext(LPCSTR text) { return CharNextA(text); }
inline LPSTR CharPrev(LPCSTR start, LPCSTR current) { return CharPrevA(start, current); }
inline LPWSTR CharNext(LPCWSTR text) { return CharNextW(text); }
inline LPWSTR CharPrev(LPCWSTR start, LPCWSTR current) { return CharPrevW(start, current); }

namespace lumen {

// Whole-string conversions with the same tables; undefined characters become '?' (U+FFFD from UTF-8).
std::u16string MultiByteToUtf16(UINT code_page, std::string_view text);
std::string Utf16ToMultiByte(UINT code_page, std::u16string_view text);
std::string MultiByteToUtf8(UINT code_page, std::string_view text);
std::string Utf8ToMultiByte(UINT code_page, std::string_view text);

}  // namespace lumen
