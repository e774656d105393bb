// Font queries on a DC (metrics, widths, face name, raw tables) and font enumeration.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/dc.h"
#include "gdi/font_face.h"
#include "kernel/unicode.h"

using namespace lumen::gdi;

namespace {

TEXTMETRICA NarrowMetrics(const TEXTMETRICW& w) {
  TEXTMETRICA a{};
  a.tmHeight = w.tmHeight;
  a.tmAscent = w.tmAscent;
  a.tmDescent = w.tmDescent;
  a.tmInternalLeading = w.tmInternalLeading;
  a.tmExternalLeading = w.tmExternalLeading;
  a.tmAveCharWidth = w.tmAveCharWidth;
  a.tmMaxCharWidth = w.tmMaxCharWidth;
  a.tmWeight = w.tmWeight;
  a.tmOverhang = w.tmOverhang;
  a.tmDigitizedAspectX = w.tmDigitizedAspectX;
  a.tmDigitizedAspectY = w.tmDigitizedAspectY;
  a.tmFirstChar = BYTE(w.tmFirstChar < 0x100 ? w.tmFirstChar : 0x20);
  a.tmLastChar = BYTE(w.tmLastChar < 0x100 ? w.tmLastChar : 0xFF);
  a.tmDefaultChar = BYTE(w.tmDefaultChar);
  a.tmBreakChar = BYTE(w.tmBreakChar);
  a.tmItalic = w.tmItalic;
  a.tmUnderlined = w.tmUnderlined;
  a.tmStruckOut = w.tmStruckOut;
  a.tmPitchAndFamily = w.tmPitchAndFamily;
  a.tmCharSet = w.tmCharSet;
  return a;
}

// UTF-8 into a fixed byte field, cut at a character boundary and NUL-terminated.
void CopyNarrow(const std::u16string& text, char* out, size_t size) {
  std::string s = lumen::Utf16ToUtf8(text);
  size_t keep = std::min(s.size(), size - 1);
  while (keep > 0 && keep < s.size() && (uint8_t(s[keep]) & 0xC0) == 0x80) --keep;
  std::memcpy(out, s.data(), keep);
  out[keep] = 0;
}

void CopyWide(const std::u16string& text, WCHAR* out, size_t size) {
  size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
}

std::u16string FaceOfLogFont(const WCHAR* name) {
  size_t n = 0;
  while (n < LF_FACESIZE && name[n]) ++n;
  return std::u16string(name, n);
}

// Widths of first..last as A or W characters, through `f(glyph, advance)`.
template <class F>
BOOL ForEachChar(HDC h, UINT first, UINT last, bool ansi, F&& f) {
  FontCall c;
  if (!c.Begin(h) || last < first || last - first >= 0x10000) return FALSE;
  for (UINT ch = first; ch <= last; ++ch) {
    char32_t code = ansi ? DecodeAnsiChar(*c.font, ch) : char32_t(ch);
    GlyphRef g = c.font->Map(code);
    f(c, g, ch - first);
  }
  return TRUE;
}

BOOL CharWidths(HDC h, UINT first, UINT last, LPINT widths, bool ansi) {
  if (!widths) return FALSE;
  return ForEachChar(h, first, last, ansi, [&](FontCall& c, const GlyphRef& g, UINT i) {
    widths[i] = RoundHalfUp(c.font->Advance(g) / c.space.sx);
  });
}

BOOL AbcWidths(HDC h, UINT first, UINT last, ABC* abc, bool ansi) {
  if (!abc) return FALSE;
  std::vector<GlyphShape::Point> pts;
  std::vector<int> sizes;
  std::vector<PointD> flat;
  return ForEachChar(h, first, last, ansi, [&](FontCall& c, const GlyphRef& g, UINT i) {
    int advance = c.font->Advance(g);
    ABC r{0, 0, advance};
    flat.clear();
    if (c.font->Outline(g, &pts, &sizes)) {
      size_t at = 0;
      for (int n : sizes) {
        FlattenContour(pts.data() + at, n, 0.01, &flat);
        at += size_t(n);
      }
    }
    if (!flat.empty()) {
      double lo = flat[0].x, hi = flat[0].x;
      for (const PointD& p : flat) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
      int a = int(std::floor(lo)), b = int(std::ceil(hi)) - a;
      r = {a, UINT(std::max(b, 0)), advance - a - b};
    }
    double sx = c.space.sx;
    int a = RoundHalfUp(r.abcA / sx), b = RoundHalfUp(int(r.abcB) / sx);
    abc[i] = {a, UINT(b), RoundHalfUp(advance / sx) - a - b};
  });
}

}  // namespace

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf = LogFontOf<LOGFONTW>(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                 outPrecision, clipPrecision, quality, pitchAndFamily);
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

