#include "gdi_test_util.h"

#include <cstdio>

namespace lumen::gdi::test {

Canvas::Canvas(int width, int height, int bpp, bool topDown)
    : width_(width), height_(height), bpp_(bpp), topDown_(topDown) {
  dc_ = CreateCompatibleDC(nullptr);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = width;
  info.h.biHeight = topDown ? -height : height;
  info.h.biPlanes = 1;
  info.h.biBitCount = WORD(bpp);
  if (bpp <= 8) {
    // Grey ramp with black first and white last, so RGB(255,255,255) and RGB(0,0,0) are exact.
    int n = 1 << bpp;
    for (int i = 0; i < n; ++i) {
      BYTE v = BYTE(i * 255 / (n - 1));
      info.colors[i] = {v, v, v, 0};
    }
  }
  bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits_, nullptr, 0);
  old_ = SelectObject(dc_, bitmap_);
  Clear();
}

Canvas::~Canvas() {
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void Canvas::Clear(COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT r{0, 0, width_, height_};
  FillRect(dc_, &r, brush);
  DeleteObject(brush);
}

COLORREF Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  const uint8_t* row = bits() + size_t(topDown_ ? y : height_ - 1 - y) * stride();
  auto grey = [&](int index) {
    int n = 1 << bpp_;
    BYTE v = BYTE(index * 255 / (n - 1));
    return RGB(v, v, v);
  };
  switch (bpp_) {
    case 1: return grey((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return grey((x % 2) ? row[x / 2] & 15 : row[x / 2] >> 4);
    case 8: return grey(row[x]);
    case 16: {
      int v = row[2 * x] | row[2 * x + 1] << 8;
      auto widen = [](int c) { return c << 3; };
      return RGB(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
    }
    case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
}

std::vector<std::string> Canvas::Picture(COLORREF color, int x0, int y0, int x1, int y1) const {
  std::vector<std::string> rows;
  for (int y = y0; y < y1; ++y) {
    std::string row;
    for (int x = x0; x < x1; ++x) row += At(x, y) == color ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Canvas::Picture(COLORREF color, char ink) const {
  auto rows = Picture(color, 0, 0, width_, height_);
  if (ink != '#')
    for (auto& r : rows)
      for (char& c : r)
        if (c == '#') c = ink;
  return rows;
}

int Canvas::Count(COLORREF color) const {
  int n = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) n += At(x, y) == color;
  return n;
}

std::string Join(const std::vector<std::string>& rows) {
  std::string s;
  for (auto& r : rows) s += r + "\n";
  return s;
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace lumen::gdi::test
