// What Heron's OpenDocument takes and what it puts on the document: V7 design files beside V8 ones,
// and the preview picture of a V8 file's SummaryInformation as the document's Thumbnail, checked
// against ImageMagick's encoder and Pillow's decoder.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "dgn_source_kind.h"
#include "dgn_thumbnail.h"
#include "dgn_v8_fixture.h"
#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "interfaces/kv_block_content.h"
#include "storage/property_set_format.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the value low byte first, the byte order of both the bitmap header and the property set
// stream: 40 becomes 28 00 00 00 in hex.
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// A packed DIB: BITMAPINFOHEADER naming `used` colours, `colours` palette entries (not a grey ramp),
// then `pixels` as stored.
Bytes PackedDib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colours, const Bytes& pixels,
                uint32_t used = UINT32_MAX) {
  Bytes dib;
  PutU32(dib, 40);
  PutU32(dib, static_cast<uint32_t>(width));
  // A negative height keeps its two's complement bits, so -2 is stored as FE FF FF FF, which is
  // how a bitmap header marks rows running from the top down.
  PutU32(dib, static_cast<uint32_t>(height));
  PutU16(dib, 1);
  PutU16(dib, bits);
  PutU32(dib, compression);
  // The size field follows the bytes actually given, so a picture that a test cuts short has a
  // header agreeing with its shortened data, not with width and height.
  PutU32(dib, static_cast<uint32_t>(pixels.size()));
  PutU32(dib, 0);
  PutU32(dib, 0);
  // UINT32_MAX stands for "as many as there are palette entries". It can't be 0, because 0 is a
  // meaningful header value: the full palette for the bit depth.
  PutU32(dib, used == UINT32_MAX ? colours : used);
  PutU32(dib, 0);
  // Entry 1 is stored as 0F 0A 05 00: blue 15, green 10, red 5 and a zero byte. The three channels
  // differ, so the palette can't pass for grey levels.
  for (uint32_t i = 0; i < colours; ++i) PutU32(dib, i * 0x050A0Fu);
  dib.insert(dib.end(), pixels.begin(), pixels.end());
  return dib;
}

// A SummaryInformation stream whose one section holds the DIB as property 17 (a clipboard value:
// size, format tag -1, CF_DIB).
Bytes SummaryWithThumbnail(const Bytes& dib) {
  Bytes value;
  // The size counts the format tag and the clipboard format, four bytes each, as well as the
  // picture: a DIB of 112 bytes gives 120.
  PutU32(value, static_cast<uint32_t>(dib.size() + 8));
  PutU32(value, 0xFFFFFFFFu);
  PutU32(value, 8);
  value.insert(value.end(), dib.begin(), dib.end());
  // Property 1 is the code page, a 16-bit value (type 2) of 0x04E4 = 1252, padded to four bytes.
  // The thumbnail comes second in the property table, and the damage test relies on that when it
  // patches the table by position.
  propset::Section section{propset::kFmtidSummaryInformation, {{1, 2, {0xE4, 0x04, 0, 0}}, {17, 71, value}}};
  return propset::Encode(propset::StreamHeader{}, {section});
}

// A null `summary` leaves the stream out altogether, while a pointer to an empty vector writes a
// stream of no bytes. The damage test needs both cases.
void WriteV8(const std::string& path, const Bytes* summary) {
  dgn::testing::V8FixtureWriter writer(path);
  writer.Stream("Dgn~H", dgn::testing::HeaderStream(1596, false, 500));
  if (summary) writer.Stream("\005SummaryInformation", *summary);
}

// Runs the script with `args` as sys.argv[1] onward and returns what it printed. A failing script
// is only an EXPECT failure, so the caller goes on with whatever output there was.
std::string Python(const std::string& script, const std::vector<std::string>& args) {
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "oracle.py", script);
  std::vector<std::string> argv = {"/usr/bin/python3", dir / "oracle.py"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto run = lumen::testing::RunCommand(argv);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// Pillow's rows of a packed DIB, top row first, one byte a pixel, after "width height mode".
constexpr char kPillowRows[] = R"(
import io, struct, sys
from PIL import Image
dib = open(sys.argv[1], 'rb').read()
size, = struct.unpack('<I', dib[:4])
bits, = struct.unpack('<H', dib[14:16])
colours, = struct.unpack('<I', dib[32:36])
colours = colours or (1 << bits if bits <= 8 else 0)
image = Image.open(io.BytesIO(b'BM' + struct.pack('<IHHI', 14 + len(dib), 0, 0, 14 + size + 4 * colours) + dib))
image.load()
open(sys.argv[2], 'wb').write(image.tobytes())
print(image.size[0], image.size[1], image.mode)
)";

class HeronOpenTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_HERON_PATH}); }
  void TearDown() override {
    if (document_) document_->Close();
  }
  // One test may open many files in turn: the document before is closed and its thumbnail block
  // let go first. A raster pointer got from Thumbnail() must therefore not be used after the next
  // Open.
  HRESULT Open(const std::string& path) {
    if (document_) document_->Close();
    thumbnail_ = nullptr;
    return testing::OpenWithFilter("Heron.KvFilterMicrostationV8", path, &document_, &filter_);
  }
  // Gives null when the attribute is no object, is a null one or has no block data. The raster is
  // borrowed from the block, and `thumbnail_` holds the reference that keeps the block alive after
  // the return.
  const kv::ContentRaster* Thumbnail() {
    Variant value = testing::NodeAttribute(document_.get(), kv::kThumbnail);
    if (value.vt != VT_DISPATCH || !value.pdispVal ||
        FAILED(value.pdispVal->QueryInterface(IID_IKvBlockData, thumbnail_.put_void())))
      return nullptr;
    return thumbnail_->GetRaster();
  }
  // The thumbnail's rows top first, one byte a pixel (4-bit pixels unpacked, high half first).
  Bytes ThumbnailPixels() {
    // Without a raster the result is empty, which equals no expected picture, so a missing
    // thumbnail shows up as a failed comparison and not as a crash.
    const kv::ContentRaster* raster = Thumbnail();
    Bytes out;
    if (!raster) return out;
    for (LONG r = 0; r < raster->height; ++r) {
      // Rows are stepped by stride, not width, since they may end in padding that must stay out of
      // the comparison. For 4-bit pixels the byte 0x5C gives 5 at an even x and 12 at the odd x
      // after it. Other depths are read as one byte a pixel, so 24-bit pictures can't go through
      // here.
      const uint8_t* row = raster->pixels.data() + size_t(r) * raster->stride;
      for (LONG x = 0; x < raster->width; ++x)
        out.push_back(raster->bitCount == 4 ? (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4) : row[x]);
    }
    return out;
  }
  // Opens a V8 file carrying the DIB and compares its thumbnail with Pillow's decode of the DIB.
  void ExpectThumbnailAsPillowReadsIt(const Bytes& dib, const std::string& what) {
    lumen::testing::WriteBytes(dir_ / "picture.dib", dib);
    const std::string size = Python(kPillowRows, {dir_ / "picture.dib", dir_ / "rows"});
    const Bytes summary = SummaryWithThumbnail(dib);
    WriteV8(dir_ / "thumb.dgn", &summary);
    ASSERT_EQ(Open(dir_ / "thumb.dgn"), S_OK) << what;
    const kv::ContentRaster* raster = Thumbnail();
    ASSERT_NE(raster, nullptr) << what;
    // The newline is the one Python's print adds. Mode P is Pillow's palette image, whose bytes
    // are colour indexes and so compare directly with the block's pixels.
    EXPECT_EQ(size, std::to_string(raster->width) + " " + std::to_string(raster->height) + " P\n") << what;
    EXPECT_EQ(ThumbnailPixels(), lumen::testing::ReadBytes(dir_ / "rows")) << what;
  }

  lumen::testing::TempDir dir_;
  ComPtr<IKvDocument> document_;
  ComPtr<IKvFilter> filter_;
  ComPtr<IKvBlockData> thumbnail_;
};