BOOL GetTextMetricsW(HDC h, TEXTMETRICW* tm) {
  FontCall c;
  if (!tm || !c.Begin(h)) return FALSE;
  *tm = MetricsOf(*c.font, c.space, c.dc->dpiX, c.dc->dpiY);
  return TRUE;
}

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* tm) {
  TEXTMETRICW w;
  if (!tm || !GetTextMetricsW(h, &w)) return FALSE;
  *tm = NarrowMetrics(w);
  return TRUE;
}

int GetTextFaceW(HDC h, int count, LPWSTR buffer) {
  FontCall c;
  if (!c.Begin(h)) return 0;
  const std::u16string& name = c.font->faceName;
  if (!buffer) return int(name.size()) + 1;
  if (count <= 0) return 0;
  CopyWide(name, buffer, size_t(count));
  return int(std::min<size_t>(name.size(), size_t(count) - 1)) + 1;
}

int GetTextFaceA(HDC h, int count, LPSTR buffer) {
  FontCall c;
  if (!c.Begin(h)) return 0;
  std::string name = lumen::Utf16ToUtf8(c.font->faceName);
  if (!buffer) return int(name.size()) + 1;
  if (count <= 0) return 0;
  CopyNarrow(c.font->faceName, buffer, size_t(count));
  return int(std::strlen(buffer)) + 1;
}

int GetTextCharset(HDC h) {
  FontCall c;
  return c.Begin(h) ? c.font->charSet : DEFAULT_CHARSET;
}

BOOL GetCharWidth32A(HDC h, UINT first, UINT last, LPINT widths) { return CharWidths(h, first, last, widths, true); }
BOOL GetCharWidth32W(HDC h, UINT first, UINT last, LPINT widths) { return CharWidths(h, first, last, widths, false); }
BOOL GetCharWidthA(HDC h, UINT first, UINT last, LPINT widths) { return CharWidths(h, first, last, widths, true); }
BOOL GetCharWidthW(HDC h, UINT first, UINT last, LPINT widths) { return CharWidths(h, first, last, widths, false); }
BOOL GetCharABCWidthsA(HDC h, UINT first, UINT last, ABC* abc) { return AbcWidths(h, first, last, abc, true); }
BOOL GetCharABCWidthsW(HDC h, UINT first, UINT last, ABC* abc) { return AbcWidths(h, first, last, abc, false); }

DWORD GetFontData(HDC h, DWORD table, DWORD offset, LPVOID buffer, DWORD size) {
  FontCall c;
  if (!c.Begin(h)) return GDI_ERROR;
  // The caller's tag has its first letter in the low byte; FreeType's in the high one. 'ttcf' asks
  // for the whole collection file, as 0 does.
  uint32_t tag = (table & 0xFF) << 24 | (table >> 8 & 0xFF) << 16 | (table >> 16 & 0xFF) << 8 | (table >> 24);
  if (table == 0x66637474u) tag = 0;
  FontFace* face = c.font->face.get();
  size_t length = 0;
  if (!face->TableSize(tag, &length) || offset > length) return GDI_ERROR;
  size_t available = length - offset;
  if (!buffer || size == 0) return DWORD(std::min<size_t>(available, 0xFFFFFFFEu));
  size_t n = std::min<size_t>(available, size);
  if (!face->ReadTable(tag, offset, buffer, n)) return GDI_ERROR;
  return DWORD(n);
}

