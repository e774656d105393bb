// The families that stand for Windows faces: the table of Windows face names and the kinds of face
// they are, and the files fontconfig finds for a family.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "gdi/font_families.h"
#include "kernel/ascii_text.h"
#include "kernel/unicode.h"

namespace lumen::gdi {

namespace {

// A row gives a Windows face name and the kind that stands in for it. MapWindowsFace scans the
// rows in order and takes the first match, and WindowsFaceNames returns them in the same order, so
// moving a row changes what is enumerated. The spelling stored here is also the one reported back
// as the canonical name.
struct FaceEntry {
  const char16_t* name;
  FaceKind kind;
};

// Windows faces and the kind of face that stands in for each. The Latin faces map to the
// metric-compatible Liberation faces, every CJK face to one CJK face (its monospaced cut for the
// fixed-pitch faces).
const FaceEntry kFaces[] = {
    {u"Arial", FaceKind::kSans},
    {u"Times New Roman", FaceKind::kSerif},
    {u"Courier New", FaceKind::kMono},
    {u"MS Sans Serif", FaceKind::kSans},
    {u"Microsoft Sans Serif", FaceKind::kSans},
    {u"MS Shell Dlg", FaceKind::kSans},
    {u"MS Shell Dlg 2", FaceKind::kSans},
    {u"Tahoma", FaceKind::kSans},
    {u"Verdana", FaceKind::kSans},
    {u"Helvetica", FaceKind::kSans},
    {u"Segoe UI", FaceKind::kSans},
    {u"Calibri", FaceKind::kSans},
    {u"Arial Unicode MS", FaceKind::kSans},
    {u"Lucida Sans Unicode", FaceKind::kSans},
    {u"System", FaceKind::kSans},
    {u"Small Fonts", FaceKind::kSans},
    {u"Times", FaceKind::kSerif},
    {u"MS Serif", FaceKind::kSerif},
    {u"Georgia", FaceKind::kSerif},
    {u"Cambria", FaceKind::kSerif},
    {u"Book Antiqua", FaceKind::kSerif},
    {u"Palatino Linotype", FaceKind::kSerif},
    {u"Garamond", FaceKind::kSerif},
    {u"Courier", FaceKind::kMono},
    {u"Lucida Console", FaceKind::kMono},
    {u"Consolas", FaceKind::kMono},
    {u"Fixedsys", FaceKind::kMono},
    {u"Terminal", FaceKind::kMono},
    {u"MS Gothic", FaceKind::kCjkMono},
    {u"MS PGothic", FaceKind::kCjk},
    {u"MS UI Gothic", FaceKind::kCjk},
    {u"MS Mincho", FaceKind::kCjkMono},
    {u"MS PMincho", FaceKind::kCjk},
    {u"Meiryo", FaceKind::kCjk},
    {u"SimSun", FaceKind::kCjk},
    {u"NSimSun", FaceKind::kCjkMono},
    {u"SimHei", FaceKind::kCjk},
    {u"Microsoft YaHei", FaceKind::kCjk},
    {u"MingLiU", FaceKind::kCjkMono},
    {u"PMingLiU", FaceKind::kCjk},
    {u"Microsoft JhengHei", FaceKind::kCjk},
    {u"Gulim", FaceKind::kCjk},
    {u"GulimChe", FaceKind::kCjkMono},
    {u"Dotum", FaceKind::kCjk},
    {u"DotumChe", FaceKind::kCjkMono},
    {u"Batang", FaceKind::kCjk},
    {u"BatangChe", FaceKind::kCjkMono},
    {u"Malgun Gothic", FaceKind::kCjk},
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", FaceKind::kCjkMono},               // MS Gothic
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", FaceKind::kCjk},             // MS PGothic
    {u"\uFF2D\uFF33 \u660E\u671D", FaceKind::kCjkMono},                          // MS Mincho
    {u"\uFF2D\uFF33 \uFF30\u660E\u671D", FaceKind::kCjk},                        // MS PMincho
    {u"\u5B8B\u4F53", FaceKind::kCjk},                                           // SimSun
    {u"\u65B0\u5B8B\u4F53", FaceKind::kCjkMono},                                 // NSimSun
    {u"\u9ED1\u4F53", FaceKind::kCjk},                                           // SimHei
    {u"\u7D30\u660E\u9AD4", FaceKind::kCjkMono},                                 // MingLiU
    {u"\u65B0\u7D30\u660E\u9AD4", FaceKind::kCjk},                               // PMingLiU
    {u"\uAD74\uB9BC", FaceKind::kCjk},                                           // Gulim
    {u"\uAD74\uB9BC\uCCB4", FaceKind::kCjkMono},                                 // GulimChe
    {u"\uB3CB\uC6C0", FaceKind::kCjk},                                           // Dotum
    {u"\uBC14\uD0D5", FaceKind::kCjk},                                           // Batang
};

// Folds A to Z only, independent of locale. CJK and full-width names pass through unchanged, so
// those table rows match only when the characters are identical.
std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return out;
}

}  // namespace

