/*
 * Gives tests a picture that OpenGL draws and plain memory reads can inspect. The constructor ties
 * a DIB section to a memory DC, and GL output lands in the bytes behind bits_, which At and
 * SavePng read directly. A test therefore draws, calls Finish, and only then reads. The row stride
 * computed at construction is shared by both readers.
 */
#include "control/content/tests/gl_test_canvas.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "control/content/gl_context.h"
#include "gl/opengl.h"

namespace lumen::control::testing {

GLTestCanvas::GLTestCanvas(int width, int height, bool context) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A positive height makes the DIB bottom-up, so memory row 0 is OpenGL's y = 0 and At needs no
  // flip.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  old_ = SelectObject(dc_, bitmap_);
  // DIB rows are padded to 4 bytes: width 21 needs 63 bytes, and (504 + 31) / 32 * 4 gives 64.
  stride_ = (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
  if (context) context_ = CreatePrintGLContext(dc_, width, height);
}

GLTestCanvas::~GLTestCanvas() {
  if (context_ != nullptr) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context_);
  }
  // GDI does not delete a bitmap still selected into a DC, so the old one goes back first.
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void GLTestCanvas::PixelProjection(const Rgb& background) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width_, 0, height_, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLTestCanvas::Finish() { glFinish(); }

Rgb GLTestCanvas::At(int x, int y) const {
  // Requires 0 <= x < width and 0 <= y < height; nothing is checked. With width 21, At(2, 1)
  // starts at byte 64 + 6 = 70.
  const auto* p = static_cast<const uint8_t*>(bits_) + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * 3;
  return {p[2], p[1], p[0]};
}

bool GLTestCanvas::SavePng(const std::string& path, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return fail("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // info is also null when png is, so one test covers both failures.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return fail("libpng could not start");
  }
  // Allocated before setjmp, so a jump back does not skip its destructor.
  std::vector<uint8_t> row(static_cast<size_t>(width_) * 3);
  // libpng reports errors by jumping back here with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return fail("libpng failed while writing " + path);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The DIB is bottom-up and blue, green, red; PNG is top-down and red, green, blue.
  for (int y = height_ - 1; y >= 0; --y) {
    const auto* p = static_cast<const uint8_t*>(bits_) + static_cast<size_t>(y) * stride_;
    for (int x = 0; x < width_; ++x) {
      row[3 * x] = p[3 * x + 2];
      row[3 * x + 1] = p[3 * x + 1];
      row[3 * x + 2] = p[3 * x];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes buffered bytes, so a write error may surface only here.
  return std::fclose(file) == 0 ? true : fail("cannot finish " + path);
}

}  // namespace lumen::control::testing
