// Small STL files made in memory for the tests: binary records byte by byte, ASCII text, and streams
// over them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/storage.h"

namespace lumen::stl::testing {

struct Facet {
  float normal[3];
  float vertices[9];
};

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutF32(std::vector<uint8_t>& out, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  PutU32(out, v);
}

// A binary file: the header (padded with NULs to 80 bytes), the count (by default the number of
// facets) and one record a facet.
inline std::vector<uint8_t> BinaryStl(const std::vector<Facet>& facets, std::string header = "binary",
                                      int64_t count = -1) {
  std::vector<uint8_t> out(header.begin(), header.end());
  out.resize(80, 0);
  PutU32(out, count < 0 ? static_cast<uint32_t>(facets.size()) : static_cast<uint32_t>(count));
  for (const Facet& f : facets) {
    for (float v : f.normal) PutF32(out, v);
    for (float v : f.vertices) PutF32(out, v);
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

inline std::string AsciiStl(const std::vector<Facet>& facets) {
  std::string out = "solid part\n";
  char line[200];
  for (const Facet& f : facets) {
    std::snprintf(line, sizeof line, "  facet normal %g %g %g\n    outer loop\n", f.normal[0], f.normal[1], f.normal[2]);
    out += line;
    for (int k = 0; k < 3; ++k) {
      std::snprintf(line, sizeof line, "      vertex %g %g %g\n", f.vertices[k * 3], f.vertices[k * 3 + 1],
                    f.vertices[k * 3 + 2]);
      out += line;
    }
    out += "    endloop\n  endfacet\n";
  }
  return out + "endsolid part\n";
}

// Facet i has the normal (0, 0, 1) and vertices around (i, 0, 0).
inline std::vector<Facet> Facets(int n) {
  std::vector<Facet> facets;
  for (int i = 0; i < n; ++i) {
    float x = static_cast<float>(i);
    facets.push_back(Facet{{0, 0, 1}, {x, 0, 0, x + 1, 0, 0, x, 1, 0.5f}});
  }
  return facets;
}

inline ComPtr<IStream> MemoryStream(const void* bytes, size_t size) {
  ComPtr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  ULONG written = 0;
  stream->Write(bytes, static_cast<ULONG>(size), &written);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  return stream;
}
inline ComPtr<IStream> MemoryStream(const std::vector<uint8_t>& bytes) { return MemoryStream(bytes.data(), bytes.size()); }
inline ComPtr<IStream> MemoryStream(const std::string& text) { return MemoryStream(text.data(), text.size()); }

}  // namespace lumen::stl::testing