// --- Enumeration ---

namespace {

struct Style {
  const char16_t* name;
  LONG weight;
  bool italic;
  DWORD flags;
};
const Style kStyles[] = {
    {u"Regular", FW_NORMAL, false, NTM_REGULAR},
    {u"Italic", FW_NORMAL, true, NTM_ITALIC},
    {u"Bold", FW_BOLD, false, NTM_BOLD},
    {u"Bold Italic", FW_BOLD, true, NTM_BOLD | NTM_ITALIC},
};

struct Script {
  BYTE charSet;
  const char16_t* name;
};
const Script kScripts[] = {
    {ANSI_CHARSET, u"Western"},     {EASTEUROPE_CHARSET, u"Central European"}, {RUSSIAN_CHARSET, u"Cyrillic"},
    {GREEK_CHARSET, u"Greek"},      {TURKISH_CHARSET, u"Turkish"},            {HEBREW_CHARSET, u"Hebrew"},
    {ARABIC_CHARSET, u"Arabic"},    {BALTIC_CHARSET, u"Baltic"},              {VIETNAMESE_CHARSET, u"Vietnamese"},
    {THAI_CHARSET, u"Thai"},        {SHIFTJIS_CHARSET, u"Japanese"},           {GB2312_CHARSET, u"CHINESE_GB2312"},
    {HANGUL_CHARSET, u"Hangul"},    {CHINESEBIG5_CHARSET, u"CHINESE_BIG5"},    {SYMBOL_CHARSET, u"Symbol"},
    {OEM_CHARSET, u"OEM/DOS"},
};

// The families to enumerate: the Windows faces we stand in for, then the installed families.
std::vector<std::u16string> Families() {
  std::vector<std::u16string> out = WindowsFaceNames();
  auto lower = [](std::u16string s) {
    for (char16_t& ch : s)
      if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch - u'A' + u'a');
    return s;
  };
  std::vector<std::u16string> seen;
  for (const auto& n : out) seen.push_back(lower(n));
  for (const std::string& f : InstalledFamilies()) {
    std::u16string w = lumen::Utf8ToUtf16(f);
    if (std::find(seen.begin(), seen.end(), lower(w)) != seen.end()) continue;
    seen.push_back(lower(w));
    out.push_back(w);
  }
  return out;
}

// Whether a realised face offers a character set's characters.
bool Covers(const FontInstance& font, BYTE cs) {
  FontFace& face = *font.face;
  switch (cs) {
    case ANSI_CHARSET: return face.GlyphIndex('A') != 0;
    case SYMBOL_CHARSET: return face.symbolCmap;
    case OEM_CHARSET: return face.GlyphIndex(0x2591) != 0;  // the shade blocks of the DOS page
    default: break;
  }
  char32_t sample;
  switch (cs) {
    case SHIFTJIS_CHARSET: sample = 0x3042; break;
    case HANGUL_CHARSET: sample = 0xAC00; break;
    case GB2312_CHARSET:
    case CHINESEBIG5_CHARSET: sample = 0x4E2D; break;
    case GREEK_CHARSET: sample = 0x03A9; break;
    case RUSSIAN_CHARSET: sample = 0x0416; break;
    case HEBREW_CHARSET: sample = 0x05D0; break;
    case ARABIC_CHARSET: sample = 0x0627; break;
    case THAI_CHARSET: sample = 0x0E01; break;
    case TURKISH_CHARSET: sample = 0x011F; break;
    case BALTIC_CHARSET: sample = 0x0172; break;
    case EASTEUROPE_CHARSET: sample = 0x0151; break;
    case VIETNAMESE_CHARSET: sample = 0x01B0; break;
    default: return false;
  }
  return face.GlyphIndex(sample) != 0;
}

struct EnumRecord {
  ENUMLOGFONTEXW elf{};
  NEWTEXTMETRICEXW ntm{};
};

