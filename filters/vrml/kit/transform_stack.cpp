// The transform stack, whose top composite carries local coordinates to world coordinates, and the
// attribute frames with their pool of 15.
#include <cstdlib>

#include "oxu_drawing.h"
#include "oxu_kit_private.h"

int32_t oxu_transform_push(const OxuMatrix* m) {
  auto* frame = static_cast<TransformFrame*>(oxu_malloc(sizeof(TransformFrame)));
  if (frame == nullptr) return OXU_E_MEMORY;
  DrawingState& s = oxu_drawing_state();
  frame->local = *m;
  frame->kind = 0;
  frame->below = s.transform_top;
  if (s.transform_top == nullptr) frame->composite = *m;
  else oxu_matrix_multiply(m, &s.transform_top->composite, &frame->composite);
  s.transform_top = frame;
  ++s.transform_depth;
  return OXU_OK;
}

int32_t oxu_transform_pop() {
  DrawingState& s = oxu_drawing_state();
  TransformFrame* top = s.transform_top;
  if (top == nullptr) return OXU_OK;
  s.transform_top = top->below;
  --s.transform_depth;
  std::free(top);
  return OXU_OK;
}

int32_t oxu_transform_pop_to(int32_t depth) {
  DrawingState& s = oxu_drawing_state();
  while (s.transform_depth > depth && s.transform_top != nullptr) oxu_transform_pop();
  return OXU_OK;
}

int32_t oxu_transform_depth() { return oxu_drawing_state().transform_depth; }

namespace {
void compose_unmarked(const TransformFrame* frame, OxuMatrix* result) {  // bottom first
  if (frame == nullptr) return;
  compose_unmarked(frame->below, result);
  if (frame->kind == 0) oxu_matrix_multiply(&frame->local, result, result);
}
}  // namespace

int32_t oxu_transform_unmarked(OxuMatrix* out) {
  const TransformFrame* top = oxu_drawing_state().transform_top;
  bool marked = false;
  for (const TransformFrame* f = top; f != nullptr; f = f->below) marked = marked || f->kind != 0;
  if (!marked) {
    if (top != nullptr) *out = top->composite;
    else oxu_matrix_identity(out);
    return OXU_OK;
  }
  oxu_matrix_identity(out);
  compose_unmarked(top, out);
  return OXU_OK;
}

// ---- Attribute frames ----------------------------------------------------------------------------------
namespace {
constexpr int32_t kPoolSize = 15;
constexpr int32_t kReserveSize = 8;
DrawAttributes* pool = nullptr;
int32_t pool_count = 0;
DrawAttributes reserve[kReserveSize];
bool reserve_used[kReserveSize];
}  // namespace

int32_t oxu_attributes_pool_init() {
  std::free(pool);
  pool = static_cast<DrawAttributes*>(oxu_calloc(kPoolSize, sizeof(DrawAttributes)));
  pool_count = 0;
  return pool != nullptr ? OXU_OK : OXU_E_MEMORY;
}

void oxu_attributes_pool_free() {
  std::free(pool);
  pool = nullptr;
  pool_count = 0;
}

int32_t oxu_attributes_pool_count() { return pool_count; }

int32_t oxu_attributes_push(AttributeList* list) {
  DrawAttributes* frame = nullptr;
  int32_t rc = OXU_OK;
  if (pool != nullptr && pool_count < kPoolSize) {
    frame = &pool[pool_count++];
    frame->heap_allocated = 0;
  } else if ((frame = static_cast<DrawAttributes*>(oxu_malloc(sizeof(DrawAttributes)))) != nullptr) {
    frame->heap_allocated = 1;
  } else {
    rc = OXU_E_MEMORY;
    oxu_abort_set(1);
    for (int32_t i = 0; i < kReserveSize && frame == nullptr; ++i) {
      if (reserve_used[i]) continue;
      reserve_used[i] = true;
      frame = &reserve[i];
      frame->heap_allocated = 2;
    }
    if (frame == nullptr) return rc;
  }
  frame->previous = *list;
  *list = frame;
  return rc;
}

void oxu_attributes_pop(AttributeList* list) {
  DrawAttributes* frame = *list;
  if (frame == nullptr) return;
  *list = frame->previous;
  if (frame->heap_allocated == 1) std::free(frame);
  else if (frame->heap_allocated == 2) reserve_used[frame - reserve] = false;
  else if (pool_count > 0) --pool_count;
}

void oxu_attributes_init(DrawAttributes* frame) {
  frame->entity = nullptr;
  frame->reserved = 0;
  frame->transform_depth = oxu_transform_depth();
  frame->hierarchy = 0;
  frame->line_font = 0;
  frame->line_weight = 0;
  frame->line_width = 0.0;
  frame->color = 2;
  frame->reserved2 = 0;
  frame->level = OxuTaggedLevel{6, 0};
  frame->blank_status = 0;
  frame->view = nullptr;
}
