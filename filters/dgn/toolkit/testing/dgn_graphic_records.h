// Graphic element records for the element tests: a display header and a body of doubles, and the
// drawing of an element with the symbology calls left out.
#pragma once

#include <bit>
#include <initializer_list>
#include <string>

#include "dgn_record_builder.h"
#include "dgn_recording_output.h"
#include "core/dgn_element.h"

namespace dgn::testing {

// The 72-byte display header: properties, style, weight and colour, a zero range.
inline Bytes DisplayHeader(uint16_t properties, int32_t style = 0, int32_t weight = 0, int32_t color = 0) {
  Bytes out;
  PutLe(out, 0, 4);
  PutLe(out, 0x8000, 4);
  PutLe(out, properties, 2);
  PutLe(out, 0, 2);
  PutLe(out, static_cast<uint32_t>(style), 4);
  PutLe(out, static_cast<uint32_t>(weight), 4);
  PutLe(out, static_cast<uint32_t>(color), 4);
  out.resize(72, 0);
  return out;
}

inline void PutDoubles(Bytes& out, std::initializer_list<double> values) {
  for (double v : values) PutLe(out, std::bit_cast<uint64_t>(v), 8);
}

// A graphic record of `type`: display header, then `body`.
inline Bytes GraphicRecord(uint16_t type, bool three_d, const Bytes& body, const Bytes& linkages = {}) {
  Bytes all = DisplayHeader(three_d ? 0x0800 : 0);
  all.insert(all.end(), body.begin(), body.end());
  return Record({.type = type, .flags = 0x1000, .level = 1, .id = 7, .body = all, .linkages = linkages});
}

// The recorded calls of a drawing that are not symbology.
inline std::string Geometry(const RecordingOutput& output) {
  std::string out;
  for (const std::string& line : output.Log()) {
    if (line.rfind("Set", 0) == 0 || line.rfind("GetOutputKind", 0) == 0 || line.rfind("IsInsideCell", 0) == 0) continue;
    out += line + "\n";
  }
  return out;
}

}  // namespace dgn::testing
