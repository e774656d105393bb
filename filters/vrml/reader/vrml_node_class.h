// The shape every VRML node class shares, written once: a class is a description (names, instance
// size, field table, parent, start values, the list that takes children written in the body) from
// which VrmlNodeClass fills the record, the init, new, destroy and read; the class then sets the
// slots it draws and answers with.
#pragma once

#include <cstddef>

#include "vrml_parser.h"

// A node's instance as the class that reads or draws it sees it.
template <class T>
T* as(void* o) {
  return static_cast<T*>(o);
}

// The size a node answers when it has no box of its own.
inline void no_bbox(double* size) { size[0] = size[1] = size[2] = -1.0; }

struct VrmlClassSpec {
  const char* class_name;
  size_t instance_size;
  const VrmlField* fields;
  const char* vrml1_name;
  const char* vrml97_name;
  const VRMLNodeRecord* (*parent)();
  void (*defaults)(unsigned char* base);  // after the fields have their start values; may be null
  int32_t body_children;                  // offset of the DataArray of children written in the body, or -1
  void (*slots)(VRMLNodeRecord& record);  // the class's own slots; may be null
};

template <const VrmlClassSpec& S>
struct VrmlNodeClass {
  static const VRMLNodeRecord* get() {
    static VRMLNodeRecord record;
    static bool ready = false;
    if (ready) return &record;
    if (vrml_class_begin(record, S.parent(), S.class_name, S.instance_size) != OXU_OK) return nullptr;
    record.entity.root.init = init;
    record.entity.root.new_object = make;
    record.entity.root.destroy = destroy;
    record.vrml1_name = S.vrml1_name;
    record.vrml97_name = S.vrml97_name;
    record.read = read;
    if (S.slots != nullptr) S.slots(record);
    ready = true;
    return &record;
  }

 private:
  static unsigned char* base(void* o) { return static_cast<unsigned char*>(o); }
  static DataArray* body_list(void* o) {
    return S.body_children >= 0 ? reinterpret_cast<DataArray*>(base(o) + S.body_children) : nullptr;
  }
  static int32_t init(OxuObject* o) {
    const VRMLNodeRecord* record = get();
    if (record == nullptr) return OXU_E_MEMORY;
    int32_t rc = S.parent()->entity.root.init(o);
    if (rc != OXU_OK) return rc;
    oxu_object_set_class(o, &record->entity.root);
    if (DataArray* list = body_list(o)) DataArray_init(list, vrml_node_pointer_type(), 1, 0);
    vrml_fields_init(S.fields, base(o));
    if (S.defaults != nullptr) S.defaults(base(o));
    return OXU_OK;
  }
  static OxuObject* make() { return oxu_object_new(&get()->entity.root); }
  static void destroy(OxuObject* o) {
    auto* node = reinterpret_cast<VRMLNode*>(o);
    vrml_record_of(node)->detach(node);
    vrml_fields_free(S.fields, base(o));
    if (DataArray* list = body_list(o)) DataArray_free(list);
    S.parent()->entity.root.destroy(o);
  }
  static int32_t read(VRMLNode* node, VrmlParser* p) {
    return vrml_read_node_body(p, S.fields, base(node), body_list(node));
  }
};

// MaterialBinding and NormalBinding: a "value" over the binding names ("DEFAULT" 0 to
// "PER_VERTEX_INDEXED" 7) that the draw puts into its slot of the property state.
extern const char* const kVrmlBindingNames[];
struct VRMLBinding {
  VRMLNode node;
  int32_t value;
};
extern const VrmlField kVrmlBindingFields[];
template <int32_t VrmlPropertyState::*Slot>
int32_t vrml_binding_draw(VRMLNode* node, GraphicsOutput*) {
  VRMLInput* reader = node->owner;
  if (reader != nullptr && reader->property_state != nullptr)
    reader->property_state->*Slot = reinterpret_cast<VRMLBinding*>(node)->value;
  return 0;
}

// Children lists: the count and the entry at a 0-based index (null outside the list).
inline int32_t vrml_list_count(const DataArray* list) { return list->high - list->low + 1; }
inline VRMLNode* vrml_list_at(const DataArray* list, int32_t index) {
  return index >= 0 && index < vrml_list_count(list) ? reinterpret_cast<VRMLNode**>(list->data)[index] : nullptr;
}

// The child answers of a node whose children are a list: every entry whatever the mode, with the
// identity.
template <class T, DataArray T::*List>
int32_t vrml_list_count_of(GraphicsEntity* e, int32_t) {
  return vrml_list_count(&(as<T>(e)->*List));
}
template <class T, DataArray T::*List>
int32_t vrml_list_child(GraphicsEntity* e, int32_t, int32_t index, GraphicsEntity** child, OxuMatrix* m) {
  VRMLNode* node = vrml_list_at(&(as<T>(e)->*List), index);
  if (node == nullptr) return OXU_FAIL;
  *child = &node->entity;
  oxu_matrix_identity(m);
  return OXU_OK;
}
template <class T, DataArray T::*List>
void vrml_list_slots(VRMLNodeRecord& r) {
  r.entity.child_count = vrml_list_count_of<T, List>;
  r.entity.child = vrml_list_child<T, List>;
}

