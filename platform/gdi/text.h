// Fonts, text output and glyph outlines with the Win32 names and layouts. Fonts are TrueType and
// OpenType faces found through fontconfig; Windows face names map to metric-compatible faces (Arial to
// Liberation Sans and so on). Metrics, glyph outlines and the drawn text all come from the face's own
// unhinted outlines, so what is measured is what is drawn.
//
// Text of the A functions is in the code page of the selected font's character set (1252 for
// ANSI_CHARSET and DEFAULT_CHARSET, 932 for SHIFTJIS_CHARSET, ...); face names in LOGFONTA are UTF-8,
// as everywhere else in this layer. Every text drawing call ends in ExtTextOutW.
#pragma once

#include <string>

#include "gdi/gdi.h"

// Weights.
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_EXTRALIGHT = 200;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_REGULAR = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_DEMIBOLD = FW_SEMIBOLD;
inline constexpr LONG FW_EXTRABOLD = 800;
inline constexpr LONG FW_HEAVY = 900;
inline constexpr LONG FW_BLACK = FW_HEAVY;

// Character sets.
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE MAC_CHARSET = 77;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE HANGUL_CHARSET = 129;
inline constexpr BYTE HANGEUL_CHARSET = HANGUL_CHARSET;
inline constexpr BYTE JOHAB_CHARSET = 130;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE GREEK_CHARSET = 161;
inline constexpr BYTE TURKISH_CHARSET = 162;
inline constexpr BYTE VIETNAMESE_CHARSET = 163;
inline constexpr BYTE HEBREW_CHARSET = 177;
inline constexpr BYTE ARABIC_CHARSET = 178;
inline constexpr BYTE BALTIC_CHARSET = 186;
inline constexpr BYTE RUSSIAN_CHARSET = 204;
inline constexpr BYTE THAI_CHARSET = 222;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;
inline constexpr BYTE OEM_CHARSET = 255;

// Precisions, qualities, pitch and family.
inline constexpr BYTE OUT_STRING_PRECIS = 1;
inline constexpr BYTE OUT_CHARACTER_PRECIS = 2;
inline constexpr BYTE OUT_STROKE_PRECIS = 3;
inline constexpr BYTE OUT_DEVICE_PRECIS = 5;
inline constexpr BYTE OUT_RASTER_PRECIS = 6;
inline constexpr BYTE OUT_OUTLINE_PRECIS = 8;
inline constexpr BYTE OUT_SCREEN_OUTLINE_PRECIS = 9;
inline constexpr BYTE OUT_PS_ONLY_PRECIS = 10;
inline constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
inline constexpr BYTE CLIP_STROKE_PRECIS = 2;
inline constexpr BYTE CLIP_LH_ANGLES = 0x10;
inline constexpr BYTE CLIP_EMBEDDED = 0x80;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                        DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                     outPrecision, clipPrecision, quality, pitchAndFamily, face);
}

// --- Metrics ---

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable pitch, as in Win32).
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr BYTE TMPF_DEVICE = 0x08;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;
using LPTEXTMETRICA = TEXTMETRICA*;
using LPTEXTMETRICW = TEXTMETRICW*;

struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};

// Values in the DC's logical units; the font as realised for the DC's current mapping.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
inline BOOL GetTextMetrics(HDC dc, TEXTMETRICA* metrics) { return GetTextMetricsA(dc, metrics); }
// The face name of the selected font: the Windows name a substitute stands in for ("Arial"), or the
// installed family's own name. Returns the characters copied with the NUL, or the size needed when
// `buffer` is null.
int GetTextFaceA(HDC dc, int count, LPSTR buffer);
int GetTextFaceW(HDC dc, int count, LPWSTR buffer);
inline int GetTextFace(HDC dc, int count, LPSTR buffer) { return GetTextFaceA(dc, count, buffer); }
// The character set of the realised font (DEFAULT_CHARSET on a bad DC).
int GetTextCharset(HDC dc);
// Advance widths of the characters first..last (A: code-page units, double-byte characters as
// lead byte << 8 | trail byte), without the character extra.
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidthA(HDC dc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidthW(HDC dc, UINT first, UINT last, LPINT widths);
inline BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths) { return GetCharWidth32A(dc, first, last, widths); }
inline BOOL GetCharWidth(HDC dc, UINT first, UINT last, LPINT widths) { return GetCharWidthA(dc, first, last, widths); }
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);
inline BOOL GetCharABCWidths(HDC dc, UINT first, UINT last, ABC* widths) { return GetCharABCWidthsA(dc, first, last, widths); }

inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
// A raw table of the selected font's file ('cmap', 'glyf', ...; the tag's first letter in the low
// byte), from `offset`; table 0 is the whole file. With no buffer or size 0: the bytes available.
// Otherwise the bytes copied (at most `size`). GDI_ERROR for a missing table or an offset beyond it.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size);

// Extents of one line of text in logical units, with the character extra and the justification.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextExtentPointW(HDC dc, LPCWSTR text, int count, LPSIZE size);
inline BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) { return GetTextExtentPoint32A(dc, text, count, size); }
inline BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size) { return GetTextExtentPointA(dc, text, count, size); }
// Width in the low word and height in the high word; 0 on failure. No tab stops: a tab every eight
// average character widths; one: a tab every tabStops[0]; more: at the given positions.
DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tabCount, const INT* tabStops);
DWORD GetTabbedTextExtentW(HDC dc, LPCWSTR text, int count, int tabCount, const INT* tabStops);
inline DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tabCount, const INT* tabStops) {
  return GetTabbedTextExtentA(dc, text, count, tabCount, tabStops);
}

// --- Font enumeration ---

inline constexpr int LF_FULLFACESIZE = 64;
inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
inline constexpr DWORD NTM_ITALIC = 0x00000001;
inline constexpr DWORD NTM_BOLD = 0x00000020;
inline constexpr DWORD NTM_REGULAR = 0x00000040;

struct NEWTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
struct NEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
struct NEWTEXTMETRICEXA {
  NEWTEXTMETRICA ntmTm;
  FONTSIGNATURE ntmFontSig;
};
struct NEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
};
struct ENUMLOGFONTA {
  LOGFONTA elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
};
struct ENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
};
struct ENUMLOGFONTEXA {
  LOGFONTA elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
  BYTE elfScript[LF_FACESIZE];
};
struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
};
using ENUMLOGFONT = ENUMLOGFONTA;
using ENUMLOGFONTEX = ENUMLOGFONTEXA;

// The LOGFONT and TEXTMETRIC arguments point at ENUMLOGFONT(EX) and NEWTEXTMETRIC(EX) records.
// A callback that returns 0 ends the enumeration; the enumeration returns the last callback's value.
using FONTENUMPROCA = int (*)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD fontType, LPARAM data);
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);
using FONTENUMPROC = FONTENUMPROCA;

// No family: one call per family (the Windows faces we stand in for first, then the installed
// families). A family: one call per style of it.
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM data);
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data);
inline int EnumFontFamilies(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM data) {
  return EnumFontFamiliesA(dc, family, proc, data);
}
// As above, by lfFaceName (empty: every family) and lfCharSet (DEFAULT_CHARSET: one call per
// character set a face covers).
int EnumFontFamiliesExA(HDC dc, const LOGFONTA* font, FONTENUMPROCA proc, LPARAM data, DWORD flags);
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD flags);
inline int EnumFontFamiliesEx(HDC dc, const LOGFONTA* font, FONTENUMPROCA proc, LPARAM data, DWORD flags) {
  return EnumFontFamiliesExA(dc, font, proc, data, flags);
}

// --- Glyph outlines ---

inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_BITMAP = 1;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr UINT GGO_BEZIER = 3;
inline constexpr UINT GGO_GRAY2_BITMAP = 4;
inline constexpr UINT GGO_GRAY4_BITMAP = 5;
inline constexpr UINT GGO_GRAY8_BITMAP = 6;
inline constexpr UINT GGO_GLYPH_INDEX = 0x0080;
inline constexpr UINT GGO_UNHINTED = 0x0100;
inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;
inline constexpr WORD TT_PRIM_CSPLINE = 3;

