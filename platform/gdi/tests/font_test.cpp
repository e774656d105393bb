// Fonts: face mapping, metrics, widths, raw tables and enumeration, against the font files as
// fontconfig finds them and their tables as fontTools reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "font_oracle.h"
#include "gdi/font_face.h"
#include "gdi_test_util.h"
#include "kernel/unicode.h"
#include "testing/test_support.h"

namespace lumen::gdi::test {
namespace {


TEST(TextMetrics, AgreeWithTheFacesOwnOs2AndHheaTables) {
  // A negative height is the em; a positive one the cell (Windows ascent + descent). External leading
  // is the hhea line gap less what the Windows cell adds to the hhea cell.
  struct Case {
    const char16_t* face;
    const char* file;
    LONG height;
  } cases[] = {{u"Arial", "Liberation Sans", -12},       {u"Arial", "Liberation Sans", 12},
               {u"Arial", "Liberation Sans", -33},       {u"Times New Roman", "Liberation Serif", -16},
               {u"Times New Roman", "Liberation Serif", 20}, {u"Courier New", "Liberation Mono", -13}};
  ScopedScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file << " " << c.height);
    std::string xml = Ttx(FontFile(c.file), "head hhea OS/2");
    double U = XmlInt(xml, "unitsPerEm"), A = XmlInt(xml, "usWinAscent"), D = XmlInt(xml, "usWinDescent");
    double hA = XmlInt(xml, "ascent"), hD = XmlInt(xml, "descent"), gap = XmlInt(xml, "lineGap");
    double em = c.height < 0 ? -c.height : c.height * U / (A + D);
    int ascent = c.height < 0 ? Round(A * em / U) : Round(c.height * A / (A + D));
    int descent = c.height < 0 ? Round(D * em / U) : c.height - ascent;

    FontScope font(screen.dc, c.face, c.height);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(screen.dc, &tm));
    EXPECT_EQ(tm.tmAscent, ascent);
    EXPECT_EQ(tm.tmDescent, descent);
    EXPECT_EQ(tm.tmHeight, ascent + descent);
    if (c.height > 0) {
      EXPECT_EQ(tm.tmHeight, c.height);
    }
    EXPECT_EQ(tm.tmInternalLeading, ascent + descent - Round(em));
    EXPECT_EQ(tm.tmExternalLeading, std::max(0, Round((gap - ((A + D) - (hA - hD))) * em / U)));
    EXPECT_EQ(tm.tmAveCharWidth, Round(XmlInt(xml, "xAvgCharWidth") * em / U));
    EXPECT_EQ(tm.tmMaxCharWidth, Round(XmlInt(xml, "advanceWidthMax") * em / U));
    EXPECT_EQ(tm.tmWeight, XmlInt(xml, "usWeightClass"));
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    EXPECT_EQ(tm.tmOverhang, 0);
    EXPECT_EQ(tm.tmDigitizedAspectY, GetDeviceCaps(screen.dc, LOGPIXELSY));
    bool mono = std::strcmp(c.file, "Liberation Mono") == 0;
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, mono ? FF_MODERN : std::strcmp(c.file, "Liberation Serif") == 0 ? FF_ROMAN : FF_SWISS);
    EXPECT_EQ(tm.tmPitchAndFamily & 0x0F, TMPF_TRUETYPE | TMPF_VECTOR | (mono ? 0 : TMPF_FIXED_PITCH));
  }
  // Worked by hand for Arial at -12 (Liberation Sans: em 2048, Windows ascent 1854, descent 434):
  // 1854 * 12 / 2048 = 10.86 and 434 * 12 / 2048 = 2.54.
  FontScope arial(screen.dc, u"Arial", -12);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(screen.dc, &tm));
  EXPECT_EQ(tm.tmAscent, 11);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmInternalLeading, 2);
}

