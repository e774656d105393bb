// The header of a part's or assembly's "DisplayLists" stream: the display flag, the model box, the
// display items, model environment, line fonts and display-list entries, then the tessellation flag,
// an optional object array and the model's visual properties. Nothing of it is drawn but the model's
// colour; it is read whole because the tessellation follows it.
#pragma once

#include "archive.h"
#include "view_bucket.h"

namespace lumen::solidworks {

struct DisplayListHeader {
  bool displayed = false;    // the display flag; without it the stream holds nothing more
  bool tessellated = false;  // the tessellation flag; without it no tessellation follows
  moVisualProperties_c* visual = nullptr;  // the model's colour, or null (the table's)
};

// Reads up to the tessellation, which follows when both flags are set.
DisplayListHeader ReadDisplayListHeader(ArchiveReader& ar);

// A COLORREF: red in the low byte, then green and blue.
struct Rgb {
  uint8_t red, green, blue;
};
inline Rgb ColourOf(uint32_t colorref) {
  return {static_cast<uint8_t>(colorref), static_cast<uint8_t>(colorref >> 8), static_cast<uint8_t>(colorref >> 16)};
}

}  // namespace lumen::solidworks
