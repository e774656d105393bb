// The content-stream writer of the tests: builds KVCONTENTSTREAM files and KVCONTENTPAGE replies from
// a description of a document, byte by byte after the published layouts, so that the reader can be
// checked against streams it did not make itself. It also notes where every length, count and size
// field lies, for tests that damage them one by one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumen::testing::content {

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Layer {
  int32_t number = 0;
  int32_t state = 1;
  uint32_t color = 0;
  std::string name{};  // UTF-8, written in the ANSI code page
};

struct Pen {
  int32_t number = 0;
  uint32_t color = 0;
  int32_t style = 0;
  double width = 0.0;
};

struct Link {
  int32_t kind = 0;
  std::string target{};  // kind 0
  int32_t page = 0;    // kinds 1 and 2, counted from 1
  Rect destination{};    // kinds 1 and 2
  Rect hot_area{};
};

// One record after a page's tables, written as it stands: a block header, a data record or a marker.
struct Record {
  std::vector<uint8_t> bytes{};
  // Offsets inside `bytes` of its length, count and size fields.
  std::vector<size_t> length_fields{};
};

// Block header records (the block type code first).
struct VectorHeader {
  int32_t type = 257;  // or 263
  std::string name{};
  std::optional<std::array<uint8_t, 60>> font{};
  std::optional<std::string> file{};
  std::optional<std::string> kind{};
  std::optional<std::vector<std::pair<std::string, std::string>>> attributes{};  // in stream order
};
Record VectorBlock(const VectorHeader& header);

struct RasterHeader {
  int32_t width = 0, height = 0, bits_per_pixel = 24;
  std::vector<std::array<uint8_t, 3>> colors{};  // red, green, blue
  int32_t x = 0, y = 0;
  double rotation = 0, x_scale = 1, y_scale = 1;
  std::optional<int32_t> transparency{}, mono_color{}, layer{};
};
Record RasterBlock(const RasterHeader& header);
Record TextBlock();
// `extra_value` sets flag 0x2 and writes the value after the record.
Record MetafileBlock(int32_t flags = 1, std::optional<int32_t> extra_value = {});
Record GridBlock(const std::vector<int32_t>& widths, const std::vector<int32_t>& heights);
Record TriangleBlock(const std::string& name);

// A data record (codes 16, 18, 19, 21, 22, 23): stored as it is, or zlib-compressed with
// `compress`; `stored` replaces the stored bytes (to write data made by another compressor, or
// damaged data) while `unpacked_size` gives the size written for the uncompressed data.
struct DataOptions {
  bool compress = false;
  std::optional<std::vector<uint8_t>> stored{};
  std::optional<int32_t> unpacked_size{};
};
Record Data(int32_t code, const std::vector<uint8_t>& data, const DataOptions& options = {});
// A raster data record (17): row count, compression flags, then the bytes (zlib with flag 0x1 and
// `compress`, else as given).
Record RasterData(int32_t rows, int32_t flags, const std::vector<uint8_t>& data, bool compress = false);
// A marker (769 to 775) or the end of a page (514).
Record Marker(int32_t code);

struct Page {
  int32_t type = 1;  // 514: an empty default page, nothing after the header
  Rect first_rect{0, 0, 999, 799};
  Rect page_rect{0, 0, 999, 799};
  int32_t horz_resolution = 200, vert_resolution = 200;
  double unit_scale = 1.0, origin_x = 0.0, origin_y = 0.0;
  int32_t direction_y = 1;
  std::string name{};
  // Page extension (streams of version 0x01000010 or more).
  double initial_rotation = 0.0;
  std::optional<std::array<double, 4>> crop{};         // x1, y1, x2, y2
  std::optional<std::array<double, 4>> second_rect{};
  std::array<double, 6> model_box{};                 // x min, y min, z min, x max, y max, z max (3D documents)
  std::vector<Layer> layers{};
  std::vector<Pen> pens{};
  std::vector<Link> links{};
  std::vector<Record> records{};  // the first one is normally a block header followed by its data
  bool end_of_page = true;      // a final 514
};

struct Layout {
  std::string name{};
  std::vector<Page> pages{};
};

struct Document {
  std::string magic = "KVCONTENTSTREAM";  // up to 16 bytes, zero-padded
  int32_t version = 0x01000010;
  int32_t extra_flags = 0;  // flags without a section (0x40 ...)
  int32_t doc_type = 3;
  uint32_t size_low = 0, size_high = 0;
  std::string format_name{};
  std::string filter_name = "Test Filter";
  std::optional<std::vector<uint8_t>> data_block{};  // flag 0x01, written zlib-compressed
  std::optional<std::string> source_path{};          // flag 0x02
  std::optional<uint32_t> password_crc{};            // flag 0x04
  std::optional<std::string> name_section{};         // flag 0x08
  std::vector<std::pair<int32_t, std::string>> entity_texts{};  // flag 0x10 when not empty
  std::vector<Layout> layouts{};
};

struct Written {
  std::vector<uint8_t> bytes{};
  std::vector<size_t> length_fields{};  // offsets of every length, count, size and position field
};

// A KVCONTENTSTREAM with a page-position table and every page.
Written WriteContentStream(const Document& document);
// The KVCONTENTPAGE reply that carries one page (the magic of the document is not used).
Written WriteContentPage(const Document& document, int layout, int page);

// Sets the 32-bit little-endian value at `offset`.
void Patch32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
// Bytes of zlib's compression, for data records.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data);

}  // namespace lumen::testing::content
