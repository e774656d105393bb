#include "control/content/grid_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/content/tests/block_test_canvas.h"

namespace lumen::control {
namespace {

using testing::BlockCanvas;
using testing::kBlack;
using testing::kWhite;
using testing::ParamsFor;
using testing::RecordWriter;

constexpr COLORREF kGray = CGridBlock::kGridLineColor;
using testing::kRed;
using testing::kBlue;

void Put(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

std::vector<uint8_t> Header(const std::vector<int32_t>& widths, const std::vector<int32_t>& heights) {
  int32_t right = 0, bottom = 0;
  for (int32_t w : widths) right += w;
  for (int32_t h : heights) bottom += h;
  std::vector<uint8_t> out;
  for (int32_t v : {0, 0, right, bottom, 0, int32_t(widths.size()), int32_t(heights.size())}) Put(out, v);
  for (int32_t w : widths) Put(out, w);
  for (int32_t h : heights) Put(out, h);
  return out;
}

// A grid block read from its header as a page reads it.
std::unique_ptr<CGridBlock> Grid(const std::vector<int32_t>& widths, const std::vector<int32_t>& heights) {
  auto block = std::make_unique<CGridBlock>();
  const std::vector<uint8_t> header = Header(widths, heights);
  MemoryRecordSource source(header.data(), header.size());
  EXPECT_EQ(block->ReadHeader(source), S_OK);
  return block;
}

// Records: border (rows, then columns), merge (rows, then columns), fill (columns, then rows).
RecordWriter& Border(RecordWriter& r, int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t flags, int32_t style = 1,
                     int32_t width = 1, COLORREF color = kBlack) {
  return r.Add(CGridBlock::kBorder, {r1, c1, r2, c2, flags, style, width, int32_t(color)});
}
RecordWriter& Merge(RecordWriter& r, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return r.Add(CGridBlock::kMerge, {r1, c1, r2, c2});
}
RecordWriter& Fill(RecordWriter& r, int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t type, COLORREF color,
                   int32_t background = -1) {
  return r.Add(CGridBlock::kFill, {c1, r1, c2, r2, background, int32_t(color), type});
}

size_t Borders(const CGridBlock& g, bool row, int32_t line) {
  const CGridBlock::LineEntries* e = row ? g.RowLine(line) : g.ColumnLine(line);
  return e ? e->Borders.size() : 0;
}

const std::map<COLORREF, char> kGridLegend{{kWhite, '.'}, {kGray, '#'}, {kBlack, 'k'}, {kRed, 'r'}, {kBlue, 'b'}};

TEST(GridBlockTest, LinesLieAtTheSumsOfTheSizes) {
  auto g = Grid({100, 100, 100}, {20, 30});
  EXPECT_TRUE(g->IsBuilt());
  EXPECT_EQ(g->ColumnLines(), (std::vector<int64_t>{0, 100, 200, 300}));
  EXPECT_EQ(g->RowLines(), (std::vector<int64_t>{0, 20, 50}));
}

TEST(GridBlockTest, MergedRangesCutTheGridLinesInsideThem) {
  auto g = Grid({4, 4, 4, 4, 4}, {4, 4, 4, 4});
  RecordWriter r;
  Merge(r, 1, 1, 2, 3);
  Merge(r, 0, 0, 0, 0);  // a single cell merges nothing
  g->AddData(r.bytes());
  BlockCanvas canvas(21, 17);
  BlockDrawParams p = ParamsFor(canvas);
  p.ShowGrid = 1;
  EXPECT_EQ(g->Draw(p), 0);
  canvas.Save("grid_block_merge");
  // Row line 2 runs to column line 1 and again from column line 4; column lines 2 and 3 stop at row
  // line 1 and go on from row line 3; the outer lines are whole. LineTo leaves out each end point.
  EXPECT_EQ(canvas.Picture(kGridLegend),
            "#####################\n"
            "#...#...#...#...#...#\n"
            "#...#...#...#...#...#\n"
            "#...#...#...#...#...#\n"
            "#####################\n"
            "#...#...........#...#\n"
            "#...#...........#...#\n"
            "#...#...........#...#\n"
            "#####...........#####\n"
            "#...#...........#...#\n"
            "#...#...........#...#\n"
            "#...#...........#...#\n"
            "#####################\n"
            "#...#...#...#...#...#\n"
            "#...#...#...#...#...#\n"
            "#...#...#...#...#...#\n"
            "####################.\n");
  EXPECT_EQ(g->MergedRanges().size(), 1u);

  // Without ShowGrid nothing of the grid itself is drawn.
  BlockCanvas plain(21, 17);
  EXPECT_EQ(g->Draw(ParamsFor(plain)), 0);
  EXPECT_FALSE(plain.PaintedBox());
}

TEST(GridBlockTest, BorderFlagsChooseTheLinesThatGetTheBorder) {
  struct Case {
    int32_t flags;
    std::vector<int32_t> rows, columns;  // lines given a border
  } cases[] = {
      {0x20, {2, 5}, {1, 3}},
      {0x3F, {2, 3, 4, 5}, {1, 2, 3}},
      {0x02, {2, 3, 4}, {}},
      {0x08, {3, 4, 5}, {}},
      {0x01 | 0x04, {}, {1, 2, 3}},
      {0x10, {3, 4}, {2}},
      {0x00, {}, {}},
  };
  for (const Case& c : cases) {
    auto g = Grid({10, 10, 10, 10}, {10, 10, 10, 10, 10, 10});
    RecordWriter r;
    Border(r, 4, 2, 2, 1, c.flags);  // corners in any order
    g->AddData(r.bytes());
    g->Compile();
    std::vector<int32_t> rows, columns;
    for (int32_t i = 0; i <= 6; ++i)
      if (Borders(*g, true, i)) rows.push_back(i);
    for (int32_t i = 0; i <= 4; ++i)
      if (Borders(*g, false, i)) columns.push_back(i);
    EXPECT_EQ(rows, c.rows) << std::hex << c.flags;
    EXPECT_EQ(columns, c.columns) << std::hex << c.flags;
    if (!c.rows.empty()) {
      const CGridBlock::Border& b = g->RowLine(c.rows[0])->Borders.begin()->second;
      EXPECT_EQ(g->RowLine(c.rows[0])->Borders.begin()->first, 1);
      EXPECT_EQ(b.Span, 2);
    }
  }
}

TEST(GridBlockTest, BordersAreDrawnInTheirStylesAndInCompiledOrder) {
  auto g = Grid({60}, {50, 10});
  RecordWriter r;
  Border(r, 0, 0, 0, 0, 0x08, 6, 2, kRed);   // double, on row line 1 at y = 50
  Border(r, 0, 0, 0, 0, 0x01, 1, 1, kRed);   // the left edge, then the same edge again in blue
  Border(r, 0, 0, 0, 0, 0x01, 1, 1, kBlue);
  Border(r, 1, 0, 1, 0, 0x04, 9, 3, kRed);   // style 9 draws nothing
  g->AddData(r.bytes());
  BlockCanvas canvas(61, 61);
  EXPECT_EQ(g->Draw(ParamsFor(canvas)), 0);
  canvas.Save("grid_block_borders");
  ASSERT_EQ(Borders(*g, false, 0), 2u);
  EXPECT_EQ(g->ColumnLine(0)->Borders.begin()->second.Color, kRed);
  EXPECT_EQ(canvas.At(0, 20), kBlue);  // drawn last
  // The double border: two lines of width 2, at 48 and 52.
  std::vector<int> red_rows;
  for (int y = 40; y < 60; ++y)
    if (canvas.At(30, y) == kRed) red_rows.push_back(y);
  ASSERT_EQ(red_rows.size(), 4u);
  EXPECT_TRUE(std::count(red_rows.begin(), red_rows.end(), 48));
  EXPECT_TRUE(std::count(red_rows.begin(), red_rows.end(), 52));
  EXPECT_EQ(canvas.At(30, 50), kWhite);
  EXPECT_EQ(canvas.At(60, 55), kWhite);  // the right edge of row 1 had style 9
}

TEST(GridBlockTest, FillsAreStoredOnTheLineOfTheirLongerSide) {
  auto g = Grid(std::vector<int32_t>(10, 5), std::vector<int32_t>(10, 5));
  RecordWriter r;
  Fill(r, 3, 0, 3, 9, 1, kRed);  // rows 0 to 9 of column 3
  Fill(r, 0, 3, 9, 3, 1, kRed);  // columns 0 to 9 of row 3
  Fill(r, 9, 9, 0, 0, 1, kRed);  // the whole grid, corners in any order
  Fill(r, 5, 5, 5, 5, 0, kRed);  // type 0: no fill
  Fill(r, 5, 5, 10, 5, 1, kRed);  // beyond the last column
  g->AddData(r.bytes());
  g->Compile();
  ASSERT_NE(g->ColumnLine(3), nullptr);
  EXPECT_EQ(g->ColumnLine(3)->Fills.count(0), 1u);
  ASSERT_NE(g->RowLine(3), nullptr);
  EXPECT_EQ(g->RowLine(3)->Fills.count(0), 1u);
  ASSERT_NE(g->ColumnLine(0), nullptr);
  const CGridBlock::Fill& whole = g->ColumnLine(0)->Fills.find(0)->second;
  EXPECT_EQ(whole.ColumnSpan, 10);
  EXPECT_EQ(whole.RowSpan, 10);
  EXPECT_EQ(g->ColumnLine(5), nullptr);
  EXPECT_EQ(g->RowLine(5), nullptr);
}

TEST(GridBlockTest, FillsCoverTheirCellsSolidOrHatched) {
  auto g = Grid({10, 10, 16, 16}, {10, 16});
  RecordWriter r;
  Fill(r, 0, 0, 0, 0, 1, kBlue);
  Fill(r, 2, 1, 2, 1, 3, kBlack);             // vertical hatch over what lies beneath
  Fill(r, 3, 1, 3, 1, 3, kBlack, 0xFFFFFF);  // the same on white
  Fill(r, 1, 0, 1, 0, 8, kBlue);             // no such fill type
  g->AddData(r.bytes());
  BlockCanvas canvas(53, 27, kRed);
  EXPECT_EQ(g->Draw(ParamsFor(canvas)), 0);
  canvas.Save("grid_block_fills");
  // The solid cell, right and bottom edges included, and nothing beyond it.
  std::string solid;
  for (int y = 0; y < 12; ++y) solid += y < 10 ? "bbbbbbbbbbrr\n" : "rrrrrrrrrrrr\n";
  EXPECT_EQ(canvas.Picture(kGridLegend, 0, 0, 12, 12), solid);
  EXPECT_EQ(canvas.At(15, 5), kRed);  // type 8
  // Hatched cells: the lines are vertical, and between them the background shows or not.
  auto count_in = [&](int x0, int y0, COLORREF color) {
    int n = 0;
    for (int y = y0; y < y0 + 16; ++y)
      for (int x = x0; x < x0 + 16; ++x) n += canvas.At(x, y) == color;
    return n;
  };
  EXPECT_GT(count_in(20, 10, kBlack), 0);
  EXPECT_GT(count_in(20, 10, kRed), 0);
  EXPECT_EQ(count_in(20, 10, kWhite), 0);
  EXPECT_GT(count_in(36, 10, kBlack), 0);
  EXPECT_GT(count_in(36, 10, kWhite), 0);
  EXPECT_EQ(count_in(36, 10, kRed), 0);
  for (int y = 10; y < 26; ++y) EXPECT_EQ(canvas.At(24, y), canvas.At(24, 10)) << y;  // vertical lines
  // The DC's background is as it was before the block.
  EXPECT_EQ(GetBkColor(canvas.dc()), kWhite);
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
}

TEST(GridBlockTest, DrawingAgainDrawsTheSameAndAddsNothing) {
  auto g = Grid({10, 10, 10}, {10, 10});
  RecordWriter r;
  Merge(r, 0, 0, 1, 1);
  Border(r, 0, 0, 1, 2, 0x3F, 2, 1, kRed);
  Fill(r, 2, 0, 2, 1, 6, kBlue, 0xFFFFFF);
  g->AddData(r.bytes());
  BlockCanvas first(31, 21), again(31, 21);
  BlockDrawParams p = ParamsFor(first);
  p.ShowGrid = 1;
  EXPECT_EQ(g->Draw(p), 0);
  const size_t borders = Borders(*g, true, 0) + Borders(*g, false, 0), merges = g->MergedRanges().size();
  p.Dc = again.dc();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g->Draw(p), 0);
  EXPECT_EQ(Borders(*g, true, 0) + Borders(*g, false, 0), borders);
  EXPECT_EQ(g->MergedRanges().size(), merges);
  EXPECT_EQ(g->BorderRecords().size(), 1u);
  EXPECT_EQ(first.Picture(kGridLegend), again.Picture(kGridLegend));

  // A chunk that arrives later is compiled at the next drawing, on top of what is there.
  RecordWriter later;
  Border(later, 0, 0, 0, 0, 0x02);
  g->AddData(later.bytes());
  EXPECT_EQ(g->Draw(p), 0);
  EXPECT_EQ(Borders(*g, true, 0), 2u);
}

TEST(GridBlockTest, TheViewsScaleAndOffsetsPlaceTheGrid) {
  auto g = Grid({10, 10, 10}, {10, 10});
  RecordWriter r;
  Fill(r, 1, 1, 1, 1, 1, kBlue);
  g->AddData(r.bytes());
  BlockCanvas canvas(40, 40);
  BlockDrawParams p = ParamsFor(canvas);
  p.ScaleX = p.ScaleY = 2.0;
  p.OffsetX = 5.5, p.OffsetY = 2.0;  // whole units only
  p.X = 3, p.Y = 1;
  EXPECT_EQ(g->Draw(p), 0);
  // Cell (1, 1), x 10 to 20 and y 10 to 20: device 3 + 2 (10 - 5) = 13 to 33, 1 + 2 (10 - 2) = 17 to 37.
  ASSERT_TRUE(canvas.PaintedBox());
  EXPECT_EQ(canvas.PaintedBox()->left, 13);
  EXPECT_EQ(canvas.PaintedBox()->right, 32);
  EXPECT_EQ(canvas.PaintedBox()->top, 17);
  EXPECT_EQ(canvas.PaintedBox()->bottom, 36);
  EXPECT_EQ(CGridBlock::ToDevice(p, 10, 10).x, 13);
  EXPECT_EQ(CGridBlock::ToDevice(p, 10, 10).y, 17);
}

TEST(GridBlockTest, DamagedHeadersAndRecordsAreRefusedOrDropped) {
  // Headers.
  auto header_result = [](std::vector<uint8_t> header) {
    CGridBlock block;
    MemoryRecordSource source(header.data(), header.size());
    return block.ReadHeader(source);
  };
  std::vector<uint8_t> good = Header({10, 10}, {10});
  EXPECT_EQ(header_result(good), S_OK);
  EXPECT_EQ(header_result(std::vector<uint8_t>(good.begin(), good.end() - 1)), E_FAIL);
  std::vector<uint8_t> negative = good, huge = good, lying = good;
  negative[24] = 0xFF, negative[25] = 0xFF, negative[26] = 0xFF, negative[27] = 0xFF;  // rows -1
  huge[20] = 0, huge[21] = 0, huge[22] = 0x20, huge[23] = 0;                           // 2^21 columns
  lying[20] = 0, lying[21] = 0, lying[22] = 0x10, lying[23] = 0;                       // 2^20 columns, 3 there
  EXPECT_EQ(header_result(negative), E_FAIL);
  EXPECT_EQ(header_result(huge), E_FAIL);
  EXPECT_EQ(header_result(lying), E_FAIL);

  // A grid without rows is not built and draws nothing.
  auto empty = Grid({10}, {});
  EXPECT_FALSE(empty->IsBuilt());
  RecordWriter r;
  Fill(r, 0, 0, 0, 0, 1, kBlue);
  empty->AddData(r.bytes());
  BlockCanvas canvas(20, 20);
  EXPECT_EQ(empty->Draw(ParamsFor(canvas)), 0);
  EXPECT_FALSE(canvas.PaintedBox());

  // Records: broken lengths end the chunk, short or out-of-range records are dropped, and the next
  // chunk still counts.
  auto g = Grid({10, 10}, {10, 10});
  auto raw = [](std::vector<int32_t> values) {
    std::vector<uint8_t> out;
    for (int32_t v : values) Put(out, v);
    return out;
  };
  RecordWriter bad;
  Merge(bad, 0, 0, 1, 0);
  bad.AddRaw(raw({CGridBlock::kMerge, 20, 0, 0, 1}));  // shorter than its fields
  Merge(bad, -1, 0, 1, 1);
  Merge(bad, 0, 0, 2, 1);
  Border(bad, 0, 0, 0, 5, 0x3F);
  Fill(bad, 0, 0, 0, 0x7FFFFFFF, 1, kBlue);
  Border(bad, 0, 0, 1, 1, 0x3F, 6, 0x7FFFFFFF, kRed);  // a double border as wide as can be
  bad.AddRaw(raw({CGridBlock::kBorder, 0}));  // length 0: the end of this chunk
  Merge(bad, 0, 1, 1, 1);
  RecordWriter next;
  Merge(next, 1, 0, 1, 1);
  g->AddData(bad.bytes());
  g->AddData(raw({CGridBlock::kFill, 1 << 30, 0, 0}));
  g->AddData(next.bytes());
  g->Compile();
  ASSERT_EQ(g->MergedRanges().size(), 2u);
  EXPECT_EQ(g->MergedRanges()[0].LastRow, 1);
  EXPECT_EQ(g->MergedRanges()[1].FirstRow, 1);
  EXPECT_EQ(g->MergedRanges()[1].FirstColumn, 0);
  ASSERT_EQ(g->BorderRecords().size(), 1u);
  EXPECT_EQ(g->BorderRecords()[0].Width, 0x7FFFFFFF);
  BlockCanvas drawn(30, 30);
  EXPECT_EQ(g->Draw(ParamsFor(drawn)), 0);
}

TEST(GridBlockTest, RangesOverHugeGridsCannotTakeAllMemory) {
  auto g = Grid({10}, std::vector<int32_t>(CGridBlock::kMaxLines, 1));
  RecordWriter r;
  Border(r, 0, 0, CGridBlock::kMaxLines - 1, 0, 0x3F);  // one entry per row line: more than allowed
  Border(r, 0, 0, 9, 0, 0x3F);
  g->AddData(r.bytes());
  g->Compile();
  ASSERT_EQ(g->BorderRecords().size(), 1u);
  EXPECT_EQ(g->BorderRecords()[0].Cells.LastRow, 9);
  EXPECT_EQ(Borders(*g, true, 10), 1u);
  EXPECT_EQ(Borders(*g, true, 11), 0u);
}

}  // namespace
}  // namespace lumen::control
