// GlyphRange: a range collector that draws the texts it receives with their fonts, so that its range
// is that of the glyphs rather than of the texts' boxes.
#pragma once

#include "core/dgn_file.h"
#include "fonts/dgn_font.h"
#include "geometry/dgn_range_collector.h"

namespace dgn::testing {

class GlyphRange : public DgnRangeCollector {
 public:
  void Text2D(const DgnTextParams2D* p, const uint8_t* text, int32_t) override {
    if (DgnFont* font = GetFile() ? GetFile()->GetFont(p->font) : nullptr) font->DrawText2D(this, p, text), font->Release();
  }
  void Text3D(const DgnTextParams3D* p, const uint8_t* text, int32_t) override {
    if (DgnFont* font = GetFile() ? GetFile()->GetFont(p->font) : nullptr) font->DrawText3D(this, p, text), font->Release();
  }
  double Span() const { return GetRange()->high[0] - GetRange()->low[0]; }
};

}  // namespace dgn::testing