// Calls `report` for each face, style and character set asked for; stops when it returns 0.
template <class Emit>
int Enumerate(DC* dc, const std::u16string& family, BYTE charSet, bool perCharset, Emit&& report) {
  std::vector<std::u16string> names;
  if (family.empty()) {
    names = Families();
  } else {
    FaceKind kind;
    std::u16string canonical;
    if (MapWindowsFace(family, &kind, &canonical)) {
      names.push_back(canonical);
    } else {
      for (const std::u16string& f : Families()) {
        std::string a = lumen::Utf16ToUtf8(f), b = lumen::Utf16ToUtf8(family);
        if (a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0) names.push_back(f);
      }
    }
  }
  int result = 1;
  for (const std::u16string& name : names) {
    for (const Style& style : kStyles) {
      // Without a family every family is named once, by its upright style; with one, each style the
      // family has a face of its own for.
      if (family.empty() && &style != &kStyles[0]) break;
      LOGFONTW lf{};
      lf.lfHeight = 16;
      lf.lfWeight = style.weight;
      lf.lfItalic = style.italic;
      lf.lfCharSet = DEFAULT_CHARSET;
      CopyWide(name, lf.lfFaceName, LF_FACESIZE);
      auto font = RealizeLogFont(lf, 1, 1, dc->dpiY, false);
      if (!font) continue;
      if (font->faceName != name || !font->exact) continue;  // not installed: only a fallback stands in
      if (&style != &kStyles[0] && (font->boldUnits != 0 || font->synthItalic)) continue;
      for (const Script& script : kScripts) {
        if (charSet != DEFAULT_CHARSET && script.charSet != charSet) continue;
        if (!Covers(*font, script.charSet)) continue;
        EnumRecord r;
        LOGFONTW& out = r.elf.elfLogFont;
        TEXTMETRICW tm = MetricsOf(*font, TextSpace{}, dc->dpiX, dc->dpiY);
        tm.tmCharSet = script.charSet;
        out.lfHeight = tm.tmHeight;
        out.lfWidth = tm.tmAveCharWidth;
        out.lfWeight = tm.tmWeight;
        out.lfItalic = style.italic;
        out.lfCharSet = script.charSet;
        out.lfOutPrecision = OUT_STROKE_PRECIS;
        out.lfClipPrecision = CLIP_STROKE_PRECIS;
        out.lfQuality = DRAFT_QUALITY;
        out.lfPitchAndFamily = BYTE(font->family | (font->family == FF_MODERN ? FIXED_PITCH : VARIABLE_PITCH));
        CopyWide(name, out.lfFaceName, LF_FACESIZE);
        std::u16string full = name;
        if (&style != &kStyles[0]) {
          full.push_back(u' ');
          full.append(style.name);
        }
        CopyWide(full, r.elf.elfFullName, LF_FULLFACESIZE);
        CopyWide(style.name, r.elf.elfStyle, LF_FACESIZE);
        CopyWide(script.name, r.elf.elfScript, LF_FACESIZE);
        std::memcpy(&r.ntm.ntmTm, &tm, sizeof tm);
        r.ntm.ntmTm.ntmFlags = style.flags;
        r.ntm.ntmTm.ntmSizeEM = UINT(font->face->unitsPerEm);
        r.ntm.ntmTm.ntmCellHeight = UINT(font->face->winAscent + font->face->winDescent);
        r.ntm.ntmTm.ntmAvgWidth = UINT(font->face->avgCharWidth);
        std::copy_n(font->face->unicodeRange, 4, r.ntm.ntmFontSig.fsUsb);
        std::copy_n(font->face->codePageRange, 2, r.ntm.ntmFontSig.fsCsb);
        result = report(r);
        if (result == 0) return 0;
        if (!perCharset) break;
      }
    }
  }
  return result;
}

struct EnumRecordA {
  ENUMLOGFONTEXA elf{};
  NEWTEXTMETRICEXA ntm{};
};

