// The toolkit's built-in colour table: 256 colours as 0x00BBGGRR, 0 white and 255 black.
#pragma once

#include <cstdint>
#include <functional>

namespace dgn {
struct DgnSymbologyState;
const uint32_t* BuiltInColorTable();
}  // namespace dgn

// The colour of an index: -2 stands for the drawing's by-cell colour and -1 for its current colour
// (with no drawing given, both stay as they are); then entry (index & 0xFF) of the built-in table.
uint32_t dgn_color_to_rgb(int32_t index, const dgn::DgnSymbologyState* drawing = nullptr);

// A file's own colour table is 256 red, green, blue triplets. Its first triplet is the background,
// and colour c is the triplet after c - 1's: colour 0 is the second triplet, and colour 255 wraps to
// the first (the background's). Every reader of a file table goes through these two.
// The colour of index `color` (0 to 255; others read as 0) as 0x00BBGGRR.
uint32_t dgn_table_color(const uint8_t* table, int32_t color);
// The background colour of a file table as 0x00BBGGRR.
uint32_t dgn_table_background(const uint8_t* table);

// The table's lines as dumps print them: the background, then colours 0 to 254 by their numbers.
void dgn_dump_color_table(const uint8_t* table, const std::function<void(const char* line)>& write);
