// The clearance between the curves of two entity trees: curves sampled once each (25 points), every
// placement of them compared sample by sample, then refined by alternating closest-point projections.
#include <cmath>
#include <cstdlib>

#include "geometry/geom.h"
#include "oxu_kit_private.h"


namespace {

bool same_placement(const OxuMatrix& a, const OxuMatrix& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(a.m[i][j] - b.m[i][j]) >= 1e-6) return false;
  return true;
}

CurveSample* sampled(GraphicsEntity* entity, CurveCache* cache) {
  for (CurveSample* s = cache->head; s != nullptr; s = s->next)
    if (s->entity == entity) return s;
  auto* s = static_cast<CurveSample*>(oxu_calloc(1, sizeof(CurveSample)));
  if (s == nullptr) return nullptr;
  s->entity = entity;
  double scale = 0;
  entity_record_of(entity)->param_range(entity, &s->t0, &s->t1, &scale);
  OxuMatrix identity;
  oxu_matrix_identity(&identity);
  for (int k = 0; k < kSamples; ++k) {
    double t = k == kSamples - 1 ? s->t1 : s->t0 + k * (s->t1 - s->t0) / (kSamples - 1);
    entity_record_of(entity)->point_at(entity, &identity, t, s->points[k]);
  }
  s->next = cache->head;
  cache->head = s;
  return s;
}

int32_t add_placement(CurveSample* s, const OxuMatrix& placement) {
  for (int32_t i = 0; i < s->placement_count; ++i)
    if (same_placement(s->placements[i], placement)) return OXU_OK;
  void* grown = oxu_realloc(s->placements, sizeof(OxuMatrix) * static_cast<size_t>(s->placement_count + 1));
  if (grown == nullptr) return OXU_E_MEMORY;
  s->placements = static_cast<OxuMatrix*>(grown);
  s->placements[s->placement_count++] = placement;
  return OXU_OK;
}
}  // namespace

int32_t oxu_curve_samples_collect(GraphicsEntity* entity, const OxuMatrix* placement, CurveCache* cache) {
  const GraphicsEntityRecord* r = entity_record_of(entity);
  bool found = false;
  int32_t children = r->child_count(entity, 1);
  for (int32_t i = 0; i < children; ++i) {
    GraphicsEntity* child = nullptr;
    OxuMatrix child_placement;
    if (r->child(entity, 1, i, &child, &child_placement) < 0 || child == nullptr) continue;
    OxuMatrix composed;
    oxu_matrix_multiply(&child_placement, placement, &composed);
    if (oxu_curve_samples_collect(child, &composed, cache) == OXU_OK) found = true;
  }
  if (found) return OXU_OK;
  if (r->info(entity, 26) <= 3) return OXU_E_NOT_FOUND;
  CurveSample* s = sampled(entity, cache);
  if (s == nullptr) return OXU_E_MEMORY;
  return add_placement(s, *placement);
}

void oxu_curve_samples_free(CurveCache* cache) {
  while (cache->head != nullptr) {
    CurveSample* next = cache->head->next;
    std::free(cache->head->placements);
    std::free(cache->head);
    cache->head = next;
  }
}

