// Face tessellation records as each file version stores them, for the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "archive_writer.h"

namespace lumen::solidworks::testing {

// Builds the bytes of a face tessellation record for a chosen file version, so that a reader can
// be tried on both sides of a version limit. Face holds the parts a test varies, Array writes one
// list, and FaceRecord appends fixed and variable parts to the caller's writer in stored order.
// Nothing in the record is tagged, so order and version alone decide what a byte means.
struct Face {
  std::vector<int32_t> lengths = {4};
  // Twelve floats make four triples, which agrees with the single length of 4.
  std::vector<float> vertices = std::vector<float>(12, 0.5f);
  std::vector<int32_t> codes, codeLengths;
  std::vector<int32_t> arrayC;
  int32_t parameters = 0;  // floats of the list from 817 on
};

inline ArchiveWriter& Array(ArchiveWriter& w, const void* data, int32_t count, int32_t size = 4) {
  return count == 0 && !data ? w.Long(0) : w.DynArray(size, 10, 1, count, data);
}

// A record as version `v` stores it.
inline ArchiveWriter& FaceRecord(ArchiveWriter& w, int32_t v, const Face& f) {
  w.Long(9).Long(static_cast<int32_t>(f.lengths.size()));
  Array(w, f.lengths.data(), int32_t(f.lengths.size()));
  // The same floats go in twice, so the two lists have equal counts.
  Array(w, f.vertices.data(), int32_t(f.vertices.size()));
  Array(w, f.vertices.data(), int32_t(f.vertices.size()));
  if (v >= 990) {
    // An empty vector may still return a non-null data pointer; passing nullptr makes sure Array
    // takes its one-word form.
    Array(w, f.codes.empty() ? nullptr : f.codes.data(), int32_t(f.codes.size()));
    Array(w, f.codeLengths.empty() ? nullptr : f.codeLengths.data(), int32_t(f.codeLengths.size()));
    if (v >= 1332) Array(w, f.arrayC.empty() ? nullptr : f.arrayC.data(), int32_t(f.arrayC.size()));
  }
  if (v >= 1254 && v <= 2672) w.Long(0).Long(0);
  // With parameters = 2 the later form is the words 1 and 2, then 0.5 and 1.5.
  if (v < 817) {
    const double entry[3] = {0, 2.5, 0};
    w.DynArray(24, 10, 1, 1, entry);
  } else {
    w.Long(f.parameters ? 1 : 0);
    if (f.parameters) {
      w.Long(f.parameters);
      for (int i = 0; i < f.parameters; ++i) w.Float(float(i) + 0.5f);
    }
  }
  w.Long(1).Long(2).Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 1.7});
  // The limits overlap: from here version 2000 writes 3.5 and four zero words, version 2100 writes
  // 3.5, three zero words and the dword.
  if (v < 6000) w.Double(3.5);
  if (v >= 1182 && v <= 2011) w.Long(0);
  if (v >= 1254) w.Long(0);
  if (v >= 1276 && v <= 3181) w.Long(0);
  if (v >= 1674) w.Long(0);
  if (v >= 2090) w.Dword(0);
  if (v >= 2107) w.Long(0).Long(0).Float(0).Float(0).Float(0).Float(0);
  if (v >= 2305) w.Long(0).Long(0);
  if (v >= 2407) w.Long(0);
  if (v >= 2597 && v <= 3195) w.Null();
  if (v >= 6000) {
    w.Long(0).Long(1).Long(-1);
    for (int i = 0; i < 4; ++i) w.Long(0);
  }
  return w;
}

}  // namespace lumen::solidworks::testing