TEST(TextMetrics, FollowTheMappingModeAndTheWidth) {
  // Heights are logical units: at twice the scale the device em doubles and the logical values stay.
  Canvas canvas(8, 8);
  HDC dc = canvas.dc();
  TEXTMETRICW plain{}, scaled{}, wide{};
  {
    FontScope font(dc, u"Arial", -40);
    GetTextMetricsW(dc, &plain);
  }
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  {
    FontScope font(dc, u"Arial", -20);
    GetTextMetricsW(dc, &scaled);
  }
  // Device values converted to logical units and rounded.
  EXPECT_EQ(scaled.tmAscent, Round(plain.tmAscent / 2.0));
  EXPECT_EQ(scaled.tmDescent, Round(plain.tmDescent / 2.0));
  EXPECT_EQ(scaled.tmHeight, scaled.tmAscent + scaled.tmDescent);
  EXPECT_EQ(scaled.tmAveCharWidth, Round(plain.tmAveCharWidth / 2.0));
  SetMapMode(dc, MM_TEXT);
  LOGFONTW lf = Font(u"Arial", -40);
  lf.lfWidth = 2 * plain.tmAveCharWidth;  // the average width asked for stretches the glyphs
  FontScope font(dc, lf);
  GetTextMetricsW(dc, &wide);
  EXPECT_EQ(wide.tmAveCharWidth, lf.lfWidth);
  EXPECT_EQ(wide.tmHeight, plain.tmHeight);
  INT a = 0;
  ASSERT_TRUE(GetCharWidth32W(dc, 'M', 'M', &a));
  FontScope normal(dc, u"Arial", -40);
  INT b = 0;
  GetCharWidth32W(dc, 'M', 'M', &b);
  EXPECT_NEAR(a, 2 * b, 1);
}

// Which file stands behind a face: the whole-file size GetFontData reports against the file fc-match
// names, and the face name GetTextFace reports.
TEST(FontCall, HoldsTheDcItsRealisedFontAndTheTextSpace) {
  FontCall none;
  EXPECT_FALSE(none.Begin(nullptr));
  EXPECT_EQ(none.dc, nullptr);

  // The text space of a DC that maps one logical unit onto two pixels.
  Canvas canvas(8, 8);
  HDC dc = canvas.dc();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  FontScope font(dc, u"Arial", -20);
  FontCall call;
  ASSERT_TRUE(call.Begin(dc));
  ASSERT_NE(call.dc, nullptr);
  ASSERT_NE(call.font, nullptr);
  EXPECT_DOUBLE_EQ(call.space.sx, 2.0);
  EXPECT_DOUBLE_EQ(call.space.sy, 2.0);
  EXPECT_EQ(call.font->faceName, u"Arial");
}

TEST(FontMapping, WindowsFacesMapToMetricCompatibleFiles) {
  struct Case {
    const char16_t* face;
    LONG weight;
    BYTE charSet;
    BYTE pitchAndFamily;
    const char* pattern;
    const char* textFace;
  } cases[] = {
      {u"Arial", FW_NORMAL, DEFAULT_CHARSET, 0, "Liberation Sans", "Arial"},
      {u"arial", FW_BOLD, ANSI_CHARSET, 0, "Liberation Sans:bold", "Arial"},
      {u"MS Sans Serif", FW_NORMAL, DEFAULT_CHARSET, 0, "Liberation Sans", "MS Sans Serif"},
      {u"Tahoma", FW_NORMAL, DEFAULT_CHARSET, 0, "Liberation Sans", "Tahoma"},
      {u"Times New Roman", FW_NORMAL, DEFAULT_CHARSET, 0, "Liberation Serif", "Times New Roman"},
      {u"Courier New", FW_NORMAL, DEFAULT_CHARSET, 0, "Liberation Mono", "Courier New"},
      {u"MS Gothic", FW_NORMAL, SHIFTJIS_CHARSET, 0, "WenQuanYi Micro Hei Mono", "MS Gothic"},
      {u"SimSun", FW_NORMAL, GB2312_CHARSET, 0, "WenQuanYi Micro Hei", "SimSun"},
      {u"", FW_NORMAL, DEFAULT_CHARSET, 0, "Liberation Sans", "Arial"},
      {u"", FW_NORMAL, DEFAULT_CHARSET, FF_ROMAN | VARIABLE_PITCH, "Liberation Serif", "Times New Roman"},
      {u"", FW_NORMAL, DEFAULT_CHARSET, FIXED_PITCH, "Liberation Mono", "Courier New"},
      {u"No Such Face Anywhere", FW_NORMAL, DEFAULT_CHARSET, 0, "Liberation Sans", "Arial"},
      {u"Liberation Serif", FW_NORMAL, DEFAULT_CHARSET, 0, "Liberation Serif", "Liberation Serif"},  // installed
      // The character set outranks the name: Arial has no kana, the CJK face has.
      {u"Arial", FW_NORMAL, SHIFTJIS_CHARSET, 0, "WenQuanYi Micro Hei", "MS PGothic"},
  };
  ScopedScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << lumen::Utf16ToUtf8(c.face) << " -> " << c.pattern);
    LOGFONTW lf = Font(c.face, -16, c.weight, c.charSet);
    lf.lfPitchAndFamily = c.pitchAndFamily;
    FontScope font(screen.dc, lf);
    std::string file = FontFile(c.pattern);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(GetFontData(screen.dc, 0, 0, nullptr, 0), DWORD(std::filesystem::file_size(file)));
    char name[LF_FACESIZE];
    EXPECT_EQ(GetTextFaceA(screen.dc, LF_FACESIZE, name), int(std::strlen(c.textFace)) + 1);
    EXPECT_STREQ(name, c.textFace);
  }
}

