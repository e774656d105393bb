// Builds the data records of a triangle block byte by byte, little-endian, as the server writes them:
// for the tests and the benchmark.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace lumen::control::testing {

using Vec3 = std::array<float, 3>;

class TriangleRecords {
 public:
  TriangleRecords& Word(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  TriangleRecords& Words(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) Word(v);
    return *this;
  }
  TriangleRecords& Float(float value) { return Word(std::bit_cast<uint32_t>(value)); }

  TriangleRecords& Color(uint32_t colorref) { return Words({64, colorref}); }

  // A primitive record: mode 4 (triangles) or 5 (strip); normals when given (one per vertex).
  TriangleRecords& Primitive(int32_t mode, const std::vector<Vec3>& vertices, const std::vector<Vec3>& normals = {}) {
    const uint32_t length = static_cast<uint32_t>(20 + 12 * (vertices.size() + normals.size()));
    Words({30, length, static_cast<uint32_t>(mode), static_cast<uint32_t>(vertices.size()), normals.empty() ? 0u : 1u});
    for (const Vec3& v : vertices)
      for (float f : v) Float(f);
    for (const Vec3& n : normals)
      for (float f : n) Float(f);
    return *this;
  }

  // A record with no drawing meaning: `length` bytes for codes 1 and 31, else the code's fixed size.
  TriangleRecords& Skipped(uint32_t code, uint32_t length = 8) {
    const uint32_t size = code == 1 || code == 31 ? length : code == 73 ? 12 : 8;
    Words({code, code == 1 || code == 31 ? length : 0x12345678u});
    for (uint32_t i = 8; i < size; i += 4) Word(0xDEADBEEF);
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace lumen::control::testing
