// Design files with reference attachments for the toolkit's tests, written with the fixture writer:
// one 2D model whose graphic stream holds lines and whose control stream holds attachments.
#pragma once

#include <string>
#include <vector>

#include "dgn_cell_records.h"
#include "dgn_v8_fixture.h"

namespace dgn::testing {

struct AttachmentSpec {
  std::string file_name;
  std::string path_name;
  uint32_t options = 0x12082;
  uint16_t nest_depth = 1;
  double master_origin[3] = {0, 0, 0};
  double scale = 1;
  std::vector<double> clip;  // x, y pairs
  uint64_t id = 300;
};

inline Bytes AttachmentRecord(const AttachmentSpec& a) {
  Bytes body;
  PutLe(body, 0, 4);                          // 36 component count
  for (uint32_t v : {0u, 0u, 1u}) PutLe(body, v, 4);
  PutLe(body, 0, 8);                          // 52
  PutLe(body, 15, 4);                         // 60
  PutLe(body, a.options, 4);                  // 64
  PutLe(body, 0, 4 + 96 + 4);                 // 68 to 171
  PutDoubles(body, {0, 0, 0});                // 172 reference origin
  PutDoubles(body, {a.master_origin[0], a.master_origin[1], a.master_origin[2]});
  PutDoubles(body, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  PutDoubles(body, {a.scale});
  PutDoubles(body, {1, 1, 0, 0, 0, 0, 0, 1});
  for (uint16_t v : {a.nest_depth, uint16_t(0), uint16_t(0), static_cast<uint16_t>(a.clip.size() / 2)}) PutLe(body, v, 2);
  for (double v : a.clip) PutLe(body, std::bit_cast<uint64_t>(v), 8);
  Bytes linkages;
  for (auto [key, text] : {std::pair{3u, &a.file_name}, {31u, &a.path_name}}) {
    if (text->empty()) continue;
    const Bytes l = StringLinkage(key, *text);
    linkages.insert(linkages.end(), l.begin(), l.end());
  }
  return Record({.type = 100, .level = 0, .id = a.id, .body = body, .linkages = linkages});
}

// A raster reference (type 90) naming its image by file name, placed at origin x, y with width and
// height, without components.
inline Bytes RasterReferenceRecord(const std::string& file_name, double x, double y, double width, double height,
                                   uint64_t id = 400) {
  Bytes body;
  PutLe(body, 0, 4);                               // 36 component count
  PutLe(body, 3, 2), PutLe(body, 6, 2);
  for (uint32_t v : {1u, 0u, 0u, 0u, 640u, 480u, 0x1Au, 0u}) PutLe(body, v, 4);
  PutDoubles(body, {x, y, 0, width, height, 1.0, 1.0});  // 76 origin, 100 width, 108 height
  PutLe(body, 0xFFF00000u, 4), PutLe(body, 0, 4);
  return Record({.type = 90, .flags = 0x2000, .level = 0, .id = id, .body = body,
                 .linkages = StringLinkage(3, file_name)});
}

inline Bytes Line2DRecord(double x0, double y0, double x1, double y1, uint64_t id) {
  Bytes body;
  PutDoubles(body, {x0, y0, x1, y1});
  return Graphic(3, 0, 0, body, {}, 0, id);
}

// The model header of model 0 with storage units `storage` per unit of resolution: uor scale 1,
// storage numerator `storage`, divisor 1.
inline Bytes ScaledModelStream(double storage) {
  Bytes raw(4096, 0);
  Bytes body(464, 0);
  for (auto [offset, value] : {std::pair{228, 1.0}, {236, storage}, {244, 1.0}}) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) body[offset - 36 + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  const Bytes record = Record({.type = 66, .level = 32, .id = 7, .body = body, .linkages = StringLinkage(1, "Default")});
  raw.insert(raw.end(), record.begin(), record.end());
  return Deflated(raw);
}

inline void WriteDesign(const std::string& path, const std::vector<Bytes>& graphics, const std::vector<Bytes>& controls,
                        double storage = 10000) {
  V8FixtureWriter writer(path);
  writer.Stream("Dgn~H", HeaderStream(1596, false, 1000));
  writer.Enter("Dgn-Md");
  writer.Enter("#000000");
  writer.Stream("Dgn~Mh", ScaledModelStream(storage));
  writer.Enter("Dgn^G");
  writer.Stream("$1", ElementStream(graphics, static_cast<uint32_t>(graphics.size()), 0));
  writer.Leave();
  writer.Enter("Dgn^C");
  writer.Stream("$1", ElementStream(controls, static_cast<uint32_t>(controls.size()), 0));
  writer.Leave();
  writer.Leave();
  writer.Leave();
}

}  // namespace dgn::testing
