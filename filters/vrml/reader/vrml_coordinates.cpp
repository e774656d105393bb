// The vertex data and shading hints of VRML geometry: "Coordinate3"/"Coordinate", "Normal",
// "NormalBinding" and "ShapeHints". They draw nothing; in a VRML 1.0 file the traversal makes each
// current in the reader's property state for the geometry after it in the same scope.
#include "vrml_node_class.h"

namespace {
const char* const kVertexOrdering[] = {"UNKNOWN_ORDERING", "CLOCKWISE", "COUNTERCLOCKWISE", nullptr};
const char* const kShapeType[] = {"UNKNOWN_SHAPE_TYPE", "SOLID", nullptr};
const char* const kFaceType[] = {"UNKNOWN_FACE_TYPE", "CONVEX", nullptr};
// The property state of a VRML 1.0 traversal, or null (a VRML97 file, or no traversal).
VrmlPropertyState* vrml1_state(VRMLNode* n) {
  VRMLInput* reader = n->owner;
  return reader != nullptr && reader->version == 0 ? reader->property_state : nullptr;
}
VrmlPropertyState* any_state(VRMLNode* n) { return n->owner != nullptr ? n->owner->property_state : nullptr; }

// ---- Coordinate3 / Coordinate, Normal --------------------------------------------------------------------------
const VrmlField kCoordinateFields[] = {
    {"point", offsetof(VRMLCoordinate, point), kMFVec3f, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t coordinate_draw(VRMLNode* n, GraphicsOutput*) {
  if (VrmlPropertyState* s = vrml1_state(n)) s->coordinates = n;
  return 0;
}
void coordinate_slots(VRMLNodeRecord& r) { r.draw = coordinate_draw; }
constexpr VrmlClassSpec kCoordinate{"VRMLCoordinate", sizeof(VRMLCoordinate), kCoordinateFields, "Coordinate3",
                                    "Coordinate", VRMLNode_class, nullptr, -1, coordinate_slots};

const VrmlField kNormalFields[] = {
    {"vector", offsetof(VRMLNormal, vector), kMFVec3f, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t normal_draw(VRMLNode* n, GraphicsOutput*) {
  if (VrmlPropertyState* s = vrml1_state(n)) s->normals = n;
  return 0;
}
void normal_slots(VRMLNodeRecord& r) { r.draw = normal_draw; }
constexpr VrmlClassSpec kNormal{"VRMLNormal", sizeof(VRMLNormal), kNormalFields, "Normal", "Normal", VRMLNode_class,
                                nullptr, -1, normal_slots};

// ---- NormalBinding, ShapeHints (VRML 1.0 only) -------------------------------------------------------------------
void normal_binding_slots(VRMLNodeRecord& r) { r.draw = vrml_binding_draw<&VrmlPropertyState::normal_binding>; }
constexpr VrmlClassSpec kNormalBinding{"VRMLNormalBinding", sizeof(VRMLBinding), kVrmlBindingFields,
                                       "NormalBinding", nullptr, VRMLNode_class, nullptr, -1, normal_binding_slots};

const VrmlField kShapeHintsFields[] = {
    {"vertexOrdering", offsetof(VRMLShapeHints, vertex_ordering), kSFEnum, kVertexOrdering},
    {"shapeType", offsetof(VRMLShapeHints, shape_type), kSFEnum, kShapeType},
    {"faceType", offsetof(VRMLShapeHints, face_type), kSFEnum, kFaceType},
    {"creaseAngle", offsetof(VRMLShapeHints, crease_angle), kSFFloat, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t shape_hints_draw(VRMLNode* n, GraphicsOutput*) {
  if (VrmlPropertyState* s = any_state(n)) s->shape_hints = n;
  return 0;
}
void shape_hints_slots(VRMLNodeRecord& r) { r.draw = shape_hints_draw; }
constexpr VrmlClassSpec kShapeHints{"VRMLShapeHints", sizeof(VRMLShapeHints), kShapeHintsFields, "ShapeHints",
                                    nullptr, VRMLNode_class,
                                    [](unsigned char* b) {
                                      auto* h = reinterpret_cast<VRMLShapeHints*>(b);
                                      h->face_type = 1;
                                      h->crease_angle = 0.5;
                                    },
                                    -1, shape_hints_slots};
}  // namespace

const VRMLNodeRecord* VRMLCoordinate_class() { return VrmlNodeClass<kCoordinate>::get(); }
const VRMLNodeRecord* VRMLNormal_class() { return VrmlNodeClass<kNormal>::get(); }
const VRMLNodeRecord* VRMLNormalBinding_class() { return VrmlNodeClass<kNormalBinding>::get(); }
const VRMLNodeRecord* VRMLShapeHints_class() { return VrmlNodeClass<kShapeHints>::get(); }
