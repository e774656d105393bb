/*
 * Reads and writes the TIFF files that bilevel images are tested with, and compares the pixels.
 * Reading walks the chain of directories and gives pages whose strips are still in their stored
 * form; a further step turns the strips of an uncompressed page into one byte per pixel. Writing
 * does the reverse for a single strip. Reads of TIFF fields and strips are checked against the
 * file size and throw when they fall outside.
 */
#include "control/content/tests/bilevel_test_images.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "testing/test_support.h"

namespace lumen::control::testimages {

// The range isn't checked: `first` and `count` must lie within the bitmap's height.
Bitmap Bitmap::Rows(int32_t first, int32_t count) const {
  Bitmap out(width, count);
  std::copy(pixels.begin() + ptrdiff_t(first) * width, pixels.begin() + ptrdiff_t(first + count) * width,
            out.pixels.begin());
  return out;
}

std::string FirstDifference(const Bitmap& expected, const Bitmap& actual) {
  // Sizes are compared first because the loops below index both bitmaps with the expected width
  // and height.
  if (expected.width != actual.width || expected.height != actual.height)
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  for (int32_t y = 0; y < expected.height; ++y)
    for (int32_t x = 0; x < expected.width; ++x)
      if (expected.at(x, y) != actual.at(x, y))
        return "row " + std::to_string(y) + " column " + std::to_string(x) + ": " + std::to_string(actual.at(x, y)) +
               ", expected " + std::to_string(expected.at(x, y));
  return {};
}

void UnpackRow(const uint8_t* packed, int32_t width, uint8_t* out) {
  // Pixel 10 is bit 2 from the top of byte 1, so packed[1] is shifted right by 5.
  for (int32_t x = 0; x < width; ++x) out[x] = (packed[x >> 3] >> (7 - (x & 7))) & 1;
}

namespace {

// Keeps a reference to the file's bytes, which must outlive it.
class TiffBytes {
 public:
  explicit TiffBytes(const std::vector<uint8_t>& file) : f_(file) {
    if (file.size() < 8) throw std::runtime_error("TIFF file too short");
    if (file[0] == 'I' && file[1] == 'I')
      big_ = false;
    else if (file[0] == 'M' && file[1] == 'M')
      big_ = true;
    else
      throw std::runtime_error("not a TIFF file");
    if (U16(2) != 42) throw std::runtime_error("not a classic TIFF file");
  }
  uint32_t U16(size_t o) const {
    Need(o, 2);
    return big_ ? uint32_t(f_[o]) << 8 | f_[o + 1] : uint32_t(f_[o + 1]) << 8 | f_[o];
  }
  uint32_t U32(size_t o) const {
    Need(o, 4);
    return big_ ? uint32_t(f_[o]) << 24 | uint32_t(f_[o + 1]) << 16 | uint32_t(f_[o + 2]) << 8 | f_[o + 3]
                : uint32_t(f_[o + 3]) << 24 | uint32_t(f_[o + 2]) << 16 | uint32_t(f_[o + 1]) << 8 | f_[o];
  }
  void Need(size_t o, size_t n) const {
    // Written as a subtraction because o + n could wrap round for a large offset.
    if (o > f_.size() || n > f_.size() - o) throw std::runtime_error("TIFF field outside the file");
  }
  // The values of an entry of type SHORT or LONG.
  std::vector<uint32_t> Values(size_t entry) const {
    // An entry has 12 bytes: tag at 0, type at 2, count at 4, value or offset at 8. Other types
    // give an empty list, which the page reader treats like a missing tag.
    uint32_t type = U16(entry + 2), count = U32(entry + 4);
    size_t size = type == 3 ? 2 : type == 4 ? 4 : 0;
    if (size == 0) return {};
    // Limits the loop and the memory it takes before a count from the file is used.
    if (count > f_.size()) throw std::runtime_error("TIFF count too large");
    // Values that fit in four bytes stand in the entry itself, otherwise it holds their offset:
    // two SHORTs are inline, three are not.
    size_t at = size * count <= 4 ? entry + 8 : U32(entry + 8);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < count; ++i) values.push_back(size == 2 ? U16(at + 2 * i) : U32(at + 4 * i));
    return values;
  }

