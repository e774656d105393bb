// Triangulation of faces and crease-angle normals.
#include "geometry/vrml_polygons.h"

#include <cmath>
#include <algorithm>
#include <array>
#include <new>

#include "geometry/geom.h"

namespace {
void poly_sub(const double* a, const double* b, double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
double poly_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// (a - o) x (b - o)
void poly_spoke_cross(const double* o, const double* a, const double* b, double out[3]) {
  double u[3], v[3];
  poly_sub(a, o, u);
  poly_sub(b, o, v);
  geom_cross(u, v, out);
}

struct PolyView {
  const double* points;
  const int32_t* corners;
  int32_t n;
  const double* at(int32_t i) const { return points + 3 * static_cast<int64_t>(corners[i]); }
};

bool poly_is_convex(const PolyView& p, const double normal[3]) {
  for (int32_t i = 1; i < p.n; ++i) {
    double c[3];
    poly_spoke_cross(p.at(i), p.at((i + 1) % p.n), p.at(i - 1), c);
    if (poly_dot(c, normal) < 0) return false;
  }
  return true;
}

void poly_zig_zag(int32_t n, int32_t (*t)[3]) {
  int32_t a = 0, h = n - 1, out = 0;
  while (out < n - 2) {
    t[out][0] = a, t[out][1] = a + 1, t[out][2] = h, ++out, ++a;
    if (out == n - 2) break;
    t[out][0] = h, t[out][1] = a, t[out][2] = h - 1, ++out, --h;
  }
}

// Q inside the triangle (c, s, p) or on its edges, against the polygon's normal.
bool poly_inside(const double* c, const double* s, const double* p, const double* q, const double normal[3]) {
  double a[3], b[3], d[3], x[3];
  poly_sub(s, c, a);
  poly_sub(p, c, b);
  poly_sub(q, c, d);
  geom_cross(a, d, x);
  if (poly_dot(x, normal) < 0) return false;
  geom_cross(d, b, x);
  if (poly_dot(x, normal) < 0) return false;
  poly_spoke_cross(s, p, q, x);
  return poly_dot(x, normal) >= 0;
}

bool poly_is_ear(const PolyView& p, const std::vector<int32_t>& l, int32_t m, int32_t i, const double normal[3]) {
  int32_t c = l[i], s = l[(i + 1) % m], pr = l[(i + m - 1) % m];
  double x[3];
  poly_spoke_cross(p.at(c), p.at(s), p.at(pr), x);
  if (poly_dot(x, normal) < 0) return false;
  for (int32_t j = 0; j < m; ++j) {
    if (l[j] == c || l[j] == s || l[j] == pr) continue;
    if (poly_inside(p.at(c), p.at(s), p.at(pr), p.at(l[j]), normal)) return false;
  }
  return true;
}

void poly_ear_clip(const PolyView& p, double normal[3], int32_t (*t)[3]) {
  double sum = 0;
  for (int32_t i = 2; i < p.n; ++i) {
    double f[3];
    poly_spoke_cross(p.at(0), p.at(i - 1), p.at(i), f);
    sum += poly_dot(f, normal) > 0 ? geom_length(f) : -geom_length(f);
  }
  if (sum < 0)
    for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
  std::vector<int32_t> l(static_cast<size_t>(p.n));
  for (int32_t i = 0; i < p.n; ++i) l[i] = i;
  int32_t m = p.n, out = 0;
  while (m > 2) {
    int32_t ear = -1;
    for (int32_t i = 0; i < m && ear < 0; ++i)
      if (poly_is_ear(p, l, m, i, normal)) ear = i;
    if (ear >= 0) {
      t[out][0] = l[ear], t[out][1] = l[(ear + 1) % m], t[out][2] = l[(ear + m - 1) % m];
      l.erase(l.begin() + ear);
    } else {
      t[out][0] = l[m - 1], t[out][1] = l[0], t[out][2] = l[m - 2];
      l.pop_back();
    }
    ++out, --m;
  }
}
}  // namespace

namespace {
VrmlTriangulationWatch triangulation_watch = nullptr;
}  // namespace

void VRMLGeometry_watch_triangulation(VrmlTriangulationWatch watch) { triangulation_watch = watch; }

void VRMLGeometry_triangulate(const double* points, const int32_t* corners, int32_t n, int32_t (*triangles)[3]) {
  if (n < 3) return;
  PolyView p{points, corners, n};
  double normal[3];
  poly_spoke_cross(p.at(0), p.at(1), p.at(n - 1), normal);
  if (poly_is_convex(p, normal)) poly_zig_zag(n, triangles);
  else poly_ear_clip(p, normal, triangles);
  if (triangulation_watch != nullptr) triangulation_watch(points, corners, n, triangles);
}

bool vrml_face_in_range(const int32_t* index, int32_t first, int32_t n, int32_t point_count) {
  for (int32_t k = first; k < first + n; ++k)
    if (index[k] < 0 || index[k] >= point_count) return false;
  return true;
}

bool VrmlVertexCorners::build(const int32_t* index, int32_t count, int32_t point_count) {
  try {
    start_.assign(static_cast<size_t>(point_count) + 1, 0);
    std::vector<std::pair<int32_t, int32_t>> faces;  // first position, corner count
    for (int32_t k = 0; k < count;) {
      int32_t f = k;
      while (k < count && index[k] >= 0) ++k;
      if (k - f >= 3 && vrml_face_in_range(index, f, k - f, point_count)) {
        faces.emplace_back(f, k - f);
        for (int32_t j = f; j < k; ++j) ++start_[index[j] + 1];
      }
      ++k;
    }
    for (int32_t v = 0; v < point_count; ++v) start_[v + 1] += start_[v];
    pairs_.resize(static_cast<size_t>(start_[point_count]));
    std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
    for (const auto& [f, n] : faces)
      for (int32_t j = 0; j < n; ++j)
        pairs_[fill[index[f + j]]++] = {index[f + (j + n - 1) % n], index[f + (j + 1) % n]};
    return true;
  } catch (const std::bad_alloc&) {
    start_.clear();
    pairs_.clear();
    return false;
  }
}

void VRMLGeometry_vertex_normal(const double* points, const VrmlCornerPair* pairs, int32_t count, int32_t v,
                                int32_t previous, int32_t next, double crease, double out[3]) {
  auto at = [points](int32_t i) { return points + 3 * static_cast<int64_t>(i); };
  // Called for every corner of a model: the two work lists keep their memory from call to call.
  thread_local std::vector<char> marked;
  thread_local std::vector<std::array<double, 3>> ring;
  marked.assign(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i)
    if (pairs[i].previous == previous && pairs[i].next == next) marked[i] = 1;
  ring.clear();
  ring.reserve(static_cast<size_t>(count) + 2);
  auto append = [&](int32_t i) { ring.push_back({at(i)[0], at(i)[1], at(i)[2]}); };
  append(next);
  append(previous);
  int32_t boundary = -2;
  for (int32_t cur = previous; boundary == -2;) {
    int32_t found = -1;
    for (int32_t i = 0; i < count && found < 0; ++i)
      if (!marked[i] && pairs[i].next == cur) found = i;
    if (found < 0) {
      boundary = static_cast<int32_t>(ring.size());
      break;
    }
    marked[found] = 1;
    cur = pairs[found].previous;
    if (cur == next) boundary = -1;
    else append(cur);
  }
  for (int32_t cur = next;;) {
    int32_t found = -1;
    for (int32_t i = 0; i < count && found < 0; ++i)
      if (!marked[i] && pairs[i].previous == cur) found = i;
    if (found < 0) break;
    marked[found] = 1;
    cur = pairs[found].next;
    append(cur);
  }
  int32_t length = static_cast<int32_t>(ring.size());
  if (boundary > 1 && boundary + 1 < length) std::reverse(ring.begin() + boundary, ring.end());
  VRMLGeometry_crease_normal(at(v), reinterpret_cast<const double(*)[3]>(ring.data()), length, boundary, crease,
                             out);
}

void VRMLGeometry_crease_normal(const double centre[3], const double (*ring)[3], int32_t length, int32_t boundary,
                                double crease, double out[3]) {
  const double limit = std::cos(crease);
  double s0[3], s[3], sum[3], prev[3], n0[3];
  poly_sub(ring[0], centre, s0);
  poly_sub(ring[1], centre, s);
  geom_cross(s0, s, n0);
  geom_normalize(n0);
  int32_t count = 1;
  for (int k = 0; k < 3; ++k) sum[k] = prev[k] = n0[k];
  auto join = [&](const double n[3]) {
    for (int k = 0; k < 3; ++k) sum[k] += n[k], prev[k] = n[k];
    ++count;
  };
  for (int32_t i = 2; i <= length && (boundary < 0 || i < boundary); ++i) {
    double t[3], nn[3];
    if (i == length) poly_sub(ring[0], centre, t);
    else poly_sub(ring[i], centre, t);
    geom_cross(s, t, nn);
    geom_normalize(nn);
    if (poly_dot(prev, nn) < limit) break;
    join(nn);
    for (int k = 0; k < 3; ++k) s[k] = t[k];
  }
  for (int k = 0; k < 3; ++k) prev[k] = n0[k], s[k] = s0[k];
  const int32_t first_half = count;
  for (int32_t i = length - 1; i >= boundary && i >= first_half; --i) {
    double t[3], nn[3];
    poly_sub(ring[i], centre, t);
    geom_cross(t, s, nn);
    geom_normalize(nn);
    if (poly_dot(nn, prev) < limit) break;
    join(nn);
    for (int k = 0; k < 3; ++k) s[k] = t[k];
  }
  for (int k = 0; k < 3; ++k) out[k] = sum[k] / count;
}
