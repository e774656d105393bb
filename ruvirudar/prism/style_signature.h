// The pieces of style signatures: 32-bit fingerprints built from CRC-32 values of a style's members,
// by which two styles are told to draw alike without comparing them field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "growable_array.h"

namespace prism {

// CRC-32 with the reflected polynomial 0xEDB88320 and initial value 0xFFFFFFFF, without the final
// inversion: "abc" gives 0xCADBBE3D.
uint32_t StyleCrc32(const void* bytes, size_t n);

// For an absent member or an empty list, and for a float outside the hashable range.
uint32_t NullMarker();
uint32_t RangeMarker();

uint32_t HashCombine(std::initializer_list<uint32_t> words);
uint32_t HashCombine(const uint32_t* words, size_t n);
uint32_t HashWord(uint32_t word);
// The range marker below 2^-23 or above 1e20 in magnitude; else the CRC of the integer part and the
// fraction × 2^23, both truncated toward zero.
uint32_t HashFloat(double x);
// Null marker for an absent triple.
uint32_t HashTriple(const float* v);
uint32_t HashTriple(const double* v);
uint32_t HashColour(const Colour& c);

}  // namespace prism
