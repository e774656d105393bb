// What the vector display-list tests share: a writer of display-list records (byte by byte, so that
// no code under test lays them out), a white 24-bit canvas with pixel reads as a person sees the
// picture and PNGs of it in the test temp folder, and drawing parameters that put page units one to
// one onto the canvas.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "control/content/block_draw_params.h"
#include "control/content/dib_canvas.h"
#include "control/content/vector_block.h"
#include "gdi/gdi.h"

namespace vector_test {

inline constexpr COLORREF kWhite = 0xFFFFFF;
inline constexpr COLORREF kBlack = 0x000000;
inline constexpr COLORREF kRed = 0x0000FF;
inline constexpr COLORREF kGreen = 0x00FF00;
inline constexpr COLORREF kBlue = 0xFF0000;

// One record: the code, a length field filled in at the end (or a value), then the fields.
class Rec {
 public:
  explicit Rec(uint32_t code) : code_(code) {}
  Rec& I(std::initializer_list<int32_t> values);
  Rec& F(std::initializer_list<float> values);
  Rec& D(std::initializer_list<double> values);
  Rec& Bytes(const std::vector<uint8_t>& bytes);
  Rec& Text(const std::string& text);  // with its zero byte
  // Replaces the length field (default: the record's size, padded to 4).
  Rec& Length(int32_t length);
  std::vector<uint8_t> Build() const;

 private:
  uint32_t code_;
  std::vector<uint8_t> fields_;
  bool has_length_ = false;
  int32_t length_ = 0;
};

// An elliptical arc of type 257: centre, radii, then start, sweep and rotation in degrees.
Rec ArcRecord(int32_t cx, int32_t cy, int32_t rx, int32_t ry, float start, float sweep, float rotation = 0);
// The bits of an 8 x 8 one-bit checker board, rows padded to 16 bits as CreateBitmap takes them.
std::vector<uint8_t> CheckerPattern();

// A display list: a sequence of records in one chunk.
class List {
 public:
  List& Add(const Rec& record);
  List& Add(const std::vector<uint8_t>& bytes);
  // An attribute record: the code and its value (8 bytes).
  List& Attr(uint32_t code, int32_t value);
  // Geometry of type 257.
  List& Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  List& Rect(uint32_t code, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  List& Points(uint32_t code, const std::vector<POINT>& points);
  List& SearchText(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& text);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A block of the type holding these chunks.
std::unique_ptr<lumen::control::CVectorBlock> MakeBlockOf(int32_t type,
                                                          const std::vector<std::vector<uint8_t>>& chunks);

// A packed bottom-up DIB with a 40-byte header: pixels given top row first as 0x00BBGGRR (24 bits) or
// as colour-table indexes (1 and 8 bits).
std::vector<uint8_t> MakeDib(int width, int height, int bits, const std::vector<uint32_t>& pixels,
                             const std::vector<COLORREF>& table = {});

class Canvas {
 public:
  Canvas(int width, int height, COLORREF background = kWhite);
  HDC dc() const { return canvas_.dc(); }
  int width() const { return canvas_.width(); }
  int height() const { return canvas_.height(); }
  void Fill(COLORREF color);
  // (x, y) from the top left corner.
  COLORREF At(int x, int y) const;
  int Count(COLORREF color) const;
  // Pixels of one row (or column) from..to (inclusive) as characters: '#' for `ink`, '.' for the
  // background, '?' for anything else.
  std::string Row(int y, int from, int to, COLORREF ink, COLORREF background = kWhite) const;
  std::string Column(int x, int from, int to, COLORREF ink, COLORREF background = kWhite) const;
  // Writes the canvas as <test temp folder>/content_vector/<name>.png and returns the path.
  std::string Save(const std::string& name) const;

 private:
  lumen::control::CDibCanvas canvas_;
};

// The whole canvas as the destination, one pixel per drawing unit, page 0..width-1 x 0..height-1
// with y down (no mirroring), a white background, polygons filled.
lumen::control::BlockDrawParams ParamsFor(const Canvas& canvas);

}  // namespace vector_test
