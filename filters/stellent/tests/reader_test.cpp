// The readers of the word-processing formats against other programs' readings of the same files
// (wpd2text, unrtf, msgconvert), the paged text layout, and which renderer serves which file.
#include <gtest/gtest.h>

#include "com/unknown.h"
#include "kernel/unicode.h"
#include "msg_reader.h"
#include "page_renderer.h"
#include "postscript_sniff.h"
#include "rtf_reader.h"
#include "stellent_fixtures.h"
#include "storage/storage.h"
#include "text_layout.h"
#include "wordperfect_reader.h"
#include "wpg_renderer.h"
#include "gdi/metafile.h"

namespace lumen::stellent {
namespace {

using testing::OutputOf;
using testing::Words;

// Pieces are joined with nothing between them, and a newline follows each laid-out line, not each
// paragraph. A paragraph that wraps therefore comes back as several lines, so callers compare
// wrapped text by words. The page index is not checked and must be below layout.pages.size().
std::string TextOfPage(const TextLayout& layout, size_t page) {
  std::string all;
  for (const LaidOutLine& line : layout.pages[page].lines) {
    for (const PlacedText& p : line.pieces) all += Utf16ToUtf8(p.text);
    all += "\n";
  }
  return all;
}

std::string LaidOutText(const TextLayout& layout) {
  std::string all;
  for (size_t i = 0; i < layout.pages.size(); ++i) all += TextOfPage(layout, i);
  return all;
}

// The mark "PS-Adobe" is needed besides "%!", in either order. With a printer-job header the
// offset is where "%!PS" starts: escape (1), "%-12345X" (8), the @PJL command (32) and CR LF (2)
// give 43. Without the escape, 8 + 4 + 1 gives 13.
TEST(PostScriptSniff, FindsPostScriptAndItsPrinterJobHeader) {
  struct Case {
    std::string head;
    bool postScript, pjl;
    uint32_t offset;
  } cases[] = {
      {"%!PS-Adobe-3.0\n", true, false, 0},
      {"{\\rtf1\\ansi hello}", false, false, 0},
      {"%!\n/Times findfont\n", false, false, 0},
      {"\x1b%-12345X@PJL ENTER LANGUAGE = POSTSCRIPT\r\n%!PS-Adobe-3.0\n", true, true, 43},
      {"%-12345X@PJL\n%!PS-Adobe-2.0", true, true, 13},
      {"PS-Adobe then %!", true, false, 0},
  };
  for (const Case& c : cases) {
    const PostScriptSniff s = SniffPostScript(c.head);
    EXPECT_EQ(s.postScript, c.postScript) << c.head;
    EXPECT_EQ(s.pjl, c.pjl) << c.head;
    EXPECT_EQ(s.offset, c.offset) << c.head;
  }
}

TEST(DocumentKinds, OnlyASignatureDecidesAndTheNameOnlyTellsEpsFromPostScript) {
  struct Case {
    const char* path;
    // A std::string, because the WordPerfect heads hold zero bytes. They are built with an
    // explicit length of 10; taken as C strings they would end after five bytes, before the last
    // byte (0A or 16), the one that tells a document from a graphic.
    std::string head;
    DocumentKind kind;
  } cases[] = {
      {"/d/a.eps", "%!PS-Adobe-3.0", DocumentKind::EncapsulatedPostScript},
      {"/d.x/printjob", "%!PS-Adobe-3.0 EPSF-3.0\n", DocumentKind::EncapsulatedPostScript},
      {"/d/figure", "\xC5\xD0\xD3\xC6 preview", DocumentKind::EncapsulatedPostScript},
      {"/d/printjob", "%-12345X@PJL\n%!PS", DocumentKind::PostScript},
      {"/d/letter", "{\\rtf1 x}", DocumentKind::RichText},
      {"/d/letter", std::string("\xFFWPC\x10\0\0\0\x01\x0A", 10), DocumentKind::WordPerfect},
      {"/d/letter", std::string("\xFFWPC\x10\0\0\0\x01\x16", 10), DocumentKind::WordPerfectGraphics},
      {"/d/misnamed.rtf", "%!PS-Adobe-3.0\n", DocumentKind::PostScript},
      {"/d/misnamed.ps", "{\\rtf1 x}", DocumentKind::RichText},
      // A name without the signature is no document of that kind.
      {"/d/a.PS", "", DocumentKind::Unsupported},
      {"/d/a.wp", "plain text", DocumentKind::Unsupported},
      {"/d/a.wpg", "GIF89a", DocumentKind::Unsupported},
      {"/d/a.rtf", "nothing of RTF", DocumentKind::Unsupported},
      {"/d/a.msg", "", DocumentKind::Unsupported},
      {"/d/a.sam", "[ver]\n", DocumentKind::Unsupported},
      {"/d/part.vsd", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", DocumentKind::Unsupported},
      {"/d/printjob", "%-12345X@PJL ENTER LANGUAGE=PCL\n\x1b" "E", DocumentKind::Unsupported},
      {"/d/prog", "\x7f" "ELF\x02\x01\x01", DocumentKind::Unsupported},
      {"/d/model.stl", "solid x\nfacet normal 0 0 1", DocumentKind::Unsupported},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfDocument(c.path, c.head), c.kind) << c.path << " " << c.head;
  EXPECT_EQ(MakePageRenderer(DocumentKind::Unsupported), nullptr);
}

constexpr const char* kRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}\n{\\info{\\title Secret title}}"
    "\\pard\\qc\\b\\fs32 Caf\\'e9 Title\\b0\\par\n"
    "\\pard\\f1\\fs20 Plain \\cf1 red\\cf0  text with \\u8364?uro and a\\tab tab.\\par\n"
    "{\\*\\generator Foo;}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt linked}} words\\line line\\page "
    "Third page\\par}";

TEST(RtfReader, ReadsTheTextOtherReadersSeeWithItsStyles) {
  TextDocument doc;
  std::string error;
  ASSERT_TRUE(ReadRtf(kRtf, &doc, &error));
  const std::string text = doc.PlainText();
  EXPECT_EQ(text, "Caf\xC3\xA9 Title\nPlain red text with \xE2\x82\xACuro and a\ttab.\nlinked words\nline\nThird page\n");
  const lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "t.rtf", kRtf);
  if (auto unrtf = OutputOf({"unrtf", "--text", dir / "t.rtf"})) {
    // unrtf puts a header of its own (lines of "###", the title, a rule) before the text.
    const size_t rule = unrtf->find("-----------------\n");
    ASSERT_NE(rule, std::string::npos);
    // 18 is the length of the rule searched for, its newline included. Words are compared because
    // the two programs break lines differently.
    EXPECT_EQ(Words(text), Words(unrtf->substr(rule + 18)));
  }
  // Four paragraphs although the plain text has five lines: \line breaks a line inside its
  // paragraph, while \page starts a new one.
  ASSERT_EQ(doc.paragraphs.size(), 4u);
  EXPECT_EQ(doc.paragraphs[0].alignment, Alignment::Centre);
  EXPECT_TRUE(doc.paragraphs[0].runs[0].style.bold);
  // RTF gives sizes in half points, so \fs32 is 16 points.
  EXPECT_EQ(doc.paragraphs[0].runs[0].style.size, 16);
  const TextParagraph& second = doc.paragraphs[1];
  // \pard resets the paragraph's format; without that the \qc of the title would centre this
  // paragraph too.
  EXPECT_EQ(second.alignment, Alignment::Left);
  ASSERT_GE(second.runs.size(), 3u);
  EXPECT_EQ(second.runs[0].style.family, FontFamily::Sans);
  EXPECT_EQ(second.runs[1].text, u"red");
  // The colour table opens with an empty entry, the default colour 0, so \cf1 is the red one.
  EXPECT_EQ(second.runs[1].style.color, RGB(255, 0, 0));
  EXPECT_TRUE(doc.paragraphs[3].pageBreakBefore);
  EXPECT_EQ(LayOutText(doc).pages.size(), 2u);
}

TEST(RtfReader, BrokenDocumentsEndWithWhatWasRead) {
  std::string deep = "{\\rtf1 ";
  // 100,000 groups opened and half of them closed: a reader that called itself for each group
  // could run out of stack here.
  deep += std::string(100000, '{') + "deep" + std::string(50000, '}');
  struct Case {
    std::string rtf;
    std::string text;
  } cases[] = {
      {"{\\rtf1 open", "open\n"},
      {"{\\rtf1 a}}}}b", "ab\n"},
      {"{\\rtf1 x\\'4", "x\n"},
      {"{\\rtf1 \\u-3e}", "\xEF\xBF\xBD\n"},
      {"{\\rtf1 \\uc0\\u65\\u66 z}", "ABz\n"},
      {"{\\rtf1 \\fs999999999999 big\\fs-4 neg}", "bigneg\n"},
      {"{\\rtf1 \\thisisaverylongcontrolwordthatgoesonandonandon x}", "x\n"},
      {deep, "deep\n"},
  };
  for (const Case& c : cases) {
    TextDocument doc;
    std::string error;
    ASSERT_TRUE(ReadRtf(c.rtf, &doc, &error));
    EXPECT_EQ(doc.PlainText(), c.text) << c.rtf.substr(0, 60);
  }
  TextDocument doc;
  std::string error;
  // A missing RTF signature, unlike the damage above, is a failure, and it must come with a
  // message.
  EXPECT_FALSE(ReadRtf("not rtf", &doc, &error));
  EXPECT_FALSE(error.empty());
}

TEST(WordPerfectReader, ReadsTheTextWpd2textReadsAndBreaksItsPages) {
  // Bold on and off around a word (codes C3 and C4 with attribute 12), hard returns (0A), a hard page
  // break (0C).
  std::string body = "Hello \xC3\x0C\xC3" "bold\xC4\x0C\xC4 WordPerfect world.\n";
  // 40 times 60 characters, 2,400 in all: enough to wrap, but little enough for one page, so the
  // second page below comes from the hard break alone.
  for (int i = 0; i < 40; ++i) body += "A long paragraph that wraps over several lines of the page. ";
  // The literal is split after \x0C because the "A" that follows is a hex digit and would be read
  // as part of the escape. The same goes for "bold" after \xC3 above.
  body += "\n\x0C" "After the page break.\n";
  const lumen::testing::TempDir dir;
  const std::string file = dir / "letter.wpd";
  lumen::testing::WriteBytes(file, testing::WordPerfect51(body));
  ASSERT_TRUE(IsWordPerfectFile(file));
  TextDocument doc;
  std::string error;
  ASSERT_EQ(ReadWordPerfectFile(file, &doc, &error), S_OK) << error;
  const TextLayout layout = LayOutText(doc);
  if (auto expected = OutputOf({"wpd2text", file})) {
    EXPECT_EQ(Words(doc.PlainText()), Words(*expected));
    // The first comparison checks the reader, this one that the layout loses or repeats no word.
    EXPECT_EQ(Words(LaidOutText(layout)), Words(*expected));
  }
  ASSERT_EQ(layout.pages.size(), 2u);
  EXPECT_EQ(TextOfPage(layout, 1), "After the page break.\n");
  ASSERT_GE(doc.paragraphs.size(), 1u);
  bool boldWord = false;
  // The run must be exactly "bold": the attribute codes have to end one run and start the next, or
  // the style would spill onto the neighbouring words.
  for (const TextRun& r : doc.paragraphs[0].runs) boldWord = boldWord || (r.text == u"bold" && r.style.bold);
  EXPECT_TRUE(boldWord);

  lumen::testing::WriteText(dir / "not.wpd", "plain words");
  EXPECT_FALSE(IsWordPerfectFile(dir / "not.wpd"));
  EXPECT_EQ(ReadWordPerfectFile(dir / "not.wpd", &doc, &error), E_FAIL);
}

// A letter page is 612 by 792 points. Margins of 72 leave x from 72 to 540 and a lowest edge of
// 720; the 1e-9 allows for rounding.
TEST(TextLayout, LinesStayInsideTheMarginsAndPagesFollowEachOther) {
  TextDocument doc;
  TextStyle style;
  for (int i = 0; i < 80; ++i) {
    doc.NewParagraph();
    doc.Append(u"Paragraph " + Utf8ToUtf16(std::to_string(i)) +
                   u" holds words enough to need a second line on a page of letter size with margins of an inch.",
               style);
  }
  doc.NewParagraph();
  doc.Append(std::u16string(300, u'W'), style);  // one word longer than a line
  const TextLayout layout = LayOutText(doc);
  ASSERT_GE(layout.pages.size(), 4u);
  std::string all;
  for (const LaidOutPage& page : layout.pages) {
    ASSERT_FALSE(page.lines.empty());
    for (const LaidOutLine& line : page.lines) {
      // Must stop the test here, since front() and back() below are undefined on an empty line.
      ASSERT_FALSE(line.pieces.empty());
      EXPECT_GE(line.pieces.front().x, 72 - 1e-9);
      EXPECT_LE(line.pieces.back().x + line.pieces.back().width, 540 + 1e-9);
      // The descent is added so that the tails of letters, not just the baseline, stay above the
      // bottom margin.
      EXPECT_LE(line.pieces.front().baseline + line.descent, 720 + 1e-9);
    }
  }
  // The words are joined without spaces because the 300 W's are cut across lines and come back as
  // several words. Joined, both sides are equal if no character is lost.
  std::string joined;
  for (const std::string& w : Words(LaidOutText(layout))) joined += w;
  std::string expected;
  for (const std::string& w : Words(doc.PlainText())) expected += w;
  EXPECT_EQ(joined, expected) << "no character lost at a line or page end";
  // An empty document still has one page.
  EXPECT_EQ(LayOutText(TextDocument{}).pages.size(), 1u);
}

TEST(WordPerfectGraphics, APictureLooksAsWpg2svgAndRsvgDrawIt) {
  const lumen::testing::TempDir dir;
  const std::string file = dir / "box.wpg";
  // The numbers are in units of 1200 to the inch: 2400 by 1200 is 2 by 1 inches, hence the 144 by
  // 72 points expected below.
  lumen::testing::WriteBytes(file, testing::RectangleWpg(2400, 1200, 300, 300, 1200, 600));
  WpgRenderer renderer;
  std::string error;
  ASSERT_EQ(renderer.Open(file, &error), S_OK) << error;
  ASSERT_EQ(renderer.PageCount(), 1);
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  DrawnPage page;
  ASSERT_EQ(renderer.DrawPage(0, dc, &page, &error), S_OK);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  // The first call, without a buffer, returns the size; the second fills the vector. Both need the
  // handle, so it is deleted after them.
  std::vector<uint8_t> emf(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(emf.size()), emf.data());
  DeleteEnhMetaFile(metafile);
  EXPECT_DOUBLE_EQ(page.width, 144);
  EXPECT_DOUBLE_EQ(page.height, 72);
  auto svg = OutputOf({"wpg2svg", file});
  // A skip leaves the test at once, so the checks that need no outside program stand before it.
  if (!svg || lumen::testing::FindProgram("rsvg-convert").empty()) GTEST_SKIP() << "wpg2svg or rsvg-convert is missing";
  lumen::testing::WriteText(dir / "box.svg", *svg);
  // 400 by 200 pixels keeps the page's 2:1 shape and matches the size our metafile is played at.
  // The background is set to white because the PNG would otherwise be transparent outside the
  // drawing.
  ASSERT_EQ(lumen::testing::RunCommand({"rsvg-convert", "-w", "400", "-h", "200", "-b", "white", "-o", dir / "box.png",
                                        dir / "box.svg"})
                .status,
            0);
  auto reference = lumen::gdi::test::LoadPng(dir / "box.png");
  ASSERT_TRUE(reference);
  const testing::Picture ours = testing::PlayPage(emf, 400, 200);
  EXPECT_LT(lumen::gdi::test::Mismatch(ours, *reference, 2, 100), 0.02);
  // At 400 pixels for 2400 units the scale is 1/6, so the rectangle covers x 50 to 250 and y 50 to
  // 150, and this point is well inside.
  EXPECT_EQ(ours.At(100, 100), reference->At(100, 100)) << "inside the rectangle";

  lumen::testing::WriteText(dir / "not.wpg", "no graphic");
  EXPECT_EQ(renderer.Open(dir / "not.wpg", &error), E_FAIL);
}

TEST(MessageReader, ReadsTheHeaderAndBodyMsgconvertReads) {
  const lumen::testing::TempDir dir;
  const std::string file = dir / "note.msg";
  testing::WriteOutlookMessage(file);
  TextDocument doc;
  std::string error;
  ASSERT_EQ(ReadMailMessageFile(file, &doc, &error), S_OK) << error;
  const std::string text = doc.PlainText();
  // The header lines have a tab after the name, and an empty line parts them from the body.
  EXPECT_EQ(text,
            "From:\tAda Lovelace\nSent:\t2022-06-18 04:26 UTC\nTo:\tCharles Babbage\nSubject:\tQuarterly drawings "
            "\xC3\xBC\n\nFirst line of the body.\nSecond line.\n");
  if (!lumen::testing::FindProgram("msgconvert").empty()) {
    lumen::testing::CommandOptions in;
    in.workDir = dir.path();
    const lumen::testing::CommandResult r = lumen::testing::RunCommand({"msgconvert", "--outfile", "-", file}, in);
    ASSERT_EQ(r.status, 0) << r.err;
    // The search stops before the "ü", which a mail header may carry in encoded form.
    EXPECT_NE(r.out.find("Subject: Quarterly drawings"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("First line of the body."), std::string::npos);
    EXPECT_NE(r.out.find("Ada Lovelace"), std::string::npos);
  }
  lumen::testing::WriteText(dir / "plain.msg", "not a compound file");
  EXPECT_EQ(ReadMailMessageFile(dir / "plain.msg", &doc, &error), E_FAIL);
}

}  // namespace
}  // namespace lumen::stellent
