// Lines of a bilevel picture coded one-dimensionally as Group 3 facsimile (Modified Huffman, ITU-T
// T.4): alternating white and black runs from a white one, each line complete at the width, with
// or without end-of-line codes and fill bits before them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumen::pictures {

// Decodes at most `rows` lines of `width` pixels from `data` (first bit the top bit of each byte)
// into packed rows of `rowBytes` bytes (1 = black), which must be zero. Returns the lines decoded
// before the data ended or broke (a code that does not exist, a line that runs past its width).
uint32_t DecodeModifiedHuffman(const uint8_t* data, size_t size, uint32_t width, uint32_t rows, uint8_t* out,
                               size_t rowBytes);

}  // namespace lumen::pictures