// A folder that can't be opened gives an empty list, which the corpus tests take as a reason to
// skip. Sorting gives a fixed order, as readdir promises none.
std::vector<std::string> CorpusDesignFiles() {
  std::vector<std::string> files;
  const std::string folder = lumen::testing::CorpusDir() + "/dgn";
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".dgn") files.push_back(folder + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DgnSourceKind, AFlatFileIsAV7DesignFileWhenItsFirstRecordIsTheDesignFileHeader) {
  // The second byte holds the record type in its low seven bits and the deleted mark in its top
  // bit: 0x09 is type 9, the header, 0x89 the same type deleted, and 0x03 a line.
  const struct {
    Bytes head;
    bool v7;
  } cases[] = {
      {{0x08, 0x09, 0xFE, 0x02}, true},        // 2D
      {{0xC8, 0x09, 0xFE, 0x02, 0x00}, true},  // 3D
      {{0x08, 0x09, 0xFE}, false},             // no whole record header
      {{0x08, 0x03, 0x10, 0x00}, false},       // a line first
      {{0x08, 0x89, 0xFE, 0x02}, false},       // a deleted header
      {{'n', 'o', 't', ' '}, false},
      {{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(StartsV7DesignFile(c.head), c.v7) << int(c.head.size());
}

TEST_F(HeronOpenTest, V7AndV8DesignFilesOfTheCorpusAreTakenAndTextIsNot) {
  const std::vector<std::string> files = CorpusDesignFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    ASSERT_EQ(Open(path), S_OK) << path;
    EXPECT_EQ(testing::NodeAttribute(document_.get(), kv::kDocType).lVal, kv::Vector_2D) << path;
    // The same format name is expected of every corpus file, V7 ones included.
    EXPECT_EQ(Utf8FromBstr(testing::NodeAttribute(document_.get(), kv::kFormat).bstrVal), "Microstation V8") << path;
  }
  lumen::testing::WriteBytes(dir_ / "short.dgn", {0x08, 0x09});
  EXPECT_EQ(Open(dir_ / "short.dgn"), E_FAIL);
  // This record is complete: its length word, 2, counts the 16-bit words after the first four
  // bytes, and four zero bytes follow. Only its type, a line, is left as the reason for refusal.
  lumen::testing::WriteBytes(dir_ / "line_first.dgn", {0x08, 0x03, 0x02, 0x00, 0, 0, 0, 0});
  EXPECT_EQ(Open(dir_ / "line_first.dgn"), E_FAIL);
}

TEST_F(HeronOpenTest, RunLengthThumbnailsWrittenByImageMagickDecodeAsPillowReadsThem) {
  if (lumen::testing::FindProgram("convert").empty()) GTEST_SKIP() << "no ImageMagick";
  // Runs, single pixels (absolute runs), a row ending early and rows of odd width.
  const std::vector<std::vector<std::string>> pictures = {
      {"-size", "7x5", "xc:red", "-fill", "blue", "-draw", "point 1,1", "-fill", "green", "-draw", "line 0,4 6,4"},
      {"-size", "13x9", "gradient:black-white", "-colors", "9", "-fill", "red", "-draw", "rectangle 2,2 5,6"},
      {"-size", "4x3", "xc:white", "-fill", "black", "-draw", "point 3,0"},
  };
  for (size_t i = 0; i < pictures.size(); ++i) {
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), pictures[i].begin(), pictures[i].end());
    argv.insert(argv.end(), {"-type", "Palette", "-compress", "RLE", "BMP3:" + std::string(dir_ / "p.bmp")});
    ASSERT_EQ(lumen::testing::RunCommand(argv).status, 0);
    const Bytes file = lumen::testing::ReadBytes(dir_ / "p.bmp");
    ASSERT_GT(file.size(), 54u);
    // Byte 30 is the compression field, 14 bytes of file header plus 16 into the bitmap header,
    // and 1 means RLE8. Without this check an uncompressed file would pass while testing no run
    // decoding.
    ASSERT_EQ(file[30], 1) << "ImageMagick wrote no RLE8 for picture " << i;
    // Dropping the 14-byte file header leaves the packed DIB that the property holds.
    ExpectThumbnailAsPillowReadsIt(Bytes(file.begin() + 14, file.end()), "picture " + std::to_string(i));
  }
}

