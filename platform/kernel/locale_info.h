// The user's locale as kernel32 describes it: GetLocaleInfo, the default locale ids, and the date and
// time formatting of GetDateFormat/GetTimeFormat. The locale comes from the environment (LC_ALL,
// then LC_NUMERIC, LC_MONETARY, LC_TIME or LC_MEASUREMENT for their fields, then LANG) and is one of
// a table of common locales; anything else, and the "C" locale, is en-US.
#pragma once

#include <string>

#include "wintypes.h"

inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
inline constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
inline constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;

inline constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
inline constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
inline constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
inline constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;
inline constexpr LCTYPE LOCALE_SCOUNTRY = 0x0006;
inline constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x0007;
inline constexpr LCTYPE LOCALE_SNATIVECTRYNAME = 0x0008;
inline constexpr LCTYPE LOCALE_IDEFAULTLANGUAGE = 0x0009;
inline constexpr LCTYPE LOCALE_IDEFAULTCOUNTRY = 0x000A;
inline constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;
inline constexpr LCTYPE LOCALE_SLIST = 0x000C;
inline constexpr LCTYPE LOCALE_IMEASURE = 0x000D;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
inline constexpr LCTYPE LOCALE_SGROUPING = 0x0010;
inline constexpr LCTYPE LOCALE_IDIGITS = 0x0011;
inline constexpr LCTYPE LOCALE_ILZERO = 0x0012;
inline constexpr LCTYPE LOCALE_SNATIVEDIGITS = 0x0013;
inline constexpr LCTYPE LOCALE_SCURRENCY = 0x0014;
inline constexpr LCTYPE LOCALE_SINTLSYMBOL = 0x0015;
inline constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x0016;
inline constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x0017;
inline constexpr LCTYPE LOCALE_SMONGROUPING = 0x0018;
inline constexpr LCTYPE LOCALE_ICURRDIGITS = 0x0019;
inline constexpr LCTYPE LOCALE_IINTLCURRDIGITS = 0x001A;
inline constexpr LCTYPE LOCALE_ICURRENCY = 0x001B;
inline constexpr LCTYPE LOCALE_INEGCURR = 0x001C;
inline constexpr LCTYPE LOCALE_SDATE = 0x001D;
inline constexpr LCTYPE LOCALE_STIME = 0x001E;
inline constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
inline constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
inline constexpr LCTYPE LOCALE_IDATE = 0x0021;
inline constexpr LCTYPE LOCALE_ILDATE = 0x0022;
inline constexpr LCTYPE LOCALE_ITIME = 0x0023;
inline constexpr LCTYPE LOCALE_ICENTURY = 0x0024;
inline constexpr LCTYPE LOCALE_ITLZERO = 0x0025;
inline constexpr LCTYPE LOCALE_IDAYLZERO = 0x0026;
inline constexpr LCTYPE LOCALE_IMONLZERO = 0x0027;
inline constexpr LCTYPE LOCALE_S1159 = 0x0028;
inline constexpr LCTYPE LOCALE_S2359 = 0x0029;
inline constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;         // Monday; SDAYNAME7 (0x30) is Sunday
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;   // to 0x37
inline constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;       // to 0x43
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044; // to 0x4F
inline constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x0050;
inline constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x0051;
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;
inline constexpr LCTYPE LOCALE_SNAME = 0x005C;
inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
inline constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
inline constexpr LCTYPE LOCALE_ITIMEMARKPOSN = 0x1005;
inline constexpr LCTYPE LOCALE_SYEARMONTH = 0x1006;
inline constexpr LCTYPE LOCALE_ICALENDARTYPE = 0x1009;
inline constexpr LCTYPE LOCALE_IPAPERSIZE = 0x100A;
inline constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;
inline constexpr LCTYPE LOCALE_IFIRSTWEEKOFYEAR = 0x100D;
inline constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;
inline constexpr LCTYPE LOCALE_IDEFAULTMACCODEPAGE = 0x1011;

inline constexpr DWORD DATE_SHORTDATE = 0x0001;
inline constexpr DWORD DATE_LONGDATE = 0x0002;
inline constexpr DWORD DATE_USE_ALT_CALENDAR = 0x0004;
inline constexpr DWORD DATE_YEARMONTH = 0x0008;
inline constexpr DWORD DATE_LTRREADING = 0x0010;
inline constexpr DWORD DATE_RTLREADING = 0x0020;

inline constexpr DWORD TIME_NOMINUTESORSECONDS = 0x0001;
inline constexpr DWORD TIME_NOSECONDS = 0x0002;
inline constexpr DWORD TIME_NOTIMEMARKER = 0x0004;
inline constexpr DWORD TIME_FORCE24HOURFORMAT = 0x0008;

inline constexpr WORD LANGIDFROMLCID(LCID lcid) { return static_cast<WORD>(lcid); }

// The count of characters written with the NUL; with size 0 the count needed. ERROR_INVALID_PARAMETER
// for an unknown locale, ERROR_INVALID_FLAGS for an unknown type, ERROR_INSUFFICIENT_BUFFER. With
// LOCALE_RETURN_NUMBER a number type is written as a DWORD (size in characters: 4 narrow, 2 wide).
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
inline int GetLocaleInfo(LCID locale, LCTYPE type, LPSTR data, int size) { return GetLocaleInfoA(locale, type, data, size); }
inline int GetLocaleInfo(LCID locale, LCTYPE type, LPWSTR data, int size) { return GetLocaleInfoW(locale, type, data, size); }

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LCID GetThreadLocale();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();

// A null time means now (local time); a null format the locale's short (or long, or year-month)
// date, or its time format.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size);
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int size);
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out, int size);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size);

namespace lumen {

// The field as text ("" when unknown), for code that wants a string.
std::string LocaleInfo(LCID locale, LCTYPE type);

}  // namespace lumen
