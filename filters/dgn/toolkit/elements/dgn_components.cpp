#include "elements/dgn_components.h"

#include <memory>

#include "core/dgn_element_iterator.h"
#include "core/dgn_v7_values.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

namespace {
// The toolkit draws from one thread.
int32_t component_depth = 0;
}  // namespace

DgnComponentDepth::DgnComponentDepth() : allowed_(++component_depth <= kMaxComponentDepth) {}
DgnComponentDepth::~DgnComponentDepth() { --component_depth; }

void dgn_draw_components(DgnElement* header, void* context, DgnGeometryOutput* output) {
  if (!header || !output) return;
  DgnComponentDepth depth;
  if (!depth.Allowed()) return;
  std::unique_ptr<DgnElementIterator> it(header->NewIterator(static_cast<const DgnElementIterator*>(context)));
  if (!it) return;
  it->GraphicsOnly();
  for (DgnNode* node = it->Next(); node; node = it->Next())
    if (auto* component = dynamic_cast<DgnElement*>(node)) component->Draw(it.get(), output);
}

bool dgn_transform_components(DgnElement* header, const DgnMatrix* m) {
  if (!header) return false;
  std::unique_ptr<DgnElementIterator> it(header->NewIterator(nullptr));
  if (!it) return true;
  for (DgnNode* node = it->Next(); node; node = it->Next()) {
    auto* component = dynamic_cast<DgnGraphicElement*>(node);
    if (!component || !(component->GetFlags() & kFlagGraphics)) continue;
    component->Transform(m);
    component->Prepare();
  }
  return true;
}

int32_t dgn_read_v7_component_count(DgnRecordReader& record) {
  if (!record.Has(2)) return record.Fail(), 0;
  const uint8_t* cursor = record.GetData() + record.GetPosition();
  const int32_t count = dgn_v7_count_components(record.GetData(), &cursor, record.GetData() + record.GetLength());
  record.Bytes(2);
  return count;
}

}  // namespace dgn