namespace {
struct Placed {
  const CurveSample* curve;
  const OxuMatrix* placement;
  const CurveSide* side;
  double radius;
};

double squared(const double a[3], const double b[3]) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

double radius_of(const CurveSide* side, const OxuMatrix& m) {
  double row[3] = {m.m[0][0], m.m[0][1], m.m[0][2]};
  return 0.5 * entity_record_of(side->root)->real_attribute(side->root, 12) * geom_length(row);
}

// The closest pair of centre-line points of two placed curves, refined from the closest samples.
double centre_distance(const Placed& a, const Placed& b, double pa[3], double pb[3], double* ta, double* tb) {
  double best = 1e300;
  int ia = 0, ib = 0;
  double sa[kSamples][3], sb[kSamples][3];
  for (int i = 0; i < kSamples; ++i) geom_transform_point(a.curve->points[i], a.placement, sa[i]);
  for (int j = 0; j < kSamples; ++j) geom_transform_point(b.curve->points[j], b.placement, sb[j]);
  for (int i = 0; i < kSamples; ++i)
    for (int j = 0; j < kSamples; ++j)
      if (squared(sa[i], sb[j]) < best) best = squared(sa[i], sb[j]), ia = i, ib = j;
  auto param = [](const CurveSample* c, int k) { return k == kSamples - 1 ? c->t1 : c->t0 + k * (c->t1 - c->t0) / (kSamples - 1); };
  *ta = param(a.curve, ia);
  *tb = param(b.curve, ib);
  for (int i = 0; i < 3; ++i) pa[i] = sa[ia][i], pb[i] = sb[ib][i];
  GraphicsEntity* ea = a.curve->entity;
  GraphicsEntity* eb = b.curve->entity;
  for (int round = 0; round < 20; ++round) {
    entity_record_of(ea)->closest_point(ea, pb, *ta, a.placement, a.side->lower, a.side->upper, ta, pa);
    entity_record_of(eb)->closest_point(eb, pa, *tb, b.placement, b.side->lower, b.side->upper, tb, pb);
    double d = squared(pa, pb);
    if (!(d < best) || best - d < 1e-12) {
      best = d < best ? d : best;
      break;
    }
    best = d;
  }
  return std::sqrt(squared(pa, pb));
}

// The sign that turns a radius away from the side's reference point along the direction.
double away_sign(const double direction[3], const double point[3], const double reference[3], double towards) {
  double offset = 0;
  for (int i = 0; i < 3; ++i) offset += direction[i] * (point[i] - reference[i]);
  return offset * towards >= 0 ? -1.0 : 1.0;
}
}  // namespace

int32_t oxu_curve_clearance(const CurveSide* a, const CurveSide* b, double* clearance, double point_a[3],
                            double point_b[3], int32_t centre_lines_only) {
  CurveCache cache_a{nullptr}, cache_b{nullptr};
  OxuMatrix identity;
  oxu_matrix_identity(&identity);
  int32_t rc = oxu_curve_samples_collect(a->root, &identity, &cache_a);
  if (rc == OXU_OK) rc = oxu_curve_samples_collect(b->root, &identity, &cache_b);
  if (rc != OXU_OK) {
    oxu_curve_samples_free(&cache_a);
    oxu_curve_samples_free(&cache_b);
    return rc;
  }
  *clearance = 1e30;
  for (const CurveSample* ca = cache_a.head; ca != nullptr; ca = ca->next) {
    for (int32_t pa_i = 0; pa_i < ca->placement_count; ++pa_i) {
      Placed A{ca, &ca->placements[pa_i], a, radius_of(a, ca->placements[pa_i])};
      for (const CurveSample* cb = cache_b.head; cb != nullptr; cb = cb->next) {
        for (int32_t pb_i = 0; pb_i < cb->placement_count; ++pb_i) {
          Placed B{cb, &cb->placements[pb_i], b, radius_of(b, cb->placements[pb_i])};
          double qa[3], qb[3], ta = 0, tb = 0;
          double d = centre_distance(A, B, qa, qb, &ta, &tb);
          if (centre_lines_only != 0 || d < 1e-6) {
            if (d < *clearance) {
              *clearance = d;
              for (int i = 0; i < 3; ++i) point_a[i] = qa[i], point_b[i] = qb[i];
            }
            continue;
          }
          if (d - A.radius - B.radius >= *clearance) continue;
          double direction[3] = {(qb[0] - qa[0]) / d, (qb[1] - qa[1]) / d, (qb[2] - qa[2]) / d};
          double sa = away_sign(direction, qa, a->reference, 1.0), sb = away_sign(direction, qb, b->reference, -1.0);
          double value = d + sa * A.radius + sb * B.radius;
          if (value < *clearance) {
            *clearance = value;
            for (int i = 0; i < 3; ++i) {
              point_a[i] = qa[i] - sa * A.radius * direction[i];
              point_b[i] = qb[i] + sb * B.radius * direction[i];
            }
          }
        }
      }
    }
  }
  oxu_curve_samples_free(&cache_a);
  oxu_curve_samples_free(&cache_b);
  return OXU_OK;
}
