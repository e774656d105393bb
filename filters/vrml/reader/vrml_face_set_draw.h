// The drawing walk the face-set-like geometry nodes share: faces as runs of an index list ended by a
// negative entry, sent as closed outlines (wire) or as triangles with a normal per corner (shaded).
// A node supplies its colours or materials and its given normals through the hooks.
#pragma once

#include <cstdint>

#include "vrml_reader.h"

// An int32 list of a node: the entry at a position, or -1 beyond the end.
struct VrmlIndexList {
  const int32_t* data = nullptr;
  int32_t count = 0;
  VrmlIndexList() = default;
  explicit VrmlIndexList(const DataArray& a)
      : data(reinterpret_cast<const int32_t*>(a.data)), count(a.high - a.low + 1) {}
  bool empty() const { return count <= 0; }
  int32_t at(int32_t i) const { return i >= 0 && i < count ? data[i] : -1; }
};
// A list of 3-vectors: the vector at an index, or null outside the list.
struct VrmlVectorList {
  const double* data = nullptr;
  int32_t count = 0;
  VrmlVectorList() = default;
  explicit VrmlVectorList(const DataArray& a)
      : data(reinterpret_cast<const double*>(a.data)), count(a.high - a.low + 1) {}
  bool empty() const { return count <= 0; }
  const double* at(int32_t i) const { return i >= 0 && i < count ? data + 3 * static_cast<int64_t>(i) : nullptr; }
};
// The records that node fields of the geometry nodes name their classes by.
const OxuClassRecord* vrml_color_record();
const OxuClassRecord* vrml_coordinate_record();
const OxuClassRecord* vrml_normal_record();

// The VRML 1.0 IndexedFaceSet and IndexedLineSet: four index lists over the property state's nodes
// (normal and texture indexes are kept, a line set uses neither).
struct VRML1IndexedSet {
  VRMLNode node;
  DataArray coord_index, material_index, normal_index, texture_coord_index;
};
extern const VrmlField kVrml1IndexedSetFields[];

// The curve queries of the indexed line sets over `coord_index` and the points of `coordinates` (a
// VRMLCoordinate, or null): the range 0 to the last entry that names a point, with the length of its
// segments; the point at a parameter, placed by `placement` (null: none); the point halfway along.
// 0, or -1 where there is no such point (nothing written).
int32_t vrml_line_curve_range(const VRMLNode* coordinates, const DataArray& coord_index, double* t0, double* t1,
                              double* length);
int32_t vrml_line_curve_point(const VRMLNode* coordinates, const DataArray& coord_index, const OxuMatrix* placement,
                              double t, double point[3]);
int32_t vrml_line_curve_centre(const VRMLNode* coordinates, const DataArray& coord_index,
                               const OxuMatrix* placement, double point[3]);

inline void copy3(const double* from, double* to) { to[0] = from[0], to[1] = from[1], to[2] = from[2]; }

// A VRML 1.0 binding folded to what a face set does with it.
enum VrmlBindingPer : int32_t { kVrmlOverall, kVrmlPerFace, kVrmlPerVertex };
struct VrmlBindingUse {
  VrmlBindingPer per = kVrmlOverall;
  bool indexed = false;
};
// DEFAULT and OVERALL: overall; PER_PART and PER_FACE: per face; PER_VERTEX: per vertex; the
// _INDEXED values the same, indexed.
VrmlBindingUse vrml_fold_binding(int32_t binding);
// The VRML 1.0 ShapeHints in force: the corner order and the crease angle (counter-clockwise and
// 0.5 without a ShapeHints node).
void vrml_shape_hints(const VrmlPropertyState* state, bool* ccw, double* crease);

struct VrmlFaceSetDraw {
  VrmlVectorList points;
  VrmlIndexList index;
  bool ccw = true;
  double crease = 0;
  bool generate = false;  // smooth normals made under the crease angle for every corner

  virtual ~VrmlFaceSetDraw() = default;
  virtual void before_face(int32_t) {}
  // True when colours go by corner: each edge (wire) or triangle (shaded) takes the colour of the
  // index position of its first corner through before_corner.
  virtual bool corner_colours() const { return false; }
  virtual void before_corner(int32_t) {}
  // May replace the face's computed normal with a given one.
  virtual void face_normal(int32_t, double[3]) {}
  // The normal of the corner at index position p; `face` when none is given.
  virtual const double* corner_normal(int32_t, const double* face) { return face; }

  // The whole draw, wire or shaded after the kit's render method. Storage that cannot be had
  // aborts the picture. Faces naming a point outside the list are skipped and reported for `node`.
  void run(VRMLNode* node);
  int64_t skipped_faces = 0;

 private:
  void wire_face(int32_t first, int32_t n);
  void shaded_faces();
};
