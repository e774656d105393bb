// The drawings, views and string tables of a model made into records: a count pass, the arrays, a
// fill pass in model order, and the default view and drawing of a model without them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "oxu_drawing.h"
#include "oxu_kit_private.h"
#include "oxu_model_levels.h"
#include "oxu_model_views.h"

namespace {
constexpr int32_t kDrawing = 404, kView = 410, kProperty = 406;
constexpr int32_t kStringTableForm = 8303, kSizeForm = 16, kUnitsForm = 17;

bool is(const IgesEntity* e, int32_t type, int32_t form = -1) {
  return e->type == type && (form < 0 || e->form == form);
}

template <typename F>
void each_entity(IgesModel* model, F f) {
  IgesEntity* e = nullptr;
  for (int32_t rc = oxudb_model_first_entity(model, &e); rc == 0 && e != nullptr; rc = oxudb_model_next_entity(model, &e))
    f(e);
}

template <typename F>
void each_attached(const IgesEntity* entity, F f) {
  if (entity->attached == nullptr) return;
  for (int32_t i = entity->attached->low; i <= entity->attached->high; ++i) {
    void* element = nullptr;
    if (DataArray_at(entity->attached, i, &element) != OXU_OK || element == nullptr) continue;
    if (IgesEntity* e = *static_cast<IgesEntity**>(element)) f(e);
  }
}

int32_t count_of(DataArray& array) { return array.high >= array.low ? array.high - array.low + 1 : 0; }

void fill_drawing(DrawingRecord* d, IgesEntity* e, int32_t global_flag) {
  d->entity = e;
  oxu_entity_name(e, d->name, sizeof d->name);
  d->annotation_count = e->pd != nullptr ? count_of(e->pd->annotations) : 0;
  d->units_flag = global_flag;
  each_attached(e, [d](IgesEntity* p) {
    if (p->pd == nullptr) return;
    if (is(p, kProperty, kSizeForm)) d->width = p->pd->drawing_size[0], d->height = p->pd->drawing_size[1];
    if (is(p, kProperty, kUnitsForm)) d->units_flag = p->pd->drawing_units;
  });
  d->units_factor = iges_unit_flag_scale(d->units_flag);
}

void fill_string_table(StringTableRecord* t, const IgesParameters* pd) {
  *t = StringTableRecord{};
  if (pd == nullptr) return;
  std::copy(pd->string_integers, pd->string_integers + 3, t->integers);
  for (int32_t i = 0; i < std::min(pd->string_count, 64); ++i)
    if (pd->strings != nullptr && pd->strings[i] != nullptr) std::strncpy(t->strings[i], pd->strings[i], 16);
}

int32_t alloc_records(ModelDrawings* m, int32_t drawings, int32_t views, int32_t tables) {
  m->drawings = static_cast<DrawingRecord**>(oxu_calloc(std::max(drawings, 1), sizeof(DrawingRecord*)));
  m->views = static_cast<ViewRecord**>(oxu_calloc(std::max(views, 1), sizeof(ViewRecord*)));
  bool ok = m->drawings != nullptr && m->views != nullptr;
  for (int32_t i = 0; ok && i < std::max(drawings, 1); ++i)
    ok = (m->drawings[i] = static_cast<DrawingRecord*>(oxu_calloc(1, sizeof(DrawingRecord)))) != nullptr;
  for (int32_t i = 0; ok && i < std::max(views, 1); ++i)
    ok = (m->views[i] = static_cast<ViewRecord*>(oxu_calloc(1, sizeof(ViewRecord)))) != nullptr;
  if (ok && tables > 0)
    ok = (m->string_tables = static_cast<StringTableRecord*>(oxu_calloc(tables, sizeof(StringTableRecord)))) != nullptr;
  m->drawing_count = std::max(drawings, 1), m->view_count = std::max(views, 1);  // for the release
  if (!ok) oxu_model_free_drawings(m);
  m->drawing_count = m->view_count = 0;
  return ok ? OXU_OK : -1;
}
}  // namespace

