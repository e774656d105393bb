/*
 * Checks how a raster block reads its header record, picks its storage and fills it from data
 * records that are raw, zlib, Group 4 or JPEG. The helpers at the top build the record bytes by
 * hand, feed them to a block, and turn its run lists back into vectors or pixels for comparison.
 * The order is fixed: a header, or directly set Record fields with PrepareStorage, must come
 * first, because data needs the storage these create. Records then add up inside one block, so
 * later expectations in a test depend on the earlier calls. Group 4 and JPEG results are also
 * compared with external tools, and those tests skip when the tools are missing.
 */
#include "control/content/raster_block.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "control/content/tests/bilevel_test_images.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using testimages::Bitmap;
using testimages::G4Writer;

// Builds a little-endian byte stream. The appending calls return the object itself, so a record
// can be written as one chain in stream order.
class Bytes {
 public:
  Bytes& I32(int32_t v) {
    // The cast to unsigned makes the shifts well defined for negative values: -50 is 0xFFFFFFCE
    // and goes out as CE FF FF FF.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  Bytes& F64(double v) {
    uint64_t bits;
    // Copies the bit pattern without converting the number; the shifts below then fix the byte
    // order whatever the host uses.
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(bits >> (8 * i)));
    return *this;
  }
  Bytes& Raw(const std::vector<uint8_t>& data) {
    b.insert(b.end(), data.begin(), data.end());
    return *this;
  }
  Bytes& Zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  std::vector<uint8_t> b;
};

// The defaults describe a valid 4 x 4 raster of 24 bits with no optional parts, so a test sets
// just the fields it is about.
struct RecordFields {
  int32_t width = 4, height = 4, bpp = 24, colors = 0;
  int32_t x = 0, y = 0;
  double rotation = 0, xScale = 0, yScale = 0;
  int32_t flags = 0;
};

// Lays out the fixed part of a header record: 16 bytes of sizes, 24 zero bytes, 8 of position, 24
// of doubles, 4 zero bytes and 4 of flags, 80 in total. Optional parts follow it, and the caller
// appends them.
Bytes RecordBytes(const RecordFields& f) {
  Bytes r;
  r.I32(f.width).I32(f.height).I32(f.bpp).I32(f.colors).Zeros(24).I32(f.x).I32(f.y);
  r.F64(f.rotation).F64(f.xScale).F64(f.yScale).Zeros(4).I32(f.flags);
  return r;
}

// A block whose record has been read from these bytes.
HRESULT ReadBlock(CRasterBlock& block, const std::vector<uint8_t>& bytes, size_t* used = nullptr) {
  MemoryRecordSource source(bytes.data(), bytes.size());
  HRESULT hr = block.ReadHeader(source);
  // Reported on failure too, so a test can see how far the reading went.
  if (used != nullptr) *used = source.Position();
  return hr;
}

// Goes through ReadHeader, which also creates the storage; its result is therefore the storage
// error when the size or depth is refused.
HRESULT Prepare(CRasterBlock& block, int32_t width, int32_t height, int32_t bpp) {
  RecordFields fields;
  fields.width = width;
  fields.height = height;
  fields.bpp = bpp;
  return ReadBlock(block, RecordBytes(fields).b);
}

// The bytes of a data record after its code: row count, flags, stored size, uncompressed size, data.
std::vector<uint8_t> DataRecord(int32_t rows, int32_t flags, const std::vector<uint8_t>& stored, int32_t uncompressed) {
  // The stored size comes from the data and so agrees with it, while the uncompressed size is the
  // caller's, which lets tests claim a wrong one. The data starts 16 bytes into the record.
  return Bytes().I32(rows).I32(flags).I32(int32_t(stored.size())).I32(uncompressed).Raw(stored).b;
}

HRESULT Add(CRasterBlock& block, const std::vector<uint8_t>& record) {
  return block.AddDataRecord(CRasterBlock::kDataRecordCode, record.data(), record.size());
}

// Flattens a row's list of (first column, column after the last) pairs. A row without a list gives
// an empty vector, whereas an existing list gives at least its end mark, so the two can be told
// apart.
std::vector<uint16_t> Runs(const CRasterBlock& block, int32_t row) {
  std::vector<uint16_t> out;
  const uint16_t* list = block.RunList(row);
  if (list == nullptr) return out;
  // The end mark stands where the next start column would, so testing the first value of a pair is
  // enough.
  for (; list[0] != CRasterBlock::kRunListEnd; list += 2) out.insert(out.end(), {list[0], list[1]});
  // The mark is kept in the result so that comparisons also prove where the list ends.
  out.push_back(list[0]);
  return out;
}

// The run lists as pixels.
Bitmap RunPixels(const CRasterBlock& block) {
  Bitmap out(block.Record.Width, block.Record.Height);
  for (int32_t y = 0; y < out.height; ++y) {
    const uint16_t* list = block.RunList(y);
    // The null test belongs to the loop condition because blank rows have no list; their pixels
    // stay 0.
    for (; list != nullptr && list[0] != CRasterBlock::kRunListEnd; list += 2)
      for (int32_t x = list[0]; x < list[1]; ++x) out.at(x, y) = 1;
  }
  return out;
}