 private:
  const std::vector<uint8_t>& f_;
  bool big_ = false;
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

std::vector<TiffPage> ReadTiff(const std::vector<uint8_t>& file) {
  TiffBytes t(file);
  std::vector<TiffPage> pages;
  uint32_t ifd = t.U32(4);
  // An offset of 0 ends the chain; the limit ends one that loops back to an earlier directory.
  while (ifd != 0 && pages.size() < 100) {
    uint32_t entries = t.U16(ifd);
    std::map<uint32_t, std::vector<uint32_t>> tags;
    for (uint32_t i = 0; i < entries; ++i) {
      // Two bytes of entry count come first, so with the directory at 8 the third entry is at 8 +
      // 2 + 24 = 34.
      size_t entry = ifd + 2 + 12 * size_t(i);
      tags[t.U16(entry)] = t.Values(entry);
    }
    auto one = [&](uint32_t tag, uint32_t fallback) {
      auto it = tags.find(tag);
      return it == tags.end() || it->second.empty() ? fallback : it->second[0];
    };
    TiffPage page;
    page.width = int32_t(one(256, 0));
    page.height = int32_t(one(257, 0));
    page.bitsPerSample = int32_t(one(258, 1));
    page.compression = int32_t(one(259, 1));
    page.photometric = int32_t(one(262, 0));
    page.fillOrder = int32_t(one(266, 1));
    // Clamped while still unsigned: a file with a single strip may give 0xFFFFFFFF here, which
    // would turn into -1 as a signed number. A missing tag means one strip for the whole page.
    page.rowsPerStrip = int32_t(std::min<uint32_t>(one(278, uint32_t(page.height)), uint32_t(page.height)));
    // A missing tag is inserted as an empty list and refused below. The second lookup may insert
    // as well, but that leaves references into a std::map valid.
    const auto& offsets = tags[273];
    const auto& counts = tags[279];
    if (offsets.empty() || offsets.size() != counts.size() || page.rowsPerStrip <= 0)
      throw std::runtime_error("TIFF page without usable strips");
    for (size_t s = 0; s < offsets.size(); ++s) {
      // Must precede the copy, as the iterators there aren't checked.
      t.Need(offsets[s], counts[s]);
      TiffStrip strip;
      strip.bytes.assign(file.begin() + offsets[s], file.begin() + offsets[s] + counts[s]);
      // The last strip may be shorter: 100 rows in strips of 32 give 32, 32, 32 and 4.
      strip.rows = std::min(page.rowsPerStrip, page.height - int32_t(s) * page.rowsPerStrip);
      page.strips.push_back(std::move(strip));
    }
    pages.push_back(std::move(page));
    ifd = t.U32(ifd + 2 + 12 * size_t(entries));
  }
  return pages;
}

Bitmap UncompressedPixels(const TiffPage& page) {
  if (page.compression != 1 || page.bitsPerSample != 1) throw std::runtime_error("not an uncompressed bilevel page");
  Bitmap out(page.width, page.height);
  // Rows are padded to whole bytes, so 10 pixels take 2.
  const size_t rowBytes = (size_t(page.width) + 7) / 8;
  int32_t y = 0;
  for (const TiffStrip& strip : page.strips) {
    // Worked on as a copy, so that reversing the bits leaves the page as it was read.
    std::vector<uint8_t> bytes = strip.bytes;
    if (page.fillOrder == 2) ReverseBits(bytes);
    for (int32_t r = 0; r < strip.rows && y < page.height; ++r, ++y) {
      if ((size_t(r) + 1) * rowBytes > bytes.size()) throw std::runtime_error("uncompressed strip too short");
      UnpackRow(bytes.data() + size_t(r) * rowBytes, page.width, &out.at(0, y));
    }
  }
  return out;
}

std::vector<uint8_t> WriteTiff(const Bitmap& bitmap) {
  const size_t rowBytes = (size_t(bitmap.width) + 7) / 8;
  std::vector<uint8_t> data(rowBytes * size_t(bitmap.height), 0);
  for (int32_t y = 0; y < bitmap.height; ++y)
    for (int32_t x = 0; x < bitmap.width; ++x)
      if (bitmap.at(x, y)) data[size_t(y) * rowBytes + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));

  std::vector<uint8_t> f = {'I', 'I', 42, 0};
  Put32(f, 8);
  // TIFF wants the tags in ascending order. Each is written as one LONG, so its value fits in the
  // entry.
  const std::vector<std::pair<uint16_t, uint32_t>> tags = {
      {256, uint32_t(bitmap.width)}, {257, uint32_t(bitmap.height)}, {258, 1}, {259, 1}, {262, 0},
      {273, 0},  // strip offset, filled in below
      {277, 1}, {278, uint32_t(bitmap.height)}, {279, uint32_t(data.size())}};
  Put16(f, uint32_t(tags.size()));
  size_t offsetField = 0;
  for (const auto& [tag, value] : tags) {
    Put16(f, tag);
    Put16(f, 4);  // LONG
    Put32(f, 1);
    if (tag == 273) offsetField = f.size();
    Put32(f, value);
  }
  Put32(f, 0);
  // The pixels follow the directory directly: 8 + 2 + 9 * 12 + 4 puts them at 122.
  uint32_t at = uint32_t(f.size());
  for (int i = 0; i < 4; ++i) f[offsetField + size_t(i)] = uint8_t(at >> (8 * i));
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

void ReverseBits(std::vector<uint8_t>& bytes) {
  for (uint8_t& b : bytes) {
    uint8_t r = 0;
    // Bit i moves to bit 7 - i, so 0x01 becomes 0x80, and a second call restores the bytes.
    for (int i = 0; i < 8; ++i)
      if (b & (1 << i)) r |= uint8_t(0x80 >> i);
    b = r;
  }
}

int RunTool(const std::vector<std::string>& argv, std::string* errors) {
  lumen::testing::CommandResult result = lumen::testing::RunCommand(argv);
  if (errors != nullptr) *errors = result.err;
  return result.status;
}

G4Writer& G4Writer::Bits(const char* code) {
  for (const char* p = code; *p != '\0'; ++p) {
    if (*p == ' ') continue;
    // A new byte starts as 0 and only 1 bits are set in it, which is what pads the last byte.
    // "001" and then "1" leave 0x30.
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if (*p == '1') bytes_.back() |= uint8_t(0x80 >> (bits_ % 8));
    ++bits_;
  }
  return *this;
}

std::vector<uint8_t> G4Writer::Bytes() const { return bytes_; }

}  // namespace lumen::control::testimages