TEST_F(HeronOpenTest, HandMadeRunLengthThumbnailsDecodeToTheRowsWorkedByHand) {
  const struct {
    const char* what;
    int32_t width, height;
    uint16_t bits;
    uint32_t compression;
    // Codes fill the picture from the bottom row up. In "rle8 delta", 01 03 puts a 3 at the bottom
    // left, 00 02 01 01 moves one right and one up to x 2 of the middle row, 02 04 puts two 4s
    // there, 00 00 ends the row and 04 06 fills the top one.
    Bytes codes;
    // Pixels that no code reaches are 0. In "rle4 delta and early end" the run 03 C0 starts at x 4
    // of a row 6 wide, so it leaves 12 and 0 and its third pixel is cut.
    Bytes rows;   // top row first, a byte a pixel
    // Pillow 9.4 refuses pictures that end before their last row, reads two bytes too many after a
    // delta and drops the last pixel of an odd RLE4 absolute run: those are worked by hand only.
    bool pillow;
  } cases[] = {
      // Two of 5, end of line, four of 7, end of picture.
      {"rle8 runs", 4, 2, 8, 1, {0x02, 0x05, 0x00, 0x00, 0x04, 0x07, 0x00, 0x01}, {7, 7, 7, 7, 5, 5, 0, 0}, true},
      {"rle8 ends early", 3, 4, 8, 1, {0x03, 0x02, 0x00, 0x00, 0x01, 0x09, 0x00, 0x01},
       {0, 0, 0, 0, 0, 0, 9, 0, 0, 2, 2, 2}, false},
      {"rle8 absolute run with padding", 5, 1, 8, 1, {0x00, 0x03, 0x04, 0x05, 0x06, 0x00, 0x02, 0x01, 0x00, 0x01},
       {4, 5, 6, 1, 1}, true},
      {"rle8 delta", 4, 3, 8, 1, {0x01, 0x03, 0x00, 0x02, 0x01, 0x01, 0x02, 0x04, 0x00, 0x00, 0x04, 0x06, 0x00, 0x01},
       {6, 6, 6, 6, 0, 0, 4, 4, 3, 0, 0, 0}, false},
      // Five pixels from three bytes and one padding byte, then a run of alternating halves.
      {"rle4 absolute run of 5", 8, 2, 4, 2, {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x00, 0x07, 0xAB, 0x00, 0x01},
       {10, 11, 10, 11, 10, 11, 10, 0, 1, 2, 3, 4, 5, 0, 0, 0}, false},
      {"rle4 even absolute run and runs", 6, 2, 4, 2, {0x00, 0x04, 0x12, 0x34, 0x02, 0x56, 0x00, 0x00, 0x06, 0x78, 0x00, 0x01},
       {7, 8, 7, 8, 7, 8, 1, 2, 3, 4, 5, 6}, true},
      {"rle4 delta and early end", 6, 3, 4, 2, {0x02, 0x11, 0x00, 0x02, 0x02, 0x01, 0x03, 0xC0, 0x00, 0x01},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 1, 1, 0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    const Bytes dib = PackedDib(c.width, c.height, c.bits, c.compression, 16, c.codes);
    if (c.pillow) ExpectThumbnailAsPillowReadsIt(dib, c.what);
    // The rows worked by hand are checked for every case, also for those already compared with
    // Pillow.
    const Bytes summary = SummaryWithThumbnail(dib);
    WriteV8(dir_ / "hand.dgn", &summary);
    ASSERT_EQ(Open(dir_ / "hand.dgn"), S_OK);
    EXPECT_EQ(ThumbnailPixels(), c.rows) << c.what;
  }
}

TEST_F(HeronOpenTest, UncompressedThumbnailsKeepTheirDepthStrideAndPalette) {
  // 4 bits, width 10: stride 8, 16 colours unless the header names fewer; 24 bits: no palette.
  Bytes four(8 * 2, 0x12);
  // The last argument writes a colour count of 0, so the 16 palette entries must come from the
  // depth, 2 to the 4th. Ten pixels of 4 bits are 5 bytes, rounded up to a multiple of 4: stride
  // 8.
  Bytes summary = SummaryWithThumbnail(PackedDib(10, 2, 4, 0, 16, four, 0));
  WriteV8(dir_ / "four.dgn", &summary);
  ASSERT_EQ(Open(dir_ / "four.dgn"), S_OK);
  const kv::ContentRaster* raster = Thumbnail();
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->stride, 8u);
  EXPECT_EQ(raster->palette.size(), 16u);
  Bytes rgb;
  // The first byte of each pixel is its number in file order, 0 to 7, which lets the checks below
  // tell which row came first. Four pixels of 3 bytes make 12, so the rows need no padding.
  for (int i = 0; i < 2 * 4; ++i) rgb.insert(rgb.end(), {uint8_t(i), 0x80, 0xFF});
  summary = SummaryWithThumbnail(PackedDib(4, 2, 24, 0, 0, rgb));
  WriteV8(dir_ / "rgb.dgn", &summary);
  ASSERT_EQ(Open(dir_ / "rgb.dgn"), S_OK);
  // Fetched anew because the earlier pointer belonged to the block that Open let go.
  raster = Thumbnail();
  ASSERT_NE(raster, nullptr);
  EXPECT_TRUE(raster->palette.empty());
  EXPECT_EQ(raster->stride, 12u);
  // Bottom row first in the file, top row first in the block.
  EXPECT_EQ(raster->pixels[0], 4);
  EXPECT_EQ(raster->pixels[12], 0);
}