// 16.16 fixed point: the integer part in `value`, the fraction in `fract`.
struct FIXED {
  WORD fract;
  SHORT value;
};
struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
struct POINTFX {
  FIXED x;
  FIXED y;
};
struct TTPOLYGONHEADER {
  DWORD cb;  // bytes of the header and its curve records
  DWORD dwType;
  POINTFX pfxStart;
};
struct TTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  SHORT gmCellIncX;
  SHORT gmCellIncY;
};

static_assert(sizeof(TEXTMETRICA) == 56 && sizeof(TEXTMETRICW) == 60 && sizeof(NEWTEXTMETRICA) == 72 &&
              sizeof(NEWTEXTMETRICW) == 76 && sizeof(ENUMLOGFONTEXA) == 188 && sizeof(ENUMLOGFONTEXW) == 348 &&
              sizeof(GLYPHMETRICS) == 20 && sizeof(TTPOLYGONHEADER) == 16 && sizeof(TTPOLYCURVE) == 12 &&
              sizeof(MAT2) == 16 && sizeof(LOGFONTA) == 60 && sizeof(LOGFONTW) == 92,
              "the Win32 layouts callers rely on");

// GGO_METRICS, GGO_NATIVE (TT_PRIM_LINE and TT_PRIM_QSPLINE records; TT_PRIM_CSPLINE for cubic
// faces) and GGO_BEZIER (TT_PRIM_LINE and TT_PRIM_CSPLINE), with GGO_GLYPH_INDEX and GGO_UNHINTED
// (outlines are always unhinted). Coordinates are device units with y upwards from the glyph origin
// on the baseline, turned by the font's orientation and then by `matrix` (x' = x eM11 + y eM21,
// y' = x eM12 + y eM22). With no buffer or size 0: the bytes needed (0 for a glyph without contours);
// GDI_ERROR when the buffer is too small, for the bitmap formats and on a bad argument.
DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix);
DWORD GetGlyphOutlineW(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix);
inline DWORD GetGlyphOutline(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                             const MAT2* matrix) {
  return GetGlyphOutlineA(dc, ch, format, metrics, size, buffer, matrix);
}

// --- Text output ---

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
inline constexpr UINT ETO_GLYPH_INDEX = 0x0010;
inline constexpr UINT ETO_RTLREADING = 0x0080;
inline constexpr UINT ETO_IGNORELANGUAGE = 0x1000;
inline constexpr UINT ETO_PDY = 0x2000;
inline constexpr UINT TA_RTLREADING = 256;

// Extra space after every character and, spread over the break characters, per line (logical units).
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount);

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
inline BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) { return TextOutA(dc, x, y, text, count); }
// `dx` holds one advance per character (A: per byte) in logical units, two per character with ETO_PDY;
// with ETO_GLYPH_INDEX the text is an array of glyph indices. Text is filled in the text colour,
// without the mix mode, as GDI does; the cell box gets the background colour in the OPAQUE mode.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  return ExtTextOutA(dc, x, y, options, rect, text, count, dx);
}

inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_TABSTOP = 0x00000080;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_EXTERNALLEADING = 0x00000200;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_EDITCONTROL = 0x00002000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;
inline constexpr UINT DT_PREFIXONLY = 0x00200000;

// Formats text in a rectangle: lines end at CR LF, CR or LF (unless DT_SINGLELINE) and, with
// DT_WORDBREAK, between words; '&' marks the next character as a mnemonic unless DT_NOPREFIX. Returns
// the text's height (with DT_VCENTER or DT_BOTTOM: from the rectangle's top to the text's bottom), 0 on
// failure. DT_CALCRECT only measures: the rectangle keeps its left and top and takes the text's size.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
inline int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  return DrawTextA(dc, text, count, rect, format);
}

namespace lumen::gdi {

// The installed family that stands in for a Windows face name (what GDI draws "Tahoma" with), so
// that widgets drawn by the toolkit use the same faces; a name not in the table is returned as it is,
// an empty one gives the default face.
std::string InstalledFamilyForFace(const std::string& windowsFace);

}  // namespace lumen::gdi
