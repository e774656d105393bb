// The grouping nodes: "Group", "Separator", "TransformSeparator", "Switch", "LOD", "Collision" and
// "Shape", with what each saves and restores while it is drawn (the VRML 1.0 scoping rules).
#include <cstring>

#include "vrml_node_class.h"

// ---- The draw bracket ------------------------------------------------------------------------------------------
DrawAttributes* vrml_push_frame_copy() {
  DrawingState& s = oxu_drawing_state();
  DrawAttributes* outer = s.current_attributes;
  DrawAttributes copy = oxu_current_attributes();
  if (oxu_attributes_push(&s.current_attributes) != OXU_OK && s.current_attributes == outer) return nullptr;
  DrawAttributes* frame = s.current_attributes;
  copy.previous = frame->previous;
  copy.heap_allocated = frame->heap_allocated;
  *frame = copy;
  return frame;
}

int32_t vrml_draw_child(VRMLNode* child, GraphicsOutput* device) {
  if (oxu_abort_get() != 0) return oxu_work_exceeded() ? OXU_E_RANGE : OXU_E_MEMORY;
  if (!oxu_charge_work(1)) return OXU_E_RANGE;
  return vrml_record_of(child)->draw(child, device);
}

int32_t vrml_entity_attributes(VRMLNode* node, GraphicsOutput* device) {
  const DrawAttributes& frame = oxu_current_attributes();
  return oxu_record_of<GraphicsOutputRecord>(device)->entity_attributes(device, node, frame.color, frame.line_width);
}

int32_t vrml_entity_drawn(GraphicsOutput* device) {
  oxu_flush_triangles();
  return oxu_record_of<GraphicsOutputRecord>(device)->entity_drawn(device);
}

int32_t vrml_draw_bracket(VRMLNode* node, GraphicsOutput* device, const DataArray* children, int32_t only,
                          bool skippable) {
  int32_t r = vrml_entity_attributes(node, device);
  if (!(skippable && r == -2) && children != nullptr) {
    for (int32_t i = 0; i < vrml_list_count(children); ++i) {
      VRMLNode* child = vrml_list_at(children, i);
      if (child == nullptr || (only >= 0 && i != only)) continue;
      vrml_draw_child(child, device);
    }
  }
  return vrml_entity_drawn(device);
}

