// The four primitive solids, "Cube"/"Box", "Cone", "Cylinder" and "Sphere", drawn through the kit's
// point buffer: shaded as triangles with normals, or as a wire frame of lines and circles. N and M
// are the kit's two segment counts. A solid keeps its colour to itself: it draws in a copy of the
// current attribute frame.
#include <cmath>

#include "vrml_node_class.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

const VrmlBitName kConeParts[] = {{"SIDES", 1}, {"BOTTOM", 2}, {"ALL", 3}, {nullptr, 0}};
const VrmlBitName kCylinderParts[] = {{"SIDES", 1}, {"TOP", 2}, {"BOTTOM", 4}, {"ALL", 7}, {nullptr, 0}};

struct VRMLBox {
  VRMLNode node;
  double size[3];
};
struct VRMLCone {
  VRMLNode node;
  double bottom_radius, height;
  int32_t side, bottom, parts;
};
struct VRMLCylinder {
  VRMLNode node;
  double radius, height;
  int32_t side, bottom, top, parts;
};
struct VRMLSphere {
  VRMLNode node;
  double radius;
};

// ---- The common frame of a solid's draw -------------------------------------------------------------------------
struct SolidDraw {
  VRMLNode* material = nullptr;
  bool per_part = false;
  bool shaded = false;
  int32_t n = 2, m = 2;
  int32_t depth = 0;

  // Part p's material under a part binding; nothing without one.
  void part(int32_t p) const {
    if (per_part) vrml_record_of(material)->apply_attributes(material, oxu_drawing_state().current_attributes, p);
  }
};

bool begin_solid(VRMLNode* node, GraphicsOutput* device, bool parts_allowed, SolidDraw* d) {
  if (vrml_push_frame_copy() == nullptr) {
    oxu_abort_set(1);
    return false;
  }
  DrawingState& s = oxu_drawing_state();
  VRMLInput* reader = node->owner;
  VrmlPropertyState* state = reader != nullptr && reader->version == 0 ? reader->property_state : nullptr;
  if (state != nullptr && state->material != nullptr) {
    d->material = state->material;
    d->per_part = parts_allowed && (state->material_binding == 2 || state->material_binding == 3);
    vrml_record_of(d->material)->apply_attributes(d->material, s.current_attributes, 0);
  }
  vrml_entity_attributes(node, device);
  d->shaded = !vrml_draws_wire();
  d->n = s.u_segments >= 2 ? s.u_segments : 2;
  d->m = s.v_segments >= 2 ? s.v_segments : 2;
  d->depth = oxu_transform_depth();
  if (d->shaded) s.facet = 1;
  return true;
}

int32_t end_solid(GraphicsOutput* device, const SolidDraw& d) {
  DrawingState& s = oxu_drawing_state();
  s.facet = 0;
  oxu_transform_pop_to(d.depth);
  vrml_entity_drawn(device);
  oxu_attributes_pop(&s.current_attributes);
  return 0;
}

// A drawn size: finite and above 0 (the lexer lets no non-finite number through; this keeps a zero
// or negative radius or height from drawing, or from dividing by zero in the cone's normals).
bool drawable(double v) { return std::isfinite(v) && v > 0; }

double angle(int32_t i, int32_t n) { return i == n ? 0.0 : i * 2 * kPi / n; }
double fraction(int32_t k, int32_t n) { return k == n ? 1.0 : static_cast<double>(k) / n; }

