// The off-screen DIB canvas.
#include "control/content/dib_canvas.h"

#include <cstring>
#include <new>

#include "control/content/packed_dib.h"

namespace lumen::control {

namespace {

constexpr uint32_t kVgaColors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Index bits 7-5 choose red, 4-3 blue and 2-0 green; red level 1 is given over to a gray ramp.
uint32_t EightBitColor(int i) {
  static constexpr uint32_t kLevel8[8] = {0, 40, 80, 110, 150, 190, 220, 255};
  static constexpr uint32_t kLevel4[4] = {0, 110, 190, 255};
  if (i >= 32 && i < 64) {
    uint32_t v = 8u * uint32_t(i - 32 + 1);
    if (v > 255) v = 255;
    return v << 16 | v << 8 | v;
  }
  return kLevel8[(i >> 5) & 7] << 16 | kLevel8[i & 7] << 8 | kLevel4[(i >> 3) & 3];
}

}  // namespace

CDibCanvas::CDibCanvas(int width, int height, int depth) {
  int colorCount = depth >= 1 && depth < 9 ? 1 << depth : 0;
  info_ = new (std::nothrow) uint32_t[10 + colorCount]();
  if (!info_) return;
  depth_ = depth;
  if (depth == 1) {
    colors_[0] = 0x000000;
    colors_[1] = 0xFFFFFF;
  } else if (depth == 4) {
    std::memcpy(colors_, kVgaColors, sizeof kVgaColors);
  } else if (depth == 8) {
    for (int i = 0; i < 256; ++i) colors_[i] = EightBitColor(i);
  }
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(depth);
  h.biCompression = BI_RGB;
  h.biXPelsPerMeter = 2953;
  h.biYPelsPerMeter = 2953;
  h.biClrUsed = DWORD(colorCount);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(info_);
  StoreInfoHeader(bytes, h);
  for (int i = 0; i < colorCount; ++i) {
    uint8_t* e = bytes + 40 + 4 * i;
    e[0] = uint8_t(colors_[i]);
    e[1] = uint8_t(colors_[i] >> 8);
    e[2] = uint8_t(colors_[i] >> 16);
    e[3] = 0;
  }
  width_ = width;
  height_ = height;
  int64_t rowBits = (int64_t(width) * depth + 31) / 32 * 32;
  bytesPerRow_ = rowBits > 0 && rowBits / 8 <= INT32_MAX ? int(rowBits / 8) : 0;

  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  section_ = CreateDIBSection(dc_, info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dc_ && section_ && bits) {
    bits_ = static_cast<uint8_t*>(bits);
    SelectObject(dc_, section_);
  } else {
    if (section_) DeleteObject(section_);
    section_ = nullptr;
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
  }
}

CDibCanvas::~CDibCanvas() {
  // The DC goes first, so that the section is no longer selected when it is deleted.
  if (dc_) DeleteDC(dc_);
  if (section_) DeleteObject(section_);
  delete[] info_;
}

HGLOBAL CDibCanvas::ToPackedDIB() const {
  if (!bits_ || !info_) return nullptr;
  GdiFlush();
  BITMAPINFOHEADER h = LoadInfoHeader(info_);
  size_t header = 40 + 4 * size_t(h.biClrUsed);
  size_t rows = DibStride(width_, depth_) * size_t(height_ < 0 ? -int64_t(height_) : height_);
  HGLOBAL memory = nullptr;
  uint8_t* p = NewLockedGlobal(GMEM_MOVEABLE | GMEM_ZEROINIT, header + rows, &memory);
  if (!p) return nullptr;
  std::memcpy(p, info_, header);
  std::memcpy(p + header, bits_, rows);
  GlobalUnlock(memory);
  return memory;
}

}  // namespace lumen::control
