// "ElevationGrid": a height field of xDimension x zDimension points in the local XZ plane, each cell
// split into two triangles along one diagonal; colours per cell or per point, normals given per cell
// or per point or made under the crease angle. A height list shorter than the grid, or dimensions
// whose product does not fit, or spacings that overflow, draw nothing; a normal list shorter than the grid is not used.
#include <cmath>
#include <cstdint>

#include "geometry/vrml_polygons.h"
#include "vrml_face_set_draw.h"
#include "vrml_node_class.h"

namespace {
// Draws a height field as grid lines or as shaded triangles. The draw function tests dimensions,
// height count and spacings before it builds a GridDraw, whose methods then read the heights with
// no checks of their own. Colours go into the shared drawing state just before the primitives they
// belong to, so the order of calls in the cell and line walks matters. An attribute frame is
// pushed before anything is sent and popped afterwards. The work function reckons from the same
// fields.
struct VRMLElevationGrid {
  VRMLNode node;
  VRMLNode *color, *normal, *tex_coord;
  DataArray height;
  int32_t ccw, color_per_vertex;
  double crease_angle;
  int32_t normal_per_vertex, solid;
  int32_t x_dimension;
  double x_spacing;
  int32_t z_dimension;
  double z_spacing;
};
const VrmlField kGridFields[] = {
    {"color", offsetof(VRMLElevationGrid, color), kSFNode, vrml_class_of(vrml_color_record)},
    {"normal", offsetof(VRMLElevationGrid, normal), kSFNode, vrml_class_of(vrml_normal_record)},
    {"texCoord", offsetof(VRMLElevationGrid, tex_coord), kSFNode, nullptr},
    {"height", offsetof(VRMLElevationGrid, height), kMFFloat, nullptr},
    {"ccw", offsetof(VRMLElevationGrid, ccw), kSFBool, nullptr},
    {"colorPerVertex", offsetof(VRMLElevationGrid, color_per_vertex), kSFBool, nullptr},
    {"creaseAngle", offsetof(VRMLElevationGrid, crease_angle), kSFFloat, nullptr},
    {"normalPerVertex", offsetof(VRMLElevationGrid, normal_per_vertex), kSFBool, nullptr},
    {"solid", offsetof(VRMLElevationGrid, solid), kSFBool, nullptr},
    {"xDimension", offsetof(VRMLElevationGrid, x_dimension), kSFInt32, nullptr},
    {"xSpacing", offsetof(VRMLElevationGrid, x_spacing), kSFFloat, nullptr},
    {"zDimension", offsetof(VRMLElevationGrid, z_dimension), kSFInt32, nullptr},
    {"zSpacing", offsetof(VRMLElevationGrid, z_spacing), kSFFloat, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};

// Lives for one draw and owns nothing: node, heights and given normals are borrowed. Both
// dimensions must be positive and the height list must hold x_dimension * z_dimension values,
// since point() indexes it without a test.
struct GridDraw {
  const VRMLElevationGrid* g;
  const double* heights;
  VrmlVectorList given;  // empty unless it covers every point or cell

  void point(int32_t i, int32_t j, double out[3]) const {
    out[0] = i * g->x_spacing;
    out[1] = heights[static_cast<int64_t>(j) * g->x_dimension + i];
    out[2] = j * g->z_spacing;
  }
  bool inside(int32_t i, int32_t j) const { return i >= 0 && j >= 0 && i < g->x_dimension && j < g->z_dimension; }
  void colour(int64_t number) const {
    if (g->color != nullptr && number < INT32_MAX)
      vrml_record_of(g->color)->apply_attributes(g->color, oxu_drawing_state().current_attributes,
                                                  static_cast<int32_t>(number));
  }
  void point_colour(int32_t i, int32_t j) const { colour(static_cast<int64_t>(j) * g->x_dimension + i); }
  // A row has one cell fewer than it has points: with x_dimension 4, point (2, 1) is number 1 * 4
  // + 2 = 6 but cell (2, 1) is number 1 * 3 + 2 = 5.
  void cell_colour(int32_t i, int32_t j) const { colour(static_cast<int64_t>(j) * (g->x_dimension - 1) + i); }

  // Directions: 0 +z, 1 +x, 2 -z, 3 -x.
  void normal(int32_t i, int32_t j, int32_t start, double out[3]) const {
    static constexpr int32_t di[4] = {0, 1, 0, -1}, dj[4] = {1, 0, -1, 0};
    if (!given.empty()) {
      // The start direction tells which corner of its cell the point is, and these offsets lead
      // back to that cell. Point (3, 2) with start 2 belongs to cell (2, 1), with start 0 to cell
      // (3, 2). Given normals are copied as they stand; the turn for ccw 0 below is for made ones.
      static constexpr int32_t ci[4] = {0, 0, -1, -1}, cj[4] = {0, -1, -1, 0};
      int64_t n = g->normal_per_vertex != 0 ? int64_t{j} * g->x_dimension + i
                                            : int64_t{j + cj[start]} * (g->x_dimension - 1) + i + ci[start];
      copy3(given.data + 3 * n, out);
      return;
    }
    double ring[4][3], centre[3];
    int32_t length = 0, boundary = -1;
    // The first two directions from start are the cell's own edges at this corner, so under a
    // near-zero crease angle the walk stops there and no neighbouring cell shapes the normal.
    for (int32_t q = 0; q < 4 && !(g->crease_angle < 1e-6 && length == 2); ++q) {
      int32_t d = (start + q) % 4, ni = i + di[d], nj = j + dj[d];
      if (!inside(ni, nj)) {
        // Marks where in the ring the first missing neighbour would stand. Point (0, 0) with start
        // 0 finds +z and +x but neither -z nor -x, so length and boundary are both 2.
        if (boundary < 0) boundary = length;
        continue;
      }
      point(ni, nj, ring[length++]);
    }
    point(i, j, centre);
    out[0] = out[1] = out[2] = 0;
    if (length >= 2) VRMLGeometry_crease_normal(centre, ring, length, boundary, g->crease_angle, out);
    if (g->ccw == 0)
      for (int k = 0; k < 3; ++k) out[k] = -out[k];
  }
  // Corners as (i, j, start direction).
  void triangle(const int32_t* a, const int32_t* b, const int32_t* c) const {
    const int32_t* corner[3] = {a, b, c};
    double p[3][3], n[3][3];
    for (int k = 0; k < 3; ++k) point(corner[k][0], corner[k][1], p[k]), normal(corner[k][0], corner[k][1], corner[k][2], n[k]);
    vrml_add_triangle(p[0], n[0], p[1], n[1], p[2], n[2]);
  }
  void cells() const {
    const bool ccw = g->ccw != 0, per_point = g->color_per_vertex != 0;
    for (int32_t i = 1; i < g->x_dimension; ++i)
      for (int32_t j = 1; j < g->z_dimension; ++j) {
        // Each start direction makes the corner's ring begin with the two edges of this cell. The
        // order a, b, c goes along +z and then +x, counter-clockwise seen from +y; with ccw 0 the
        // last two corners change places.
        const int32_t a[3] = {i - 1, j - 1, 0}, b[3] = {i - 1, j, 1}, c[3] = {i, j, 2}, d[3] = {i, j - 1, 3};
        // A triangle has one colour. Per point, the first takes that of corner a and the second
        // that of corner c; per cell, the colour set here holds for both.
        if (per_point) point_colour(i - 1, j - 1);
        else cell_colour(i - 1, j - 1);
        if (ccw) triangle(a, b, c);
        else triangle(a, c, b);
        if (per_point) point_colour(i, j);
        if (ccw) triangle(a, c, d);
        else triangle(a, d, c);
      }
  }
  // Lines of constant x, then of constant z; with colours, segment by segment.
  void line(int32_t i, int32_t j, int32_t di, int32_t dj, int32_t steps) const {
    double p[3];
    for (int32_t k = 0; k < steps; ++k) {
      // Coloured segments are flushed one by one so that each keeps its own colour: 4 steps make 3
      // segments, 6 points and 3 flushes. Without colours the same line is 4 points and one flush.
      if (g->color != nullptr && k + 1 < steps) {
        if (g->color_per_vertex != 0) point_colour(i + k * di, j + k * dj);
        else cell_colour(i + k * di, j + k * dj);
        point(i + k * di, j + k * dj, p);
        oxu_add_point(p[0], p[1], p[2]);
        point(i + (k + 1) * di, j + (k + 1) * dj, p);
        oxu_add_point(p[0], p[1], p[2]);
        oxu_flush_points();
      } else if (g->color == nullptr) {
        point(i + k * di, j + k * dj, p);
        oxu_add_point(p[0], p[1], p[2]);
      }
    }
    if (g->color == nullptr) oxu_flush_points();
  }
  void wire() const {
    for (int32_t i = 0; i < g->x_dimension; ++i) line(i, 0, 0, 1, g->z_dimension);
    for (int32_t j = 0; j < g->z_dimension; ++j) line(0, j, 1, 0, g->x_dimension);
  }
};

int32_t grid_draw(VRMLNode* node, GraphicsOutput* device) {
  const auto* g = as<VRMLElevationGrid>(node);
  if (g->x_dimension <= 0 || g->z_dimension <= 0) return 0;
  const int64_t points = int64_t{g->x_dimension} * g->z_dimension;
  if (points > vrml_list_count(&g->height)) return vrml_report_skipped(node, 1, "grid with a short height list"), 0;
  // The highest index gives the largest product, so if it is finite every point's x and z is
  // finite too.
  if (!std::isfinite(g->x_spacing * (g->x_dimension - 1)) || !std::isfinite(g->z_spacing * (g->z_dimension - 1)))
    return vrml_report_skipped(node, 1, "grid whose spacings overflow"), 0;
  GridDraw d{g, reinterpret_cast<const double*>(g->height.data), {}};
  if (g->normal != nullptr) {
    VrmlVectorList given(as<VRMLNormal>(g->normal)->vector);
    const int64_t cells = int64_t{g->x_dimension - 1} * (g->z_dimension - 1);
    // A shorter list leaves d.given empty, and normal() then works from the heights. A 4 x 3 grid
    // needs 12 normals per point or 3 * 2 = 6 per cell.
    if (given.count >= (g->normal_per_vertex != 0 ? points : cells)) d.given = given;
  }
  // Colours are written to the current attributes, so the draw works on a pushed frame. When the
  // push fails there is nothing to pop, hence the early return.
  if (vrml_push_frame_copy() == nullptr) {
    oxu_abort_set(1);
    return 0;
  }
  vrml_entity_attributes(node, device);
  DrawingState& s = oxu_drawing_state();
  if (s.render_method == 0) {
    d.wire();
  } else {
    s.facet = 1;
    d.cells();
    s.facet = 0;
  }
  vrml_entity_drawn(device);
  oxu_attributes_pop(&s.current_attributes);
  return 0;
}
// Two triangles a cell shaded; as a wire frame every point twice, one line of each row and column.
int64_t grid_work(VRMLNode* node) {
  const auto* g = as<VRMLElevationGrid>(node);
  if (g->x_dimension <= 0 || g->z_dimension <= 0) return 0;
  const int64_t x = g->x_dimension, z = g->z_dimension;
  if (x * z > vrml_list_count(&g->height)) return 0;
  if (oxu_drawing_state().render_method == 0) return 2 * x * z + x + z;
  return vrml_triangle_work(2 * (x - 1) * (z - 1));
}
void grid_slots(VRMLNodeRecord& r) {
  r.draw = grid_draw;
  vrml_set_draw_work<grid_work>(r);
  VrmlFieldChildren<VRMLElevationGrid, &VRMLElevationGrid::color, &VRMLElevationGrid::normal,
                    &VRMLElevationGrid::tex_coord>::slots(r);
}
constexpr VrmlClassSpec kGrid{"VRMLElevationGrid", sizeof(VRMLElevationGrid), kGridFields, nullptr, "ElevationGrid",
                              VRMLGeometry_class,
                              [](unsigned char* b) {
                                auto* g = reinterpret_cast<VRMLElevationGrid*>(b);
                                g->ccw = g->color_per_vertex = g->normal_per_vertex = g->solid = 1;
                                g->x_spacing = g->z_spacing = 1;
                              },
                              -1, grid_slots};
}  // namespace

const VRMLNodeRecord* VRMLElevationGrid_class() { return VrmlNodeClass<kGrid>::get(); }
