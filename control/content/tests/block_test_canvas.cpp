/*
 * Paints on a memory canvas through GDI and reads the result back pixel by pixel, as a text
 * picture, a bounding box or a count of one colour. ParamsFor turns the same canvas into drawing
 * parameters, so what a block paints with them can be read from it afterwards. The byte builders
 * write integers least significant byte first, and RecordWriter takes font and text strings as a
 * record's tail. ReadEmfRecords goes the other way and cuts a metafile's bits into records that
 * I32 decodes.
 */
#include "control/content/tests/block_test_canvas.h"
#include "testing/test_support.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace lumen::control::testing {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Both font payloads start with these 28 bytes: five 32-bit fields and eight single-byte ones.
// With 32 or 64 bytes of face name they come to 60 and 92.
std::string LogFontFields(int32_t height, int32_t width, int32_t weight) {
  std::vector<uint8_t> b;
  Put32(b, uint32_t(height));
  Put32(b, uint32_t(width));
  Put32(b, 0);  // escapement
  Put32(b, 0);  // orientation
  Put32(b, uint32_t(weight));
  b.insert(b.end(), 8, 0);  // italic ... pitch and family
  return std::string(b.begin(), b.end());
}

}  // namespace

BlockCanvas::BlockCanvas(int width, int height, COLORREF background) : canvas_(width, height, false) {
  Fill(background);
}

void BlockCanvas::Fill(COLORREF color) {
  RECT all{0, 0, width(), height()};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc(), &all, brush);
  DeleteObject(brush);
}

COLORREF BlockCanvas::At(int x, int y) const { return GetPixel(dc(), x, y); }

std::string BlockCanvas::Picture(const std::map<COLORREF, char>& legend, int x0, int y0, int w, int h) const {
  if (w < 0) w = width() - x0;
  if (h < 0) h = height() - y0;
  std::string out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      auto it = legend.find(At(x, y));
      out += it == legend.end() ? '?' : it->second;
    }
    out += '\n';
  }
  return out;
}

std::optional<RECT> BlockCanvas::PaintedBox(COLORREF background) const {
  std::optional<RECT> box;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) {
      if (At(x, y) == background) continue;
      // The first painted pixel starts the box at its own position; if there is none the result
      // stays empty. A single pixel at (3, 4) gives {3, 4, 3, 4}, so the width is right - left +
      // 1.
      if (!box) box = RECT{x, y, x, y};
      box->left = std::min<LONG>(box->left, x), box->right = std::max<LONG>(box->right, x);
      box->top = std::min<LONG>(box->top, y), box->bottom = std::max<LONG>(box->bottom, y);
    }
  return box;
}

int BlockCanvas::Count(COLORREF color) const {
  int n = 0;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) n += At(x, y) == color;
  return n;
}

std::string BlockCanvas::Save(const std::string& name) const {
  const std::string path = lumen::testing::PictureFolder("content_blocks") + "/" + name + ".png";
  std::string error;
  if (!canvas_.SavePng(path, &error)) throw std::runtime_error(error);
  return path;
}

BlockDrawParams ParamsFor(const BlockCanvas& canvas) {
  BlockDrawParams p;
  p.Dc = canvas.dc();
  p.Width = canvas.width();
  p.Height = canvas.height();
  p.ScaleX = p.ScaleY = 1.0;
  p.PageMaxX = canvas.width() - 1;
  p.PageMaxY = canvas.height() - 1;
  p.BackgroundColor = kWhite;
  return p;
}

RecordWriter& RecordWriter::Add(uint32_t code, std::initializer_list<int32_t> fields, std::string_view tail) {
  size_t length = 8 + 4 * fields.size() + tail.size();
  // Rounded up to a multiple of 4 and written as the record's length, so that stepping by the
  // length lands on the next record. One field and a 5-byte tail make 17, stored as 20 with three
  // zeros added.
  const size_t padded = (length + 3) & ~size_t(3);
  Put32(bytes_, code);
  Put32(bytes_, uint32_t(padded));
  for (int32_t f : fields) Put32(bytes_, uint32_t(f));
  bytes_.insert(bytes_.end(), tail.begin(), tail.end());
  bytes_.insert(bytes_.end(), padded - length, 0);
  return *this;
}

RecordWriter& RecordWriter::AddRaw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::string LogFontABytes(int32_t height, int32_t width, std::string_view face, int32_t weight) {
  std::string b = LogFontFields(height, width, weight);
  std::string name(32, '\0');
  // Taking 31 characters at most leaves the last byte zero as terminator, and replacing as many as
  // are put in keeps the field at 32.
  name.replace(0, std::min<size_t>(face.size(), 31), face.substr(0, 31));
  return b + name;
}

std::string LogFontWBytes(int32_t height, int32_t width, std::u16string_view face, int32_t weight) {
  std::string b = LogFontFields(height, width, weight);
  std::string name(64, '\0');
  for (size_t i = 0; i < face.size() && i < 31; ++i) {
    name[2 * i] = static_cast<char>(face[i] & 0xFF);
    name[2 * i + 1] = static_cast<char>(face[i] >> 8);
  }
  return b + name;
}

std::string Utf16Bytes(std::u16string_view text) {
  std::string b;
  for (char16_t c : text) {
    b += static_cast<char>(c & 0xFF);
    b += static_cast<char>(c >> 8);
  }
  b.append(2, '\0');
  return b;
}

int32_t EmfRecord::I32(size_t offset) const {
  // An offset too near the end reads as 0, which a caller cannot tell from a stored 0.
  if (offset + 4 > bytes.size()) return 0;
  return static_cast<int32_t>(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
                              uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24);
}

std::vector<EmfRecord> ReadEmfRecords(HENHMETAFILE metafile) {
  std::vector<EmfRecord> out;
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<uint8_t> bits(size);
  if (size == 0 || GetEnhMetaFileBits(metafile, size, bits.data()) != size) return out;
  size_t at = 0;
  while (at + 8 <= bits.size()) {
    EmfRecord r;
    // The eight-byte head goes in first so that I32 can decode type and length; the whole record
    // replaces it once the length is checked.
    r.bytes.assign(bits.begin() + long(at), bits.begin() + long(at + 8));
    const uint32_t type = uint32_t(r.I32(0)), length = uint32_t(r.I32(4));
    // A length of 0 would keep the loop from advancing, and one past the end would copy beyond the
    // bits. The records read so far are still returned.
    if (length < 8 || length > bits.size() - at) break;
    r.type = type;
    r.bytes.assign(bits.begin() + long(at), bits.begin() + long(at + length));
    out.push_back(std::move(r));
    at += length;
  }
  return out;
}

}  // namespace lumen::control::testing
