// Drives the font readers over arbitrary bytes, as the fuzz target does and as the tests replay the
// inputs that once broke them: the first byte chooses the reader (bit 0: an SHX shape font, else an
// RSC font resource); every font made measures and draws a few texts, 2D and 3D, plain and
// vertical, into a recording output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dgn_recording_output.h"
#include "fonts/dgn_font_resource.h"
#include "fonts/dgn_shx_font.h"

namespace dgn::testing {

inline void ExerciseFont(DgnFont* font) {
  static const uint8_t* kTexts[] = {reinterpret_cast<const uint8_t*>("AbZ09 \xB0\xD8"),
                                    reinterpret_cast<const uint8_t*>("\xFF\xFE" "A\0\x01\x01\0\0")};
  RecordingOutput output;
  DgnTextParams2D flat;
  flat.height = 10, flat.length_multiplier = flat.height_multiplier = 1000, flat.justification_index = 8;
  DgnTextParams3D solid;
  solid.height = 10, solid.length_multiplier = 2000, solid.height_multiplier = 1000;
  for (const uint8_t* text : kTexts) {
    font->MeasureText2D(nullptr, &flat, text);
    font->DrawText2D(&output, &flat, text);
    font->DrawText3D(&output, &solid, text);
    DgnPoint2 box[4];
    font->BoxPoints2D(&flat, text, box);
  }
}

inline void ExerciseFonts(const uint8_t* data, size_t size) {
  if (size < 1) return;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) {
    if (DgnShxFont* font = DgnShxFont::FromBytes(std::move(bytes))) {
      ExerciseFont(font);
      font->Release();
    }
    return;
  }
  auto resource = DgnFontResource::FromBytes(std::move(bytes));
  if (!resource) return;
  for (const DgnFontResourceEntry& entry : resource->GetEntries()) {
    DgnRscFont font(resource, &entry);
    ExerciseFont(&font);
  }
}

}  // namespace dgn::testing
