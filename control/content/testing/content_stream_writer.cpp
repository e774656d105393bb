/*
 * Serializes a described document into little-endian bytes, and beside them keeps the offset of
 * each length, count, size and position field. The block and data functions return finished
 * records whose offsets count from their own start, and writing a page appends those records and
 * moves the offsets to their place in the whole output. A stream is written in one run: the
 * description with empty page positions, then the pages, each position being patched just before
 * its page is written. A single page goes through the same description and page code without the
 * position table.
 */
#include "control/content/testing/content_stream_writer.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "kernel/code_pages.h"

namespace lumen::testing::content {
namespace {

// The key byte of the scrambled texts in block headers.
constexpr uint8_t kTextKey = 0xA7;

// Integers and doubles are written byte by byte from the low end, so the output doesn't depend on
// the byte order of the machine. `lengths` holds offsets into `out`, so bytes may only be added at
// the end; an insertion further up would make the offsets wrong.
class Bytes {
 public:
  void U8(uint8_t v) { out.push_back(v); }
  void I32(int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  }
  void U32(uint32_t v) { I32(int32_t(v)); }
  // A length, count, size or position: noted for the damage tests.
  void Len(int64_t v) {
    // Noted before the write, so the offset is that of the field's first byte. The value itself is
    // cut to 32 bits.
    lengths.push_back(out.size());
    I32(int32_t(v));
  }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(bits >> (8 * i)));
  }
  void Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
  }
  void Raw(const std::string& s) { Raw(s.data(), s.size()); }
  void Zeros(size_t n) { out.insert(out.end(), n, 0); }
  void Rect4(const Rect& r) { I32(r.left), I32(r.top), I32(r.right), I32(r.bottom); }
  void Append(const Record& record) {
    // The record's offsets count from its own start, so they are moved by the size before its
    // bytes go in. A field at 4 in a record appended at 300 is noted as 304.
    for (size_t f : record.length_fields) lengths.push_back(out.size() + f);
    Raw(record.bytes.data(), record.bytes.size());
  }
  // Moves both vectors out, so nothing more should be written through this object afterwards.
  Record Done() { return Record{std::move(out), std::move(lengths)}; }

  std::vector<uint8_t> out;
  std::vector<size_t> lengths;
};

std::string Ansi(const std::string& utf8) { return lumen::Utf8ToMultiByte(CP_ACP, utf8); }

// A counted text: its ANSI bytes and a terminator, scrambled.
void ScrambledText(Bytes& b, const std::string& text) {
  std::string bytes = Ansi(text);
  // The terminator is counted and scrambled too, the length is written plain: "ab" gives the
  // length 3 and the bytes C6 C5 A7.
  bytes.push_back('\0');
  b.Len(int64_t(bytes.size()));
  for (char c : bytes) b.U8(uint8_t(c) ^ kTextKey);
}

// Unlike the scrambled form this one has no terminator, so an empty text is just a length of 0.
void CountedText(Bytes& b, const std::string& text) {
  std::string bytes = Ansi(text);
  b.Len(int64_t(bytes.size()));
  b.Raw(bytes);
}

