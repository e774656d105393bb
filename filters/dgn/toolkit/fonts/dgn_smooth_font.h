// The stroke font of the FNT layout: per character code an advance width and the offset of its glyph,
// glyphs of points (with a pen bit) and arcs; the built-in "smooth.fnt" is one, and every font table
// keeps it in slot 0 as the last resort.
#pragma once

#include <cstdint>

#include "fonts/dgn_font.h"

namespace dgn {

// The built-in "smooth.fnt" (dgn_smooth_font_data.cpp, made by make_smooth_font.py).
extern const uint8_t kDgnSmoothFontData[];
extern const uint32_t kDgnSmoothFontSize;

class DgnFntFont : public DgnGlyphFont {
 public:
  // Reads the data in place (it must outlive the font); a font of no glyphs when it is shorter than
  // its tables.
  DgnFntFont(const uint8_t* data, uint32_t size);
  void DrawGlyph(uint32_t code) override;
  int32_t GlyphWidth(uint32_t code) override;
  int16_t GetCellHeight() const { return cell_height_; }
  int16_t GetBaseline() const { return baseline_; }

 protected:
  double CellHeight() const override { return cell_height_; }
  double MeasureUnits(const uint8_t* text) override;

 private:
  // The glyph a code is drawn with after the substitutions.
  static uint32_t Substitute(uint32_t code);
  void DrawItems(uint32_t offset);

  const uint8_t* data_;
  uint32_t size_;
  int16_t cell_height_ = 0, baseline_ = 0, extra_spacing_ = 0;
};

// A new stroke font over the built-in data.
DgnFntFont* dgn_new_smooth_font();

}  // namespace dgn
