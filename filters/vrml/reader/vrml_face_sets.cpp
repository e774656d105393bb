// "IndexedFaceSet" of both versions: faces are runs of coordIndex ended by a negative entry, drawn as
// closed outlines in wire mode and as triangles with one normal per corner when shaded. The VRML97
// node carries its coordinates, normals and colours; the VRML 1.0 node takes them, its materials,
// bindings and shape hints from the property state. A face that names a point outside the
// coordinate list is skipped (it keeps its number for colours and normals).
#include <new>
#include <vector>

#include "geometry/vrml_polygons.h"
#include "vrml_face_set_draw.h"
#include "vrml_node_class.h"

namespace {

// ---- VRML97 ------------------------------------------------------------------------------------------------------
struct VRMLIndexedFaceSet {
  VRMLNode node;
  VRMLNode *color, *coord, *normal, *tex_coord;
  int32_t ccw;
  DataArray color_index;
  int32_t color_per_vertex, convex;
  DataArray coord_index;
  double crease_angle;
  DataArray normal_index;
  int32_t normal_per_vertex, solid;
  DataArray tex_coord_index;
};
// Each row ties a field name to its slot by offset. The last column of a node field is the class
// test that node_fits applies, so "texCoord", which has none, takes a node of any class. The row
// with the null name ends the walks over the table and must stay last.
const VrmlField kFaceSetFields[] = {
    {"color", offsetof(VRMLIndexedFaceSet, color), kSFNode, vrml_class_of(vrml_color_record)},
    {"coord", offsetof(VRMLIndexedFaceSet, coord), kSFNode, vrml_class_of(vrml_coordinate_record)},
    {"normal", offsetof(VRMLIndexedFaceSet, normal), kSFNode, vrml_class_of(vrml_normal_record)},
    {"texCoord", offsetof(VRMLIndexedFaceSet, tex_coord), kSFNode, nullptr},
    {"ccw", offsetof(VRMLIndexedFaceSet, ccw), kSFBool, nullptr},
    {"colorIndex", offsetof(VRMLIndexedFaceSet, color_index), kMFInt32, nullptr},
    {"colorPerVertex", offsetof(VRMLIndexedFaceSet, color_per_vertex), kSFBool, nullptr},
    {"convex", offsetof(VRMLIndexedFaceSet, convex), kSFBool, nullptr},
    {"coordIndex", offsetof(VRMLIndexedFaceSet, coord_index), kMFInt32, nullptr},
    {"creaseAngle", offsetof(VRMLIndexedFaceSet, crease_angle), kSFFloat, nullptr},
    {"normalIndex", offsetof(VRMLIndexedFaceSet, normal_index), kMFInt32, nullptr},
    {"normalPerVertex", offsetof(VRMLIndexedFaceSet, normal_per_vertex), kSFBool, nullptr},
    {"solid", offsetof(VRMLIndexedFaceSet, solid), kSFBool, nullptr},
    {"texCoordIndex", offsetof(VRMLIndexedFaceSet, tex_coord_index), kMFInt32, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};

// Colours from a Color node; normals given by a Normal node, per face or per corner.
struct FaceSet97Draw : VrmlFaceSetDraw {
  // Borrowed from the node's color field; no reference is taken, so it is good only while the node
  // is being drawn.
  VRMLNode* colours = nullptr;
  bool colour_per_corner = false;
  VrmlIndexList colour_index, normal_index;
  VrmlVectorList given;
  bool normal_per_corner = true;
  // The last normals found. They point into the coordinates behind "given" and are repeated for a
  // later face or corner whose own normal can't be found.
  const double* last_face = nullptr;
  const double* last_corner = nullptr;

  // A negative index changes nothing, so the colour applied before it stays in force.
  void colour(int32_t i) const {
    if (colours != nullptr && i >= 0)
      vrml_record_of(colours)->apply_attributes(colours, oxu_drawing_state().current_attributes, i);
  }
  // Without a colorIndex the face number itself picks the colour: face 2 takes colour 2. With
  // colorIndex [5 0 3] it takes colour 3.
  void before_face(int32_t f) override {
    if (colours == nullptr || colour_per_corner) return;
    colour(colour_index.empty() ? f : colour_index.at(f));
  }
  bool corner_colours() const override { return colours != nullptr && colour_per_corner; }
  // p is a position in coordIndex, end markers counted. In "0 1 2 -1 3 4 5 -1" the second face
  // starts at p = 4: without a colorIndex it takes colour 3, the point number, and with one the
  // entry at position 4.
  void before_corner(int32_t p) override { colour(colour_index.empty() ? index.at(p) : colour_index.at(p)); }
  // n is written only when normals are given per face. Otherwise, or when no normal has been found
  // so far, it keeps what the caller put there.
  void face_normal(int32_t f, double n[3]) override {
    if (given.empty() || normal_per_corner) return;
    const double* v = given.at(normal_index.empty() ? f : normal_index.at(f));
    if (v != nullptr) last_face = v;
    if (last_face != nullptr) copy3(last_face, n);
  }
  // The result points either into the given normals or to the caller's own face normal, so it must
  // not be freed or kept beyond the draw.
  const double* corner_normal(int32_t p, const double* face) override {
    if (given.empty() || !normal_per_corner) return face;
    const double* v = given.at(normal_index.empty() ? index.at(p) : normal_index.at(p));
    if (v != nullptr) last_corner = v;
    return last_corner != nullptr ? last_corner : face;
  }
};

// Gathers the node's fields into a FaceSet97Draw and lets run() walk the faces, which calls back
// for colours and normals. The result is 0 on every path; a failed frame push is signalled through
// oxu_abort_set instead.
int32_t face_set_draw(VRMLNode* node, GraphicsOutput* device) {
  auto* fs = as<VRMLIndexedFaceSet>(node);
  // Fewer than three entries can't hold one triangle. face_set_work makes the same test, so a set
  // that draws nothing also counts as no work; keep the two alike.
  if (fs->coord == nullptr || vrml_list_count(&fs->coord_index) < 3) return 0;
  FaceSet97Draw d;
  d.points = VrmlVectorList(as<VRMLCoordinate>(fs->coord)->point);
  d.index = VrmlIndexList(fs->coord_index);
  d.ccw = fs->ccw != 0;
  d.crease = fs->crease_angle;
  d.colours = fs->color;
  d.colour_per_corner = fs->color_per_vertex != 0;
  d.colour_index = VrmlIndexList(fs->color_index);
  d.normal_index = VrmlIndexList(fs->normal_index);
  if (fs->normal != nullptr) d.given = VrmlVectorList(as<VRMLNormal>(fs->normal)->vector);
  d.normal_per_corner = fs->normal_per_vertex != 0;
  // A Normal node with an empty vector list counts as no normals at all, since the test is on the
  // list and not on the node.
  d.generate = d.given.empty() && d.normal_per_corner;
  // The colours of faces and corners are applied to this copy and go away with the pop at the end.
  // It has to come before the first attribute change, and each later way out has to pop it.
  if (vrml_push_frame_copy() == nullptr) {
    oxu_abort_set(1);
    return 0;
  }
  vrml_entity_attributes(node, device);
  d.run(node);
  vrml_entity_drawn(device);
  oxu_attributes_pop(&oxu_drawing_state().current_attributes);
  return 0;
}
int64_t face_set_work(VRMLNode* node) {
  auto* fs = as<VRMLIndexedFaceSet>(node);
  if (fs->coord == nullptr || vrml_list_count(&fs->coord_index) < 3) return 0;
  return vrml_face_work(fs->coord_index, vrml_draws_wire(), fs->color != nullptr && fs->color_per_vertex != 0);
}
void face_set_slots(VRMLNodeRecord& r) {
  r.draw = face_set_draw;
  vrml_set_draw_work<face_set_work>(r);
  // The node fields of the table are named again here, so a new one has to be added in both
  // places.
  VrmlFieldChildren<VRMLIndexedFaceSet, &VRMLIndexedFaceSet::color, &VRMLIndexedFaceSet::coord,
                    &VRMLIndexedFaceSet::normal, &VRMLIndexedFaceSet::tex_coord>::slots(r);
}
constexpr VrmlClassSpec kFaceSet{"VRMLIndexedFaceSet", sizeof(VRMLIndexedFaceSet), kFaceSetFields, nullptr,
                                 "IndexedFaceSet", VRMLGeometry_class,
                                 [](unsigned char* b) {
                                   auto* fs = reinterpret_cast<VRMLIndexedFaceSet*>(b);
                                   // vrml_value_init starts a bool at 0, so the flags that begin
                                   // as TRUE have to be set here.
                                   fs->ccw = fs->color_per_vertex = fs->convex = 1;
                                   fs->normal_per_vertex = fs->solid = 1;
                                 },
                                 -1, face_set_slots};

// ---- VRML 1.0 ----------------------------------------------------------------------------------------------------

struct FaceSet1Draw : VrmlFaceSetDraw {
  VRMLNode* material = nullptr;
  VrmlBindingUse materials, normals;
  VrmlIndexList material_index, normal_index;
  VrmlVectorList given;

  void apply(int32_t i) const {
    if (material != nullptr && i >= 0)
      vrml_record_of(material)->apply_attributes(material, oxu_drawing_state().current_attributes, i);
  }
  // With any binding but per face nothing is applied here, and material 0, set before the run,
  // stays in force.
  void before_face(int32_t f) override {
    if (materials.per == kVrmlPerFace) apply(materials.indexed ? material_index.at(f) : f);
  }
  bool corner_colours() const override { return material != nullptr && materials.per == kVrmlPerVertex; }
  void before_corner(int32_t p) override { apply(materials.indexed ? material_index.at(p) : p); }
  void face_normal(int32_t f, double n[3]) override {
    if (normals.per != kVrmlPerFace) return;
    if (const double* v = given.at(normals.indexed ? normal_index.at(f) : f)) copy3(v, n);
  }
  // An indexed binding with an empty normalIndex goes by the point number in coordIndex. A normal
  // that can't be found gives way to the face's own, not to the last one found as in
  // FaceSet97Draw.
  const double* corner_normal(int32_t p, const double* face) override {
    if (normals.per != kVrmlPerVertex) return face;
    int32_t i = !normals.indexed ? p : normal_index.empty() ? index.at(p) : normal_index.at(p);
    const double* v = given.at(i);
    return v != nullptr ? v : face;
  }
};

int32_t face_set1_draw(VRMLNode* node, GraphicsOutput* device) {
  auto* fs = as<VRML1IndexedSet>(node);
  // A node without an owner, or whose owner has no property state, has no coordinates to draw from
  // and is passed over quietly.
  VrmlPropertyState* state = node->owner != nullptr ? node->owner->property_state : nullptr;
  if (state == nullptr || state->coordinates == nullptr || vrml_list_count(&fs->coord_index) < 3) return 0;
  FaceSet1Draw d;
  d.points = VrmlVectorList(as<VRMLCoordinate>(state->coordinates)->point);
  d.index = VrmlIndexList(fs->coord_index);
  d.material_index = VrmlIndexList(fs->material_index);
  d.normal_index = VrmlIndexList(fs->normal_index);
  d.material = state->material;
  d.materials = vrml_fold_binding(state->material == nullptr ? 1 : state->material_binding);
  d.normals = vrml_fold_binding(state->normal_binding == 0 ? 7 : state->normal_binding);
  if (state->normals != nullptr) d.given = VrmlVectorList(as<VRMLNormal>(state->normals)->vector);
  d.generate = d.given.empty() && d.normals.per == kVrmlPerVertex;
  vrml_shape_hints(state, &d.ccw, &d.crease);
  // Material 0 is the ground state; before_face and before_corner replace it where the binding is
  // per face or per vertex.
  if (d.material != nullptr) d.apply(0);
  vrml_entity_attributes(node, device);
  d.run(node);
  vrml_entity_drawn(device);
  return 0;
}
// Its coordinates and materials are the property state's when it is drawn: its faces count as given.
int64_t face_set1_work(VRMLNode* node) {
  const DataArray& index = as<VRML1IndexedSet>(node)->coord_index;
  return vrml_list_count(&index) < 3 ? 0 : vrml_face_work(index, vrml_draws_wire(), false);
}
void face_set1_slots(VRMLNodeRecord& r) {
  r.draw = face_set1_draw;
  vrml_set_draw_work<face_set1_work>(r);
}
constexpr VrmlClassSpec kFaceSet1{"VRML1IndexedFaceSet", sizeof(VRML1IndexedSet), kVrml1IndexedSetFields,
                                  "IndexedFaceSet", nullptr, VRMLGeometry_class, nullptr, -1, face_set1_slots};
}  // namespace

const VRMLNodeRecord* VRMLIndexedFaceSet_class() { return VrmlNodeClass<kFaceSet>::get(); }
const VRMLNodeRecord* VRML1IndexedFaceSet_class() { return VrmlNodeClass<kFaceSet1>::get(); }