TEST_F(HeronOpenTest, DamagedSummariesAndHostilePicturesGiveNoThumbnail) {
  // These are the codes of "rle8 runs", which decode when whole, so a thumbnail missing from the
  // cuts and patches below comes down to the damage.
  const Bytes good = PackedDib(4, 2, 8, 1, 16, {0x02, 0x05, 0x00, 0x00, 0x04, 0x07, 0x00, 0x01});
  // Each case breaks one size. A width of 0x40000000 at 32 bits makes 2 to the 35th bits, which is
  // 0 when kept in 32 bits, and 16 rows of 16 bytes need 256 where 20 are given.
  std::vector<std::pair<std::string, Bytes>> cases = {
      {"absolute run past the data", SummaryWithThumbnail(PackedDib(4, 2, 8, 1, 16, {0x00, 0x04, 0x01}))},
      {"height 0", SummaryWithThumbnail(PackedDib(4, 0, 8, 0, 16, Bytes(8, 1)))},
      {"top-down", SummaryWithThumbnail(PackedDib(4, -2, 8, 0, 16, Bytes(8, 1)))},
      {"absurd size", SummaryWithThumbnail(PackedDib(0x7FFFFFFF, 0x7FFFFFFF, 8, 1, 16, {0x00, 0x01}))},
      {"overflowing width x bits", SummaryWithThumbnail(PackedDib(0x40000000, 1, 32, 0, 0, Bytes(16, 1)))},
      {"rows past the stream", SummaryWithThumbnail(PackedDib(16, 16, 8, 0, 16, Bytes(20, 1)))},
      {"palette past the stream", SummaryWithThumbnail(PackedDib(4, 1, 8, 0, 0x10000, {}))},
      {"no picture after the prefix", SummaryWithThumbnail({})},
  };
  const Bytes whole = SummaryWithThumbnail(good);
  // The cuts fall in different structures: 0 leaves nothing, 20 ends inside the 28-byte stream
  // header, 47 one byte short of the end of the section's offset, and 60 inside the first entry of
  // the property table, which starts at 56.
  for (size_t cut : {size_t{0}, size_t{20}, size_t{47}, size_t{60}, whole.size() - 30})
    cases.push_back({"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + cut)});
  Bytes far = whole;
  // The section starts at 48, so changing the low byte of its offset makes that 240.
  far[44] = 0xF0;  // the section's offset beyond the stream
  cases.push_back({"section offset past the stream", far});
  Bytes property = whole;
  // Past the 48 bytes before the section come its size and count (8), the first table entry (8)
  // and the second entry's property number (4). Setting the two low bytes makes the offset at
  // least 65535.
  property[48 + 8 + 12] = 0xFF;  // the thumbnail's offset in the section
  property[48 + 8 + 13] = 0xFF;
  cases.push_back({"property offset past the section", property});
  for (const auto& [what, summary] : cases) {
    WriteV8(dir_ / "bad.dgn", &summary);
    // A damaged preview must cost only the preview: the design file itself still opens.
    ASSERT_EQ(Open(dir_ / "bad.dgn"), S_OK) << what;
    EXPECT_EQ(Thumbnail(), nullptr) << what;
  }
  WriteV8(dir_ / "none.dgn", nullptr);
  ASSERT_EQ(Open(dir_ / "none.dgn"), S_OK);
  EXPECT_EQ(Thumbnail(), nullptr);
  // An uncompressed picture short of less than its top row ends that row with 0; one short of a
  // whole row is refused.
  Bytes rows(8 * 2);
  std::iota(rows.begin(), rows.end(), 1);
  // Twelve bytes remain: 1 to 8 are the bottom row, and 9 to 12 begin the top row, which is filled
  // up with four zeros.
  Bytes summary = SummaryWithThumbnail(PackedDib(8, 2, 8, 0, 16, Bytes(rows.begin(), rows.end() - 4)));
  WriteV8(dir_ / "short.dgn", &summary);
  ASSERT_EQ(Open(dir_ / "short.dgn"), S_OK);
  EXPECT_EQ(ThumbnailPixels(), (Bytes{9, 10, 11, 12, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  summary = SummaryWithThumbnail(PackedDib(8, 2, 8, 0, 16, Bytes(rows.begin(), rows.end() - 8)));
  WriteV8(dir_ / "short.dgn", &summary);
  ASSERT_EQ(Open(dir_ / "short.dgn"), S_OK);
  EXPECT_EQ(Thumbnail(), nullptr);
  // Runs and moves past a row's end or the picture's top are cut at its edge, as GDI draws them.
  const std::pair<Bytes, Bytes> cut[] = {
      {{0x09, 0x05, 0x00, 0x01}, {0, 0, 0, 0, 5, 5, 5, 5}},
      {{0x00, 0x02, 0x01, 0x09, 0xFF, 0x03, 0x00, 0x01}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x04}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Nine 5s fill the bottom row of four and don't wrap into the next. A move of nine rows up, or
  // three row ends in a picture of two rows, leaves the position above the top, so the run after
  // it draws nothing. The third case also has no end code and is still accepted.
  for (const auto& [codes, rows] : cut) {
    const Bytes summary = SummaryWithThumbnail(PackedDib(4, 2, 8, 1, 16, codes));
    WriteV8(dir_ / "cut.dgn", &summary);
    ASSERT_EQ(Open(dir_ / "cut.dgn"), S_OK);
    EXPECT_EQ(ThumbnailPixels(), rows);
  }
}

TEST_F(HeronOpenTest, CorpusThumbnailsEqualPillowsDecodeOfProperty17) {
  const std::string oracle = R"(
import io, olefile, struct, sys
from PIL import Image, ImageFile
# A picture cut short at its top row's end is read with that row's missing pixels 0.
ImageFile.LOAD_TRUNCATED_IMAGES = True
if not olefile.isOleFile(sys.argv[1]): print('none'); sys.exit(0)
# The picture runs to the end of its section: some files give a clipboard size 4 bytes short of it.
data = olefile.OleFileIO(sys.argv[1]).openstream('\x05SummaryInformation').read()
section, = struct.unpack('<I', data[44:48])
length, count = struct.unpack('<II', data[section:section + 8])
table = [struct.unpack('<II', data[section + 8 + 8 * i:section + 16 + 8 * i]) for i in range(count)]
offset = [o for pid, o in table if pid == 17][0]
dib = data[section + offset + 16:section + length]
size, = struct.unpack('<I', dib[:4])
bits, = struct.unpack('<H', dib[14:16])
colours, = struct.unpack('<I', dib[32:36])
colours = colours or (1 << bits if bits <= 8 else 0)
image = Image.open(io.BytesIO(b'BM' + struct.pack('<IHHI', 14 + len(dib), 0, 0, 14 + size + 4 * colours) + dib))
open(sys.argv[2], 'wb').write(image.tobytes())
print(image.size[0], image.size[1], image.mode)
)";
  const std::vector<std::string> files = CorpusDesignFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int compared = 0;
  for (const std::string& path : files) {
    const std::string size = Python(oracle, {path, dir_ / "rows"});
    ASSERT_EQ(Open(path), S_OK) << path;
    // The script prints this for a file that is no OLE container, as a flat V7 file is. It has no
    // SummaryInformation, so no thumbnail is expected, and `rows` isn't written for it.
    if (size == "none\n") {
      EXPECT_EQ(Thumbnail(), nullptr) << path;
      continue;
    }
    const kv::ContentRaster* raster = Thumbnail();
    ASSERT_NE(raster, nullptr) << path;
    EXPECT_EQ(size, std::to_string(raster->width) + " " + std::to_string(raster->height) + " P\n") << path;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel arrays; the path
    // names the file.
    EXPECT_TRUE(ThumbnailPixels() == lumen::testing::ReadBytes(dir_ / "rows")) << path;
    ++compared;
  }
  // Files without a picture are passed over above, so this minimum keeps the test from succeeding
  // with few or no thumbnails compared.
  EXPECT_GE(compared, 11);
}

}  // namespace
}  // namespace lumen
