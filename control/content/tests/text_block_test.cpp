#include "control/content/text_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/content/tests/block_test_canvas.h"
#include "oleauto/bstr.h"

namespace lumen::control {
namespace {

using testing::BlockCanvas;
using testing::EmfRecord;
using testing::kBlack;
using testing::kWhite;
using testing::LogFontABytes;
using testing::LogFontWBytes;
using testing::ParamsFor;
using testing::RecordWriter;
using testing::Utf16Bytes;

using testing::kRed;
using testing::kGreen;
using testing::kBlue;

std::unique_ptr<CTextBlock> BlockOf(const std::vector<std::vector<uint8_t>>& chunks) {
  auto block = std::make_unique<CTextBlock>();
  for (const auto& chunk : chunks) block->AddData(chunk);
  return block;
}

std::string Text(std::string_view ansi) { return std::string(ansi) + '\0'; }

// What a text block sends to GDI, seen through a recording DC: the recorded records.
std::vector<EmfRecord> Record(const CTextBlock& block, BlockDrawParams params) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  params.Dc = dc;
  EXPECT_EQ(block.Draw(params), 0);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  std::vector<EmfRecord> records = testing::ReadEmfRecords(metafile);
  DeleteEnhMetaFile(metafile);
  return records;
}

BlockDrawParams UnitParams() {
  BlockDrawParams p;
  p.Width = 400, p.Height = 400;
  p.ScaleX = p.ScaleY = 1.0;
  p.PageMaxX = p.PageMaxY = 399;
  p.BackgroundColor = kWhite;
  return p;
}

// The height of the last font made before the first text drawn.
int32_t FontHeightOfText(const std::vector<EmfRecord>& records) {
  int32_t height = 0x7FFFFFFF;
  for (const EmfRecord& r : records) {
    if (r.type == EMR_EXTCREATEFONTINDIRECTW) height = r.I32(12);
    if (r.type == EMR_EXTTEXTOUTW) return height;
  }
  return 0x7FFFFFFF;
}

struct TextOut {
  POINT reference{};
  std::vector<int32_t> dx;
};
std::vector<TextOut> TextOuts(const std::vector<EmfRecord>& records) {
  std::vector<TextOut> out;
  for (const EmfRecord& r : records) {
    if (r.type != EMR_EXTTEXTOUTW) continue;
    TextOut t;
    t.reference = {r.I32(36), r.I32(40)};
    const int32_t count = r.I32(44), at = r.I32(72);
    for (int32_t i = 0; at != 0 && i < count; ++i) t.dx.push_back(r.I32(size_t(at) + 4 * size_t(i)));
    out.push_back(t);
  }
  return out;
}

TEST(ScaleAdvancesTest, CarriesTheRemainderSoTheRunKeepsItsScaledLength) {
  struct Case {
    std::vector<INT> advances;
    double factor;
    bool carry;
    std::vector<INT> expected;
  } cases[] = {
      {{10, 10, 10, 10}, 0.25, true, {2, 3, 2, 3}},
      {{10, 10, 10, 10}, 0.25, false, {2, 2, 2, 2}},
      {{7, 7, 7}, 1.0, true, {7, 7, 7}},
      {{-10, -10}, 0.25, true, {-2, -3}},
      {{3, 3, 3}, 0.5, true, {1, 2, 1}},
      {{2000000000, 2000000000}, 4.0, true, {2147483647, 2147483647}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<INT[]> scaled = ScaleAdvances(int(c.advances.size()), c.advances.data(), c.factor, c.carry);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(std::vector<INT>(scaled.get(), scaled.get() + c.advances.size()), c.expected)
        << c.advances[0] << " x " << c.factor;
  }
  const INT one = 10;
  EXPECT_EQ(ScaleAdvances(0, &one, 1.0, true), nullptr);
  EXPECT_EQ(ScaleAdvances(-3, &one, 1.0, true), nullptr);
}

TEST(TextBlockDrawTest, FontHeightsBelowTwoBecomeTwoWithTheirSign) {
  struct Case {
    int32_t height;
    double scale_y;
    bool wide;
    int32_t expected;
  } cases[] = {
      {1, 1.0, false, 2}, {-1, 1.0, false, -2}, {0, 1.0, false, 2}, {0, 1.0, true, 2},
      {-1, 1.0, true, -2}, {-40, 0.5, false, -20}, {3, 0.5, true, 2},
      // Scaled to nothing, the height has lost its sign: a cell height of 2.
      {-30, 0.01, false, 2},
  };
  for (const Case& c : cases) {
    RecordWriter r;
    if (c.wide)
      r.Add(CTextBlock::kWideFont, {}, LogFontWBytes(c.height));
    else
      r.Add(CTextBlock::kAnsiFont, {}, LogFontABytes(c.height));
    r.Add(CTextBlock::kAnsiText, {10, 20}, Text("A"));
    BlockDrawParams p = UnitParams();
    p.ScaleY = c.scale_y;
    EXPECT_EQ(FontHeightOfText(Record(*BlockOf({r.bytes()}), p)), c.expected) << c.height << " x " << c.scale_y;
  }
}

TEST(TextBlockDrawTest, RunsWithAdvancesAreScaledAndPlacedOnTheDevice) {
  RecordWriter r;
  r.Add(CTextBlock::kAnsiTextAdvances, {100, 200, 4, 10, 10, 10, 10}, Text("abcd"));
  r.Add(CTextBlock::kWideTextAdvances, {120, 200, 2, 8, 8}, Utf16Bytes(u"\u03a9x"));
  // Fewer advances than characters: the run keeps its natural spacing.
  r.Add(CTextBlock::kAnsiTextAdvances, {100, 240, 1, 100}, Text("wide"));
  BlockDrawParams p = UnitParams();
  p.ScaleX = 0.25, p.ScaleY = 0.5;
  p.OffsetX = 20.7, p.OffsetY = 10.2;  // whole units only
  p.PageMinX = 40, p.PageMinY = 60;
  p.X = 5, p.Y = 7;
  std::vector<TextOut> outs = TextOuts(Record(*BlockOf({r.bytes()}), p));
  ASSERT_EQ(outs.size(), 3u);
  // x: trunc(0.25 (100 - 40 - 20)) + 5 = 15; y: trunc((200 - 60 - 10) 0.5) + 7 = 72.
  EXPECT_EQ(outs[0].reference.x, 15);
  EXPECT_EQ(outs[0].reference.y, 72);
  EXPECT_EQ(outs[0].dx, (std::vector<int32_t>{2, 3, 2, 3}));
  EXPECT_EQ(outs[1].reference.x, 20);
  EXPECT_EQ(outs[1].dx, (std::vector<int32_t>{2, 2}));
  ASSERT_EQ(outs[2].dx.size(), 4u);
  EXPECT_NE(outs[2].dx[0], 25);  // not the one advance scaled
}

TEST(TextBlockDrawTest, ShapesFollowTheirPenAndBrush) {
  BlockCanvas canvas(90, 30);
  RecordWriter r;
  r.Add(CTextBlock::kFillColor, {int32_t(kBlue)});
  r.Add(CTextBlock::kFrameRect, {2, 2, 18, 18});
  r.Add(CTextBlock::kFilledRect, {22, 2, 38, 18});
  r.Add(CTextBlock::kFrameRoundRect, {42, 2, 58, 18, 3, 3});
  r.Add(CTextBlock::kFilledRoundRect, {62, 2, 78, 18, 3, 3});
  r.Add(CTextBlock::kPenColor, {int32_t(kRed)});
  r.Add(CTextBlock::kLine, {2, 25, 80, 25});
  EXPECT_EQ(BlockOf({r.bytes()})->Draw(ParamsFor(canvas)), 0);
  canvas.Save("text_block_shapes");
  // Frames keep their inside as it was; the filled forms paint it with the current brush.
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  EXPECT_EQ(canvas.At(30, 10), kBlue);
  EXPECT_EQ(canvas.At(50, 10), kWhite);
  EXPECT_EQ(canvas.At(70, 10), kBlue);
  // Outlines in the starting black pen, the line in the red one made after its record.
  EXPECT_EQ(canvas.At(2, 10), kBlack);
  EXPECT_EQ(canvas.At(42, 10), kBlack);
  EXPECT_EQ(canvas.At(30, 25), kRed);
  EXPECT_EQ(canvas.At(80, 25), kWhite);  // LineTo leaves out its end
}

TEST(TextBlockDrawTest, MonochromeChangesTheStartingColoursOnly) {
  BlockCanvas canvas(60, 40);
  RecordWriter r;
  r.Add(CTextBlock::kAnsiFont, {}, LogFontABytes(-30));
  r.Add(CTextBlock::kTextColor, {int32_t(kGreen)});
  r.Add(CTextBlock::kAnsiText, {2, 30}, Text("H"));
  r.Add(CTextBlock::kLine, {30, 35, 58, 35});
  r.Add(CTextBlock::kPenColor, {int32_t(kBlue)});
  r.Add(CTextBlock::kLine, {30, 38, 58, 38});
  BlockDrawParams p = ParamsFor(canvas);
  p.Monochrome = 1;
  p.MonochromeColor = kRed;
  EXPECT_EQ(BlockOf({r.bytes()})->Draw(p), 0);
  canvas.Save("text_block_monochrome");
  EXPECT_GT(canvas.Count(kGreen), 20);  // the text colour record acts in every mode
  EXPECT_EQ(canvas.At(40, 35), kRed);
  EXPECT_EQ(canvas.At(40, 38), kBlue);  // so do the pen records
}

TEST(TextBlockDrawTest, PensTooCloseToTheBackgroundTakeItsComplement) {
  for (int keep : {0, 1}) {
    BlockCanvas canvas(40, 10, kBlack);
    RecordWriter r;
    r.Add(CTextBlock::kPenColor, {int32_t(RGB(10, 5, 10))});
    r.Add(CTextBlock::kLine, {0, 5, 40, 5});
    BlockDrawParams p = ParamsFor(canvas);
    p.BackgroundColor = kBlack;
    p.KeepColors = keep;
    EXPECT_EQ(BlockOf({r.bytes()})->Draw(p), 0);
    EXPECT_EQ(canvas.At(20, 5), keep ? RGB(10, 5, 10) : kWhite) << keep;
  }
}

TEST(TextBlockDrawTest, TextLandsWhereGdiPutsTheSameRunAndTheDcGetsItsObjectsBack) {
  BlockCanvas drawn(120, 40), reference(120, 40);
  RecordWriter r;
  r.Add(CTextBlock::kWideFont, {}, LogFontWBytes(-24));
  r.Add(CTextBlock::kTextAlign, {int32_t(TA_CENTER | TA_BASELINE)});
  r.Add(CTextBlock::kWideText, {60, 30}, Utf16Bytes(u"Lumen"));
  HGDIOBJ pen = GetCurrentObject(drawn.dc(), OBJ_PEN), brush = GetCurrentObject(drawn.dc(), OBJ_BRUSH);
  HGDIOBJ font = GetCurrentObject(drawn.dc(), OBJ_FONT);
  EXPECT_EQ(BlockOf({r.bytes()})->Draw(ParamsFor(drawn)), 0);
  drawn.Save("text_block_run");
  EXPECT_EQ(GetCurrentObject(drawn.dc(), OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(drawn.dc(), OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(drawn.dc(), OBJ_FONT), font);
  EXPECT_EQ(GetTextAlign(drawn.dc()), TA_CENTER | TA_BASELINE);  // left as the records set it
  EXPECT_EQ(GetBkMode(drawn.dc()), TRANSPARENT);

  LOGFONTW lf{};
  lf.lfHeight = -24;
  std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT made = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(reference.dc(), made);
  SetTextAlign(reference.dc(), TA_CENTER | TA_BASELINE);
  SetBkMode(reference.dc(), TRANSPARENT);
  TextOutW(reference.dc(), 60, 30, u"Lumen", 5);
  SelectObject(reference.dc(), old);
  DeleteObject(made);
  const std::map<COLORREF, char> legend{{kWhite, '.'}, {kBlack, '#'}};
  EXPECT_EQ(drawn.Picture(legend), reference.Picture(legend));
  EXPECT_GT(drawn.Count(kBlack), 50);
}

TEST(TextBlockTextTest, ExtractsEveryRunFollowedByABlank) {
  RecordWriter r;
  r.Add(CTextBlock::kAnsiTextAdvances, {0, 0, 1, 5}, Text("A"));
  r.Add(CTextBlock::kAnsiText, {0, 0}, Text("caf\xe9"));
  r.Add(CTextBlock::kWideTextAdvances, {0, 0, 0}, Utf16Bytes(u"\u03a9"));
  r.Add(CTextBlock::kWideText, {0, 0}, Utf16Bytes(u"B"));
  r.Add(CTextBlock::kLine, {0, 0, 1, 1});
  auto block = BlockOf({r.bytes()});
  std::string text = "before ";
  EXPECT_EQ(block->ExtractText(text), 0);
  EXPECT_EQ(text, "before A caf\xc3\xa9 \xce\xa9 B ");
  BSTR bstr = nullptr;
  EXPECT_EQ(block->ExtractTextBstr(&bstr), 0);
  EXPECT_EQ(lumen::BstrView(bstr), u"A caf\u00e9 \u03a9 B ");
  SysFreeString(bstr);

  CTextBlock empty;
  EXPECT_EQ(empty.ExtractText(text), 1);
  EXPECT_EQ(empty.ExtractTextBstr(&bstr), 1);
  EXPECT_EQ(bstr, nullptr);
  EXPECT_EQ(empty.Draw(UnitParams()), 1);
}

TEST(TextBlockTextTest, FindsRunsWithAdvancesOnlyAndGivesTheirBox) {
  RecordWriter r;
  r.Add(CTextBlock::kAnsiText, {0, 50}, Text("needle plain"));
  r.Add(CTextBlock::kWideText, {0, 60}, Utf16Bytes(u"needle wide"));
  r.Add(CTextBlock::kAnsiFont, {}, LogFontABytes(-20));
  r.Add(CTextBlock::kAnsiTextAdvances, {100, 200, 3, 10, 12, 14}, Text("hay"));
  r.Add(CTextBlock::kWideFont, {}, LogFontWBytes(-30));
  r.Add(CTextBlock::kWideTextAdvances, {300, 400, 0}, Utf16Bytes(u"Needle"));
  auto block = BlockOf({r.bytes()});

  // The metrics of the fonts as GDI makes them, unscaled.
  auto metrics = [](LONG height, std::u16string_view text, SIZE* extent) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    std::strcpy(lf.lfFaceName, "Arial");
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    if (extent) GetTextExtentPoint32W(dc, text.data(), int(text.size()), extent);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return tm;
  };
  int32_t l = 0, t = 0, rt = 0, b = 0;
  EXPECT_EQ(block->FindText("hay", false, false, &l, &t, &rt, &b), 0);
  const TEXTMETRICA small = metrics(-20, u"", nullptr);
  EXPECT_EQ(l, 100);
  EXPECT_EQ(rt, 100 + 36 - 1);  // the sum of the advances
  EXPECT_EQ(t, 200 - small.tmAscent);
  EXPECT_EQ(b, 200 - small.tmAscent + small.tmHeight - 1);

  // Without advances the width is measured; a case-blind match finds "Needle" and never the plain
  // runs before it.
  EXPECT_EQ(block->FindText("needle", false, false, &l, &t, &rt, &b), 0);
  SIZE extent{};
  const TEXTMETRICA large = metrics(-30, u"Needle", &extent);
  EXPECT_EQ(l, 300);
  EXPECT_EQ(rt, 300 + extent.cx + large.tmOverhang - 1);
  EXPECT_EQ(t, 400 - large.tmAscent);
  EXPECT_EQ(block->FindText("needle", true, false, &l, &t, &rt, &b), E_FAIL);
  EXPECT_EQ(block->FindText("plain", false, false, &l, &t, &rt, &b), E_FAIL);
  EXPECT_EQ(CTextBlock().FindText("hay", false, false, &l, &t, &rt, &b), 1);
}

TEST(TextBlockRecordsTest, BrokenRecordsEndTheirChunkOrAreSteppedOver) {
  auto record = [](uint32_t code, int32_t length, std::vector<int32_t> fields, std::string tail) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    put(code);
    put(uint32_t(length));
    for (int32_t f : fields) put(uint32_t(f));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  const std::vector<uint8_t> a = RecordWriter().Add(CTextBlock::kAnsiText, {0, 0}, Text("A")).bytes();
  const std::vector<uint8_t> z = RecordWriter().Add(CTextBlock::kAnsiText, {0, 0}, Text("Z")).bytes();
  struct Case {
    const char* what;
    std::vector<uint8_t> bad;
    std::string expected;  // with "A" before the bad record, "B" after it and "Z" in the next chunk
  } cases[] = {
      {"length 0", record(21, 0, {}, ""), "A Z "},
      {"length 4", record(21, 4, {}, ""), "A Z "},
      {"length negative", record(21, -8, {}, ""), "A Z "},
      {"length beyond the chunk", record(21, 4000, {0, 0}, "X"), "A Z "},
      {"advance count negative", record(20, 24, {0, 0, -1, 0}, ""), "A B Z "},
      {"advances beyond the record", record(20, 24, {0, 0, 1000000, 0}, ""), "A B Z "},
      {"shorter than x and y", record(21, 12, {0}, ""), "A B Z "},
      {"text without its zero", record(21, 20, {0, 0}, "QQQQ"), "A QQQQ B Z "},
      {"font record cut short", record(1, 20, {-10, 0, 0}, ""), "A B Z "},
      {"wide text without its zero", record(51, 20, {0, 0}, std::string("Q\0R\0", 4)), "A QR B Z "},
      {"a pen as wide as can be, and a line with it", [&] {
         std::vector<uint8_t> b = record(8, 12, {0x7FFFFFFF}, "");
         std::vector<uint8_t> line = record(40, 24, {-2000000000, 5, 2000000000, 5}, "");
         b.insert(b.end(), line.begin(), line.end());
         return b;
       }(), "A B Z "},
      {"a font as high as can be", record(1, 68, {0x7FFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""),
       "A B Z "},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> chunk = a;
    chunk.insert(chunk.end(), c.bad.begin(), c.bad.end());
    const std::vector<uint8_t> b = RecordWriter().Add(CTextBlock::kAnsiText, {0, 0}, Text("B")).bytes();
    chunk.insert(chunk.end(), b.begin(), b.end());
    auto block = BlockOf({chunk, z});
    std::string text;
    EXPECT_EQ(block->ExtractText(text), 0);
    EXPECT_EQ(text, c.expected) << c.what;
    BlockCanvas canvas(20, 20);
    EXPECT_EQ(block->Draw(ParamsFor(canvas)), 0) << c.what;
  }
}

TEST(TextBlockRecordsTest, DataRecordsOfThePageBecomeChunks) {
  CTextBlock block;
  std::vector<uint8_t> data = RecordWriter().Add(CTextBlock::kAnsiText, {0, 0}, Text("hello")).bytes();
  std::vector<uint8_t> record;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) record.push_back(uint8_t(v >> (8 * i)));
  };
  put(uint32_t(data.size()));
  put(uint32_t(data.size()));
  record.insert(record.end(), data.begin(), data.end());
  EXPECT_EQ(block.AddDataRecord(CTextBlock::kDataRecordCode, record.data(), record.size()), S_OK);
  EXPECT_EQ(block.AddDataRecord(19, record.data(), record.size()), E_INVALIDARG);
  EXPECT_EQ(block.AddDataRecord(CTextBlock::kDataRecordCode, record.data(), 10), E_FAIL);
  std::string text;
  block.ExtractText(text);
  EXPECT_EQ(text, "hello ");

  uint8_t header[CTextBlock::kHeaderSize + 4] = {1, 2, 3};
  MemoryRecordSource whole(header, CTextBlock::kHeaderSize), cut(header, CTextBlock::kHeaderSize - 1);
  EXPECT_EQ(block.ReadHeader(whole), S_OK);
  EXPECT_EQ(block.HeaderBytes[2], 3);
  EXPECT_EQ(block.ReadHeader(cut), E_FAIL);
}

}  // namespace
}  // namespace lumen::control
