// Views of a model: parallel views take their planes from plane entities carried through the view's
// matrix, perspective views build their frame from the view plane normal and up vector.
#include "oxu_model_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/geom.h"

namespace {
constexpr int32_t kNameForm = 15;

void no_planes(ViewRecord* view) {
  for (int i = 0; i < 6; ++i) view->clip_flags[i] = -1, view->clip_values[i] = 0.0;
}

void parallel_planes(ViewRecord* view, const IgesParameters& pd) {
  for (int i = 0; i < 6; ++i) {
    const IgesEntity* plane = pd.clip_planes[i];
    if (plane == nullptr || plane->pd == nullptr) continue;
    double point[3];
    oxu_plane_point(plane->pd->plane, point);
    geom_transform_point(point, &view->matrix, point);
    const int axis = i == 0 || i == 2 ? 0 : i == 1 || i == 3 ? 1 : 2;  // left, top, right, bottom, back, front
    view->clip_flags[i] = 1;
    view->clip_values[i] = point[axis];
  }
}

void perspective_frame(ViewRecord* view, const IgesParameters& pd) {
  const auto& p = pd.perspective;
  double x[3], y[3], n[3] = {p.normal[0], p.normal[1], p.normal[2]};
  geom_cross(p.up, n, x);
  geom_cross(n, x, y);
  geom_normalize(x), geom_normalize(y), geom_normalize(n);
  const double* rows[3] = {x, y, n};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) view->matrix.m[i][j] = rows[i][j];
    view->matrix.m[i][3] = -(rows[i][0] * p.reference[0] + rows[i][1] * p.reference[1] + rows[i][2] * p.reference[2]);
  }
  view->matrix.m[2][3] -= p.view_plane_distance;
  view->perspective = 1;
  geom_transform_point(p.centre, &view->matrix, view->projection_centre);
  const double planes[4] = {p.window[0], p.window[3], p.window[1], p.window[2]};  // left, top, right, bottom
  for (int i = 0; i < 4; ++i) view->clip_flags[i] = 1, view->clip_values[i] = planes[i];
  if ((p.depth_clipping & 1) != 0) view->clip_flags[4] = 1, view->clip_values[4] = p.back_distance + p.view_plane_distance;
  if ((p.depth_clipping & 2) != 0) view->clip_flags[5] = 1, view->clip_values[5] = p.front_distance + p.view_plane_distance;
}
}  // namespace

void oxu_entity_name(const IgesEntity* entity, char* buffer, int32_t size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  if (entity == nullptr || entity->attached == nullptr) return;
  const char* name = nullptr;
  for (int32_t i = entity->attached->low; i <= entity->attached->high; ++i) {
    void* element = nullptr;
    if (DataArray_at(entity->attached, i, &element) != OXU_OK || element == nullptr) continue;
    const IgesEntity* e = *static_cast<IgesEntity* const*>(element);
    if (e != nullptr && e->type == 406 && e->form == kNameForm) name = e->pd != nullptr ? e->pd->text : nullptr;
  }
  if (name == nullptr) return;
  size_t length = std::min(std::strlen(name), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name, length);
  buffer[length] = '\0';
}

void oxu_plane_point(const double plane[4], double point[3]) {
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(plane[i]) > std::fabs(plane[axis])) axis = i;
  point[0] = point[1] = point[2] = 0.0;
  if (plane[axis] != 0.0) point[axis] = plane[3] / plane[axis];
}

int32_t oxu_view_from_entity(ViewRecord* view, const IgesEntity* entity) {
  no_planes(view);
  oxu_matrix_identity(&view->matrix);
  view->scale = 1.0;
  view->perspective = 0;
  for (double& c : view->projection_centre) c = 0.0;
  if (entity == nullptr || entity->pd == nullptr) return OXU_OK;
  const IgesParameters& pd = *entity->pd;
  view->view_number = pd.view_number;
  view->scale = pd.view_scale > 0.0 ? pd.view_scale : 1.0;
  if (entity->form == 1) {
    perspective_frame(view, pd);
  } else {
    geom_entity_matrix(entity->matrix, &view->matrix);
    parallel_planes(view, pd);
  }
  return OXU_OK;
}

void oxu_default_view(ViewRecord* view) {
  *view = ViewRecord{};
  oxu_view_from_entity(view, nullptr);
  view->view_number = -1;
  std::strcpy(view->name, "DEFAULT VIEW");
}