void triangle(const double a[3], const double na[3], const double b[3], const double nb[3], const double c[3],
              const double nc[3]) {
  vrml_add_triangle(a, na, b, nb, c, nc);
}
void flat_triangle(const double a[3], const double b[3], const double c[3], const double normal[3]) {
  triangle(a, normal, b, normal, c, normal);
}
void line(double x0, double y0, double z0, double x1, double y1, double z1) {
  oxu_add_point(x0, y0, z0);
  oxu_add_point(x1, y1, z1);
  oxu_flush_points();
}
// Circles about the y axis: drawn in a frame turned by -pi/2 about x, where the arc's z is the height.
void push_rotation(const double axis[3], double by) {
  OxuMatrix r;
  oxu_matrix_rotation(axis, by, &r);
  if (oxu_transform_push(&r) != OXU_OK) oxu_abort_set(1);
}
void circle_at_height(double y, double radius) {
  const double x_axis[3] = {1, 0, 0};
  int32_t depth = oxu_transform_depth();
  push_rotation(x_axis, -kPi / 2);
  oxu_draw_arc(y, 0, 0, radius, 0, 2 * kPi, 1);
  oxu_transform_pop_to(depth);
}
// The chords of a disc of radius r at height y, both ways.
void disc_chords(double r, double y, int32_t n, int32_t m) {
  for (int32_t i = 1; i < n; ++i) {
    double x = i * (2 * r / n) - r, z = std::sqrt(std::fmax(0.0, r * r - x * x));
    line(x, y, -z, x, y, z);
  }
  for (int32_t i = 1; i < m; ++i) {
    double z = i * (2 * r / m) - r, x = std::sqrt(std::fmax(0.0, r * r - z * z));
    line(-x, y, z, x, y, z);
  }
}