// With `with_positions`, `position_fields` must not be null: it receives one list per layout with
// the offsets of the page positions still to be filled in. Without it the pointer isn't touched.
void Description(Bytes& b, const Document& d, const char* magic, bool with_positions,
                 std::vector<std::vector<size_t>>* position_fields) {
  char m[16] = {};
  // A magic of 16 bytes or more fills the field and leaves no zero at its end.
  std::memcpy(m, magic, std::min<size_t>(std::strlen(magic), 16));
  b.Raw(m, 16);
  b.I32(d.version);
  int32_t flags = d.extra_flags;
  // The flags come from which sections are present, and the sections below follow in the order of
  // these bits. `extra_flags` is merged in unchanged, so a section's bit set there would announce
  // a section that isn't written.
  if (d.data_block) flags |= 0x01;
  if (d.source_path) flags |= 0x02;
  if (d.password_crc) flags |= 0x04;
  if (d.name_section) flags |= 0x08;
  if (!d.entity_texts.empty()) flags |= 0x10;
  b.I32(flags);
  b.I32(d.doc_type);
  b.U32(d.size_low);
  b.U32(d.size_high);
  std::string format = Ansi(d.format_name), filter = Ansi(d.filter_name);
  b.Len(int64_t(format.size()));
  b.Len(int64_t(filter.size()));
  b.Len(int64_t(d.layouts.size()));
  b.Raw(format);
  b.Raw(filter);
  if (d.data_block) {
    std::vector<uint8_t> packed = Compress(*d.data_block);
    b.Zeros(12);
    b.Len(int64_t(packed.size()));
    b.Len(int64_t(d.data_block->size()));
    b.Raw(packed.data(), packed.size());
  }
  if (d.source_path) CountedText(b, *d.source_path);
  if (d.password_crc) b.U32(*d.password_crc);
  if (d.name_section) CountedText(b, *d.name_section);
  if (!d.entity_texts.empty()) {
    b.Len(int64_t(d.entity_texts.size()));
    for (const auto& [id, text] : d.entity_texts) {
      b.I32(id);
      CountedText(b, text);
    }
  }
  for (const Layout& layout : d.layouts) {
    b.Zeros(4);
    char name[128] = {};
    std::string ansi = Ansi(layout.name);
    // At most 127 bytes are copied, so the fixed field keeps at least one zero at its end.
    std::memcpy(name, ansi.data(), std::min<size_t>(ansi.size(), 127));
    b.Raw(name, 128);
    b.Len(int64_t(layout.pages.size()));
    if (with_positions) {
      // Added for a layout without pages as well, so that the index of a list stays the index of
      // its layout.
      position_fields->emplace_back();
      for (size_t p = 0; p < layout.pages.size(); ++p) {
        position_fields->back().push_back(b.out.size());
        b.Len(0);  // filled in once the pages are written
      }
    }
  }
}

void PageRecord(Bytes& b, const Document& d, const Page& p) {
  b.I32(p.type);
  b.Rect4(p.first_rect);
  b.Rect4(p.page_rect);
  b.I32(p.horz_resolution);
  b.I32(p.vert_resolution);
  b.F64(p.unit_scale);
  b.F64(p.origin_x);
  b.F64(p.origin_y);
  b.I32(p.direction_y);
  std::string name = Ansi(p.name);
  // Such a page writes neither name, tables, records nor end marker, whatever the description
  // holds. The zeros fill the place of the four counts and aren't noted as length fields.
  if (p.type == 514) {
    // An empty default page ends with its header: its counts are not read.
    b.Zeros(16);
    return;
  }
  b.Len(int64_t(name.size()));
  b.Len(int64_t(p.layers.size()));
  b.Len(int64_t(p.pens.size()));
  b.Len(int64_t(p.links.size()));
  // In older versions the rotation, the crop, the second rectangle and the model box are left out
  // without an error, even when they are set.
  const bool extension = d.version >= 0x01000010;
  if (extension) {
    b.F64(p.initial_rotation);
    b.I32((p.crop ? 0x1 : 0) | (p.second_rect ? 0x2 : 0));
    b.Zeros(12);
    if (d.doc_type == 4)
      for (double v : p.model_box) b.F64(v);
  }
  b.Raw(name);
  if (extension && p.crop)
    for (double v : *p.crop) b.F64(v);
  if (extension && p.second_rect)
    for (double v : *p.second_rect) b.F64(v);
  for (const Layer& layer : p.layers) {
    b.I32(layer.number);
    b.I32(layer.state);
    b.U32(layer.color);
    CountedText(b, layer.name);
  }
  for (const Pen& pen : p.pens) {
    b.I32(pen.number);
    b.U32(pen.color);
    b.I32(pen.style);
    b.F64(pen.width);
  }
  for (const Link& link : p.links) {
    b.I32(link.kind);
    // The area is 256 bytes for either form of link. Kind 0 holds a zero-terminated text cut at
    // 255 bytes; other kinds hold five 32-bit values in the first 20 bytes, so page 3 starts it
    // with 03 00 00 00.
    uint8_t area[256] = {};
    if (link.kind == 0) {
      std::string target = Ansi(link.target);
      std::memcpy(area, target.data(), std::min<size_t>(target.size(), 255));
    } else {
      const int32_t values[5] = {link.page, link.destination.left, link.destination.top, link.destination.right,
                                 link.destination.bottom};
      for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k) area[4 * i + k] = uint8_t(uint32_t(values[i]) >> (8 * k));
    }
    b.Raw(area, sizeof area);
    b.Rect4(link.hot_area);
    b.Zeros(4);
  }
  for (const Record& record : p.records) b.Append(record);
  if (p.end_of_page) b.I32(514);
}

