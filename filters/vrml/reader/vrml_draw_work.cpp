// What a picture asks of the device, told before it is drawn: every node's own draw work (the points
// and primitives its fields say it sends) and one for its draw, summed over the children it draws. A
// node used in several places counts in each place, and its sum is worked out once.
#include <limits>
#include <unordered_map>

#include "vrml_node_class.h"

namespace {
int64_t saturating_add(int64_t a, int64_t b) {
  return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

class PictureWork {
 public:
  // The node's work with its drawn children's; past the bound the sum stops being added to.
  int64_t of(VRMLNode* node) {
    const auto known = sums_.find(node);
    if (known != sums_.end()) return known->second;
    sums_[node] = 0;  // a node met again inside itself adds nothing
    const VRMLNodeRecord* record = vrml_record_of(node);
    int64_t own = 0;
    oxu_method_call(&node->entity.object, vrml_draw_work_method(), &own);
    int64_t sum = saturating_add(1, own);
    const int32_t count = record->entity.child_count(&node->entity, 1);
    for (int32_t i = 0; i < count && sum <= kVrmlMaxDrawWork; ++i) {
      GraphicsEntity* child = nullptr;
      OxuMatrix placement;
      if (record->entity.child(&node->entity, 1, i, &child, &placement) < 0 || child == nullptr) continue;
      sum = saturating_add(sum, of(reinterpret_cast<VRMLNode*>(child)));
    }
    sums_[node] = sum;
    return sum;
  }

 private:
  std::unordered_map<VRMLNode*, int64_t> sums_;
};
}  // namespace

int32_t vrml_draw_work_method() {
  static const int32_t number = oxu_method_index("VRMLNode_draw_work");
  return number;
}

int64_t vrml_picture_work(VRMLInput* reader) {
  PictureWork work;
  int64_t sum = 0;
  const int32_t count = vrml_list_count(&reader->top_level);
  for (int32_t i = 0; i < count && sum <= kVrmlMaxDrawWork; ++i)
    if (VRMLNode* node = vrml_list_at(&reader->top_level, i)) sum = saturating_add(sum, work.of(node));
  return sum;
}

// Three points each, and the lists they go in.
int64_t vrml_triangle_work(int64_t triangles) { return 3 * triangles + (triangles + kTriangleRun - 1) / kTriangleRun; }

int64_t vrml_face_work(const DataArray& index, bool wire, bool edge_colours) {
  const auto* entries = reinterpret_cast<const int32_t*>(index.data);
  const int32_t count = vrml_list_count(&index);
  int64_t work = 0;
  for (int32_t k = 0; k < count; ++k) {
    int32_t n = 0;
    while (k < count && entries[k] >= 0) ++n, ++k;
    if (!wire) work += n >= 3 ? vrml_triangle_work(n - 2) : 0;
    else if (n >= 2) work += edge_colours ? 3 * int64_t{n} : n + 2;  // each edge alone, or the closed outline
  }
  return work;
}