// The child answers of a node whose children are its node fields: `Fields` in order whatever the mode,
// each possibly null, with the identity; another index answers -105. Destroy detaches the node from
// its children's parent lists through these.
template <class T, VRMLNode* T::*... Fields>
struct VrmlFieldChildren {
  static int32_t count(GraphicsEntity*, int32_t) { return static_cast<int32_t>(sizeof...(Fields)); }
  static int32_t child(GraphicsEntity* e, int32_t, int32_t index, GraphicsEntity** out, OxuMatrix* m) {
    oxu_matrix_identity(m);
    VRMLNode* const held[] = {(as<T>(e)->*Fields)...};
    if (index < 0 || index >= count(e, 0)) return OXU_E_ARGUMENT;
    *out = held[index] != nullptr ? &held[index]->entity : nullptr;
    return OXU_OK;
  }
  static void slots(VRMLNodeRecord& r) {
    r.entity.child_count = count;
    r.entity.child = child;
  }
};

// Information codes a class answers 4 for (the kit's "provided" answer); every other code goes to the
// parent class's answer. One instance per class record, as the parent slot is kept per instantiation.
template <typename Tag, int32_t... Codes>
struct VrmlInfoCodes {
  static int32_t info(GraphicsEntity* e, int32_t code) {
    return ((code == Codes) || ...) ? 4 : parent(e, code);
  }
  static void slots(VRMLNodeRecord& r) {
    parent = r.entity.info;
    r.entity.info = info;
  }
  static inline int32_t (*parent)(GraphicsEntity*, int32_t) = nullptr;
};

// Tells the kit's message channel (severity 1024, which the standard sinks write to the debug
// output) that `node` skipped `count` of its parts, `what` naming them; nothing for a count of 0.
void vrml_report_skipped(VRMLNode* node, int64_t count, const char* what);

// Whether geometry draws its wire frame: under the render method "WIREFRAME", or in an outline pass
// (display-option bit 0x20) whatever the method.
inline bool vrml_draws_wire() {
  const DrawingState& s = oxu_drawing_state();
  return s.render_method == 0 || (s.draw_flags & 0x20) != 0;
}

// One node drawn in a traversal. A node used in several places is drawn in each, so a file that uses
// a group twice in each of k nested levels asks for 2^k draws of what it holds. One picture's work is
// bounded: at most kVrmlMaxDrawWork points, primitives and node draws together. A picture whose
// nodes tell before the draw that they ask for more fails at once (vrml_picture_work); a draw that
// goes past the bound all the same stops there (the kit's work charge) and fails too.
inline constexpr int64_t kVrmlMaxDrawWork = int64_t{1} << 25;
int32_t vrml_draw_child(VRMLNode* child, GraphicsOutput* device);
// The work the picture of `reader` asks for, from its top-level nodes: each node's own draw work and
// one for its draw, summed over the children it draws, a node used in several places counted in each
// (and worked out once). Past kVrmlMaxDrawWork the sum stops growing beyond the bound.
int64_t vrml_picture_work(VRMLInput* reader);
// The dynamic method "VRMLNode_draw_work" (node, int64_t* work) of a geometry class: the points and
// primitives the node's own draw sends, as its fields tell them before it is drawn. A class without
// it sends nothing of its own.
int32_t vrml_draw_work_method();
template <int64_t (*Work)(VRMLNode*)>
int32_t vrml_draw_work_call(OxuObject* node, va_list* arguments) {
  *va_arg(*arguments, int64_t*) = Work(reinterpret_cast<VRMLNode*>(node));
  return OXU_OK;
}
template <int64_t (*Work)(VRMLNode*)>
void vrml_set_draw_work(VRMLNodeRecord& r) {
  oxu_method_set(&r.entity.root, vrml_draw_work_method(), vrml_draw_work_call<Work>);
}
// The draw work of `triangles` shaded triangles.
int64_t vrml_triangle_work(int64_t triangles);
// The draw work of faces (runs of `index` ended by a negative entry) drawn shaded (triangles) or as
// wire frames, the edges one primitive each with `edge_colours`.
int64_t vrml_face_work(const DataArray& index, bool wire, bool edge_colours);

// A shaded triangle, corners a, b, c with their normals, to the kit's triangle list; a normal that
// overflowed (huge coordinates) goes as zero. A node's list is sent by the time it tells the device it
// is drawn (vrml_entity_drawn).
void vrml_add_triangle(const double* a, const double* na, const double* b, const double* nb, const double* c,
                       const double* nc);

// The draw bracket: entity attributes with the current frame's colour and width, the children drawn
// in order (all with `only` -1, else that one entry), entity drawn; the answer of entity drawn. With
// `skippable`, a device answer of -2 to entity attributes skips the children.
int32_t vrml_draw_bracket(VRMLNode* node, GraphicsOutput* device, const DataArray* children, int32_t only,
                          bool skippable);
int32_t vrml_entity_attributes(VRMLNode* node, GraphicsOutput* device);
// A copy of the current attribute frame pushed over it (popped with oxu_attributes_pop), so that
// what a node applies stays with it; null when no frame could be had.
DrawAttributes* vrml_push_frame_copy();
int32_t vrml_entity_drawn(GraphicsOutput* device);
