// Helpers for the GDI tests: a memory DC over a fresh DIB section, and pictures of its pixels.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::gdi::test {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);

// `v` rounded half up, as the rasteriser places a coordinate.
inline int Round(double v) { return int(std::floor(v + 0.5)); }

// A memory DC with a width x height DIB section of `bpp` bits selected, filled white.
class Canvas {
 public:
  Canvas(int width, int height, int bpp = 24, bool topDown = false);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  uint8_t* bits() const { return static_cast<uint8_t*>(bits_); }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return (width_ * bpp_ + 31) / 32 * 4; }

  void Clear(COLORREF color = RGB(255, 255, 255));
  // The colour of device pixel (x, y), read from the bitmap's memory as Windows lays it out.
  COLORREF At(int x, int y) const;
  // One text line per row: `ink` for pixels of colour `color`, '.' for the others.
  std::vector<std::string> Picture(COLORREF color, char ink = '#') const;
  std::vector<std::string> Picture(COLORREF color, int x0, int y0, int x1, int y1) const;
  int Count(COLORREF color) const;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
  int width_, height_, bpp_;
  bool topDown_;
};

// Selects a new pen or brush for the scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

std::string Join(const std::vector<std::string>& rows);

// Standard output of a shell command.
std::string Shell(const std::string& command);

}  // namespace lumen::gdi::test