// ---- Box --------------------------------------------------------------------------------------------------------
const VrmlField kBoxFields[] = {
    {"size", offsetof(VRMLBox, size), kSFVec3f, nullptr},
    {"width", offsetof(VRMLBox, size), kSFFloat, nullptr},
    {"height", offsetof(VRMLBox, size) + sizeof(double), kSFFloat, nullptr},
    {"depth", offsetof(VRMLBox, size) + 2 * sizeof(double), kSFFloat, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
constexpr double kBoxNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
constexpr double kBoxCorners[6][4][3] = {
    {{-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5}, {0.5, 0.5, 0.5}, {-0.5, 0.5, 0.5}},
    {{-0.5, -0.5, -0.5}, {-0.5, 0.5, -0.5}, {0.5, 0.5, -0.5}, {0.5, -0.5, -0.5}},
    {{-0.5, -0.5, -0.5}, {-0.5, -0.5, 0.5}, {-0.5, 0.5, 0.5}, {-0.5, 0.5, -0.5}},
    {{0.5, -0.5, -0.5}, {0.5, 0.5, -0.5}, {0.5, 0.5, 0.5}, {0.5, -0.5, 0.5}},
    {{-0.5, 0.5, -0.5}, {-0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, -0.5}},
    {{-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}, {0.5, -0.5, 0.5}, {-0.5, -0.5, 0.5}},
};
int32_t box_draw(VRMLNode* node, GraphicsOutput* device) {
  const double* size = as<VRMLBox>(node)->size;
  if (!drawable(size[0]) || !drawable(size[1]) || !drawable(size[2])) return 0;
  SolidDraw d;
  if (!begin_solid(node, device, true, &d)) return 0;
  for (int32_t face = 0; face < 6; ++face) {
    d.part(face);
    double p[4][3];
    for (int k = 0; k < 4; ++k)
      for (int a = 0; a < 3; ++a) p[k][a] = kBoxCorners[face][k][a] * size[a];
    if (d.shaded) {
      flat_triangle(p[0], p[1], p[2], kBoxNormals[face]);
      flat_triangle(p[0], p[2], p[3], kBoxNormals[face]);
      continue;
    }
    for (int32_t k = 0; k <= d.n; ++k) {
      double t = fraction(k, d.n), s[3], e[3];
      for (int a = 0; a < 3; ++a) {
        s[a] = p[0][a] + t * (p[1][a] - p[0][a]);
        e[a] = p[3][a] + t * (p[1][a] - p[0][a]);
      }
      line(s[0], s[1], s[2], e[0], e[1], e[2]);
    }
    for (int32_t k = 0; k <= d.m; ++k) {
      double t = fraction(k, d.m), s[3], e[3];
      for (int a = 0; a < 3; ++a) {
        s[a] = p[0][a] + t * (p[2][a] - p[1][a]);
        e[a] = p[1][a] + t * (p[2][a] - p[1][a]);
      }
      line(s[0], s[1], s[2], e[0], e[1], e[2]);
    }
  }
  return end_solid(device, d);
}
void box_slots(VRMLNodeRecord& r) { r.draw = box_draw; }
constexpr VrmlClassSpec kBox{"VRMLBox", sizeof(VRMLBox), kBoxFields, "Cube", "Box", VRMLGeometry_class,
                             [](unsigned char* b) {
                               for (double& s : reinterpret_cast<VRMLBox*>(b)->size) s = 2;
                             },
                             -1, box_slots};

// ---- Cylinder ---------------------------------------------------------------------------------------------------
const VrmlField kCylinderFields[] = {
    {"radius", offsetof(VRMLCylinder, radius), kSFFloat, nullptr},
    {"height", offsetof(VRMLCylinder, height), kSFFloat, nullptr},
    {"side", offsetof(VRMLCylinder, side), kSFBool, nullptr},
    {"bottom", offsetof(VRMLCylinder, bottom), kSFBool, nullptr},
    {"top", offsetof(VRMLCylinder, top), kSFBool, nullptr},
    {"parts", offsetof(VRMLCylinder, parts), kSFBitMask, kCylinderParts},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// In a VRML 1.0 file "parts" decides which pieces are drawn, whatever else was written.
int32_t cylinder_read(VRMLNode* node, VrmlParser* p) {
  int32_t rc = vrml_read_node_body(p, kCylinderFields, reinterpret_cast<unsigned char*>(node), nullptr);
  VRMLCylinder* c = as<VRMLCylinder>(node);
  if (node->owner != nullptr && node->owner->version == 0) {
    c->side = (c->parts & 1) != 0;
    c->top = (c->parts & 2) != 0;
    c->bottom = (c->parts & 4) != 0;
  }
  return rc;
}
void u_vector(double theta, double out[3]) {
  out[0] = -std::sin(theta);
  out[1] = 0;
  out[2] = -std::cos(theta);
}
void cylinder_shaded(const VRMLCylinder* c, const SolidDraw& d) {
  const double r = c->radius, h = c->height / 2;
  const double up[3] = {0, 1, 0}, down[3] = {0, -1, 0}, top_centre[3] = {0, h, 0}, bottom_centre[3] = {0, -h, 0};
  double prev[3] = {0, 0, -1};
  for (int32_t i = 1; i <= d.n; ++i) {
    double cur[3];
    u_vector(angle(i, d.n), cur);
    const double pt[3] = {r * prev[0], h, r * prev[2]}, pb[3] = {r * prev[0], -h, r * prev[2]};
    const double ct[3] = {r * cur[0], h, r * cur[2]}, cb[3] = {r * cur[0], -h, r * cur[2]};
    if (c->top) {
      d.part(1);
      flat_triangle(top_centre, pt, ct, up);
    }
    if (c->side) {
      d.part(0);
      triangle(pt, prev, cb, cur, ct, cur);
      triangle(pt, prev, pb, prev, cb, cur);
    }
    if (c->bottom) {
      d.part(2);
      flat_triangle(bottom_centre, cb, pb, down);
    }
    for (int a = 0; a < 3; ++a) prev[a] = cur[a];
  }
}
void cylinder_wire(const VRMLCylinder* c, const SolidDraw& d) {
  const double r = c->radius, h = c->height;
  if (c->side) {
    for (int32_t i = 0; i < d.n; ++i) {
      double t = angle(i, d.n);
      line(r * std::cos(t), h / 2, r * std::sin(t), r * std::cos(t), -h / 2, r * std::sin(t));
    }
    for (int32_t k = 0; k <= d.m; ++k) circle_at_height((fraction(k, d.m) - 0.5) * h, r);
  }
  if (c->top) {
    d.part(1);
    disc_chords(r, h / 2, d.n, d.m);
  }
  if (c->bottom) {
    d.part(2);
    disc_chords(r, -h / 2, d.n, d.m);
  }
}
int32_t cylinder_draw(VRMLNode* node, GraphicsOutput* device) {
  const VRMLCylinder* c = as<VRMLCylinder>(node);
  if (!drawable(c->radius) || !drawable(c->height)) return 0;
  SolidDraw d;
  if (!begin_solid(node, device, true, &d)) return 0;
  if (d.shaded) cylinder_shaded(c, d);
  else cylinder_wire(c, d);
  return end_solid(device, d);
}
void cylinder_slots(VRMLNodeRecord& r) {
  r.read = cylinder_read;
  r.draw = cylinder_draw;
}
constexpr VrmlClassSpec kCylinder{"VRMLCylinder", sizeof(VRMLCylinder), kCylinderFields, "Cylinder", "Cylinder",
                                  VRMLGeometry_class,
                                  [](unsigned char* b) {
                                    auto* c = reinterpret_cast<VRMLCylinder*>(b);
                                    c->radius = 1;
                                    c->height = 2;
                                    c->side = c->bottom = c->top = 1;
                                    c->parts = 7;
                                  },
                                  -1, cylinder_slots};

// ---- Cone -------------------------------------------------------------------------------------------------------
const VrmlField kConeFields[] = {
    {"bottomRadius", offsetof(VRMLCone, bottom_radius), kSFFloat, nullptr},
    {"height", offsetof(VRMLCone, height), kSFFloat, nullptr},
    {"side", offsetof(VRMLCone, side), kSFBool, nullptr},
    {"bottom", offsetof(VRMLCone, bottom), kSFBool, nullptr},
    {"parts", offsetof(VRMLCone, parts), kSFBitMask, kConeParts},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t cone_read(VRMLNode* node, VrmlParser* p) {
  int32_t rc = vrml_read_node_body(p, kConeFields, reinterpret_cast<unsigned char*>(node), nullptr);
  VRMLCone* c = as<VRMLCone>(node);
  if (node->owner != nullptr && node->owner->version == 0) {
    c->side = (c->parts & 1) != 0;
    c->bottom = (c->parts & 2) != 0;
  }
  return rc;
}
void cone_normal(double theta, double k, double out[3]) {
  out[0] = -std::sin(theta) / k;
  out[1] = k;
  out[2] = -std::cos(theta) / k;
}
void cone_shaded(const VRMLCone* c, const SolidDraw& d) {
  const double r = c->bottom_radius, h = c->height / 2, k = c->bottom_radius / c->height;
  const double apex[3] = {0, h, 0}, centre[3] = {0, -h, 0}, down[3] = {0, -1, 0};
  auto base = [&](int32_t i, double out[3]) {
    double t = angle(i, d.n);
    out[0] = -r * std::sin(t);
    out[1] = -h;
    out[2] = -r * std::cos(t);
  };
  for (int32_t i = 1; i <= d.n; ++i) {
    double b0[3], b1[3], n0[3], n1[3], a[3];
    base(i - 1, b0);
    base(i, b1);
    cone_normal(angle(i - 1, d.n), k, n0);
    cone_normal(angle(i, d.n), k, n1);
    cone_normal(angle(i, d.n) - kPi / d.n, k, a);
    if (c->side) {
      d.part(0);
      triangle(apex, a, b0, n0, b1, n1);
    }
    if (c->bottom) {
      d.part(1);
      flat_triangle(centre, b1, b0, down);
    }
  }
}
void cone_wire(const VRMLCone* c, const SolidDraw& d) {
  const double r = c->bottom_radius, h = c->height;
  if (c->side) {
    for (int32_t i = 0; i < d.n; ++i) {
      double t = angle(i, d.n);
      line(0, h / 2, 0, r * std::cos(t), -h / 2, r * std::sin(t));
    }
    for (int32_t j = 0; j < d.m; ++j) circle_at_height((fraction(j, d.m) - 0.5) * h, (1 - fraction(j, d.m)) * r);
  }
  if (c->bottom) {
    d.part(1);
    disc_chords(r, -h / 2, d.n, d.m);
  }
}
int32_t cone_draw(VRMLNode* node, GraphicsOutput* device) {
  const VRMLCone* c = as<VRMLCone>(node);
  if (!drawable(c->bottom_radius) || !drawable(c->height)) return 0;
  SolidDraw d;
  if (!begin_solid(node, device, true, &d)) return 0;
  if (d.shaded) cone_shaded(c, d);
  else cone_wire(c, d);
  return end_solid(device, d);
}
void cone_slots(VRMLNodeRecord& r) {
  r.read = cone_read;
  r.draw = cone_draw;
}
constexpr VrmlClassSpec kCone{"VRMLCone", sizeof(VRMLCone), kConeFields, "Cone", "Cone", VRMLGeometry_class,
                              [](unsigned char* b) {
                                auto* c = reinterpret_cast<VRMLCone*>(b);
                                c->bottom_radius = 1;
                                c->height = 2;
                                c->side = c->bottom = 1;
                                c->parts = 3;
                              },
                              -1, cone_slots};

// ---- Sphere -----------------------------------------------------------------------------------------------------
const VrmlField kSphereFields[] = {
    {"radius", offsetof(VRMLSphere, radius), kSFFloat, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// The unit vector at longitude theta and polar angle phi.
void on_sphere(double theta, double phi, double out[3]) {
  out[0] = -std::sin(phi) * std::sin(theta);
  out[1] = std::cos(phi);
  out[2] = -std::sin(phi) * std::cos(theta);
}
void sphere_shaded(double r, const SolidDraw& d) {
  auto ring = [&](int32_t j) { return j == d.m ? kPi : j * kPi / d.m; };
  for (int32_t i = 1; i <= d.n; ++i) {
    for (int32_t j = 1; j <= d.m; ++j) {
      double u0[3], u1[3], l0[3], l1[3];
      on_sphere(angle(i - 1, d.n), ring(j - 1), u0);
      on_sphere(angle(i, d.n), ring(j - 1), u1);
      on_sphere(angle(i - 1, d.n), ring(j), l0);
      on_sphere(angle(i, d.n), ring(j), l1);
      if (j == 1) u0[0] = u0[2] = u1[0] = u1[2] = 0, u0[1] = u1[1] = 1;
      if (j == d.m) l0[0] = l0[2] = l1[0] = l1[2] = 0, l0[1] = l1[1] = -1;
      double pu0[3], pu1[3], pl0[3], pl1[3];
      for (int a = 0; a < 3; ++a) {
        pu0[a] = r * u0[a];
        pu1[a] = r * u1[a];
        pl0[a] = r * l0[a];
        pl1[a] = r * l1[a];
      }
      if (j != d.m) triangle(pu0, u0, pl0, l0, pl1, l1);
      if (j != 1) triangle(pu0, u0, pl1, l1, pu1, u1);
    }
  }
}
void sphere_wire(double r, const SolidDraw& d) {
  const double y_axis[3] = {0, 1, 0};
  for (int32_t i = 0; i < d.n; ++i) {
    int32_t depth = oxu_transform_depth();
    push_rotation(y_axis, angle(i, d.n));
    oxu_draw_arc(0, 0, 0, r, -kPi / 2, kPi / 2, 1);
    oxu_transform_pop_to(depth);
  }
  for (int32_t j = 1; j < d.m; ++j) {
    double psi = j * kPi / d.m - kPi / 2;
    circle_at_height(r * std::sin(psi), r * std::cos(psi));
  }
}
int32_t sphere_draw(VRMLNode* node, GraphicsOutput* device) {
  double r = as<VRMLSphere>(node)->radius;
  if (!drawable(r)) return 0;
  SolidDraw d;
  if (!begin_solid(node, device, false, &d)) return 0;
  if (d.shaded) sphere_shaded(r, d);
  else sphere_wire(r, d);
  return end_solid(device, d);
}
void sphere_slots(VRMLNodeRecord& r) { r.draw = sphere_draw; }
constexpr VrmlClassSpec kSphere{"VRMLSphere", sizeof(VRMLSphere), kSphereFields, "Sphere", "Sphere",
                                VRMLGeometry_class,
                                [](unsigned char* b) { reinterpret_cast<VRMLSphere*>(b)->radius = 1; }, -1,
                                sphere_slots};
}  // namespace

const VRMLNodeRecord* VRMLBox_class() { return VrmlNodeClass<kBox>::get(); }
const VRMLNodeRecord* VRMLCone_class() { return VrmlNodeClass<kCone>::get(); }
const VRMLNodeRecord* VRMLCylinder_class() { return VrmlNodeClass<kCylinder>::get(); }
const VRMLNodeRecord* VRMLSphere_class() { return VrmlNodeClass<kSphere>::get(); }