// Packed rows become the same run lists whichever bit value the ink has: runs inside a byte, across
// bytes, past a long stretch of paper, and up to the last pixel of a width that is no whole byte.
TEST(RasterBlockTest, PackedBilevelRowsBecomeRunLists) {
  // 150 pixels take 19 bytes, with two bits left over in the last one. The run that ends at 150
  // must not grow into them.
  constexpr int32_t kWidth = 150;
  const std::vector<std::pair<int, int>> runs = {{3, 5}, {7, 17}, {64, 72}, {130, 131}, {140, 150}};
  std::vector<uint8_t> row((kWidth + 7) / 8, 0);
  // The leftmost pixel is the highest bit of its byte. Runs 3..5 and 7..17 give the bytes 19 FF
  // 80.
  for (const auto& [from, to] : runs)
    for (int x = from; x < to; ++x) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
  std::vector<uint16_t> expected;
  for (const auto& [from, to] : runs) expected.insert(expected.end(), {uint16_t(from), uint16_t(to)});
  expected.push_back(CRasterBlock::kRunListEnd);
  for (int ink : {1, 0}) {
    SCOPED_TRACE(ink);
    std::vector<uint8_t> rows = row;
    // Inverting also turns the two spare bits into 1, which is paper when the ink is 0, so both
    // rounds describe the same picture.
    if (ink == 0)
      for (uint8_t& b : rows) b = uint8_t(~b);
    rows.insert(rows.end(), rows.size(), ink ? 0x00 : 0xFF);  // a second row of paper
    CRasterBlock block;
    // Sets the record fields directly and calls PrepareStorage, with no header bytes involved.
    block.Record.Width = kWidth;
    block.Record.Height = 2;
    block.Record.BitsPerPixel = 1;
    ASSERT_EQ(block.PrepareStorage(), S_OK);
    // Three rows are announced but the buffer holds two, 38 bytes; the count has to be cut to the
    // height before a third row is read.
    ASSERT_EQ(block.WriteBilevelRows(rows.data(), row.size(), 3, ink), S_OK);
    EXPECT_EQ(Runs(block, 0), expected);
    EXPECT_TRUE(Runs(block, 1).empty()) << "a row of paper has no list";
    EXPECT_EQ(block.ReceivedRows(), 2) << "rows past the height are dropped";
  }
}

TEST(RasterBlockTest, HeaderRecordWithEveryOptionalValue) {
  RecordFields fields;
  fields.width = 40;
  fields.height = 20;
  fields.bpp = 8 | 0x50000;  // only the low 16 bits count
  fields.colors = 3;
  fields.x = 100;
  fields.y = -50;
  fields.rotation = 0.5;
  fields.xScale = 2;
  // Turns on the four optional parts. After the colour table they follow in the order transparency
  // marker, monochrome colour, clip outlines, layer.
  fields.flags = 15;
  Bytes bytes = RecordBytes(fields);
  // The colour table takes three bytes a colour, so three colours need nine.
  bytes.Raw({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The transparency marker, then the monochrome colour.
  bytes.I32(0).I32(0x00112233);
  // The number of clip outlines that follow.
  bytes.I32(2);
  // An outline is its point count, polygon count and fill flag, then the vertex count of each
  // polygon, then the points. Here that is 4 points in 1 polygon with flag 1, a square of side 10.
  bytes.I32(4).I32(1).I32(1).I32(4).I32(0).I32(0).I32(10).I32(0).I32(10).I32(10).I32(0).I32(10);
  // Six points in two polygons of three, with fill flag 0.
  bytes.I32(6).I32(2).I32(0).I32(3).I32(3);
  // Six x, y pairs counting up, so the last point is (10, 11) and a slip of one value would show.
  for (int i = 0; i < 12; ++i) bytes.I32(i);
  bytes.I32(7);
  bytes.I32(12345);  // the next record of the page

  CRasterBlock block;
  size_t used = 0;
  ASSERT_EQ(ReadBlock(block, bytes.b, &used), S_OK);
  // The reader must stop exactly before the four bytes of the next record; reading further would
  // put the rest of the page out of step.
  EXPECT_EQ(used, bytes.b.size() - 4);
  // No field of the record carries this value or the next one; the block supplies them itself.
  EXPECT_EQ(block.BlockType, 258);
  EXPECT_EQ(block.Enabled, 1);
  EXPECT_EQ(block.Record.BitsPerPixel, 8);
  EXPECT_EQ(block.Record.X, 100);
  EXPECT_EQ(block.Record.Y, -50);
  EXPECT_EQ(block.Record.Rotation, 0.5);
  // The record's y scale is 0, which means the x scale applies in this direction as well.
  EXPECT_EQ(block.Record.EffectiveYScale(), 2.0);
  EXPECT_EQ(block.TransparencyMarker, 0);
  EXPECT_EQ(block.MonoColor, 0x00112233u);
  EXPECT_EQ(block.LayerIndex, 7);
  ASSERT_EQ(block.ClipOutlines.size(), 2u);
  // The flag selects the GDI fill mode: 1 gives ALTERNATE, 0 gives WINDING.
  EXPECT_EQ(block.ClipOutlines[0].PolyFillMode(), ALTERNATE);
  EXPECT_EQ(block.ClipOutlines[1].PolyFillMode(), WINDING);
  EXPECT_EQ(block.ClipOutlines[1].PolygonCounts, (std::vector<INT>{3, 3}));
  ASSERT_EQ(block.ClipOutlines[1].Points.size(), 6u);
  EXPECT_EQ(block.ClipOutlines[1].Points[5].x, 10);
  EXPECT_EQ(block.ClipOutlines[1].Points[5].y, 11);

  ASSERT_NE(block.Header(), nullptr);
  const BITMAPINFOHEADER& h = block.Header()->bmiHeader;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 40);
  EXPECT_EQ(h.biHeight, 20);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biCompression, BI_RGB);
  EXPECT_EQ(h.biClrUsed, 3u);
  EXPECT_EQ(h.biClrImportant, 3u);
  EXPECT_EQ(h.biSizeImage, 0u);
  // Red, green, blue in the stream; blue, green, red, 0 in the table.
  const RGBQUAD& c = block.Header()->bmiColors[2];
  // Entry 2 comes from the stream bytes 7, 8, 9.
  EXPECT_EQ(c.rgbBlue, 9);
  EXPECT_EQ(c.rgbGreen, 8);
  EXPECT_EQ(c.rgbRed, 7);
  EXPECT_EQ(c.rgbReserved, 0);
  // 40 bytes of BITMAPINFOHEADER and 256 table entries of 4 bytes: the table has full size however
  // few colours the record brings.
  EXPECT_EQ(sizeof(CRasterBlock::ImageHeader), 1064u);

  // Storage: zero-filled bitmap rows.
  EXPECT_EQ(block.Mode(), CRasterBlock::StorageMode::Bitmap);
  EXPECT_EQ(block.Stride(), 40u);
  // 40 bytes a row times 20 rows. This is an ASSERT because the loop below reads that many bytes.
  ASSERT_EQ(block.PixelBytes(), 800u);
  for (size_t i = 0; i < block.PixelBytes(); ++i) ASSERT_EQ(block.Pixels()[i], 0);
}

