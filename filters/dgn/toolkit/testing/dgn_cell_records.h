// Records of grouped elements for the toolkit's tests: cell headers, shared cell definitions and
// instances, complex headers, and the lines and shapes they hold.
#pragma once

#include <string>
#include <vector>

#include "dgn_graphic_records.h"
#include "dgn_record_builder.h"
#include "core/dgn_file.h"
#include "elements/dgn_fill_linkages.h"

namespace dgn::testing {

inline constexpr uint16_t kHole = 0x8000, kThreeD = 0x0800;

// Reads records into the file in order, then groups them; answers the elements (null where one
// was refused).
inline std::vector<DgnElement*> LoadGrouped(DgnFile& file, const std::vector<Bytes>& records) {
  std::vector<DgnElement*> out;
  for (const Bytes& r : records)
    out.push_back(file.NewElement(r.data(), static_cast<uint32_t>(r.size()), file.Is3D()));
  dgn_group_complex_elements(&file);
  return out;
}

// A solid fill linkage of a colour.
inline Bytes SolidFillLinkage(int32_t color) {
  Bytes data;
  PutLe(data, 8, 4);
  PutLe(data, static_cast<uint32_t>(color), 4);
  PutLe(data, 0, 4);
  return Linkage(kSolidFillLinkage, data);
}

// A graphic record with the display header's properties and colour.
inline Bytes Graphic(uint16_t type, uint16_t flags, uint16_t properties, const Bytes& body, const Bytes& linkages = {},
                     int32_t color = 0, uint64_t id = 7) {
  Bytes all = DisplayHeader(properties, 0, 0, color);
  all.insert(all.end(), body.begin(), body.end());
  return Record({.type = type, .flags = static_cast<uint16_t>(0x1000 | flags), .level = 1, .id = id, .body = all,
                 .linkages = linkages});
}

inline Bytes Line3DRecord(std::initializer_list<double> points, uint64_t id = 7) {
  Bytes body;
  PutDoubles(body, points);
  return Graphic(3, 0, kThreeD, body, {}, 0, id);
}

// A 2D shape or line string (type 6 or 4) of x, y pairs.
inline Bytes Vertices2D(uint16_t type, const std::vector<double>& xy, uint16_t properties = 0, const Bytes& linkages = {}) {
  Bytes body;
  PutLe(body, xy.size() / 2, 4);
  PutLe(body, 0, 4);
  for (double v : xy) PutLe(body, std::bit_cast<uint64_t>(v), 8);
  return Graphic(type, 0, properties, body, linkages);
}

// A 2D cell header: count, class 0, range, identity matrix, origin, name linkage.
inline Bytes Cell2D(uint32_t count, const std::string& name, double ox = 0, double oy = 0, int32_t color = 0) {
  Bytes body;
  PutLe(body, count, 4);
  PutLe(body, 0, 4);
  PutDoubles(body, {0, 0, 1, 1, 1, 0, 0, 1, ox, oy});
  return Graphic(2, 0x2000, 0, body, StringLinkage(1, name), color);
}

inline Bytes Cell3D(uint32_t count, const std::string& name, std::initializer_list<double> origin = {0, 0, 0}) {
  Bytes body;
  PutLe(body, count, 4);
  PutLe(body, 0, 4);
  PutDoubles(body, {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  PutDoubles(body, origin);
  return Graphic(2, 0x2000, kThreeD, body, StringLinkage(1, name));
}

// The shared body: count, the two 16-bit values, a range, R row by row and O.
inline Bytes SharedBody(uint32_t count, std::initializer_list<double> range, std::initializer_list<double> matrix,
                        std::initializer_list<double> origin) {
  Bytes body;
  PutLe(body, count, 4);
  PutLe(body, 0, 2);
  PutLe(body, 0xFFFF, 2);
  PutDoubles(body, range);
  PutDoubles(body, matrix);
  PutDoubles(body, origin);
  return body;
}

inline Bytes SharedDefinition(uint32_t count, const std::string& name, uint64_t id,
                              std::initializer_list<double> range = {0, 0, 0, 0, 0, 0}) {
  return Graphic(34, 0x2400, kThreeD, SharedBody(count, range, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}),
                 StringLinkage(1, name), 0, id);
}

inline Bytes SharedInstance(const std::string& name, std::initializer_list<double> origin, uint64_t id = 50,
                            std::initializer_list<double> matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1}) {
  return Graphic(35, 0x2000, kThreeD, SharedBody(0, {0, 0, 0, 0, 0, 0}, matrix, origin), StringLinkage(1, name), 0, id);
}

// A chain (12) or shape (14) header of `count` components.
inline Bytes ComplexHeader(uint16_t type, uint32_t count, uint16_t properties = 0, const Bytes& linkages = {}) {
  Bytes body;
  PutLe(body, count, 4);
  PutLe(body, 0, 4);
  return Graphic(type, 0x2000, properties, body, linkages);
}

}  // namespace dgn::testing