int32_t oxu_model_setup_drawings(ModelDrawings* m, LevelTable* levels) {
  m->drawing_count = m->view_count = m->string_table_count = 0;
  DrawingState& s = oxu_drawing_state();
  const IgesGlobal global = m->model != nullptr ? m->model->global : IgesGlobal{};
  s.model_unit_scale = oxu_model_unit_scale(m->model);
  s.line_weight_gradations = global.weight_gradations;
  s.max_line_width = global.max_weight / s.model_unit_scale;
  if (levels != nullptr) oxu_level_table_init(levels);
  int32_t drawings = 0, views = 0, tables = 0;
  each_entity(m->model, [&](IgesEntity* e) {
    drawings += is(e, kDrawing) ? 1 : 0;
    views += is(e, kView) ? 1 : 0;
    tables += is(e, kProperty, kStringTableForm) ? 1 : 0;
  });
  if (alloc_records(m, drawings, views, tables) != OXU_OK) return -1;
  each_entity(m->model, [&](IgesEntity* e) {
    if (is(e, kDrawing)) fill_drawing(m->drawings[m->drawing_count++], e, global.unit_flag);
    if (is(e, kView)) {
      ViewRecord* v = m->views[m->view_count++];
      v->entity = e;
      oxu_view_from_entity(v, e);
      oxu_entity_name(e, v->name, sizeof v->name);
    }
    if (is(e, kProperty, kStringTableForm)) fill_string_table(&m->string_tables[m->string_table_count++], e->pd);
  });
  if (m->view_count == 0) oxu_default_view(m->views[m->view_count++]);
  if (m->drawing_count == 0) {
    DrawingRecord* d = m->drawings[m->drawing_count++];
    std::strcpy(d->name, "DEFAULT DRAWING");
    d->units_flag = global.unit_flag;
    d->units_factor = iges_unit_flag_scale(d->units_flag);
    d->placed_views = static_cast<DrawingViewEntry*>(oxu_calloc(1, sizeof(DrawingViewEntry)));
    d->view_count = d->placed_views != nullptr ? 1 : 0;
  } else {
    oxu_drawing_collect_views(m);
  }
  return m->drawing_count;
}

void oxu_drawing_collect_views(ModelDrawings* m) {
  for (int32_t i = 0; i < m->drawing_count; ++i) {
    DrawingRecord* d = m->drawings[i];
    std::free(d->placed_views);
    d->placed_views = nullptr;
    d->view_count = 0;
    IgesParameters* pd = d->entity != nullptr ? d->entity->pd : nullptr;
    int32_t listed = pd != nullptr ? count_of(pd->views) : 0;
    if (listed == 0) continue;
    d->placed_views = static_cast<DrawingViewEntry*>(oxu_calloc(listed, sizeof(DrawingViewEntry)));
    if (d->placed_views == nullptr) continue;
    for (int32_t k = 0; k < listed; ++k) {
      void* view = nullptr;
      void* origin = nullptr;
      if (DataArray_at(&pd->views, pd->views.low + k, &view) != OXU_OK) continue;
      if (DataArray_at(&pd->view_origins, pd->view_origins.low + k, &origin) != OXU_OK) origin = nullptr;
      const IgesEntity* entity = *static_cast<IgesEntity**>(view);
      for (int32_t v = 0; v < m->view_count; ++v) {
        if (m->views[v]->entity != entity || entity == nullptr) continue;
        const double* xy = static_cast<const double*>(origin);
        d->placed_views[d->view_count++] = {v, xy != nullptr ? xy[0] : 0.0, xy != nullptr ? xy[1] : 0.0, 0.0};
        break;
      }
    }
  }
}

void oxu_model_free_drawings(ModelDrawings* m) {
  for (int32_t i = 0; m->drawings != nullptr && i < m->drawing_count; ++i)
    if (m->drawings[i] != nullptr) std::free(m->drawings[i]->placed_views), std::free(m->drawings[i]);
  for (int32_t i = 0; m->views != nullptr && i < m->view_count; ++i) std::free(m->views[i]);
  std::free(m->drawings), std::free(m->views), std::free(m->string_tables);
  m->drawings = nullptr, m->views = nullptr, m->string_tables = nullptr;
  m->drawing_count = m->view_count = m->string_table_count = 0;
}
