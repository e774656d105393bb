// The toolkit's built-in colour table: 256 colours as 0x00BBGGRR, 0 white and 255 black.
#pragma once

#include <cstdint>

namespace dgn {
struct DgnSymbologyState;
const uint32_t* BuiltInColorTable();
}  // namespace dgn

// The colour of an index: -2 stands for the drawing's by-cell colour and -1 for its current colour
// (with no drawing given, both stay as they are); then entry (index & 0xFF) of the built-in table.
uint32_t dgn_color_to_rgb(int32_t index, const dgn::DgnSymbologyState* drawing = nullptr);
