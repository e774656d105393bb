// The nodes that colour a VRML scene: the VRML 1.0 "Material" list and "MaterialBinding", the VRML97
// "Material", "Color" and "Appearance". Only the ambient, diffuse and emissive terms make the colour;
// each colour is an entry of the kit's shared colour table, held until the node goes.
#include <cstdlib>

#include "vrml_node_class.h"

// The position of a name is the value stored for it, and the line and point sets compare with
// those numbers: 1 is OVERALL and 3, 5 and 7 are the indexed forms. Names must not be reordered,
// and the nullptr ends the list.
const char* const kVrmlBindingNames[] = {"DEFAULT",    "OVERALL",          "PER_PART",
                                         "PER_PART_INDEXED", "PER_FACE", "PER_FACE_INDEXED",
                                         "PER_VERTEX",       "PER_VERTEX_INDEXED", nullptr};
const VrmlField kVrmlBindingFields[] = {
    {"value", offsetof(VRMLBinding, value), kSFEnum, kVrmlBindingNames},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};

namespace {
using ColourEntries = VrmlColourEntries;

// The entry returned is held by the caller, who keeps it in a ColourEntries list so that
// release_entries can give it back.
int32_t add_colour(const double c[3]) {
  int16_t rgb[3];
  oxu_rgb_from_vector(1.0, c, rgb);
  return oxu_color_add(rgb[0], rgb[1], rgb[2]);
}
// Negative entries stand for no colour and hold nothing in the table, so they are passed over.
// Resetting the list at the end makes a second call do nothing.
void release_entries(ColourEntries& e) {
  for (int32_t i = 0; i < e.count; ++i)
    if (e.entries[i] >= 0) oxu_color_release(e.entries[i]);
  std::free(e.entries);
  e = ColourEntries{};
}
int32_t allocate_entries(ColourEntries& e, int32_t count) {
  // At least one element is asked for, because calloc may answer null for a size of zero and an
  // empty colour list would then look like a lack of memory.
  e.entries = static_cast<int32_t*>(std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(int32_t)));
  if (e.entries == nullptr) return OXU_E_MEMORY;
  // Set after the allocation succeeded, so a failed list keeps its old count and no loop runs over
  // a null pointer. The list passed in must be empty, since its old pointer is overwritten without
  // being freed.
  e.count = count;
  return OXU_OK;
}
// The frame takes `entry` unless the kit's fixed colour is set or the entry is none.
void colour_frame(DrawAttributes* frame, int32_t entry) {
  const DrawingState& s = oxu_drawing_state();
  // A fixed colour of 0 or more wins over all materials. Otherwise the table entry is translated
  // for the current colour mode before it goes into the frame.
  if (s.fixed_color < 0 && entry >= 0) frame->color = oxu_color_map(entry, s.color_mode);
}

int32_t list_count(const DataArray& a) { return vrml_list_count(&a); }
// Colours lie as three doubles in a row, so colour 2 starts at double 6. There is no range check:
// i must be below list_count.
const double* colour_at(const DataArray& a, int32_t i) { return reinterpret_cast<const double*>(a.data) + 3 * i; }

// A class's own destroy runs before the one the class description gave it.
template <class T, ColourEntries T::*Entries>
struct EntriesDestroy {
  // One static per pair of class and list, so two lists of the same class remember different
  // successors.
  static inline void (*base)(OxuObject*) = nullptr;
  static void destroy(OxuObject* o) {
    // The entries go first because the list is a member of the node, which the base destroy may
    // free.
    release_entries(as<T>(o)->*Entries);
    base(o);
  }
  // Puts itself in front of the destroy found in the record. It must run once for a pair: a second
  // run would save destroy as its own base and the call would not end.
  static void install(VRMLNodeRecord& r) {
    base = r.entity.root.destroy;
    r.entity.root.destroy = destroy;
  }
};

// Colour `index` of the node's list into the frame; an index outside the list leaves the frame's colour.
template <class T>
int32_t apply_colour_entry(VRMLNode* n, DrawAttributes* frame, int32_t index) {
  // Works for classes whose list is named colours; the VRML97 Material keeps a single entry under
  // another name and has its own function.
  const ColourEntries& e = as<T>(n)->colours;
  if (index >= 0 && index < e.count) colour_frame(frame, e.entries[index]);
  return 0;
}