TEST(FontMapping, MissingStylesAndCharactersAreMadeUp) {
  ScopedScreen screen;
  // The CJK face has no bold: it is emboldened, and says so.
  FontScope bold(screen.dc, u"MS Gothic", -16, FW_BOLD, SHIFTJIS_CHARSET);
  TEXTMETRICW tm{};
  GetTextMetricsW(screen.dc, &tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_EQ(GetTextCharset(screen.dc), SHIFTJIS_CHARSET);
  // Characters a Latin face lacks come from the CJK face, as Windows links faces.
  FontScope arial(screen.dc, u"Arial", -16);
  INT width = 0;
  ASSERT_TRUE(GetCharWidth32W(screen.dc, 0x65E5, 0x65E5, &width));  // a CJK ideograph
  EXPECT_GE(width, 14);
}

TEST(CharWidths, AreTheAdvancesAndBearingsOfHmtxAndGlyf) {
  // At an em of 2048 (the face's own units) a pixel is a font unit: widths are hmtx's exactly, the
  // ABC spacing the glyf bounding box's.
  std::string file = FontFile("Liberation Sans");
  std::string hmtx = Ttx(file, "hmtx glyf");
  ScopedScreen screen;
  FontScope font(screen.dc, u"Arial", -2048);
  for (const char* name : {"A", "H", "O", "o", "g", "W"}) {
    SCOPED_TRACE(name);
    UINT ch = UINT(name[0]);
    INT width = 0;
    ABC abc{};
    ASSERT_TRUE(GetCharWidth32A(screen.dc, ch, ch, &width));
    ASSERT_TRUE(GetCharABCWidthsW(screen.dc, ch, ch, &abc));
    int advance = XmlInt(hmtx, std::string("mtx name=\"") + name + "\"", "width");
    TtGlyph g = GlyfGlyph(hmtx, name);
    EXPECT_EQ(width, advance);
    EXPECT_EQ(abc.abcA, g.xMin);
    EXPECT_EQ(int(abc.abcB), g.xMax - g.xMin);
    EXPECT_EQ(abc.abcA + int(abc.abcB) + abc.abcC, advance);
  }
  // A runs of widths, and the A function's bytes in code page 1252: 0x80 is the euro sign.
  INT run[3], euroA = 0, euroW = 0;
  ASSERT_TRUE(GetCharWidth32A(screen.dc, 'A', 'C', run));
  EXPECT_EQ(run[0], XmlInt(hmtx, "mtx name=\"A\"", "width"));
  EXPECT_EQ(run[2], XmlInt(hmtx, "mtx name=\"C\"", "width"));
  GetCharWidth32A(screen.dc, 0x80, 0x80, &euroA);
  GetCharWidth32W(screen.dc, 0x20AC, 0x20AC, &euroW);
  EXPECT_EQ(euroA, euroW);
  EXPECT_EQ(euroW, XmlInt(hmtx, "mtx name=\"Euro\"", "width"));
  EXPECT_FALSE(GetCharWidth32W(screen.dc, 'B', 'A', run));
}

TEST(GetFontData, ReadsTheFileTables) {
  std::string file = FontFile("Liberation Sans");
  std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string cmap = Shell(python + " -c \"import sys; from fontTools.ttLib import TTFont; "
                                  "sys.stdout.buffer.write(TTFont(sys.argv[1]).reader['cmap'])\" '" + file + "'");
  ASSERT_GT(cmap.size(), 100u);
  ScopedScreen screen;
  FontScope font(screen.dc, u"Arial", -12);
  const DWORD tag = 'c' | 'm' << 8 | 'a' << 16 | DWORD('p') << 24;  // first letter in the low byte
  EXPECT_EQ(GetFontData(screen.dc, tag, 0, nullptr, 0), DWORD(cmap.size()));
  std::string got(cmap.size(), '\0');
  EXPECT_EQ(GetFontData(screen.dc, tag, 0, got.data(), DWORD(got.size())), DWORD(cmap.size()));
  EXPECT_EQ(got, cmap);
  // From an offset, at most the size asked for; past the end or a missing table is an error.
  char part[8];
  EXPECT_EQ(GetFontData(screen.dc, tag, 2, part, 8), 8u);
  EXPECT_EQ(std::string(part, 8), cmap.substr(2, 8));
  EXPECT_EQ(GetFontData(screen.dc, tag, DWORD(cmap.size()) - 3, part, 8), 3u);
  EXPECT_EQ(GetFontData(screen.dc, tag, DWORD(cmap.size()) + 1, part, 8), GDI_ERROR);
  const DWORD missing = 'z' | 'z' << 8 | 'z' << 16 | DWORD('z') << 24;
  EXPECT_EQ(GetFontData(screen.dc, missing, 0, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(nullptr, tag, 0, nullptr, 0), GDI_ERROR);
}

struct Seen {
  std::vector<std::string> faces, styles, scripts;
  std::vector<UINT> sizeEm;
  std::string stopAt;
};

int Collect(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) {
  auto* seen = reinterpret_cast<Seen*>(data);
  auto* elf = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
  auto* ntm = reinterpret_cast<const NEWTEXTMETRICEXA*>(tm);
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  seen->faces.push_back(lf->lfFaceName);
  seen->styles.push_back(reinterpret_cast<const char*>(elf->elfStyle));
  seen->scripts.push_back(reinterpret_cast<const char*>(elf->elfScript));
  seen->sizeEm.push_back(ntm->ntmTm.ntmSizeEM);
  return seen->stopAt == lf->lfFaceName ? 0 : 1;
}

TEST(EnumFontFamilies, NamesTheWindowsFacesAndTheirStyles) {
  ScopedScreen screen;
  Seen all;
  EXPECT_EQ(EnumFontFamiliesA(screen.dc, nullptr, Collect, LPARAM(&all)), 1);
  std::set<std::string> faces(all.faces.begin(), all.faces.end());
  EXPECT_EQ(faces.size(), all.faces.size());  // one call per family
  for (const char* f : {"Arial", "Times New Roman", "Courier New", "Tahoma", "MS Sans Serif", "MS Gothic",
                        "Liberation Sans"})
    EXPECT_TRUE(faces.count(f)) << f;

  // A callback that answers 0 ends the enumeration, and the enumeration answers 0.
  Seen stop;
  stop.stopAt = "Tahoma";
  EXPECT_EQ(EnumFontFamiliesA(screen.dc, nullptr, Collect, LPARAM(&stop)), 0);
  EXPECT_EQ(stop.faces.back(), "Tahoma");

  Seen arial;
  EnumFontFamiliesA(screen.dc, "Arial", Collect, LPARAM(&arial));
  EXPECT_EQ(std::set<std::string>(arial.styles.begin(), arial.styles.end()),
            (std::set<std::string>{"Regular", "Italic", "Bold", "Bold Italic"}));
  for (UINT em : arial.sizeEm) EXPECT_EQ(em, 2048u);

  // Per character set: Liberation Sans has Cyrillic and Greek, no kana; the CJK face has kana.
  LOGFONTA query{};
  query.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(query.lfFaceName, "Arial");
  Seen scripts;
  EnumFontFamiliesExA(screen.dc, &query, Collect, LPARAM(&scripts), 0);
  std::set<std::string> s(scripts.scripts.begin(), scripts.scripts.end());
  EXPECT_TRUE(s.count("Western") && s.count("Cyrillic") && s.count("Greek"));
  EXPECT_FALSE(s.count("Japanese"));
  std::strcpy(query.lfFaceName, "MS Gothic");
  query.lfCharSet = SHIFTJIS_CHARSET;
  Seen gothic;
  EnumFontFamiliesExA(screen.dc, &query, Collect, LPARAM(&gothic), 0);
  ASSERT_FALSE(gothic.scripts.empty());
  EXPECT_EQ(gothic.scripts[0], "Japanese");

  Seen none;
  EXPECT_EQ(EnumFontFamiliesA(screen.dc, "No Such Face Anywhere", Collect, LPARAM(&none)), 1);
  EXPECT_TRUE(none.faces.empty());
}

// --- Font files that are broken or out of bounds ---

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The files live in a folder of the test program, removed when it ends.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  static const lumen::testing::TempDir dir;
  const std::string path = dir / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// The offset of a table in an sfnt file (table directory: 12-byte header, 16-byte records).
size_t TableOffset(const std::vector<uint8_t>& f, const char* tag) {
  int count = f[4] << 8 | f[5];
  for (int i = 0; i < count; ++i) {
    const uint8_t* r = &f[12 + 16 * i];
    if (std::memcmp(r, tag, 4) == 0) return size_t(r[8]) << 24 | size_t(r[9]) << 16 | size_t(r[10]) << 8 | r[11];
  }
  return 0;
}

TEST(FontFiles, BrokenOrOutOfBoundsFilesAreRefusedOrCompleted) {
  std::string good = FontFile("Liberation Sans");
  std::vector<uint8_t> bytes = ReadFile(good);
  ASSERT_GT(bytes.size(), 4096u);

  std::string truncated = WriteTemp("truncated.ttf", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 600));
  std::string garbage = WriteTemp("garbage.ttf", std::vector<uint8_t>(5000, 0xA5));
  EXPECT_EQ(FontFace::Open(truncated, 0), nullptr);
  EXPECT_EQ(FontFace::Open(garbage, 0), nullptr);
  EXPECT_EQ(FontFace::Open(good, 7), nullptr);  // no such face in the file
  // A face that fails to load gives way to the next candidate.
  auto face = OpenFirstUsable({{garbage, 0}, {truncated, 0}, {good, 0}});
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->path(), good);

  // An em out of bounds is refused.
  std::vector<uint8_t> badEm = bytes;
  size_t head = TableOffset(badEm, "head");
  ASSERT_NE(head, 0u);
  badEm[head + 18] = 0xFF;  // unitsPerEm = 0xFFFF
  badEm[head + 19] = 0xFF;
  EXPECT_EQ(FontFace::Open(WriteTemp("bad_em.ttf", badEm), 0), nullptr);

  // A Windows cell of zero height and no average width: the hhea cell and the advances stand in.
  std::vector<uint8_t> noCell = bytes;
  size_t os2 = TableOffset(noCell, "OS/2");
  ASSERT_NE(os2, 0u);
  for (size_t i : {os2 + 2, os2 + 3, os2 + 74, os2 + 75, os2 + 76, os2 + 77}) noCell[i] = 0;
  auto patched = FontFace::Open(WriteTemp("no_cell.ttf", noCell), 0);
  ASSERT_NE(patched, nullptr);
  std::string xml = Ttx(good, "hhea");
  EXPECT_EQ(patched->winAscent, XmlInt(xml, "ascent"));
  EXPECT_EQ(patched->winDescent, -XmlInt(xml, "descent"));
  EXPECT_GT(patched->avgCharWidth, 0);
}

}  // namespace
}  // namespace lumen::gdi::test
