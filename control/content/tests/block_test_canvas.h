// What the tests of the text, grid and metafile blocks share: a white 24-bit canvas with pixel
// reads in the orientation a person sees, pictures of a region as text, PNGs of the canvas in the
// test temp folder, drawing parameters that map page units one to one onto the canvas, and a writer
// of block records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/content/block_draw_params.h"
#include "control/content/tests/gl_test_canvas.h"
#include "gdi/gdi.h"

namespace lumen::control::testing {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

class BlockCanvas {
 public:
  BlockCanvas(int width, int height, COLORREF background = kWhite);
  HDC dc() const { return canvas_.dc(); }
  int width() const { return canvas_.width(); }
  int height() const { return canvas_.height(); }
  void Fill(COLORREF color);
  // (x, y) from the top left corner.
  COLORREF At(int x, int y) const;
  // One character per pixel of the region, one line per row, from the legend; '?' for other colours.
  std::string Picture(const std::map<COLORREF, char>& legend, int x = 0, int y = 0, int width = -1,
                      int height = -1) const;
  // The smallest rectangle (right and bottom included) holding every pixel that is not `background`.
  std::optional<RECT> PaintedBox(COLORREF background = kWhite) const;
  // How many pixels have the colour.
  int Count(COLORREF color) const;
  // Writes the canvas as <temp folder>/content_blocks/<name>.png and returns the path.
  std::string Save(const std::string& name) const;

 private:
  GLTestCanvas canvas_;
};

// The whole canvas as the destination, one device pixel per page unit, the page rectangle the size
// of the canvas, a white background.
BlockDrawParams ParamsFor(const BlockCanvas& canvas);

// Block records: a 32-bit code, a 32-bit length and the fields, padded to a multiple of 4 bytes.
class RecordWriter {
 public:
  // `tail` follows the int32 fields (texts with their terminating zero, LOGFONT bytes).
  RecordWriter& Add(uint32_t code, std::initializer_list<int32_t> fields, std::string_view tail = {});
  RecordWriter& AddRaw(const std::vector<uint8_t>& bytes);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A LOGFONTA record payload (60 bytes): height, width, weight and the face name in the ANSI code page.
std::string LogFontABytes(int32_t height, int32_t width = 0, std::string_view face = "Arial", int32_t weight = 400);
// A LOGFONTW record payload (92 bytes).
std::string LogFontWBytes(int32_t height, int32_t width = 0, std::u16string_view face = u"Arial", int32_t weight = 400);
// UTF-16 text with its terminating zero, as bytes.
std::string Utf16Bytes(std::u16string_view text);

// The records of an enhanced metafile: type, and the record's bytes from its start.
struct EmfRecord {
  uint32_t type = 0;
  std::vector<uint8_t> bytes;
  int32_t I32(size_t offset) const;
};
// The records of a metafile recorded by platform/gdi, read back from its bits.
std::vector<EmfRecord> ReadEmfRecords(HENHMETAFILE metafile);

}  // namespace lumen::control::testing
