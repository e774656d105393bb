#include "ppm_picture.h"

#include <cstring>
#include <algorithm>
#include <iterator>

namespace lumen::stellent {
namespace {

// The next number of a PPM header, skipping blanks and comments.
bool HeaderNumber(const std::vector<uint8_t>& f, size_t* at, uint64_t* value) {
  while (*at < f.size()) {
    if (f[*at] == '#') {
      while (*at < f.size() && f[*at] != '\n') ++*at;
    } else if (f[*at] == ' ' || f[*at] == '\t' || f[*at] == '\r' || f[*at] == '\n') {
      ++*at;
    } else {
      break;
    }
  }
  uint64_t v = 0;
  size_t digits = 0;
  while (*at < f.size() && f[*at] >= '0' && f[*at] <= '9' && digits < 10) {
    v = v * 10 + (f[*at] - '0');
    ++*at;
    ++digits;
  }
  *value = v;
  return digits > 0 && digits < 10;
}

uint32_t Colour(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// The index of each of at most 256 colours, in a table of its own: a standard hash map keyed by the
// colour itself puts whole gradients into one bucket (red to blue: every colour is 255 modulo 257).
class ColourIndex {
 public:
  ColourIndex() { std::fill(std::begin(index_), std::end(index_), int16_t(-1)); }
  // The colour's index, or -1 when it has none.
  int Find(uint32_t colour) const {
    for (size_t at = Slot(colour);; at = (at + 1) % kSlots) {
      if (index_[at] < 0) return -1;
      if (colours_[at] == colour) return index_[at];
    }
  }
  void Add(uint32_t colour, uint8_t index) {
    size_t at = Slot(colour);
    while (index_[at] >= 0) at = (at + 1) % kSlots;
    colours_[at] = colour;
    index_[at] = index;
  }

 private:
  static constexpr size_t kSlots = 1024;  // four times the most colours kept
  static size_t Slot(uint32_t colour) { return (colour * 0x9E3779B1u) >> 22; }
  uint32_t colours_[kSlots] = {};
  int16_t index_[kSlots];
};

// The colours of the pixels in the order met, or nothing when there are more than 256.
bool Palette(const uint8_t* pixels, uint64_t count, ColourIndex* index, std::vector<RGBQUAD>* palette) {
  uint32_t last = 0xFFFFFFFF;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t c = Colour(pixels + i * 3);
    if (c == last) continue;
    last = c;
    if (index->Find(c) >= 0) continue;
    if (palette->size() == 256) return false;
    index->Add(c, static_cast<uint8_t>(palette->size()));
    palette->push_back(RGBQUAD{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  }
  return true;
}

}  // namespace

bool ReadPpmPicture(const std::vector<uint8_t>& file, uint64_t maxPixels, DibPicture* picture) {
  if (file.size() < 2 || file[0] != 'P' || file[1] != '6') return false;
  size_t at = 2;
  uint64_t w = 0, h = 0, max = 0;
  if (!HeaderNumber(file, &at, &w) || !HeaderNumber(file, &at, &h) || !HeaderNumber(file, &at, &max)) return false;
  if (max != 255 || w == 0 || h == 0 || w * h > maxPixels || at >= file.size()) return false;
  ++at;  // the one blank after the header
  if ((file.size() - at) / 3 / w < h) return false;
  const uint8_t* pixels = file.data() + at;

  ColourIndex index;
  picture->palette.clear();
  const bool few = Palette(pixels, w * h, &index, &picture->palette);
  const int bits = !few ? 24 : picture->palette.size() <= 2 ? 1 : picture->palette.size() <= 16 ? 4 : 8;
  if (!few) picture->palette.clear();
  const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
  picture->rows.assign(stride * h, 0);
  // A page is mostly long runs of one colour: its index is looked up once a run.
  uint32_t runColour = 0xFFFFFFFF;
  uint8_t runIndex = 0;
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* in = pixels + y * w * 3;
    uint8_t* out = picture->rows.data() + (h - 1 - y) * stride;
    for (uint64_t x = 0; x < w; ++x) {
      const uint8_t* p = in + x * 3;
      if (bits == 24) {
        out[x * 3] = p[2];
        out[x * 3 + 1] = p[1];
        out[x * 3 + 2] = p[0];
        continue;
      }
      if (const uint32_t c = Colour(p); c != runColour) {
        runColour = c;
        runIndex = static_cast<uint8_t>(index.Find(c));
      }
      const uint8_t i = runIndex;
      if (bits == 8) out[x] = i;
      else if (bits == 4) out[x >> 1] |= uint8_t(i << (x & 1 ? 0 : 4));
      else out[x >> 3] |= uint8_t(i << (7 - (x & 7)));
    }
  }
  picture->width = static_cast<int>(w);
  picture->height = static_cast<int>(h);
  picture->bitCount = bits;
  return true;
}

bool DrawPicture(HDC dc, const DibPicture& picture, int x, int y, int width, int height) {
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + picture.palette.size() * sizeof(RGBQUAD));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = picture.width;
  header.biHeight = picture.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(picture.bitCount);
  header.biCompression = BI_RGB;
  header.biClrUsed = static_cast<DWORD>(picture.palette.size());
  std::memcpy(info.data(), &header, sizeof header);
  if (!picture.palette.empty())
    std::memcpy(info.data() + sizeof header, picture.palette.data(), picture.palette.size() * sizeof(RGBQUAD));
  return StretchDIBits(dc, x, y, width, height, 0, 0, picture.width, picture.height, picture.rows.data(),
                       reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY) != 0;
}

}  // namespace lumen::stellent
