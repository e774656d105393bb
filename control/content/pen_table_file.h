// Pen-table files: a compound file whose storage "Pen Table" holds one 16-byte stream "Pen <number>"
// per pen, and the two plotter configuration texts whose pen widths can be applied to a page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "kernel/wintypes.h"

namespace lumen::control {

inline constexpr char kPenTableStorageName[] = "Pen Table";
// Readers look at the streams of these pen numbers only; higher numbers are written but not read.
inline constexpr int kMaxPenTableNumber = 255;
// Text lines longer than this are cut; the rest of the line is dropped, not read as a new line.
inline constexpr size_t kMaxPlotterLine = 255;

// One pen stream: width (double), style (int32), colour (COLORREF), little-endian.
struct PenTableEntry {
  double Width = 0.0;
  int32_t Style = 0;
  COLORREF Color = 0;
};
std::array<uint8_t, 16> EncodePenTableEntry(const PenTableEntry& entry);
PenTableEntry DecodePenTableEntry(const std::array<uint8_t, 16>& bytes);

// The name of the stream of a pen number.
std::string PenStreamName(int number);

}  // namespace lumen::control