// The Debian family each kind stands for, and the generic name fontconfig falls back on.
const char* TargetFamily(FaceKind kind) {
  // OpenFamily looks these names up with `exact` set, so they have to equal a family name that
  // fontconfig reports, apart from ASCII case. The return after the switch covers a value outside
  // the enumeration.
  switch (kind) {
    case FaceKind::kSans: return "Liberation Sans";
    case FaceKind::kSerif: return "Liberation Serif";
    case FaceKind::kMono: return "Liberation Mono";
    case FaceKind::kCjk: return "WenQuanYi Micro Hei";
    case FaceKind::kCjkMono: return "WenQuanYi Micro Hei Mono";
  }
  return "Liberation Sans";
}
const char* GenericFamily(FaceKind kind) {
  // There is no generic name for CJK: kCjk shares "sans-serif" with kSans, and kCjkMono shares
  // "monospace" with kMono. OpenFamily asks for these without `exact`, as its last resort.
  switch (kind) {
    case FaceKind::kSerif: return "serif";
    case FaceKind::kMono:
    case FaceKind::kCjkMono: return "monospace";
    default: return "sans-serif";
  }
}

bool IsCjkCharset(BYTE cs) {
  return cs == SHIFTJIS_CHARSET || cs == HANGUL_CHARSET || cs == JOHAB_CHARSET || cs == GB2312_CHARSET ||
         cs == CHINESEBIG5_CHARSET;
}
bool IsCjkKind(FaceKind kind) { return kind == FaceKind::kCjk || kind == FaceKind::kCjkMono; }

// The Windows face that a kind stands in for when the caller named none (or one we do not have).
std::u16string CanonicalName(FaceKind kind, BYTE charSet) {
  // Only the CJK kinds depend on the character set. The first switch returns for the Latin kinds,
  // so kSans gives "Arial" whatever `charSet` is, while kCjkMono gives "NSimSun" for GB2312 and
  // "MS Gothic" for Shift-JIS or a set with no case below.
  bool mono = kind == FaceKind::kCjkMono;
  switch (kind) {
    case FaceKind::kSans: return u"Arial";
    case FaceKind::kSerif: return u"Times New Roman";
    case FaceKind::kMono: return u"Courier New";
    default: break;
  }
  switch (charSet) {
    case GB2312_CHARSET: return mono ? u"NSimSun" : u"SimSun";
    case CHINESEBIG5_CHARSET: return mono ? u"MingLiU" : u"PMingLiU";
    case HANGUL_CHARSET:
    case JOHAB_CHARSET: return mono ? u"GulimChe" : u"Gulim";
    default: return mono ? u"MS Gothic" : u"MS PGothic";
  }
}

FaceKind KindFor(const LOGFONTW& lf) {
  // The low two bits hold the pitch and the high four the family. The order of the tests decides
  // conflicts: a CJK character set beats everything, then fixed pitch beats the family. So
  // FIXED_PITCH with FF_ROMAN gives kMono, and FF_ROMAN with a CJK set gives kCjk.
  int pitch = lf.lfPitchAndFamily & 0x03, family = lf.lfPitchAndFamily & 0xF0;
  bool fixed = pitch == FIXED_PITCH || family == FF_MODERN;
  if (IsCjkCharset(lf.lfCharSet)) return fixed ? FaceKind::kCjkMono : FaceKind::kCjk;
  if (fixed) return FaceKind::kMono;
  if (family == FF_ROMAN) return FaceKind::kSerif;
  return FaceKind::kSans;
}

// A character every face covering a character set has.
char32_t SampleOf(BYTE cs) {
  // ChooseFace takes a missing sample as proof that the face does not serve the set. The samples
  // of the named sets lie above U+00FF, so a face with only Latin-1 characters fails them. GB2312
  // and Big5 share one sample, so this test cannot tell simplified from traditional faces.
  switch (cs) {
    case SHIFTJIS_CHARSET: return 0x3042;  // hiragana a
    case HANGUL_CHARSET:
    case JOHAB_CHARSET: return 0xAC00;
    case GB2312_CHARSET:
    case CHINESEBIG5_CHARSET: return 0x4E2D;
    case GREEK_CHARSET: return 0x03A9;
    case RUSSIAN_CHARSET: return 0x0416;
    case HEBREW_CHARSET: return 0x05D0;
    case ARABIC_CHARSET: return 0x0627;
    case THAI_CHARSET: return 0x0E01;
    case TURKISH_CHARSET: return 0x011F;
    case BALTIC_CHARSET: return 0x0172;
    case EASTEUROPE_CHARSET: return 0x0151;
    case VIETNAMESE_CHARSET: return 0x01B0;
    default: return 'A';
  }
}