TEST(RasterBlockTest, DefaultsAndScales) {
  CRasterBlock block;
  ASSERT_EQ(ReadBlock(block, RecordBytes({}).b), S_OK);
  // With no flags set, -1 stands for "no transparency"; the marker 0 in the test above is a real
  // value.
  EXPECT_EQ(block.TransparencyMarker, -1);
  EXPECT_EQ(block.MonoColor, 0xFFFFFFFFu);
  EXPECT_EQ(block.LayerIndex, -1);
  EXPECT_TRUE(block.ClipOutlines.empty());

  // A zero x scale counts as 1, and a zero y scale takes the effective x scale: (2, 0) gives 2 and
  // 2, while (0, 3) gives 1 and 3.
  struct {
    double x, y, wantX, wantY;
  } scales[] = {{0, 0, 1, 1}, {2, 0, 2, 2}, {0, 3, 1, 3}, {0.5, 4, 0.5, 4}};
  for (const auto& s : scales) {
    CRasterBlock::RasterRecord r;
    r.XScale = s.x;
    r.YScale = s.y;
    EXPECT_EQ(r.EffectiveXScale(), s.wantX);
    EXPECT_EQ(r.EffectiveYScale(), s.wantY);
  }
}

TEST(RasterBlockTest, MalformedHeaderRecords) {
  // A valid 80-byte record whose only flag announces clip outlines, followed by the given values,
  // so a failure can come from the outlines alone.
  auto withClip = [](std::initializer_list<int32_t> values) {
    RecordFields fields;
    fields.flags = CRasterBlock::kHasClipOutlines;
    Bytes b = RecordBytes(fields);
    for (int32_t v : values) b.I32(v);
    return b.b;
  };
  RecordFields colours;
  // Two colours need six bytes and four are supplied.
  colours.colors = 2;
  std::vector<uint8_t> cutColours = RecordBytes(colours).Raw({1, 2, 3, 4}).b;
  RecordFields tooManyColours;
  // One more than the 256 entries of the table. The case supplies the full 771 bytes, so the limit
  // is what fails and not a lack of data.
  tooManyColours.colors = 257;
  RecordFields layer;
  // The flag promises a layer index, but the bytes end with the fixed part.
  layer.flags = CRasterBlock::kHasLayer;
  std::vector<uint8_t> shortRecord = RecordBytes({}).b;
  shortRecord.pop_back();

  // The clip values read as outline count, then points, polygons, fill flag, vertex counts and
  // coordinates. In "points cut short" three points are promised and two are there; in "more
  // vertices than points" one polygon claims three of two points.
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"record cut short", shortRecord},
      {"colour table cut short", cutColours},
      {"more colours than the table holds", RecordBytes(tooManyColours).Raw(std::vector<uint8_t>(771, 0)).b},
      {"layer missing", RecordBytes(layer).b},
      {"51 clip outlines", withClip({51})},
      {"negative clip count", withClip({-1})},
      {"points cut short", withClip({1, 3, 1, 0, 3, 0, 0, 1, 1})},
      {"more vertices than points", withClip({1, 2, 1, 0, 3, 0, 0, 1, 1})},
      {"negative vertex count", withClip({1, 2, 1, 0, -1, 0, 0, 1, 1})},
      {"more polygons than points", withClip({1, 1, 2, 0, 1, 1, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRasterBlock block;
    EXPECT_EQ(ReadBlock(block, c.bytes), E_FAIL);
  }
  // 50 outlines are fine.
  std::vector<int32_t> fifty = {50};
  // The smallest outline: one point, one polygon, flag 0, one vertex, then the point (i, i). With
  // 51 refused above, this pins the limit at 50.
  for (int i = 0; i < 50; ++i) fifty.insert(fifty.end(), {1, 1, 0, 1, i, i});
  RecordFields fields;
  fields.flags = CRasterBlock::kHasClipOutlines;
  Bytes b = RecordBytes(fields);
  for (int32_t v : fifty) b.I32(v);
  CRasterBlock block;
  EXPECT_EQ(ReadBlock(block, b.b), S_OK);
  EXPECT_EQ(block.ClipOutlines.size(), 50u);
}

TEST(RasterBlockTest, StorageByDepthAndSize) {
  // Bitmap rows are padded to four bytes: 33 pixels of 4 bits are 132 bits, 17 bytes, stride 20.
  // Run lists hold 16-bit columns, so width 65535 still gets them and 70000 does not. An empty
  // raster is valid, and sizes too big for memory are told apart from invalid arguments.
  struct {
    int32_t bpp, width, height;
    HRESULT result;
    CRasterBlock::StorageMode mode;
    size_t stride;
  } cases[] = {
      {1, 100, 10, S_OK, CRasterBlock::StorageMode::Runs, 0},
      {1, 65535, 2, S_OK, CRasterBlock::StorageMode::Runs, 0},
      {1, 70000, 5, S_OK, CRasterBlock::StorageMode::WideBilevel, 0},
      {4, 33, 2, S_OK, CRasterBlock::StorageMode::Bitmap, 20},
      {8, 3, 2, S_OK, CRasterBlock::StorageMode::Bitmap, 4},
      {24, 10, 2, S_OK, CRasterBlock::StorageMode::Bitmap, 32},
      {32, 3, 1, S_OK, CRasterBlock::StorageMode::Bitmap, 12},
      {24, 0, 0, S_OK, CRasterBlock::StorageMode::Bitmap, 0},
      {24, 100000, 100000, E_OUTOFMEMORY, CRasterBlock::StorageMode::None, 0},
      {1, 100, 50000000, E_OUTOFMEMORY, CRasterBlock::StorageMode::None, 0},
      {24, -1, 5, E_INVALIDARG, CRasterBlock::StorageMode::None, 0},
      {16, 5, 5, E_INVALIDARG, CRasterBlock::StorageMode::None, 0},
      {0, 5, 5, E_INVALIDARG, CRasterBlock::StorageMode::None, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bits, " + std::to_string(c.width) + " x " + std::to_string(c.height));
    CRasterBlock block;
    EXPECT_EQ(Prepare(block, c.width, c.height, c.bpp), c.result);
    EXPECT_EQ(block.Mode(), c.mode);
    EXPECT_EQ(block.Stride(), c.stride);
    EXPECT_EQ(block.Header() != nullptr, c.result == S_OK);
    // Data for a raster without storage is refused (bitmap) or has nowhere to go (bilevel).
    std::vector<uint8_t> rows(64, 0xAB);
    // One raw row of 64 bytes, longer than any stride in the table, so the surplus has to be left
    // out.
    HRESULT written = Add(block, DataRecord(1, 0, rows, int32_t(rows.size())));
    // Without storage the data gets E_OUTOFMEMORY, even where the header itself failed with
    // E_INVALIDARG.
    EXPECT_EQ(written, c.mode == CRasterBlock::StorageMode::None ? E_OUTOFMEMORY : S_OK);
    EXPECT_EQ(block.RunList(0), nullptr);
  }
}

TEST(RasterBlockTest, RowsArriveRawAndThroughZlib) {
  CRasterBlock block;
  // Four pixels of three bytes fill the 12-byte stride with no padding, so whole rows can be
  // compared.
  ASSERT_EQ(Prepare(block, 4, 6, 24), S_OK);
  ASSERT_EQ(block.Stride(), 12u);
  // The high half of a byte is its row and the low half its position: row 4 holds 0x40 to 0x4B, so
  // a misplaced row is recognisable.
  auto rowsOf = [](int32_t first, int32_t count) {
    std::vector<uint8_t> b;
    for (int32_t r = first; r < first + count; ++r)
      for (int i = 0; i < 12; ++i) b.push_back(uint8_t(r * 16 + i));
    return b;
  };
  auto zlib = [](const std::vector<uint8_t>& raw) {
    // compressBound gives the worst-case size; compress2 replaces it with the real one, and the
    // vector is cut to that.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
  };
  // Rows 0-1 raw, rows 2-3 through zlib, a damaged zlib record that is dropped, then four rows of
  // which two fit.
  EXPECT_EQ(Add(block, DataRecord(2, 0, rowsOf(0, 2), 24)), S_OK);
  EXPECT_EQ(block.WrittenRows(), 2);
  EXPECT_EQ(Add(block, DataRecord(2, CRasterBlock::kZlibRows, zlib(rowsOf(2, 2)), 24)), S_OK);
  EXPECT_EQ(block.WrittenRows(), 4);
  std::vector<uint8_t> damaged = zlib(rowsOf(4, 2));
  // One byte is changed in the middle of the stream and one in the checksum that ends it.
  damaged[damaged.size() / 2] ^= 0x55;
  damaged.back() ^= 0x55;
  EXPECT_EQ(Add(block, DataRecord(2, CRasterBlock::kZlibRows, damaged, 24)), E_FAIL);
  // A claimed size the data does not inflate to is refused as well.
  EXPECT_EQ(Add(block, DataRecord(1, CRasterBlock::kZlibRows, zlib(rowsOf(4, 1)), 13)), E_FAIL);
  // The two refused records must not move the write position, or the next rows would leave a gap.
  EXPECT_EQ(block.WrittenRows(), 4);
  // Rows 4 to 7 arrive in full and inflate to the claimed 48 bytes, but just 4 and 5 are kept.
  EXPECT_EQ(Add(block, DataRecord(4, CRasterBlock::kZlibRows, zlib(rowsOf(4, 4)), 48)), S_OK);
  EXPECT_EQ(block.WrittenRows(), 6);
  // Surplus rows count as success, not as an error.
  EXPECT_EQ(Add(block, DataRecord(1, 0, rowsOf(9, 1), 12)), S_OK);  // past the last row
  EXPECT_EQ(block.WrittenRows(), 6);
  std::vector<uint8_t> all = rowsOf(0, 6);
  ASSERT_EQ(block.PixelBytes(), all.size());
  EXPECT_EQ(std::vector<uint8_t>(block.Pixels(), block.Pixels() + block.PixelBytes()), all);

  // Group 4 data into a bitmap raster is copied as rows; unknown compression is dropped.
  CRasterBlock other;
  ASSERT_EQ(Prepare(other, 4, 2, 24), S_OK);
  // The claimed size of 99 plays no part for this flag.
  EXPECT_EQ(Add(other, DataRecord(1, CRasterBlock::kGroup4, rowsOf(7, 1), 99)), S_OK);
  // With no compression flag the two sizes must agree; 12 against 99 gives S_FALSE, and the
  // position stays at row 1.
  EXPECT_EQ(Add(other, DataRecord(1, 0, rowsOf(8, 1), 99)), S_FALSE);
  EXPECT_EQ(other.WrittenRows(), 1);
  EXPECT_EQ(std::vector<uint8_t>(other.Pixels(), other.Pixels() + 12), rowsOf(7, 1));
  // A record shorter than its rows fills what it has and still moves on by its rows.
  EXPECT_EQ(Add(other, DataRecord(1, 0, {1, 2, 3}, 3)), S_OK);
  EXPECT_EQ(other.WrittenRows(), 2);
  // The third byte of the second row is the last one supplied; the byte after it keeps its initial
  // zero.
  EXPECT_EQ(other.Pixels()[12 + 2], 3);
  EXPECT_EQ(other.Pixels()[12 + 3], 0);
}

TEST(RasterBlockTest, MalformedDataRecords) {
  CRasterBlock block;
  ASSERT_EQ(Prepare(block, 4, 2, 24), S_OK);
  std::vector<uint8_t> record = DataRecord(1, 0, std::vector<uint8_t>(12, 1), 12);
  // The right record under another code is refused before its contents matter.
  EXPECT_EQ(block.AddDataRecord(16, record.data(), record.size()), E_INVALIDARG);
  // One byte less than the four leading integers.
  EXPECT_EQ(block.AddDataRecord(17, record.data(), 15), E_FAIL);
  EXPECT_EQ(block.AddDataRecord(17, record.data(), record.size() - 1), E_FAIL);  // stored size beyond the record
  // The two sizes agree, so comparing them would not catch this; the negative value itself has to
  // be refused.
  std::vector<uint8_t> negative = Bytes().I32(1).I32(0).I32(-4).I32(-4).b;
  EXPECT_EQ(Add(block, negative), E_FAIL);
  // None of the refused records may move the write position.
  EXPECT_EQ(block.WrittenRows(), 0);
}

TEST(RasterBlockTest, BilevelRastersKeepGroup4LinesAsRunLists) {
  CRasterBlock block;
  ASSERT_EQ(Prepare(block, 30, 6, 1), S_OK);
  // Raw and zlib data leave a bilevel raster empty.
  EXPECT_EQ(Add(block, DataRecord(6, 0, std::vector<uint8_t>(24, 0xFF), 24)), S_OK);
  EXPECT_EQ(Add(block, DataRecord(6, CRasterBlock::kZlibRows, std::vector<uint8_t>(10, 0xFF), 24)), S_OK);
  EXPECT_EQ(block.ReceivedRows(), 0);

  // Lines 10 20 30; 10 30; all white; 0 10 30; then a code that does not exist.
  G4Writer first;
  // Horizontal mode codes a white run of 10 and a black run of 10, and V0 then ends the line under
  // the reference line's end at 30.
  first.Horizontal().Bits("00111 0000100").V0();
  // White 10 and black 20 reach the width of 30, so the line is complete without another code.
  first.Horizontal().Bits("00111 00001101000");
  first.Pass();  // under 10..30: no change at all
  // A white run of 0 lets the line start with black: 0 to 10, then V0 to the end.
  first.Horizontal().Bits("00110101 0000100").V0();
  first.Horizontal().Bits("00000000 1");
  std::vector<uint8_t> coded = first.Bytes();
  EXPECT_EQ(Add(block, DataRecord(6, CRasterBlock::kGroup4, coded, 999)), S_OK);
  // The lines before the broken code are kept and the record still succeeds. The white third line
  // counts although it has no list; the unfinished fifth does not.
  EXPECT_EQ(block.ReceivedRows(), 4);
  EXPECT_EQ(Runs(block, 0), (std::vector<uint16_t>{10, 20, 0xFFFF}));
  EXPECT_EQ(Runs(block, 1), (std::vector<uint16_t>{10, 30, 0xFFFF}));
  EXPECT_EQ(Runs(block, 3), (std::vector<uint16_t>{0, 10, 0xFFFF}));
  EXPECT_EQ(block.RunList(4), nullptr);
  EXPECT_EQ(block.RunList(-1), nullptr);

  // The next record starts from a white line again, and its lines beyond the height are dropped.
  std::vector<uint8_t> second = G4Writer().V0().Horizontal().Bits("00111 0000100").V0().V0().V0().EndOfBlock().Bytes();
  EXPECT_EQ(Add(block, DataRecord(5, CRasterBlock::kGroup4, second, 999)), S_OK);
  EXPECT_EQ(block.ReceivedRows(), 6);
  EXPECT_EQ(block.RunList(4), nullptr);
  EXPECT_EQ(Runs(block, 5), (std::vector<uint16_t>{10, 20, 0xFFFF}));
}

TEST(RasterBlockTest, Group4StripsOfLibtiffFillTheRowsInOrder) {
  std::string tiffcp = lumen::testing::FindProgram("tiffcp");
  // Without the tool there is no reference to compare with, so the test skips instead of failing.
  if (tiffcp.empty()) GTEST_SKIP() << "tiffcp is not installed (Debian package libtiff-tools); comparison skipped";
  lumen::testing::TempDir temp;

  // Generated: two strips of 100 rows, each its own record.
  Bitmap image(250, 200);
  // Rings around (125, 100) give lines with many different run lengths. The centre is white, and
  // 30 pixels beside it 900 / 700 = 1 is black.
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) image.at(x, y) = ((x - 125) * (x - 125) + (y - 100) * (y - 100)) / 700 % 2;
  lumen::testing::WriteBytes(temp / "plain.tif", testimages::WriteTiff(image));
  ASSERT_EQ(testimages::RunTool({tiffcp, "-c", "g4", "-r", "100", temp / "plain.tif", temp / "g4.tif"}), 0);
  auto pages = testimages::ReadTiff(lumen::testing::ReadBytes(temp / "g4.tif"));
  ASSERT_EQ(pages[0].strips.size(), 2u);
  CRasterBlock block;
  ASSERT_EQ(Prepare(block, image.width, image.height, 1), S_OK);
  // The strips must be added in file order, since a record continues at the row where the last one
  // stopped.
  for (const auto& strip : pages[0].strips) {
    EXPECT_EQ(Add(block, DataRecord(strip.rows, CRasterBlock::kGroup4, strip.bytes, 1)), S_OK);
  }
  EXPECT_EQ(block.ReceivedRows(), 200);
  EXPECT_EQ(testimages::FirstDifference(image, RunPixels(block)), "");

  // Real files: the first page of every Group 4 sample against libtiff's decoding of it.
  std::string folder = lumen::testing::CorpusDir() + "/tiff";
  // The generated picture has already been checked here; the skip affects the sample files alone.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no sample files in " << folder;
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    auto sample = testimages::ReadTiff(lumen::testing::ReadBytes(entry.path().string()));
    if (sample.empty() || sample[0].compression != 4) continue;
    SCOPED_TRACE(entry.path().string());
    std::string plain = temp / (entry.path().filename().string() + ".tif");
    ASSERT_EQ(testimages::RunTool({tiffcp, "-c", "none", "-f", "msb2lsb", entry.path().string(), plain}), 0);
    Bitmap expected = testimages::UncompressedPixels(testimages::ReadTiff(lumen::testing::ReadBytes(plain))[0]);
    CRasterBlock raster;
    ASSERT_EQ(Prepare(raster, sample[0].width, sample[0].height, 1), S_OK);
    // Taken by value, because reversing the bits changes the bytes in place.
    for (auto strip : sample[0].strips) {
      // Fill order 2 stores the first pixel in the lowest bit, while the records carry it in the
      // highest.
      if (sample[0].fillOrder == 2) testimages::ReverseBits(strip.bytes);
      EXPECT_EQ(Add(raster, DataRecord(strip.rows, CRasterBlock::kGroup4, strip.bytes, 1)), S_OK);
    }
    EXPECT_EQ(testimages::FirstDifference(expected, RunPixels(raster)), "");
    ++compared;
  }
  // Keeps the test from passing when the folder holds too few Group 4 files to prove anything.
  EXPECT_GE(compared, 7);
}