const Page& PageOf(const Document& d, int layout, int page) {
  // Negative indexes are ruled out before the casts, which would turn them into huge sizes. The
  // reference returned points into `d`.
  if (layout < 0 || size_t(layout) >= d.layouts.size() || page < 0 || size_t(page) >= d.layouts[layout].pages.size())
    throw std::out_of_range("no such page in the test document");
  return d.layouts[layout].pages[page];
}

}  // namespace

Record VectorBlock(const VectorHeader& h) {
  Bytes b;
  b.I32(h.type);
  std::string name = Ansi(h.name);
  b.Len(int64_t(name.size()));
  b.Zeros(28);
  // The sections don't follow the order of these bits: font (0x10) comes first, then file, kind
  // and attributes (0x02). A list of attributes that is set but empty still gets its flag and a
  // count of 0.
  b.I32((h.attributes ? 0x02 : 0) | (h.file ? 0x04 : 0) | (h.kind ? 0x08 : 0) | (h.font ? 0x10 : 0));
  b.Raw(name);
  if (h.font) b.Raw(h.font->data(), h.font->size());
  if (h.file) ScrambledText(b, *h.file);
  if (h.kind) ScrambledText(b, *h.kind);
  if (h.attributes) {
    b.Len(int64_t(h.attributes->size()));
    for (const auto& [n, v] : *h.attributes) {
      ScrambledText(b, n);
      ScrambledText(b, v);
    }
  }
  return b.Done();
}

Record RasterBlock(const RasterHeader& h) {
  Bytes b;
  b.I32(258);
  b.I32(h.width);
  b.I32(h.height);
  b.I32(h.bits_per_pixel);
  b.Len(int64_t(h.colors.size()));
  b.Zeros(24);
  b.I32(h.x);
  b.I32(h.y);
  b.F64(h.rotation);
  b.F64(h.x_scale);
  b.F64(h.y_scale);
  b.Zeros(4);
  // Presence counts, not the value: a transparency of 0 still sets bit 1 and writes its four
  // bytes. Transparency with a layer gives 9.
  b.I32((h.transparency ? 1 : 0) | (h.mono_color ? 2 : 0) | (h.layer ? 8 : 0));
  for (const auto& c : h.colors) b.Raw(c.data(), 3);
  if (h.transparency) b.I32(*h.transparency);
  if (h.mono_color) b.I32(*h.mono_color);
  if (h.layer) b.I32(*h.layer);
  return b.Done();
}

Record TextBlock() {
  Bytes b;
  b.I32(259);
  b.Zeros(20);
  return b.Done();
}

Record MetafileBlock(int32_t flags, std::optional<int32_t> extra_value) {
  Bytes b;
  b.I32(260);
  b.I32(0), b.I32(0), b.I32(99), b.I32(99);
  b.I32(1);
  b.I32(10), b.I32(20);
  b.Zeros(8);
  b.F64(1.0), b.F64(1.0);
  b.I32(flags | (extra_value ? 0x2 : 0));
  if (extra_value) b.I32(*extra_value);
  return b.Done();
}