// ---- VRML 1.0 Material ---------------------------------------------------------------------------------------
struct VRML1Material {
  // Stays the first member, because the field offsets count from the start of the struct while the
  // parser is handed the address of the node.
  VRMLNode node;
  DataArray ambient, diffuse, emissive, shininess, specular, transparency;
  ColourEntries colours;
  ColourEntries unlit;  // the emissive colour of each material that gives a non-black one, else none
};
const VrmlField kMaterial1Fields[] = {
    {"ambientColor", offsetof(VRML1Material, ambient), kMFColor, nullptr},
    {"diffuseColor", offsetof(VRML1Material, diffuse), kMFColor, nullptr},
    {"emissiveColor", offsetof(VRML1Material, emissive), kMFColor, nullptr},
    {"shininess", offsetof(VRML1Material, shininess), kMFFloat, nullptr},
    {"specularColor", offsetof(VRML1Material, specular), kMFColor, nullptr},
    {"transparency", offsetof(VRML1Material, transparency), kMFFloat, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// Lines and points are unlit: each emissive colour that is not black is kept as the colour they take
// (-1 for a black one, which leaves them the material's face colour).
bool lit(const double* c) { return c[0] > 0 || c[1] > 0 || c[2] > 0; }
// The list is as long as emissiveColor, which may be shorter than the list of face colours;
// vrml_apply_unlit_colour turns to the face colour for an index past its end.
int32_t unlit_entries(const DataArray& emissive, ColourEntries& unlit) {
  const int32_t count = list_count(emissive);
  if (allocate_entries(unlit, count) != OXU_OK) return OXU_E_MEMORY;
  for (int32_t i = 0; i < count; ++i) unlit.entries[i] = lit(colour_at(emissive, i)) ? add_colour(colour_at(emissive, i)) : -1;
  return OXU_OK;
}

// Material i, channel c: (1 + ambient) x diffuse + emissive, a missing colour taking 0.2, 0.8 and 0.
int32_t material1_colours(VRML1Material* m) {
  int32_t na = list_count(m->ambient), nd = list_count(m->diffuse), ne = list_count(m->emissive);
  int32_t count = 1;
  // The longest of the three lists sets the number of materials, and there is at least one. Three
  // diffuse colours with one ambient colour give three materials, the second and third with the
  // default ambient term.
  for (int32_t n : {ne, na, nd}) count = n > count ? n : count;
  if (allocate_entries(m->colours, count) != OXU_OK) return OXU_E_MEMORY;
  for (int32_t i = 0; i < count; ++i) {
    double colour[3];
    for (int c = 0; c < 3; ++c) {
      // Each term falls back on its own default when its list is too short; the last value of the
      // list is not repeated.
      double a = i < na ? colour_at(m->ambient, i)[c] : 0.2;
      double d = i < nd ? colour_at(m->diffuse, i)[c] : 0.8;
      double e = i < ne ? colour_at(m->emissive, i)[c] : 0.0;
      // With all fields absent this is (1 + 0.2) x 0.8 + 0 = 0.96 in every channel.
      colour[c] = (1.0 + a) * d + e;
    }
    m->colours.entries[i] = add_colour(colour);
  }
  return unlit_entries(m->emissive, m->unlit);
}
// The colours can be made only after the whole body is read, since the fields may come in any
// order. An error from the parser is passed on and no colours are built.
int32_t material1_read(VRMLNode* n, VrmlParser* p) {
  int32_t rc = vrml_read_node_body(p, kMaterial1Fields, reinterpret_cast<unsigned char*>(n), nullptr);
  return rc == OXU_OK ? material1_colours(as<VRML1Material>(n)) : rc;
}
int32_t material1_draw(VRMLNode* n, GraphicsOutput*) {
  VRMLInput* reader = n->owner;
  // Drawing a material only records it: the line and point sets drawn later find it in the
  // property state, until another material replaces it. The state holds a bare pointer to the
  // node.
  if (reader != nullptr && reader->version == 0 && reader->property_state != nullptr)
    reader->property_state->material = n;
  return 0;
}
void material1_slots(VRMLNodeRecord& r) {
  r.read = material1_read;
  r.draw = material1_draw;
  r.apply_attributes = apply_colour_entry<VRML1Material>;
  // The second install wraps the first, so on destruction the unlit entries are released first,
  // then the face colours, and the class's earlier destroy runs last.
  EntriesDestroy<VRML1Material, &VRML1Material::colours>::install(r);
  EntriesDestroy<VRML1Material, &VRML1Material::unlit>::install(r);
}
constexpr VrmlClassSpec kMaterial1{"VRML1Material", sizeof(VRML1Material), kMaterial1Fields, "Material", nullptr,
                                   VRMLNode_class, nullptr, -1, material1_slots};

// ---- VRML97 Material -------------------------------------------------------------------------------------------
struct VRMLMaterial {
  VRMLNode node;
  double ambient_intensity;
  double diffuse[3], emissive[3];
  double shininess;
  double specular[3];
  double transparency;
  ColourEntries colour;  // one entry
  ColourEntries unlit;   // the emissive colour when it is not black
};
const VrmlField kMaterialFields[] = {
    {"ambientIntensity", offsetof(VRMLMaterial, ambient_intensity), kSFFloat, nullptr},
    {"diffuseColor", offsetof(VRMLMaterial, diffuse), kSFColor, nullptr},
    {"emissiveColor", offsetof(VRMLMaterial, emissive), kSFColor, nullptr},
    {"shininess", offsetof(VRMLMaterial, shininess), kSFFloat, nullptr},
    {"specularColor", offsetof(VRMLMaterial, specular), kSFColor, nullptr},
    {"transparency", offsetof(VRMLMaterial, transparency), kSFFloat, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// Gives the starting values that a file overrides field by field; a field left out of the file
// keeps what is set here.
void material_defaults(unsigned char* b) {
  VRMLMaterial* m = reinterpret_cast<VRMLMaterial*>(b);
  m->ambient_intensity = 0.2;
  m->shininess = 0.2;
  for (double& c : m->diffuse) c = 0.8;
}
// Channel c: diffuse x ambientIntensity + emissive + diffuse, in that order.
int32_t material_read(VRMLNode* n, VrmlParser* p) {
  int32_t rc = vrml_read_node_body(p, kMaterialFields, reinterpret_cast<unsigned char*>(n), nullptr);
  if (rc != OXU_OK) return rc;
  VRMLMaterial* m = as<VRMLMaterial>(n);
  double colour[3];
  // The order of the additions is part of the result, as floating-point sums round differently
  // when regrouped. With the defaults and no emission it gives 0.8 x 0.2 + 0 + 0.8 = 0.96, the
  // same grey as the VRML 1.0 default.
  for (int c = 0; c < 3; ++c) colour[c] = m->diffuse[c] * m->ambient_intensity + m->emissive[c] + m->diffuse[c];
  if (allocate_entries(m->colour, 1) != OXU_OK || allocate_entries(m->unlit, 1) != OXU_OK) return OXU_E_MEMORY;
  m->colour.entries[0] = add_colour(colour);
  // -1 marks a black emissive colour, and lines and points then take the face colour instead.
  m->unlit.entries[0] = lit(m->emissive) ? add_colour(m->emissive) : -1;
  return OXU_OK;
}
// The index is ignored, because this node describes one material: whatever number the caller asks
// for gets the same colour.
int32_t material_apply(VRMLNode* n, DrawAttributes* frame, int32_t) {
  const ColourEntries& e = as<VRMLMaterial>(n)->colour;
  if (e.count > 0) colour_frame(frame, e.entries[0]);
  return 0;
}
void material_slots(VRMLNodeRecord& r) {
  r.read = material_read;
  r.apply_attributes = material_apply;
  EntriesDestroy<VRMLMaterial, &VRMLMaterial::colour>::install(r);
  EntriesDestroy<VRMLMaterial, &VRMLMaterial::unlit>::install(r);
}
constexpr VrmlClassSpec kMaterial{"VRMLMaterial", sizeof(VRMLMaterial), kMaterialFields, nullptr, "Material",
                                  VRMLNode_class, material_defaults, -1, material_slots};

// ---- MaterialBinding --------------------------------------------------------------------------------------------
void binding_slots(VRMLNodeRecord& r) { r.draw = vrml_binding_draw<&VrmlPropertyState::material_binding>; }
// The lambda starts the value at 1, which is OVERALL in kVrmlBindingNames, not at the 0 of
// DEFAULT.
constexpr VrmlClassSpec kBinding{"VRMLMaterialBinding", sizeof(VRMLBinding), kVrmlBindingFields, "MaterialBinding",
                                 nullptr, VRMLNode_class,
                                 [](unsigned char* b) { reinterpret_cast<VRMLBinding*>(b)->value = 1; }, -1,
                                 binding_slots};

// ---- Color --------------------------------------------------------------------------------------------------------
const VrmlField kColorFields[] = {
    {"color", offsetof(VRMLColor, color), kMFColor, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t color_read(VRMLNode* n, VrmlParser* p) {
  int32_t rc = vrml_read_node_body(p, kColorFields, reinterpret_cast<unsigned char*>(n), nullptr);
  if (rc != OXU_OK) return rc;
  VRMLColor* c = as<VRMLColor>(n);
  int32_t count = list_count(c->color);
  if (allocate_entries(c->colours, count) != OXU_OK) return OXU_E_MEMORY;
  // A colour that occurs twice in the list is added twice, which matches the release of every
  // entry when the node goes.
  for (int32_t i = 0; i < count; ++i) c->colours.entries[i] = add_colour(colour_at(c->color, i));
  return OXU_OK;
}
void color_slots(VRMLNodeRecord& r) {
  r.read = color_read;
  r.apply_attributes = apply_colour_entry<VRMLColor>;
  EntriesDestroy<VRMLColor, &VRMLColor::colours>::install(r);
}
constexpr VrmlClassSpec kColor{"VRMLColor", sizeof(VRMLColor), kColorFields, nullptr, "Color", VRMLNode_class,
                               nullptr, -1, color_slots};

// ---- Appearance ---------------------------------------------------------------------------------------------------
struct VRMLAppearance {
  VRMLNode node;
  // The one child that takes part in colouring; the two texture nodes are read and kept as
  // children but appearance_apply does not look at them.
  VRMLNode* material;
  VRMLNode* texture;
  VRMLNode* texture_transform;
};
// Declared ahead because the field table below needs its name before the body can follow.
const OxuClassRecord* material_record();
const VrmlField kAppearanceFields[] = {
    {"material", offsetof(VRMLAppearance, material), kSFNode, vrml_class_of(material_record)},
    {"texture", offsetof(VRMLAppearance, texture), kSFNode, nullptr},
    {"textureTransform", offsetof(VRMLAppearance, texture_transform), kSFNode, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t appearance_apply(VRMLNode* n, DrawAttributes* frame, int32_t index) {
  VRMLNode* material = as<VRMLAppearance>(n)->material;
  // The index is handed on unchanged, so the material's own class decides what it means. Without a
  // material the frame keeps its colour.
  return material != nullptr ? vrml_record_of(material)->apply_attributes(material, frame, index) : 0;
}
void appearance_slots(VRMLNodeRecord& r) {
  r.apply_attributes = appearance_apply;
  VrmlFieldChildren<VRMLAppearance, &VRMLAppearance::material, &VRMLAppearance::texture,
                    &VRMLAppearance::texture_transform>::slots(r);
}
constexpr VrmlClassSpec kAppearance{"VRMLAppearance", sizeof(VRMLAppearance), kAppearanceFields, nullptr,
                                    "Appearance", VRMLNode_class, nullptr, -1, appearance_slots};

// A null class record is passed on as null, so that no address is taken inside a record that is
// not there.
const OxuClassRecord* material_record() {
  const VRMLNodeRecord* r = VRMLMaterial_class();
  return r != nullptr ? &r->entity.root : nullptr;
}
}  // namespace

const VRMLNodeRecord* VRML1Material_class() { return VrmlNodeClass<kMaterial1>::get(); }
const VRMLNodeRecord* VRMLMaterial_class() { return VrmlNodeClass<kMaterial>::get(); }
const VRMLNodeRecord* VRMLMaterialBinding_class() { return VrmlNodeClass<kBinding>::get(); }
const VRMLNodeRecord* VRMLColor_class() { return VrmlNodeClass<kColor>::get(); }
const VRMLNodeRecord* VRMLAppearance_class() { return VrmlNodeClass<kAppearance>::get(); }
const OxuClassRecord* VRMLAppearance_record() {
  const VRMLNodeRecord* r = VRMLAppearance_class();
  return r != nullptr ? &r->entity.root : nullptr;
}

// Picks the colour for lines and points in two steps: the emissive entry of a material if it has
// one for this index, otherwise whatever the node's own class applies. A Color node has no unlit
// list and goes straight to the second step.
void vrml_apply_unlit_colour(VRMLNode* node, DrawAttributes* frame, int32_t index) {
  // An Appearance is replaced by its material first, as the class tests below know materials only.
  // If it has none, node becomes null and the next line returns.
  if (node != nullptr && vrml_record_of(node) == VRMLAppearance_class()) node = as<VRMLAppearance>(node)->material;
  if (node == nullptr || index < 0) return;
  const ColourEntries* unlit = nullptr;
  // The index is set to 0 because there is a single entry: polyline 4 of a line set must still get
  // this material's colour. The fallback at the end then uses 0 as well.
  if (vrml_record_of(node) == VRMLMaterial_class()) unlit = &as<VRMLMaterial>(node)->unlit, index = 0;
  if (vrml_record_of(node) == VRML1Material_class()) unlit = &as<VRML1Material>(node)->unlit;
  // Both a list that is too short and an entry of -1 lead past this block to the face colour.
  if (unlit != nullptr && index < unlit->count && unlit->entries[index] >= 0) {
    colour_frame(frame, unlit->entries[index]);
    return;
  }
  // Called without a test, so a class whose nodes can arrive here must have apply_attributes set.
  vrml_record_of(node)->apply_attributes(node, frame, index);
}
