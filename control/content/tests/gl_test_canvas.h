// The off-screen target of the 3D tests: a bottom-up 24-bit DIB section in a memory DC with the
// printing context on it (current while the canvas lives), pixel reads in OpenGL's orientation, and
// a PNG of the picture for a person to look at.
#pragma once

#include <array>
#include <string>

#include "gdi/gdi.h"
#include "gl/wgl.h"

namespace lumen::control::testing {

// Skips the test where no OpenGL context can be made.
#define REQUIRE_OPENGL()                                                                   \
  do {                                                                                     \
    std::string why_no_gl;                                                                 \
    if (!lumen::gl::OpenGLAvailable(&why_no_gl)) GTEST_SKIP() << "no OpenGL here: " << why_no_gl; \
  } while (0)

using Rgb = std::array<int, 3>;

class GLTestCanvas {
 public:
  // With `context`, a printing context is made on the canvas and left current.
  GLTestCanvas(int width, int height, bool context = true);
  ~GLTestCanvas();
  GLTestCanvas(const GLTestCanvas&) = delete;
  GLTestCanvas& operator=(const GLTestCanvas&) = delete;

  HDC dc() const { return dc_; }
  HGLRC context() const { return context_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // An orthographic projection of the canvas in pixels (x right, y up, z from -100 to 100), the
  // identity model view, and the frame cleared to `background`.
  void PixelProjection(const Rgb& background);
  // glFinish: the picture lands in the DIB.
  void Finish();
  // Red, green, blue of the pixel at (x, y), y counted from the bottom as in OpenGL.
  Rgb At(int x, int y) const;
  // Writes the DIB as an 8-bit RGB PNG with libpng, top row first; false with a message on failure.
  bool SavePng(const std::string& path, std::string* error = nullptr) const;

 private:
  int width_;
  int height_;
  size_t stride_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
  HGLRC context_ = nullptr;
};

}  // namespace lumen::control::testing