Record GridBlock(const std::vector<int32_t>& widths, const std::vector<int32_t>& heights) {
  Bytes b;
  b.I32(261);
  b.I32(0), b.I32(0), b.I32(500), b.I32(300);
  b.I32(0);
  // Both counts stand before the first width. Two widths and three heights make 32 fixed bytes and
  // 20 for the values, 52 in all.
  b.Len(int64_t(widths.size()));
  b.Len(int64_t(heights.size()));
  for (int32_t w : widths) b.I32(w);
  for (int32_t h : heights) b.I32(h);
  return b.Done();
}

Record TriangleBlock(const std::string& name) {
  Bytes b;
  b.I32(262);
  std::string ansi = Ansi(name);
  b.Len(int64_t(ansi.size()));
  b.Zeros(40);
  b.Raw(ansi);
  return b.Done();
}

Record Data(int32_t code, const std::vector<uint8_t>& data, const DataOptions& options) {
  // `stored` wins over `compress`, and the unpacked size is chosen on its own, so the two sizes
  // can be made to disagree with the bytes. 100 bytes of data with 10 replacement bytes write the
  // sizes 10 and 100, then the 10 bytes.
  std::vector<uint8_t> stored = options.stored ? *options.stored : options.compress ? Compress(data) : data;
  Bytes b;
  b.I32(code);
  b.Len(int64_t(stored.size()));
  b.Len(options.unpacked_size ? *options.unpacked_size : int64_t(data.size()));
  b.Raw(stored.data(), stored.size());
  return b.Done();
}

Record RasterData(int32_t rows, int32_t flags, const std::vector<uint8_t>& data, bool compress) {
  std::vector<uint8_t> stored = compress ? Compress(data) : data;
  Bytes b;
  b.I32(17);
  b.I32(rows);
  // Written as given: `compress` doesn't set 0x1, so the caller has to pass the flag that matches
  // the bytes.
  b.I32(flags);
  b.Len(int64_t(stored.size()));
  b.Len(int64_t(data.size()));
  b.Raw(stored.data(), stored.size());
  return b.Done();
}

Record Marker(int32_t code) {
  Bytes b;
  b.I32(code);
  return b.Done();
}

Written WriteContentStream(const Document& d) {
  Bytes b;
  std::vector<std::vector<size_t>> positions;
  Description(b, d, d.magic.c_str(), true, &positions);
  for (size_t l = 0; l < d.layouts.size(); ++l) {
    for (size_t p = 0; p < d.layouts[l].pages.size(); ++p) {
      // Must come before the page is written, while the size of the output is still the offset of
      // the page's first byte.
      Patch32(b.out, positions[l][p], uint32_t(b.out.size()));
      PageRecord(b, d, d.layouts[l].pages[p]);
    }
  }
  return Written{std::move(b.out), std::move(b.lengths)};
}

Written WriteContentPage(const Document& d, int layout, int page) {
  Bytes b;
  Description(b, d, "KVCONTENTPAGE", false, nullptr);
  // The description before it still lists all the layouts with their page counts, not just the
  // layout of this page.
  PageRecord(b, d, PageOf(d, layout, page));
  return Written{std::move(b.out), std::move(b.lengths)};
}

void Patch32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  // Overwrites four existing bytes and never grows the vector; an offset of size - 4 is the last
  // one accepted.
  if (offset + 4 > bytes.size()) throw std::out_of_range("patch beyond the stream");
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
  // `size` goes in as the room available and comes back as the bytes used, hence the resize after
  // the call.
  uLongf size = compressBound(uLong(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), uLong(data.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("zlib could not compress the test data");
  out.resize(size);
  return out;
}

}  // namespace lumen::testing::content