// --- JPEG -----------------------------------------------------------------------------------------

struct Netpbm {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> data;
};

// Parses the text header and takes the rest of the file as samples. An unknown magic gives 0
// channels, which the size check below reports when there is pixel data.
Netpbm ReadNetpbm(const std::vector<uint8_t>& file) {
  Netpbm out;
  // The first 64 bytes are enough for the header, so the pixels need not pass through a string.
  std::string head(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
  std::istringstream in(head);
  std::string magic;
  int maxval = 0;
  in >> magic >> out.width >> out.height >> maxval;
  out.channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
  // Exactly one whitespace byte separates the maximum value from the pixels. For "P6", "100 50",
  // "255" the parser stops at 13 and the data starts at 14.
  size_t start = size_t(in.tellg()) + 1;
  out.data.assign(file.begin() + ptrdiff_t(start), file.end());
  EXPECT_EQ(out.data.size(), size_t(out.width) * size_t(out.height) * size_t(out.channels));
  return out;
}

std::vector<uint8_t> WriteNetpbm(int width, int height, int channels) {
  std::string head = (channels == 3 ? "P6\n" : "P5\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<uint8_t> file(head.begin(), head.end());
  // The channels lie 80 apart, so pixel (0, 0) is 0, 80, 160 and exchanged red and blue would
  // show; the remainder term adds fine detail to the slopes.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) file.push_back(uint8_t((x * 5 + y * 3 + c * 80 + (x * y) % 17) & 0xFF));
  return file;
}

class JpegTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running.
  void SetUp() override {
    cjpeg_ = lumen::testing::FindProgram("cjpeg");
    djpeg_ = lumen::testing::FindProgram("djpeg");
    if (cjpeg_.empty() || djpeg_.empty())
      GTEST_SKIP() << "cjpeg/djpeg are not installed (Debian package libjpeg-turbo-progs); comparison skipped";
  }
  // A JPEG of a test picture, and djpeg's decoding of it with the block's settings.
  void Make(int width, int height, int channels, std::vector<uint8_t>& jpeg, Netpbm& decoded) {
    // The results come back through references because ASSERT macros need a function returning
    // void. The files stay in the temporary folder, and a test may use them again.
    std::string source = temp_ / "source.pnm", coded = temp_ / "coded.jpg", plain = temp_ / "plain.pnm";
    lumen::testing::WriteBytes(source, WriteNetpbm(width, height, channels));
    std::string errors;
    ASSERT_EQ(testimages::RunTool({cjpeg_, "-quality", "80", "-outfile", coded, source}, &errors), 0) << errors;
    ASSERT_EQ(testimages::RunTool({djpeg_, "-dct", "fast", "-pnm", "-outfile", plain, coded}, &errors), 0) << errors;
    jpeg = lumen::testing::ReadBytes(coded);
    decoded = ReadNetpbm(lumen::testing::ReadBytes(plain));
    ASSERT_EQ(decoded.channels, channels);
  }
  // Row n of the raster holds scan line n of the image, as blue, green, red (grey: the level thrice).
  void ExpectRows(const CRasterBlock& block, const Netpbm& image, int32_t bytesPerPixel) {
    // Image and raster may differ in size; the overlap is compared with the image, and the rest of
    // the raster must still be zero.
    const int32_t rows = std::min(image.height, block.Record.Height);
    const int32_t pixels = std::min(image.width, block.Record.Width);
    for (int32_t y = 0; y < block.Record.Height; ++y) {
      const uint8_t* row = block.Pixels() + size_t(y) * block.Stride();
      for (int32_t x = 0; x < block.Record.Width; ++x) {
        const uint8_t* px = row + size_t(x) * size_t(bytesPerPixel);
        std::vector<uint8_t> want(size_t(bytesPerPixel), 0);
        if (y < rows && x < pixels) {
          // Netpbm rows have no padding, unlike the raster's rows, which are stride bytes apart.
          const uint8_t* in = image.data.data() + (size_t(y) * size_t(image.width) + size_t(x)) * size_t(image.channels);
          for (int32_t c = 0; c < std::min(bytesPerPixel, 3); ++c)
            want[size_t(c)] = image.channels == 3 ? in[2 - c] : in[0];
          // Decoded pixels are opaque, whereas pixels outside the image keep alpha 0.
          if (bytesPerPixel == 4) want[3] = 0xFF;
        }
        ASSERT_EQ(std::vector<uint8_t>(px, px + bytesPerPixel), want) << "row " << y << " column " << x;
      }
    }
  }
  std::string cjpeg_, djpeg_;
  lumen::testing::TempDir temp_;
};

TEST_F(JpegTest, ColourAndGreyRowsEqualDjpegInBlueGreenRedOrder) {
  struct {
    const char* name;
    int channels;
    int32_t rasterWidth, rasterHeight, bpp;
  } cases[] = {
      {"colour into a larger raster", 3, 120, 60, 24},
      {"colour into a smaller raster", 3, 80, 30, 24},
      {"colour into 32 bits", 3, 100, 50, 32},
      {"grey into 24 bits", 1, 100, 50, 24},
      {"grey into 8 bits", 1, 100, 50, 8},
      {"colour into 8 bits as grey", 3, 100, 50, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> jpeg;
    Netpbm decoded;
    Make(100, 50, c.channels, jpeg, decoded);
    if (c.bpp == 8 && c.channels == 3) {
      // djpeg's grey output of the colour file is the reference here.
      std::string errors;
      // Decodes the file Make left behind a second time, because its own result has three
      // channels.
      ASSERT_EQ(testimages::RunTool({djpeg_, "-dct", "fast", "-grayscale", "-pnm", "-outfile", temp_ / "grey.pnm", temp_ / "coded.jpg"}, &errors), 0);
      decoded = ReadNetpbm(lumen::testing::ReadBytes(temp_ / "grey.pnm"));
    }
    CRasterBlock block;
    ASSERT_EQ(Prepare(block, c.rasterWidth, c.rasterHeight, c.bpp), S_OK);
    // Two records: a JPEG always fills from the first row.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Add(block, DataRecord(50, CRasterBlock::kJpeg, jpeg, 1)), S_OK);
    // A JPEG does not advance the row position, which is why the second record lands on the same
    // rows.
    EXPECT_EQ(block.WrittenRows(), 0);
    ExpectRows(block, decoded, c.bpp / 8);
  }
}

TEST_F(JpegTest, HugeProgressiveFrameFailsInsteadOfTakingTheMemory) {
  // A progressive image keeps every coefficient of the frame: 60000 x 60000 would be about 20 GB.
  std::string source = temp_ / "small.pnm", coded = temp_ / "progressive.jpg";
  lumen::testing::WriteBytes(source, WriteNetpbm(64, 64, 3));
  ASSERT_EQ(testimages::RunTool({cjpeg_, "-progressive", "-outfile", coded, source}), 0);
  std::vector<uint8_t> jpeg = lumen::testing::ReadBytes(coded);
  size_t frame = 0;
  // Looks for the progressive frame marker FF C2, starting after the two-byte start of image. The
  // bound keeps the size fields patched below inside the data.
  for (size_t i = 2; i + 9 < jpeg.size() && frame == 0; ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) frame = i;
  ASSERT_NE(frame, 0u);
  // Height is at offset 5 and width at offset 7 from the marker, high byte first: 60000 is EA 60.
  jpeg[frame + 5] = jpeg[frame + 7] = 60000 >> 8;
  jpeg[frame + 6] = jpeg[frame + 8] = 60000 & 0xFF;
  CRasterBlock block;
  ASSERT_EQ(Prepare(block, 64, 64, 24), S_OK);
  EXPECT_EQ(block.DecodeJpeg(jpeg.data(), 64, jpeg.size()), E_FAIL);
}

TEST_F(JpegTest, TheLastByteIsNeverRead) {
  // The library receives bytes 0 to n - 2 and an end-of-image marker of the source's own.
  std::vector<uint8_t> jpeg;
  Netpbm decoded;
  Make(64, 16, 3, jpeg, decoded);
  // Makes sure the file really ends with the marker FF D9, so that the byte changed next is the
  // last one of it.
  ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  ASSERT_EQ(jpeg.back(), 0xD9);
  // If this byte reached the decoder, the stream would no longer end with its marker.
  jpeg.back() = 0x00;
  CRasterBlock block;
  ASSERT_EQ(Prepare(block, 64, 16, 24), S_OK);
  EXPECT_EQ(block.DecodeJpeg(jpeg.data(), 16, jpeg.size()), S_OK);
  ExpectRows(block, decoded, 3);
}

TEST_F(JpegTest, CorruptDataFails) {
  std::vector<uint8_t> jpeg;
  Netpbm decoded;
  Make(40, 40, 3, jpeg, decoded);
  size_t frame = 0;  // the start-of-frame marker
  for (size_t i = 2; i + 9 < jpeg.size() && frame == 0; ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) frame = i;
  ASSERT_NE(frame, 0u);
  std::vector<uint8_t> badLength = jpeg;
  // This is the low byte of the segment length, which is 17 for three components; 5 is too short
  // even for the fixed fields.
  badLength[frame + 3] = 5;
  std::vector<uint8_t> zeroWidth = jpeg;
  zeroWidth[frame + 7] = zeroWidth[frame + 8] = 0;
  std::vector<uint8_t> noFrame(jpeg.begin(), jpeg.begin() + 20);
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0xFF}},
      {"not a JPEG", std::vector<uint8_t>(500, 0x42)},
      {"start of image only", {0xFF, 0xD8, 0xFF}},
      {"frame of a wrong length", badLength},
      {"cut before the frame", noFrame},
      {"zero width", zeroWidth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRasterBlock block;
    ASSERT_EQ(Prepare(block, 40, 40, 24), S_OK);
    // Tried directly first and then through a data record, which must pass the decoder's failure
    // on.
    EXPECT_EQ(block.DecodeJpeg(c.bytes.data(), 40, c.bytes.size()), E_FAIL);
    EXPECT_EQ(Add(block, DataRecord(40, CRasterBlock::kJpeg, c.bytes, 1 + int32_t(c.bytes.size()))), E_FAIL);
  }
  // Damage anywhere, or data cut anywhere: the library mends what it can or the decoding fails,
  // and it never ends the process.
  std::mt19937 random(3);
  int failed = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint8_t> damaged = jpeg;
    // A third of the trials cut the data, possibly to nothing. The others overwrite three bytes
    // from offset 2 on, so the start-of-image marker survives and decoding gets under way.
    if (trial % 3 == 2) {
      damaged.resize(random() % damaged.size());
    } else {
      for (int k = 0; k < 3; ++k) damaged[2 + random() % (damaged.size() - 2)] = uint8_t(random());
    }
    CRasterBlock block;
    ASSERT_EQ(Prepare(block, 40, 40, 24), S_OK);
    HRESULT hr = block.DecodeJpeg(damaged.data(), 40, damaged.size());
    ASSERT_TRUE(hr == S_OK || hr == E_FAIL) << hr;
    failed += hr == E_FAIL;
  }
  // At least one trial must fail, or the damage would not be testing the error path.
  EXPECT_GT(failed, 0);

  // Depths the decoder has no pixel form for.
  CRasterBlock fourBits;
  ASSERT_EQ(Prepare(fourBits, 40, 40, 4), S_OK);
  EXPECT_EQ(fourBits.DecodeJpeg(jpeg.data(), 40, jpeg.size()), E_FAIL);
  CRasterBlock bilevel;
  ASSERT_EQ(Prepare(bilevel, 40, 40, 1), S_OK);
  // A bilevel raster drops JPEG data with success and stays empty, while the 4-bit raster above
  // reports failure.
  EXPECT_EQ(Add(bilevel, DataRecord(40, CRasterBlock::kJpeg, jpeg, 1)), S_OK);
  EXPECT_EQ(bilevel.ReceivedRows(), 0);
}

}  // namespace
}  // namespace lumen::control
