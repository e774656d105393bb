// The attribute frame of an IGES entity about to be drawn: its own directory-entry attributes or a
// view entry's, or its parent's by the parent's hierarchy code and hierarchy property; weights turned
// into widths, colours into table indices under the colour mode.
#include "oxu_drawing.h"
#include "oxu_model_levels.h"

namespace {
constexpr uint8_t kPointerTag = 6;
enum Switch { kFontSwitch, kViewSwitch, kLevelSwitch, kBlankSwitch, kWeightSwitch, kColourSwitch, kSwitches };

// Which attributes come from the parent: all, none, or by the parent's hierarchy property.
void inherited(const DrawAttributes* parent, bool out[kSwitches]) {
  for (int i = 0; i < kSwitches; ++i) out[i] = parent != nullptr && parent->hierarchy == 0;
  if (parent == nullptr || parent->hierarchy != 2 || parent->entity == nullptr) return;
  const DataArray* list = parent->entity->attached;
  for (int32_t i = list != nullptr ? list->low : 0; list != nullptr && i <= list->high; ++i) {
    void* element = nullptr;
    if (DataArray_at(const_cast<DataArray*>(list), i, &element) != OXU_OK || element == nullptr) continue;
    const IgesEntity* p = *static_cast<IgesEntity* const*>(element);
    if (p == nullptr || p->type != 406 || p->form != 10 || p->pd == nullptr) continue;
    for (int k = 0; k < kSwitches; ++k) out[k] = p->pd->switches[1 + k] == 0;
    return;
  }
}

const IgesViewEntry* view_entry(const IgesEntity* entity) {
  const IgesEntity* v = entity->de.view;
  if (v == nullptr || v->type != 402 || v->form != 4 || v->pd == nullptr) return nullptr;
  DataArray& entries = v->pd->view_entries;
  for (int32_t i = entries.low; i <= entries.high; ++i) {
    void* element = nullptr;
    if (DataArray_at(&entries, i, &element) != OXU_OK || element == nullptr) continue;
    const auto* e = static_cast<const IgesViewEntry*>(element);
    if (e->view == oxu_drawing_state().current_view) return e;
  }
  return nullptr;
}

int32_t own_font(const IgesEntity* entity, const IgesViewEntry* entry) {
  int32_t pattern = 1;
  if (entry != nullptr) {
    if (entry->line_font >= 1) pattern = entry->line_font;
    else if (entry->font_definition != nullptr) pattern = static_cast<int32_t>(entry->font_definition->de.line_font.value);
  } else {
    IgesTagged font = entity->de.line_font;
    if (font.tag == kPointerTag && font.value != 0) font = reinterpret_cast<const IgesEntity*>(font.value)->de.line_font;
    pattern = font.tag == kPointerTag ? 1 : static_cast<int32_t>(font.value);
  }
  return pattern - 1 >= 0 && pattern - 1 <= 4 ? pattern - 1 : 0;
}

int32_t own_colour(const IgesTagged& colour) {
  if (colour.tag == kPointerTag) {
    if (colour.value == 0) return 0;
    int32_t index = oxu_entity_color_index(reinterpret_cast<IgesEntity*>(colour.value));
    return index >= 0 ? index : 0;
  }
  int32_t number = static_cast<int32_t>(colour.value) - 1;
  return number >= 0 && number <= 7 ? number : 0;
}
}  // namespace

int32_t oxu_entity_attributes_begin(IgesEntity* entity) {
  if (entity == nullptr) return -1;
  oxudb_entity_lock(entity);
  DrawingState& s = oxu_drawing_state();
  const DrawAttributes* parent = s.current_attributes;
  const int32_t pushed = oxu_attributes_push(&s.current_attributes);  // a reserve frame when the heap fails
  if (s.current_attributes == parent) return pushed;
  DrawAttributes& f = *s.current_attributes;
  f.entity = entity;
  f.reserved = 0;
  f.transform_depth = oxu_transform_depth();
  f.hierarchy = entity->de.hierarchy;
  const IgesViewEntry* entry = view_entry(entity);
  bool from_parent[kSwitches];
  inherited(parent, from_parent);
  f.line_font = from_parent[kFontSwitch] ? parent->line_font : own_font(entity, entry);
  f.view = from_parent[kViewSwitch] ? parent->view : entity->de.view;
  if (from_parent[kLevelSwitch]) f.level = parent->level;
  else f.level = {entity->de.level.tag, entity->de.level.value};
  f.blank_status = from_parent[kBlankSwitch] ? parent->blank_status : entity->de.blank_status;
  const IgesGlobal global = entity->model != nullptr ? entity->model->global : IgesGlobal{};
  if (s.line_weights_on == 0) {
    f.line_weight = 0;
  } else if (from_parent[kWeightSwitch]) {
    f.line_weight = parent->line_weight;
  } else {
    int32_t weight = entry != nullptr ? entry->line_weight : entity->de.line_weight;
    f.line_weight = weight < 0 ? 0 : weight > global.weight_gradations ? global.weight_gradations : weight;
  }
  const double scale = oxu_model_unit_scale(entity->model);
  f.line_width = global.weight_gradations < 1 ? f.line_weight / scale
                                              : f.line_weight * global.max_weight / global.weight_gradations / scale;
  if (s.fixed_color >= 0) f.color = s.fixed_color;
  else if (from_parent[kColourSwitch]) f.color = parent->color;
  else f.color = oxu_color_map(own_colour(entry != nullptr ? entry->colour : entity->de.colour), s.color_mode);
  return pushed;
}