// Either output pointer may be null. On a miss neither output is written, and callers rely on
// that: they preset `kind` and go on using it when the name is unknown.
bool MapWindowsFace(std::u16string_view name, FaceKind* kind, std::u16string* canonical) {
  std::u16string key = Lower(name);
  for (const FaceEntry& e : kFaces) {
    if (Lower(e.name) == key) {
      if (kind) *kind = e.kind;
      if (canonical) *canonical = e.name;
      return true;
    }
  }
  return false;
}

std::string InstalledFamilyForFace(const std::string& windowsFace) {
  FaceKind kind = FaceKind::kSans;
  if (!MapWindowsFace(Utf8ToUtf16(windowsFace), &kind, nullptr)) return windowsFace.empty() ? TargetFamily(kind) : windowsFace;
  return TargetFamily(kind);
}

std::vector<std::u16string> WindowsFaceNames() {
  std::vector<std::u16string> names;
  for (const FaceEntry& e : kFaces) names.push_back(e.name);
  return names;
}

// --- fontconfig ---

namespace {

FcConfig* Config() {
  // Loaded once, on the first call, and kept for the life of the process. A failed load is kept as
  // well, so callers test for null.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

}  // namespace

// The file of a family in the closest style; with `exact` the family must be the one asked for
// (fontconfig otherwise answers with a substitute of its own choosing).
FcFound FindFamily(const std::string& family, int weight, bool italic, bool exact) {
  // RealizeLogFont already holds this lock when it gets here, which works because the mutex is
  // recursive. The lock also guards the static cache below.
  std::lock_guard lock(FontLock());
  // Keyed by everything that affects the match. Misses are stored too, so a family that was not
  // found is not searched for again, and entries are never dropped.
  static std::map<std::tuple<std::string, int, bool, bool>, FcFound> cache;
  auto key = std::make_tuple(family, weight, italic, exact);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  FcFound found;
  FcConfig* config = Config();
  FcPattern* pattern = config ? FcPatternCreate() : nullptr;
  if (pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // fontconfig has its own weight scale, so the OpenType weight is converted: 400 becomes 80 and
    // 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions, first the configured
    // rules and then the defaults for whatever is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      FcChar8* name = nullptr;
      int index = 0;
      FcBool outline = FcFalse;
      // FcFontMatch answers with its nearest font even when the family does not exist, so an exact
      // request counts as failed until one of the names below agrees.
      bool familyOk = !exact;
      // A font can carry several family names, for example in different languages. The first is
      // kept by default, and a name equal to the requested one replaces it, in the font's spelling
      // rather than the caller's.
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (i == 0) found.family = reinterpret_cast<const char*>(name);
        if (EqualsAsciiNoCase(reinterpret_cast<const char*>(name), family)) {
          familyOk = true;
          found.family = reinterpret_cast<const char*>(name);
        }
      }
      // Outline and scalable were only preferences in the match, so the result is checked for an
      // outline here. `file` points into `match`, so it is copied before the pattern is destroyed.
      if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetBool(match, FC_OUTLINE, 0, &outline) == FcResultMatch && outline) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        found.path = reinterpret_cast<const char*>(file);
        // An index of 0x20001 becomes face 1.
        found.index = index & 0xFFFF;  // the high bits name variable-font instances
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  // The family was filled in before the file was accepted. Clearing it keeps the rule that an
  // empty path means nothing was found.
  if (found.path.empty()) found.family.clear();
  cache.emplace(key, found);
  return found;
}

std::vector<std::string> InstalledFamilies() {
  std::lock_guard lock(FontLock());
  std::vector<std::string> families;
  FcConfig* config = Config();
  if (!config) return families;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Only the family is requested, as no other property of the fonts is read.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
      std::string family(reinterpret_cast<const char*>(name));
      // Names that differ only in ASCII case count as one family, and the spelling met first
      // stays. A font without a family name has already been skipped.
      if (std::none_of(families.begin(), families.end(), [&](const std::string& f) { return EqualsAsciiNoCase(f, family); }))
        families.push_back(family);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // Sorts by byte value, so capitals come before small letters.
  std::sort(families.begin(), families.end());
  return families;
}

}  // namespace lumen::gdi
