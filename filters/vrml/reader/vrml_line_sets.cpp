// "IndexedLineSet" and "PointSet" of both versions: polylines as runs of coordIndex ended by a
// negative entry, and single points. VRML97 nodes carry their coordinates and colours; VRML 1.0
// nodes take coordinates and materials from the property state. An index naming a point outside the
// coordinate list ends the polyline there, as a separator would.
#include "vrml_face_set_draw.h"
#include "vrml_node_class.h"

namespace {
// Precondition: i names a point of the list, because the pointer is used without a test; the draw
// routines below check an entry with their valid lambda before coming here.
void ls_point(const VrmlVectorList& points, int32_t i) {
  const double* p = points.at(i);
  oxu_add_point(p[0], p[1], p[2]);
}
// The flush closes the pair as a primitive of its own. A run 4 5 6 drawn this way gives 4-5 and
// 5-6, so the shared point is sent twice and the colour can change between the two.
void ls_segment(const VrmlVectorList& points, int32_t a, int32_t b) {
  ls_point(points, a);
  ls_point(points, b);
  oxu_flush_points();
}
// Null for a node without an owner as well as for an owner without a state, so callers need a
// single test before they read coordinates or materials.
VrmlPropertyState* ls_state(VRMLNode* n) { return n->owner != nullptr ? n->owner->property_state : nullptr; }
// The draw work of the polylines of `index`: their points and one primitive each, or with
// `by_segment` three for every entry (a segment of two points).
int64_t ls_work(const DataArray& index, bool by_segment) {
  // The coordinate list is not consulted, so an entry past its end still counts as a point here
  // although the drawing skips it.
  const auto* entries = reinterpret_cast<const int32_t*>(index.data);
  int64_t points = 0, polylines = 0;
  bool open = false;
  for (int32_t k = 0; k < vrml_list_count(&index); ++k) {
    if (entries[k] >= 0) ++points;
    // A polyline is counted where it opens, not at its separator, so a last one without a closing
    // negative entry is included and two negatives in a row add nothing.
    if (entries[k] >= 0 && !open) ++polylines;
    open = entries[k] >= 0;
  }
  // For 0 1 2 -1 3 4 -1 there are 5 points in 2 polylines: 7 for whole polylines, 15 by segment.
  // The second figure also charges the last point of a run, which starts no segment, so it is an
  // upper estimate.
  return by_segment ? 3 * points : points + polylines;
}
// Colour or material `i` of `source` into the current frame; a material's emissive colour, as lines
// and points are unlit.
void ls_apply(VRMLNode* source, int32_t i) { vrml_apply_unlit_colour(source, oxu_drawing_state().current_attributes, i); }

// The curve queries and information codes 23 and 26 of both line sets, over the coordinates and index
// list that `Curve` gives.
template <void (*Curve)(VRMLNode*, const VRMLNode**, const DataArray**)>
struct LineCurveSlots {
  // Static, with the plain signature the entity slots take; the template argument gives both line
  // set classes their own copy. Curve must set both pointers: points may come back null, which the
  // curve code reads as an empty list, but index is dereferenced at once.
  static int32_t range(GraphicsEntity* e, double* t0, double* t1, double* length) {
    const VRMLNode* points;
    const DataArray* index;
    Curve(reinterpret_cast<VRMLNode*>(e), &points, &index);
    return vrml_line_curve_range(points, *index, t0, t1, length);
  }
  static int32_t point(GraphicsEntity* e, const OxuMatrix* placement, double t, double out[3]) {
    const VRMLNode* points;
    const DataArray* index;
    Curve(reinterpret_cast<VRMLNode*>(e), &points, &index);
    return vrml_line_curve_point(points, *index, placement, t, out);
  }
  static int32_t centre(GraphicsEntity* e, const OxuMatrix* placement, double out[3]) {
    const VRMLNode* points;
    const DataArray* index;
    Curve(reinterpret_cast<VRMLNode*>(e), &points, &index);
    return vrml_line_curve_centre(points, *index, placement, out);
  }
  static void slots(VRMLNodeRecord& r) {
    r.entity.param_range = range;
    r.entity.point_at = point;
    r.entity.centre_point = centre;
    VrmlInfoCodes<LineCurveSlots, 23, 26>::slots(r);
  }
};

// ---- VRML97 IndexedLineSet ---------------------------------------------------------------------------------------
struct VRMLIndexedLineSet {
  VRMLNode node;
  VRMLNode *color, *coord;
  DataArray color_index, coord_index;
  // Has an effect only together with a color node; without one the polylines are drawn whole
  // whatever this says.
  int32_t color_per_vertex;
};
const VrmlField kLineSetFields[] = {
    {"color", offsetof(VRMLIndexedLineSet, color), kSFNode, vrml_class_of(vrml_color_record)},
    {"coord", offsetof(VRMLIndexedLineSet, coord), kSFNode, vrml_class_of(vrml_coordinate_record)},
    {"colorIndex", offsetof(VRMLIndexedLineSet, color_index), kMFInt32, nullptr},
    {"coordIndex", offsetof(VRMLIndexedLineSet, coord_index), kMFInt32, nullptr},
    {"colorPerVertex", offsetof(VRMLIndexedLineSet, color_per_vertex), kSFBool, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// Walks coordIndex once in one of two ways. Without per-vertex colours the points of a run are
// collected and flushed where it ends; with them each pair of neighbours becomes its own coloured
// segment. Nothing is drawn, and 0 returned, when either list is empty.
int32_t line_set_draw(VRMLNode* node, GraphicsOutput* device) {
  auto* ls = as<VRMLIndexedLineSet>(node);
  if (ls->coord == nullptr) return 0;
  const VrmlVectorList points(as<VRMLCoordinate>(ls->coord)->point);
  const VrmlIndexList index(ls->coord_index), colours(ls->color_index);
  if (points.empty() || index.empty()) return 0;
  // The loop changes the colour of the current frame, so it works on a pushed copy that is popped
  // at the end. The returns above come before the push and need no pop; a return added below
  // would.
  if (vrml_push_frame_copy() == nullptr) {
    oxu_abort_set(1);
    return 0;
  }
  vrml_entity_attributes(node, device);
  const bool per_vertex = ls->color_per_vertex != 0 && ls->color != nullptr;
  // Also asked for k + 1 on the last entry, so it relies on a position past the end of the list
  // giving no point.
  auto valid = [&](int32_t k) { return points.at(index.at(k)) != nullptr; };
  // Counts the polylines that were really opened. In 0 1 -1 -1 2 3 the second separator closes
  // nothing, so the run 2 3 is polyline 1 and takes the second colour.
  int32_t polyline = 0;
  int64_t missing = 0;
  bool open = false;
  for (int32_t k = 0; k < index.count; ++k) {
    if (!valid(k)) {
      missing += index.data[k] >= 0;  // an entry naming no point; a negative one ends the polyline
      // Segments are flushed as they are made, so only a run collected point by point is still
      // waiting here.
      if (open && !per_vertex) oxu_flush_points();
      polyline += open ? 1 : 0;
      open = false;
      continue;
    }
    // The colour is set once, ahead of the first point of the run. With colorIndex 3 1 the first
    // polyline takes colour 3 and the second colour 1; without a colorIndex they take 0 and 1.
    if (!open && !per_vertex && ls->color != nullptr) ls_apply(ls->color, colours.empty() ? polyline : colours.at(polyline));
    open = true;
    if (!per_vertex) ls_point(points, index.data[k]);
    else if (valid(k + 1)) {
      // A segment takes the colour of its first point. colorIndex runs parallel to coordIndex,
      // separators included, hence k: with coordIndex 0 1 -1 2 3 and colorIndex 5 6 -1 7 8 the
      // segment 2-3 is at k = 3 and takes colour 7. Without a colorIndex the point's own index
      // picks the colour.
      ls_apply(ls->color, colours.empty() ? index.data[k] : colours.at(k));
      ls_segment(points, index.data[k], index.data[k + 1]);
    }
  }
  // The last polyline needs no closing negative entry, so it may still be open after the loop.
  if (open && !per_vertex) oxu_flush_points();
  vrml_report_skipped(node, missing, "coordIndex entries naming a point outside the coordinate list");
  int32_t answer = vrml_entity_drawn(device);
  oxu_attributes_pop(&oxu_drawing_state().current_attributes);
  return answer;
}
// Both results point into the node or its child and hold no longer than the node does.
void line_set_curve(VRMLNode* n, const VRMLNode** points, const DataArray** index) {
  *points = as<VRMLIndexedLineSet>(n)->coord;
  *index = &as<VRMLIndexedLineSet>(n)->coord_index;
}
int64_t line_set_work(VRMLNode* node) {
  auto* ls = as<VRMLIndexedLineSet>(node);
  // The condition has to match per_vertex in line_set_draw, or the announced work is that of the
  // other way of drawing.
  return ls->coord == nullptr ? 0 : ls_work(ls->coord_index, ls->color_per_vertex != 0 && ls->color != nullptr);
}
void line_set_slots(VRMLNodeRecord& r) {
  r.draw = line_set_draw;
  vrml_set_draw_work<line_set_work>(r);
  LineCurveSlots<line_set_curve>::slots(r);
  VrmlFieldChildren<VRMLIndexedLineSet, &VRMLIndexedLineSet::color, &VRMLIndexedLineSet::coord>::slots(r);
}
// The two name places are the VRML 1.0 keyword and the VRML97 one, nullptr where the class does
// not belong to that version. The lambda makes 1 the starting value of color_per_vertex.
constexpr VrmlClassSpec kLineSet{"VRMLIndexedLineSet", sizeof(VRMLIndexedLineSet), kLineSetFields, nullptr,
                                 "IndexedLineSet", VRMLGeometry_class,
                                 [](unsigned char* b) { reinterpret_cast<VRMLIndexedLineSet*>(b)->color_per_vertex = 1; },
                                 -1, line_set_slots};

// ---- VRML 1.0 IndexedLineSet -------------------------------------------------------------------------------------
// Materials numbered by segment (PER_PART), by vertex (PER_VERTEX) or by polyline (PER_FACE), each
// applied when it differs from the last one applied.
struct LineMaterials {
  VRMLNode* material = nullptr;
  // Holds the unindexed code: line_set1_draw folds 3, 5 and 7 into 2, 4 and 6 and sets indexed
  // instead.
  int32_t binding = 1;  // OVERALL
  bool indexed = false;
  VrmlIndexList index;
  // last may start at 0 because line_set1_draw applies material 0 before the loop; starting it
  // elsewhere would apply that one twice. The draw loop, not this struct, advances counter.
  int32_t counter = 0, last = 0;
  void before_position() {
    if (material == nullptr || binding == 1) return;
    // A negative number keeps the current material. With materialIndex 2 2 5 the counter values 0,
    // 1 and 2 apply material 2, nothing, then material 5.
    int32_t m = indexed ? index.at(counter) : counter;
    if (m >= 0 && m != last) ls_apply(material, m), last = m;
  }
};
int32_t line_set1_draw(VRMLNode* node, GraphicsOutput* device) {
  auto* ls = as<VRML1IndexedSet>(node);
  VrmlPropertyState* state = ls_state(node);
  const VrmlIndexList index(ls->coord_index);
  // A single entry cannot make a line, so fewer than two end here, before any material is applied.
  if (state == nullptr || state->coordinates == nullptr || index.count < 2) return 0;
  const VrmlVectorList points(as<VRMLCoordinate>(state->coordinates)->point);
  LineMaterials m;
  m.material = state->material;
  // DEFAULT (0) is treated as OVERALL, and so is any binding when no material has been set.
  int32_t b = m.material == nullptr || state->material_binding == 0 ? 1 : state->material_binding;
  // The odd codes from 3 up are the indexed forms, each one above its plain form: 5 becomes
  // indexed with binding 4, by polyline.
  m.indexed = b == 3 || b == 5 || b == 7;
  m.binding = m.indexed ? b - 1 : b;
  m.index = VrmlIndexList(ls->material_index);
  // Material 0 serves for OVERALL and as the start for the other bindings. A null material is
  // accepted and changes nothing.
  ls_apply(m.material, 0);
  vrml_entity_attributes(node, device);
  const bool by_segment = m.binding == 2 || m.binding == 6;
  auto valid = [&](int32_t k) { return points.at(index.at(k)) != nullptr; };
  // Goes one position past the list on purpose: that position counts as an end, so a last polyline
  // without a separator is flushed by the same branch as the others.
  for (int32_t k = 0; k <= index.count; ++k) {
    m.before_position();
    const bool end = !valid(k);  // a separator, an entry outside the list, or the list's end
    if (by_segment) {
      // By vertex, the last point of a run starts no segment and does not count; the separator
      // after it does so in its place. In 0 1 2 -1 3 4 the point 3 is met with counter 3 by
      // vertex, as the fourth vertex, and with counter 2 by part, as the third segment.
      if (!end && valid(k + 1)) ls_segment(points, index.data[k], index.data[k + 1]), ++m.counter;
      else if (m.binding == 6 && end) ++m.counter;
    } else if (!end) {
      ls_point(points, index.data[k]);
    } else {
      oxu_flush_points();
      ++m.counter;
    }
  }
  return vrml_entity_drawn(device);
}
// Looks backwards from the node for its coordinates rather than reading the property state, so the
// answer does not hang on how far a drawing pass has moved that state.
void line_set1_curve(VRMLNode* n, const VRMLNode** points, const DataArray** index) {
  *points = VRMLGeometry_find_preceding_node(n, vrml_coordinate_record());
  *index = &as<VRML1IndexedSet>(n)->coord_index;
}
int64_t line_set1_work(VRMLNode* node) { return ls_work(as<VRML1IndexedSet>(node)->coord_index, false); }
void line_set1_slots(VRMLNodeRecord& r) {
  r.draw = line_set1_draw;
  vrml_set_draw_work<line_set1_work>(r);
  LineCurveSlots<line_set1_curve>::slots(r);
}
constexpr VrmlClassSpec kLineSet1{"VRML1IndexedLineSet", sizeof(VRML1IndexedSet), kVrml1IndexedSetFields,
                                  "IndexedLineSet", nullptr, VRMLGeometry_class, nullptr, -1, line_set1_slots};

// ---- PointSet ----------------------------------------------------------------------------------------------------
struct VRMLPointSet {
  VRMLNode node;
  VRMLNode *color, *coord;
};
const VrmlField kPointSetFields[] = {
    {"color", offsetof(VRMLPointSet, color), kSFNode, vrml_class_of(vrml_color_record)},
    {"coord", offsetof(VRMLPointSet, coord), kSFNode, vrml_class_of(vrml_coordinate_record)},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// Points first..last drawn while the device answers 0, `before` applied ahead of each.
template <class Before>
int32_t ls_points(const VrmlVectorList& points, int32_t first, int32_t last, int32_t answer, Before before) {
  // A nonzero answer coming in, or from an earlier point, stops the loop, and first above last
  // draws nothing. Both ends must lie within the list, as the point is read unchecked.
  for (int32_t i = first; i <= last && answer == 0; ++i) {
    before(i);
    const double* p = points.at(i);
    answer = oxu_draw_points(0, p[0], p[1], p[2]);
  }
  return answer;
}
int32_t point_set_draw(VRMLNode* node, GraphicsOutput* device) {
  auto* ps = as<VRMLPointSet>(node);
  if (ps->coord == nullptr) return 0;
  const VrmlVectorList points(as<VRMLCoordinate>(ps->coord)->point);
  if (points.empty()) return 0;
  if (vrml_push_frame_copy() == nullptr) {
    oxu_abort_set(1);
    return 0;
  }
  int32_t answer = vrml_entity_attributes(node, device);
  // A missing color node and a point beyond the colour list both leave the frame's colour as it
  // was.
  ls_points(points, 0, points.count - 1, answer, [&](int32_t i) { ls_apply(ps->color, i); });
  answer = vrml_entity_drawn(device);
  oxu_attributes_pop(&oxu_drawing_state().current_attributes);
  return answer;
}
// Each point is a device point: two for it and its primitive.
int64_t point_set_work(VRMLNode* node) {
  auto* ps = as<VRMLPointSet>(node);
  // Widened before the doubling, so a long list cannot overflow 32 bits.
  return ps->coord == nullptr ? 0 : 2 * int64_t{vrml_list_count(&as<VRMLCoordinate>(ps->coord)->point)};
}
void point_set_slots(VRMLNodeRecord& r) {
  r.draw = point_set_draw;
  vrml_set_draw_work<point_set_work>(r);
  VrmlFieldChildren<VRMLPointSet, &VRMLPointSet::color, &VRMLPointSet::coord>::slots(r);
}
constexpr VrmlClassSpec kPointSet{"VRMLPointSet", sizeof(VRMLPointSet), kPointSetFields, nullptr, "PointSet",
                                  VRMLGeometry_class, nullptr, -1, point_set_slots};

struct VRML1PointSet {
  VRMLNode node;
  // num_points starts as -1, which means all points from start_index on.
  int32_t start_index, num_points;
};
const VrmlField kPointSet1Fields[] = {
    {"startIndex", offsetof(VRML1PointSet, start_index), kSFInt32, nullptr},
    {"numPoints", offsetof(VRML1PointSet, num_points), kSFInt32, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// A negative startIndex draws nothing; numPoints negative or past the list runs to its end.
int32_t point_set1_draw(VRMLNode* node, GraphicsOutput* device) {
  auto* ps = as<VRML1PointSet>(node);
  VrmlPropertyState* state = ls_state(node);
  if (state == nullptr || state->coordinates == nullptr) return 0;
  if (ps->start_index < 0) return vrml_report_skipped(node, 1, "point set with a negative startIndex"), 0;
  const VrmlVectorList points(as<VRMLCoordinate>(state->coordinates)->point);
  if (ps->start_index >= points.count) return 0;
  // Worked out in 64 bits because the sum of two large fields may not fit in 32. With 10 points
  // and a start of 4, a count of 3 ends at 6, a count of 20 gives 23 and is cut to 9, and a count
  // of 0 gives 3, below the start, so nothing is drawn.
  int64_t end = ps->num_points < 0 ? points.count - 1 : int64_t{ps->start_index} + ps->num_points - 1;
  const int32_t last = end >= points.count ? points.count - 1 : static_cast<int32_t>(end);
  VRMLNode* material = state->material;
  // Every binding past OVERALL is taken as one material per point, numbered by the place in the
  // coordinate list: with a start of 4 the first point takes material 4.
  const bool per_point = material != nullptr && state->material_binding >= 2;
  ls_apply(material, 0);
  int32_t answer = vrml_entity_attributes(node, device);
  ls_points(points, ps->start_index, last, answer, [&](int32_t i) {
    if (per_point) ls_apply(material, i);
  });
  return vrml_entity_drawn(device);
}
void point_set1_slots(VRMLNodeRecord& r) { r.draw = point_set1_draw; }  // its count is the state's
constexpr VrmlClassSpec kPointSet1{"VRML1PointSet", sizeof(VRML1PointSet), kPointSet1Fields, "PointSet", nullptr,
                                   VRMLGeometry_class,
                                   [](unsigned char* b) { reinterpret_cast<VRML1PointSet*>(b)->num_points = -1; },
                                   -1, point_set1_slots};
}  // namespace

const VRMLNodeRecord* VRMLIndexedLineSet_class() { return VrmlNodeClass<kLineSet>::get(); }
const VRMLNodeRecord* VRML1IndexedLineSet_class() { return VrmlNodeClass<kLineSet1>::get(); }
const VRMLNodeRecord* VRMLPointSet_class() { return VrmlNodeClass<kPointSet>::get(); }
const VRMLNodeRecord* VRML1PointSet_class() { return VrmlNodeClass<kPointSet1>::get(); }
