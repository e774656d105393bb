// Whole "DisplayLists" streams of parts and assemblies at file version 3000, for the tests: the
// header with its display-list entries, the model's colour and the shaded tessellation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "face_record_writer.h"

namespace lumen::solidworks::testing {

inline constexpr int32_t kShadedVersion = 3000;

// A moVisualProperties_c of version 3000 in colour `colorref`.
inline ArchiveWriter& VisualProperties(ArchiveWriter& w, uint32_t colorref) {
  w.Object("moVisualProperties_c");
  w.Dword(colorref).Dword(0).Dword(0xC0C0C0);
  w.String("A").String("B").Doubles({1, 1, 1, 0.3125, 0, 0}).Long(0);
  for (int i = 0; i < 5; ++i) w.Long(1);
  return w.String("").Dword(0).String("paint").Long(0).Long(0).String("");
}

// Fields 1 to 11: the display flag, `entries` display-list entries, the tessellation flag and the
// model colour (none when not given).
inline ArchiveWriter& DisplayListHeader(ArchiveWriter& w, int32_t entries, bool tessellated,
                                        std::optional<uint32_t> colour) {
  w.Long(1).Long(entries).Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 1.7});
  w.Null().Null();
  for (int32_t i = 0; i < entries; ++i) {
    w.Long(0).Transform({}, 0, 0, 0, 1).Transform({}, 0, 0, 0, 1).String("entry").Long(0).Long(0).Long(1);
    w.Null().Count(0);
  }
  w.Long(tessellated ? 1 : 0);
  if (!tessellated) return w;
  w.Long(0);
  return colour ? VisualProperties(w, *colour) : w.Null();
}

struct ShadedFace {
  Face strips;
  std::optional<uint32_t> colour;
};

inline ArchiveWriter& Body(ArchiveWriter& w, const std::vector<ShadedFace>& faces) {
  w.Object("uoTempBodyTessData_c");
  w.Count(static_cast<uint32_t>(faces.size()));
  for (const ShadedFace& face : faces) {
    w.Object("uoTempFaceTessData_c");
    FaceRecord(w, kShadedVersion, face.strips);
    if (face.colour)
      VisualProperties(w, *face.colour);
    else
      w.Null();
  }
  return w.Long(0).Long(-1).Long(0).Null();
}

// A uoTempPartTessData_c's fields after its object array, with the part's colour.
inline ArchiveWriter& PartFields(ArchiveWriter& w, std::optional<uint32_t> colour) {
  if (colour)
    VisualProperties(w, *colour);
  else
    w.Null();
  return w.Dword(0).Long(0);
}

// A part's stream of one body.
inline std::vector<uint8_t> PartStream(const std::vector<ShadedFace>& faces, std::optional<uint32_t> colour,
                                       bool tessellated = true) {
  ArchiveWriter w;
  DisplayListHeader(w, 2, tessellated, colour);
  if (!tessellated) return w.bytes();
  w.Count(1);
  Body(w, faces);
  PartFields(w, std::nullopt);
  return w.bytes();
}

// A moViewerComponentData_c of version 3000 named `name` (and `third`) placed by `rows` and `t`.
inline ArchiveWriter& ComponentData(ArchiveWriter& w, const std::string& name, const std::string& third,
                                    const std::vector<double>& rows, double tx, double ty, double tz) {
  w.String(name).Transform(rows, tx, ty, tz, 1).Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 1.7});
  w.Null().String("second").Long(1).Dword(1).Dword(2).String(third).String("").Long(0);
  return w.Long(0).Long(6).Dword(0).Dword(0);
}

}  // namespace lumen::solidworks::testing