namespace {
const char* const kCulling[] = {"ON", "OFF", "AUTO", nullptr};

struct VRMLGroup {
  VRMLNode node;
  DataArray children;
  double bbox_center[3], bbox_size[3];
};
struct VRMLSeparator {
  VRMLNode node;
  DataArray children;
  int32_t render_culling;
};
struct VRMLSwitch {
  VRMLNode node;
  DataArray choice;
  int32_t which_choice;
};
struct VRMLLOD {
  VRMLNode node;
  DataArray level;
  double center[3];
  DataArray range;
};
struct VRMLCollision {
  VRMLNode node;
  DataArray children;
  int32_t collide;
  double bbox_center[3], bbox_size[3];
  VRMLNode* proxy;
};
struct VRMLShape {
  VRMLNode node;
  VRMLNode* appearance;
  VRMLNode* geometry;
};


// ---- Group, Collision -----------------------------------------------------------------------------------------
const VrmlField kGroupFields[] = {
    {"children", offsetof(VRMLGroup, children), kMFNode, vrml_class_of(VRMLChild_record)},
    {"bboxCenter", offsetof(VRMLGroup, bbox_center), kSFVec3f, nullptr},
    {"bboxSize", offsetof(VRMLGroup, bbox_size), kSFVec3f, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t group_draw(VRMLNode* n, GraphicsOutput* d) { return vrml_draw_bracket(n, d, &as<VRMLGroup>(n)->children, -1, false); }
void group_slots(VRMLNodeRecord& r) {
  vrml_list_slots<VRMLGroup, &VRMLGroup::children>(r);
  r.draw = group_draw;
}
constexpr VrmlClassSpec kGroup{"VRMLGroup", sizeof(VRMLGroup), kGroupFields, "Group", "Group", VRMLChild_class,
                               [](unsigned char* b) { no_bbox(reinterpret_cast<VRMLGroup*>(b)->bbox_size); },
                               offsetof(VRMLGroup, children), group_slots};

const VrmlField kCollisionFields[] = {
    {"children", offsetof(VRMLCollision, children), kMFNode, vrml_class_of(VRMLChild_record)},
    {"collide", offsetof(VRMLCollision, collide), kSFBool, nullptr},
    {"bboxCenter", offsetof(VRMLCollision, bbox_center), kSFVec3f, nullptr},
    {"bboxSize", offsetof(VRMLCollision, bbox_size), kSFVec3f, nullptr},
    {"proxy", offsetof(VRMLCollision, proxy), kSFNode, vrml_class_of(VRMLChild_record)},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t collision_draw(VRMLNode* n, GraphicsOutput* d) {
  return vrml_draw_bracket(n, d, &as<VRMLCollision>(n)->children, -1, false);
}
void collision_slots(VRMLNodeRecord& r) {
  vrml_list_slots<VRMLCollision, &VRMLCollision::children>(r);
  r.draw = collision_draw;
}
constexpr VrmlClassSpec kCollision{"VRMLCollision", sizeof(VRMLCollision), kCollisionFields, nullptr, "Collision",
                                   VRMLChild_class,
                                   [](unsigned char* b) {
                                     auto* c = reinterpret_cast<VRMLCollision*>(b);
                                     c->collide = 1;
                                     no_bbox(c->bbox_size);
                                   },
                                   -1, collision_slots};

// ---- Separator, TransformSeparator ---------------------------------------------------------------------------
const VrmlField kSeparatorFields[] = {
    {"renderCulling", offsetof(VRMLSeparator, render_culling), kSFEnum, kCulling},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t separator_draw(VRMLNode* n, GraphicsOutput* d) {
  int32_t depth = oxu_transform_depth();
  DrawingState& s = oxu_drawing_state();
  DrawAttributes* frame = s.current_attributes;
  VRMLInput* reader = n->owner;
  VrmlPropertyState* outer = reader != nullptr ? reader->property_state : nullptr;
  VrmlPropertyState own = outer != nullptr ? *outer : VrmlPropertyState{};
  if (outer != nullptr) reader->property_state = &own;
  int32_t r = vrml_draw_bracket(n, d, &as<VRMLSeparator>(n)->children, -1, true);
  if (outer != nullptr) reader->property_state = outer;
  while (s.current_attributes != frame && s.current_attributes != nullptr) oxu_attributes_pop(&s.current_attributes);
  oxu_transform_pop_to(depth);
  return r;
}
// While a file is read the VRML 1.0 transformation nodes stand on the transform stack, so that a camera
// read after them is placed by them; a separator's end takes its own ones off again.
using VrmlBodyRead = int32_t (*)(VRMLNode* node, VrmlParser* parser);
template <VrmlBodyRead* Body>
int32_t scoped_read(VRMLNode* n, VrmlParser* p) {
  const int32_t depth = oxu_transform_depth();
  const int32_t rc = (*Body)(n, p);
  oxu_transform_pop_to(depth);
  return rc;
}
VrmlBodyRead separator_body_read = nullptr, transform_separator_body_read = nullptr;

void separator_slots(VRMLNodeRecord& r) {
  vrml_list_slots<VRMLSeparator, &VRMLSeparator::children>(r);
  r.draw = separator_draw;
  separator_body_read = r.read;
  r.read = scoped_read<&separator_body_read>;
}
constexpr VrmlClassSpec kSeparator{"VRMLSeparator", sizeof(VRMLSeparator), kSeparatorFields, "Separator", nullptr,
                                   VRMLChild_class,
                                   [](unsigned char* b) { reinterpret_cast<VRMLSeparator*>(b)->render_culling = 2; },
                                   offsetof(VRMLSeparator, children), separator_slots};

const VrmlField kNoFields[] = {{nullptr, -1, kVrmlFieldEnd, nullptr}};
int32_t transform_separator_draw(VRMLNode* n, GraphicsOutput* d) {
  int32_t depth = oxu_transform_depth();
  int32_t r = vrml_draw_bracket(n, d, &as<VRMLSeparator>(n)->children, -1, false);
  oxu_transform_pop_to(depth);
  return r;
}
void transform_separator_slots(VRMLNodeRecord& r) {
  vrml_list_slots<VRMLSeparator, &VRMLSeparator::children>(r);
  r.draw = transform_separator_draw;
  transform_separator_body_read = r.read;
  r.read = scoped_read<&transform_separator_body_read>;
}
constexpr VrmlClassSpec kTransformSeparator{"VRMLTransformSeparator", sizeof(VRMLSeparator), kNoFields,
                                            "TransformSeparator", nullptr, VRMLChild_class, nullptr,
                                            offsetof(VRMLSeparator, children), transform_separator_slots};

// ---- Switch, LOD ----------------------------------------------------------------------------------------------
const VrmlField kSwitchFields[] = {
    {"choice", offsetof(VRMLSwitch, choice), kMFNode, vrml_class_of(VRMLChild_record)},
    {"whichChoice", offsetof(VRMLSwitch, which_choice), kSFInt32, nullptr},
    {"whichChild", offsetof(VRMLSwitch, which_choice), kSFInt32, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t switch_count(GraphicsEntity* e, int32_t mode) {
  return mode != 0 ? 1 : vrml_list_count(&as<VRMLSwitch>(e)->choice);
}
int32_t switch_child(GraphicsEntity* e, int32_t mode, int32_t index, GraphicsEntity** child, OxuMatrix* m) {
  VRMLSwitch* s = as<VRMLSwitch>(e);
  return vrml_list_child<VRMLSwitch, &VRMLSwitch::choice>(e, mode, mode != 0 ? s->which_choice : index, child, m);
}
int32_t switch_draw(VRMLNode* n, GraphicsOutput* d) {
  VRMLSwitch* s = as<VRMLSwitch>(n);
  int32_t which = s->which_choice;
  if (which < 0 || which >= vrml_list_count(&s->choice)) return vrml_draw_bracket(n, d, nullptr, -1, false);
  return vrml_draw_bracket(n, d, &s->choice, which, false);
}
void switch_slots(VRMLNodeRecord& r) {
  r.entity.child_count = switch_count;
  r.entity.child = switch_child;
  r.draw = switch_draw;
}
constexpr VrmlClassSpec kSwitch{"VRMLSwitch", sizeof(VRMLSwitch), kSwitchFields, "Switch", "Switch", VRMLChild_class,
                                [](unsigned char* b) { reinterpret_cast<VRMLSwitch*>(b)->which_choice = -1; },
                                offsetof(VRMLSwitch, choice), switch_slots};

const VrmlField kLodFields[] = {
    {"level", offsetof(VRMLLOD, level), kMFNode, vrml_class_of(VRMLChild_record)},
    {"center", offsetof(VRMLLOD, center), kSFVec3f, nullptr},
    {"range", offsetof(VRMLLOD, range), kMFFloat, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t first_level(const VRMLLOD* lod) {
  for (int32_t i = 0; i < vrml_list_count(&lod->level); ++i)
    if (vrml_list_at(&lod->level, i) != nullptr) return i;
  return -1;
}
int32_t lod_count(GraphicsEntity* e, int32_t mode) { return mode != 0 ? 1 : vrml_list_count(&as<VRMLLOD>(e)->level); }
int32_t lod_child(GraphicsEntity* e, int32_t mode, int32_t index, GraphicsEntity** child, OxuMatrix* m) {
  if (mode != 0 && (index = first_level(as<VRMLLOD>(e))) < 0) return OXU_E_NOT_FOUND;
  return vrml_list_child<VRMLLOD, &VRMLLOD::level>(e, mode, index, child, m);
}
int32_t lod_draw(VRMLNode* n, GraphicsOutput* d) {
  int32_t first = first_level(as<VRMLLOD>(n));
  return vrml_draw_bracket(n, d, first >= 0 ? &as<VRMLLOD>(n)->level : nullptr, first, false);
}
void lod_slots(VRMLNodeRecord& r) {
  r.entity.child_count = lod_count;
  r.entity.child = lod_child;
  r.draw = lod_draw;
}
constexpr VrmlClassSpec kLod{"VRMLLOD", sizeof(VRMLLOD), kLodFields, "LOD", "LOD", VRMLChild_class, nullptr,
                             offsetof(VRMLLOD, level), lod_slots};

// ---- Shape ------------------------------------------------------------------------------------------------------
int32_t shape_grey = -1;
const VrmlField kShapeFields[] = {
    {"appearance", offsetof(VRMLShape, appearance), kSFNode, vrml_class_of(VRMLAppearance_record)},
    {"geometry", offsetof(VRMLShape, geometry), kSFNode, vrml_class_of(VRMLGeometry_record)},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t shape_count(GraphicsEntity*, int32_t mode) { return mode != 0 ? 1 : 2; }
int32_t shape_child(GraphicsEntity* e, int32_t, int32_t index, GraphicsEntity** child, OxuMatrix* m) {
  oxu_matrix_identity(m);
  VRMLShape* s = as<VRMLShape>(e);
  if (index != 0 && index != 1) return OXU_E_ARGUMENT;
  VRMLNode* node = index == 0 ? s->geometry : s->appearance;
  *child = node != nullptr ? &node->entity : nullptr;
  return OXU_OK;
}
int32_t shape_draw(VRMLNode* n, GraphicsOutput* d) {
  VRMLShape* s = as<VRMLShape>(n);
  if (s->geometry == nullptr) return 1;  // nothing to draw, as the base node answers
  DrawingState& st = oxu_drawing_state();
  DrawAttributes* frame = vrml_push_frame_copy();
  if (frame == nullptr) return OXU_E_MEMORY;
  frame->color = st.fixed_color >= 0 ? st.fixed_color : shape_grey;
  // Lines and points are unlit: they take the material's emissive colour where it has one.
  const VRMLNodeRecord* g = vrml_record_of(s->geometry);
  if (g == VRMLIndexedLineSet_class() || g == VRMLPointSet_class()) vrml_apply_unlit_colour(s->appearance, frame, 0);
  else if (s->appearance != nullptr) vrml_record_of(s->appearance)->apply_attributes(s->appearance, frame, 0);
  vrml_entity_attributes(n, d);
  vrml_record_of(s->geometry)->draw(s->geometry, d);
  int32_t r = vrml_entity_drawn(d);
  oxu_attributes_pop(&st.current_attributes);
  return r;
}
void shape_slots(VRMLNodeRecord& r) {
  r.entity.child_count = shape_count;
  r.entity.child = shape_child;
  r.draw = shape_draw;
  r.entity.root.class_cleanup = [](OxuClassRecord* record) {
    if (shape_grey >= 0) oxu_color_release(shape_grey);
    shape_grey = -1;
    VRMLChild_class()->entity.root.class_cleanup(record);
  };
  shape_grey = oxu_color_add(204, 204, 204);
}
constexpr VrmlClassSpec kShape{"VRMLShape", sizeof(VRMLShape), kShapeFields, nullptr, "Shape", VRMLChild_class, nullptr,
                               -1, shape_slots};
}  // namespace

const VRMLNodeRecord* VRMLGroup_class() { return VrmlNodeClass<kGroup>::get(); }
const VRMLNodeRecord* VRMLCollision_class() { return VrmlNodeClass<kCollision>::get(); }
const VRMLNodeRecord* VRMLSeparator_class() { return VrmlNodeClass<kSeparator>::get(); }
const VRMLNodeRecord* VRMLTransformSeparator_class() { return VrmlNodeClass<kTransformSeparator>::get(); }
const VRMLNodeRecord* VRMLSwitch_class() { return VrmlNodeClass<kSwitch>::get(); }
const VRMLNodeRecord* VRMLLOD_class() { return VrmlNodeClass<kLod>::get(); }
const VRMLNodeRecord* VRMLShape_class() { return VrmlNodeClass<kShape>::get(); }
