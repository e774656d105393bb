// The nodes that place their contents: VRML97 "Transform" and "Billboard" (grouping nodes with a
// matrix) and the VRML 1.0 property nodes "Transform", "Translation", "Rotation", "Scale" and
// "MatrixTransform", which push their matrix where they stand, while read and while drawn.
#include <cmath>

#include "geometry/geom.h"
#include "vrml_node_class.h"

namespace {
// Builds matrices from node fields and applies them in two ways. The grouping nodes, Transform of
// VRML97 and Billboard, hold their children: draw_placed pushes the matrix, draws them and
// restores the stack. The VRML 1.0 nodes have no children; they push a matrix and leave it there
// for what follows, both after their read and when drawn, so their order in the file counts.
// Transform computes its matrix once, at the end of its read, whereas Billboard derives its own at
// each draw from the current view.
struct VRMLTransform {
  VRMLNode node;
  double center[3];
  DataArray children;
  double rotation[4];
  double scale[3];
  double scale_orientation[4];
  double translation[3];
  double bbox_center[3], bbox_size[3];
  // Derived from the fields above by transform_read; drawing and the child list use this copy, so
  // code that changes a field later must compute it again.
  OxuMatrix local;
};
// Keeps no matrix, since the turn depends on the view it is drawn in.
struct VRMLBillboard {
  VRMLNode node;
  double axis[3];
  DataArray children;
  double bbox_center[3], bbox_size[3];
};
struct VRML1Transform {
  VRMLNode node;
  double center[3];
  double rotation[4];
  double scale[3];
  double scale_orientation[4];
  double translation[3];
  // Overwritten by each call of transform1_matrix, so it follows the fields.
  OxuMatrix local;
};
struct VRMLVectorNode {  // Translation, Rotation, Scale: one value
  VRMLNode node;
  // Translation and Scale use the first three numbers; Rotation uses all four, the axis and then
  // the angle.
  double value[4];
};
struct VRMLMatrixTransform {
  VRMLNode node;
  double matrix[16];
};

OxuMatrix translation(const double t[3]) {
  OxuMatrix m;
  oxu_matrix_identity(&m);
  // The offset stands in the fourth column, so points are column vectors and the rightmost factor
  // of a product acts first.
  for (int i = 0; i < 3; ++i) m.m[i][3] = t[i];
  return m;
}
OxuMatrix scaling(const double s[3]) {
  // The empty braces clear the off-diagonal cells and the offset column, which the loop does not
  // touch.
  OxuMatrix m{};
  for (int i = 0; i < 3; ++i) m.m[i][i] = s[i];
  return m;
}
OxuMatrix rotation(const double r[4]) {
  OxuMatrix m;
  oxu_matrix_rotation(r, r[3], &m);
  return m;
}
// Turns only the 3x3 part and leaves the offset at zero. For a pure rotation, as local_matrix
// passes, this is the inverse.
OxuMatrix transposed(const OxuMatrix& m) {
  OxuMatrix t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = m.m[j][i];
  return t;
}
// Gives the matrix that applies the first argument and then the second, in written form
// then·first.
OxuMatrix after(const OxuMatrix& first, const OxuMatrix& then) {
  OxuMatrix out;
  oxu_matrix_multiply(&first, &then, &out);
  return out;
}

// T(t)·T(c)·R(r)·R(o)·S(s)·R(o)ᵀ·T(-c).
OxuMatrix local_matrix(const double c[3], const double t[3], const double s[3], const double r[4], const double o[4]) {
  const double minus_c[3] = {-c[0], -c[1], -c[2]};
  OxuMatrix orient = rotation(o);
  // Reads from the inside out: move the centre to the origin, turn into the scale axes, scale,
  // turn back, rotate.
  OxuMatrix e = after(after(after(after(translation(minus_c), transposed(orient)), scaling(s)), orient), rotation(r));
  // Adding to the offset column equals multiplying by T(t)·T(c) on the left. With c = (1, 0, 0), a
  // scale of 2 and nothing else, the point x = 2 goes to 1, then 2, then 3, while the centre x = 1
  // stays where it is.
  for (int i = 0; i < 3; ++i) e.m[i][3] += c[i] + t[i];
  return e;
}

// An angle of 0 about the z axis: no turn, but with an axis that has a direction.
void unit_rotation(double* r) {
  r[0] = r[1] = r[3] = 0;
  r[2] = 1;
}
void unit_scale(double* s) { s[0] = s[1] = s[2] = 1; }

int32_t children_count(const DataArray* list) { return vrml_list_count(list); }
int32_t child_with(const DataArray* list, int32_t index, const OxuMatrix& m, GraphicsEntity** child, OxuMatrix* out) {
  VRMLNode* node = vrml_list_at(list, index);
  // No node at this index is reported as a failure, and the outputs stay untouched.
  if (node == nullptr) return OXU_FAIL;
  *child = &node->entity;
  *out = m;
  return OXU_OK;
}

// A matrix pushed for a draw; when memory gives out the draw is marked aborted, so that the whole
// picture fails instead of silently leaving the contents out.
int32_t push_for_draw(const OxuMatrix& m) {
  int32_t rc = oxu_transform_push(&m);
  if (rc != OXU_OK) oxu_abort_set(1);
  return rc;
}

// The bracket with the matrix pushed around the children.
int32_t draw_placed(VRMLNode* n, GraphicsOutput* d, const DataArray* children, const OxuMatrix& m) {
  vrml_entity_attributes(n, d);
  // Noted before the push, so that the pop below also takes off matrices that children such as the
  // VRML 1.0 nodes pushed and left.
  int32_t depth = oxu_transform_depth();
  int32_t pushed = push_for_draw(m);
  if (pushed == OXU_OK) {
    for (int32_t i = 0; i < vrml_list_count(children); ++i)
      if (VRMLNode* child = vrml_list_at(children, i)) vrml_draw_child(child, d);
  }
  // Runs after a failed push too, and vrml_entity_drawn still follows, so the bracket opened by
  // vrml_entity_attributes is closed on both paths.
  oxu_transform_pop_to(depth);
  int32_t r = vrml_entity_drawn(d);
  // A failed push takes precedence over the result of closing the bracket, as the children were
  // not drawn.
  return pushed != OXU_OK ? pushed : r;
}

// ---- Transform (VRML97) ------------------------------------------------------------------------------------------
const VrmlField kTransformFields[] = {
    {"center", offsetof(VRMLTransform, center), kSFVec3f, nullptr},
    {"children", offsetof(VRMLTransform, children), kMFNode, vrml_class_of(VRMLChild_record)},
    {"rotation", offsetof(VRMLTransform, rotation), kSFRotation, nullptr},
    {"scale", offsetof(VRMLTransform, scale), kSFVec3f, nullptr},
    {"scaleOrientation", offsetof(VRMLTransform, scale_orientation), kSFRotation, nullptr},
    {"translation", offsetof(VRMLTransform, translation), kSFVec3f, nullptr},
    {"bboxCenter", offsetof(VRMLTransform, bbox_center), kSFVec3f, nullptr},
    {"bboxSize", offsetof(VRMLTransform, bbox_size), kSFVec3f, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t transform_read(VRMLNode* n, VrmlParser* p) {
  VRMLTransform* t = as<VRMLTransform>(n);
  int32_t rc = vrml_read_node_body(p, kTransformFields, reinterpret_cast<unsigned char*>(n), nullptr);
  // Has to come after the body, which fills the fields. Fields the file leaves out keep the values
  // from transform_defaults and add nothing to the matrix.
  t->local = local_matrix(t->center, t->translation, t->scale, t->rotation, t->scale_orientation);
  return rc;
}
int32_t transform_count(GraphicsEntity* e, int32_t) { return children_count(&as<VRMLTransform>(e)->children); }
// The same matrix goes out with each child, so a walk over the entities places them as the drawing
// does.
int32_t transform_child(GraphicsEntity* e, int32_t, int32_t index, GraphicsEntity** child, OxuMatrix* m) {
  VRMLTransform* t = as<VRMLTransform>(e);
  return child_with(&t->children, index, t->local, child, m);
}
int32_t transform_draw(VRMLNode* n, GraphicsOutput* d) {
  VRMLTransform* t = as<VRMLTransform>(n);
  return draw_placed(n, d, &t->children, t->local);
}
int32_t transform_matrix(VRMLNode* n, OxuMatrix* out) {
  VRMLTransform* t = as<VRMLTransform>(n);
  // An empty parent list has high below low; the node's own matrix is then the whole answer.
  if (n->parents.high < n->parents.low) return *out = t->local, OXU_OK;
  // A node reached through several parents is placed by the first one only.
  VRMLNode* parent = reinterpret_cast<VRMLNode**>(n->parents.data)[0];
  OxuMatrix above;
  vrml_record_of(parent)->matrix(parent, &above);
  *out = after(above, t->local);
  return OXU_OK;
}
void transform_slots(VRMLNodeRecord& r) {
  r.read = transform_read;
  r.entity.child_count = transform_count;
  r.entity.child = transform_child;
  r.draw = transform_draw;
  r.matrix = transform_matrix;
}
void transform_defaults(unsigned char* b) {
  VRMLTransform* t = reinterpret_cast<VRMLTransform*>(b);
  unit_rotation(t->rotation);
  unit_rotation(t->scale_orientation);
  // A scale left at zero would flatten the contents to a point, so 1 has to be set here.
  unit_scale(t->scale);
  no_bbox(t->bbox_size);
  oxu_matrix_identity(&t->local);
}
// The null is the VRML 1.0 name: in such files the word "Transform" belongs to kTransform1 below.
constexpr VrmlClassSpec kTransform{"VRMLTransform", sizeof(VRMLTransform), kTransformFields, nullptr, "Transform",
                                   VRMLChild_class, transform_defaults, -1, transform_slots};

// ---- Billboard ----------------------------------------------------------------------------------------------------
const VrmlField kBillboardFields[] = {
    {"axisOfRotation", offsetof(VRMLBillboard, axis), kSFVec3f, nullptr},
    {"children", offsetof(VRMLBillboard, children), kMFNode, vrml_class_of(VRMLChild_record)},
    {"bboxCenter", offsetof(VRMLBillboard, bbox_center), kSFVec3f, nullptr},
    {"bboxSize", offsetof(VRMLBillboard, bbox_size), kSFVec3f, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};

// The inverse of M's 3x3 part; for a singular one its adjugate, as the kit's inverse leaves it.
OxuMatrix linear_inverse(const OxuMatrix& m) {
  OxuMatrix n{};
  if (oxu_matrix_invert3(&m, &n) == OXU_OK) return n;
  const auto& a = m.m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the indices in a cycle gives the cofactors their signs without a separate factor: i
      // = 0, j = 1 yields a[2][1] * a[0][2] - a[2][2] * a[0][1]. The result is not divided by the
      // determinant; billboard_rotation normalizes the vectors it takes from it.
      int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      n.m[i][j] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
    }
  return n;
}

// The matrix given leads from the billboard's own space to the view, so its inverse brings the
// view's directions back into that space, where the turn is worked out.
OxuMatrix billboard_rotation(const double a[3], const OxuMatrix& m) {
  OxuMatrix n = linear_inverse(m);
  // An axis shorter than 0.001 counts as the zero axis, which in VRML97 asks for contents fully
  // aligned with the viewer.
  if (a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < 1e-6) {
    double y[3] = {n.m[1][0], n.m[1][1], n.m[1][2]}, z[3] = {n.m[2][0], n.m[2][1], n.m[2][2]}, x[3];
    // z keeps its direction and y is made square to it, so the rows form a right-angled set even
    // if the inverse was skewed. For a view that only rotates, the result is its inverse, and the
    // two cancel out.
    geom_cross(y, z, x);
    geom_cross(z, x, y);
    geom_normalize(x);
    geom_normalize(y);
    geom_normalize(z);
    OxuMatrix b{};
    for (int i = 0; i < 3; ++i) {
      b.m[0][i] = x[i];
      b.m[1][i] = y[i];
      b.m[2][i] = z[i];
    }
    return b;
  }
  const double unit_z[3] = {0, 0, 1};
  // The third column of the inverse is the view's z axis in the billboard's space.
  double v[3] = {n.m[0][2], n.m[1][2], n.m[2][2]}, az[3], z0[3], p[3], vp[3];
  geom_cross(a, unit_z, az);
  // (a x z) x a is the part of z at right angles to the axis. The same is done with v below, so
  // both directions lie in the plane in which the billboard can turn.
  geom_cross(az, a, z0);
  geom_normalize(z0);
  geom_cross(a, v, p);
  geom_cross(p, a, vp);
  geom_normalize(vp);
  double cosine = z0[0] * vp[0] + z0[1] * vp[1] + z0[2] * vp[2];
  // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
  double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
  // acos gives no sign, so the side is tested with p, which is v's part turned by a further 90
  // degrees. With axis (0, 1, 0) and v = (1, 0, 0), p is (0, 0, -1), the product is -1 and theta
  // stays +90 degrees, which takes z to x.
  if (z0[0] * p[0] + z0[1] * p[1] + z0[2] * p[2] > 0) theta = -theta;
  OxuMatrix b;
  oxu_matrix_rotation(a, theta, &b);
  return b;
}

int32_t billboard_count(GraphicsEntity* e, int32_t) { return children_count(&as<VRMLBillboard>(e)->children); }
int32_t billboard_child(GraphicsEntity* e, int32_t, int32_t index, GraphicsEntity** child, OxuMatrix* m) {
  VRMLBillboard* b = as<VRMLBillboard>(e);
  // No view is known in a walk over the entities. Against the identity the default axis gives an
  // angle of 0, so the children lie unturned.
  OxuMatrix identity;
  oxu_matrix_identity(&identity);
  return child_with(&b->children, index, billboard_rotation(b->axis, identity), child, m);
}
int32_t billboard_draw(VRMLNode* n, GraphicsOutput* d) {
  const DrawingState& s = oxu_drawing_state();
  OxuMatrix view = s.view_matrix;
  // Includes the transforms already on the stack, contents first and view second. It has to be
  // worked out before draw_placed pushes the billboard's own matrix.
  if (s.transform_top != nullptr) view = after(s.transform_top->composite, s.view_matrix);
  VRMLBillboard* b = as<VRMLBillboard>(n);
  return draw_placed(n, d, &b->children, billboard_rotation(b->axis, view));
}
void billboard_slots(VRMLNodeRecord& r) {
  r.entity.child_count = billboard_count;
  r.entity.child = billboard_child;
  r.draw = billboard_draw;
}
void billboard_defaults(unsigned char* b) {
  VRMLBillboard* bb = reinterpret_cast<VRMLBillboard*>(b);
  // The VRML97 default axis is (0, 1, 0): the contents turn about the vertical.
  bb->axis[1] = 1.0;
  no_bbox(bb->bbox_size);
}
constexpr VrmlClassSpec kBillboard{"VRMLBillboard", sizeof(VRMLBillboard), kBillboardFields, nullptr, "Billboard",
                                   VRMLChild_class, billboard_defaults, -1, billboard_slots};

// ---- VRML 1.0 transformation nodes ----------------------------------------------------------------------------------
// Each pushes its matrix at the end of its read (whatever the parse gave) and whenever it is drawn.
template <OxuMatrix (*Matrix)(VRMLNode*), const VrmlField* Fields>
int32_t push_after_read(VRMLNode* n, VrmlParser* p) {
  int32_t rc = vrml_read_node_body(p, Fields, reinterpret_cast<unsigned char*>(n), nullptr);
  OxuMatrix m = Matrix(n);
  int32_t pushed = oxu_transform_push(&m);  // the cameras after it would be placed wrongly without it
  // An error in the body takes precedence over one from the push. The matrix is not taken off
  // again here, even when the body failed.
  return rc == OXU_OK ? pushed : rc;
}
// Returns with the matrix still on the stack, so that it acts on the siblings drawn next; a caller
// that noted the depth, as draw_placed does, removes it.
template <OxuMatrix (*Matrix)(VRMLNode*)>
int32_t push_when_drawn(VRMLNode* n, GraphicsOutput*) {
  return push_for_draw(Matrix(n));
}

// The scale is called "scaleFactor" here and "scale" in the VRML97 table.
const VrmlField kTransform1Fields[] = {
    {"center", offsetof(VRML1Transform, center), kSFVec3f, nullptr},
    {"rotation", offsetof(VRML1Transform, rotation), kSFRotation, nullptr},
    {"scaleFactor", offsetof(VRML1Transform, scale), kSFVec3f, nullptr},
    {"scaleOrientation", offsetof(VRML1Transform, scale_orientation), kSFRotation, nullptr},
    {"translation", offsetof(VRML1Transform, translation), kSFVec3f, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// Computes the matrix anew for both the read and the draw, so there is no stale copy to look
// after.
OxuMatrix transform1_matrix(VRMLNode* n) {
  VRML1Transform* t = as<VRML1Transform>(n);
  t->local = local_matrix(t->center, t->translation, t->scale, t->rotation, t->scale_orientation);
  return t->local;
}
void transform1_slots(VRMLNodeRecord& r) {
  r.read = push_after_read<transform1_matrix, kTransform1Fields>;
  r.draw = push_when_drawn<transform1_matrix>;
}
void transform1_defaults(unsigned char* b) {
  VRML1Transform* t = reinterpret_cast<VRML1Transform*>(b);
  unit_rotation(t->rotation);
  unit_rotation(t->scale_orientation);
  unit_scale(t->scale);
  oxu_matrix_identity(&t->local);
}
constexpr VrmlClassSpec kTransform1{"VRML1Transform", sizeof(VRML1Transform), kTransform1Fields, "Transform", nullptr,
                                    VRMLNode_class, transform1_defaults, -1, transform1_slots};

const VrmlField kTranslationFields[] = {
    {"translation", offsetof(VRMLVectorNode, value), kSFVec3f, nullptr}, {nullptr, -1, kVrmlFieldEnd, nullptr}};
OxuMatrix translation_matrix(VRMLNode* n) { return translation(as<VRMLVectorNode>(n)->value); }
void translation_slots(VRMLNodeRecord& r) {
  r.read = push_after_read<translation_matrix, kTranslationFields>;
  r.draw = push_when_drawn<translation_matrix>;
}
// Passes no defaults function, unlike Rotation and Scale: a translation without effect is the zero
// vector.
constexpr VrmlClassSpec kTranslation{"VRMLTranslation", sizeof(VRMLVectorNode), kTranslationFields, "Translation",
                                     nullptr, VRMLNode_class, nullptr, -1, translation_slots};

const VrmlField kRotationFields[] = {
    {"rotation", offsetof(VRMLVectorNode, value), kSFRotation, nullptr}, {nullptr, -1, kVrmlFieldEnd, nullptr}};
OxuMatrix rotation_matrix(VRMLNode* n) { return rotation(as<VRMLVectorNode>(n)->value); }
void rotation_slots(VRMLNodeRecord& r) {
  r.read = push_after_read<rotation_matrix, kRotationFields>;
  r.draw = push_when_drawn<rotation_matrix>;
}
constexpr VrmlClassSpec kRotation{"VRMLRotation", sizeof(VRMLVectorNode), kRotationFields, "Rotation", nullptr,
                                  VRMLNode_class, [](unsigned char* b) { unit_rotation(as<VRMLVectorNode>(b)->value); },
                                  -1, rotation_slots};

const VrmlField kScaleFields[] = {
    {"scaleFactor", offsetof(VRMLVectorNode, value), kSFVec3f, nullptr}, {nullptr, -1, kVrmlFieldEnd, nullptr}};
OxuMatrix scale_matrix(VRMLNode* n) { return scaling(as<VRMLVectorNode>(n)->value); }
void scale_slots(VRMLNodeRecord& r) {
  r.read = push_after_read<scale_matrix, kScaleFields>;
  r.draw = push_when_drawn<scale_matrix>;
}
constexpr VrmlClassSpec kScale{"VRMLScale", sizeof(VRMLVectorNode), kScaleFields, "Scale", nullptr, VRMLNode_class,
                               [](unsigned char* b) { unit_scale(as<VRMLVectorNode>(b)->value); }, -1, scale_slots};

const VrmlField kMatrixFields[] = {
    {"matrix", offsetof(VRMLMatrixTransform, matrix), kSFMatrix, nullptr}, {nullptr, -1, kVrmlFieldEnd, nullptr}};
// The VRML matrix is written row by row with the translation in its fourth row.
OxuMatrix matrix_matrix(VRMLNode* n) {
  const double* v = as<VRMLMatrixTransform>(n)->matrix;
  OxuMatrix m;
  // Swaps rows and columns: v[12], v[13] and v[14] from the fourth row become the offsets m[0][3],
  // m[1][3] and m[2][3]. The fourth number of each file row is not used.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = v[c * 4 + r];
  return m;
}
void matrix_slots(VRMLNodeRecord& r) {
  r.read = push_after_read<matrix_matrix, kMatrixFields>;
  r.draw = push_when_drawn<matrix_matrix>;
}
void matrix_defaults(unsigned char* b) {
  double* v = as<VRMLMatrixTransform>(b)->matrix;
  // Steps of 5 run down the diagonal, indices 0, 5, 10 and 15, and so set the identity.
  for (int i = 0; i < 4; ++i) v[i * 5] = 1.0;
}
constexpr VrmlClassSpec kMatrixTransform{"VRMLMatrixTransform", sizeof(VRMLMatrixTransform), kMatrixFields,
                                         "MatrixTransform", nullptr, VRMLNode_class, matrix_defaults, -1, matrix_slots};
}  // namespace

const VRMLNodeRecord* VRMLTransform_class() { return VrmlNodeClass<kTransform>::get(); }
const VRMLNodeRecord* VRMLBillboard_class() { return VrmlNodeClass<kBillboard>::get(); }
// Separate from VRMLTransform_class although files use the same word for both; the two names in
// the specs tell the versions apart.
const VRMLNodeRecord* VRML1Transform_class() { return VrmlNodeClass<kTransform1>::get(); }
const VRMLNodeRecord* VRMLTranslation_class() { return VrmlNodeClass<kTranslation>::get(); }
const VRMLNodeRecord* VRMLRotation_class() { return VrmlNodeClass<kRotation>::get(); }
const VRMLNodeRecord* VRMLScale_class() { return VrmlNodeClass<kScale>::get(); }
const VRMLNodeRecord* VRMLMatrixTransform_class() { return VrmlNodeClass<kMatrixTransform>::get(); }
