#include "geometry/dgn_bitmap.h"

#include <new>

namespace dgn {

DgnBitmap::DgnBitmap(int32_t width, int32_t height) : width_(width), height_(height) {
  const int64_t stride = width > 0 ? ((int64_t{width} + 1) * 3 / 4) * 4 : 0;
  info_.biSize = 40;
  info_.biWidth = width;
  info_.biHeight = height;
  info_.biPlanes = 1;
  info_.biBitCount = 24;
  info_.biCompression = BI_RGB;
  if (width <= 0 || height <= 0 || stride * height > kMaxImageBytes) return;
  stride_ = static_cast<int32_t>(stride);
  image_size_ = static_cast<int32_t>(stride * height);
  BITMAPINFO info{};
  info.bmiHeader = info_;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    stride_ = image_size_ = 0;
    return;
  }
  bits_ = static_cast<uint8_t*>(bits);
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_) previous_ = SelectObject(dc_, bitmap_);
}

DgnBitmap::~DgnBitmap() {
  if (dc_) {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
}

void DgnBitmap::Destroy(uint32_t flags) {
  if (flags & 1) delete this;
}

uint8_t* DgnBitmap::PixelAddress(int32_t x, int32_t y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return bits_ + int64_t{x} * 3 + int64_t{height_ - y - 1} * stride_;
}

uint8_t* DgnBitmap::SetPixel(int32_t x, int32_t y, uint32_t color) {
  uint8_t* at = PixelAddress(x, y);
  if (!at) return nullptr;
  at[0] = static_cast<uint8_t>(color >> 16);
  at[1] = static_cast<uint8_t>(color >> 8);
  at[2] = static_cast<uint8_t>(color);
  return at + 1;
}

void DgnBitmap::StretchTo(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (dc_) StretchBlt(dc, x, y, width, height, dc_, 0, 0, width_, height_, SRCCOPY);
}

void DgnBitmap::CopyTo(HDC dc, int32_t x, int32_t y) {
  if (dc_) BitBlt(dc, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

}  // namespace dgn

dgn::DgnBitmap* dgn_new_bitmap(int32_t width, int32_t height, int32_t) {
  return new (std::nothrow) dgn::DgnBitmap(width, height);
}