EnumRecordA Narrow(const EnumRecord& w) {
  EnumRecordA a;
  std::memcpy(&a.elf.elfLogFont, &w.elf.elfLogFont, offsetof(LOGFONTA, lfFaceName));
  CopyNarrow(FaceOfLogFont(w.elf.elfLogFont.lfFaceName), a.elf.elfLogFont.lfFaceName, LF_FACESIZE);
  CopyNarrow(FaceOfLogFont(w.elf.elfFullName), reinterpret_cast<char*>(a.elf.elfFullName), LF_FULLFACESIZE);
  CopyNarrow(FaceOfLogFont(w.elf.elfStyle), reinterpret_cast<char*>(a.elf.elfStyle), LF_FACESIZE);
  CopyNarrow(FaceOfLogFont(w.elf.elfScript), reinterpret_cast<char*>(a.elf.elfScript), LF_FACESIZE);
  TEXTMETRICW tw;
  std::memcpy(&tw, &w.ntm.ntmTm, sizeof tw);
  TEXTMETRICA ta = NarrowMetrics(tw);
  std::memcpy(&a.ntm.ntmTm, &ta, sizeof ta);
  a.ntm.ntmTm.ntmFlags = w.ntm.ntmTm.ntmFlags;
  a.ntm.ntmTm.ntmSizeEM = w.ntm.ntmTm.ntmSizeEM;
  a.ntm.ntmTm.ntmCellHeight = w.ntm.ntmTm.ntmCellHeight;
  a.ntm.ntmTm.ntmAvgWidth = w.ntm.ntmTm.ntmAvgWidth;
  a.ntm.ntmFontSig = w.ntm.ntmFontSig;
  return a;
}

int EnumW(HDC h, const std::u16string& family, BYTE charSet, bool perCharset, FONTENUMPROCW proc, LPARAM data) {
  std::lock_guard lock(FontLock());
  DC* dc = FindDC(h);
  if (!dc || !proc) return 0;
  return Enumerate(dc, family, charSet, perCharset, [&](const EnumRecord& r) {
    return proc(&r.elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&r.ntm), TRUETYPE_FONTTYPE, data);
  });
}

int EnumA(HDC h, const std::u16string& family, BYTE charSet, bool perCharset, FONTENUMPROCA proc, LPARAM data) {
  std::lock_guard lock(FontLock());
  DC* dc = FindDC(h);
  if (!dc || !proc) return 0;
  return Enumerate(dc, family, charSet, perCharset, [&](const EnumRecord& r) {
    EnumRecordA a = Narrow(r);
    return proc(&a.elf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&a.ntm), TRUETYPE_FONTTYPE, data);
  });
}

std::u16string NarrowFace(const char* name) {
  if (!name) return {};
  return lumen::Utf8ToUtf16(std::string_view(name, strnlen(name, LF_FACESIZE - 1)));
}

}  // namespace

int EnumFontFamiliesW(HDC h, LPCWSTR family, FONTENUMPROCW proc, LPARAM data) {
  std::u16string name = family ? std::u16string(family, std::min<size_t>(lumen::Utf16Length(family), LF_FACESIZE - 1))
                               : std::u16string();
  return EnumW(h, name, DEFAULT_CHARSET, false, proc, data);
}

int EnumFontFamiliesA(HDC h, LPCSTR family, FONTENUMPROCA proc, LPARAM data) {
  return EnumA(h, NarrowFace(family), DEFAULT_CHARSET, false, proc, data);
}

int EnumFontFamiliesExW(HDC h, const LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD flags) {
  if (!font) return 0;
  return EnumW(h, FaceOfLogFont(font->lfFaceName), font->lfCharSet, true, proc, data);
}

int EnumFontFamiliesExA(HDC h, const LOGFONTA* font, FONTENUMPROCA proc, LPARAM data, DWORD flags) {
  if (!font) return 0;
  return EnumA(h, NarrowFace(font->lfFaceName), font->lfCharSet, true, proc, data);
}
