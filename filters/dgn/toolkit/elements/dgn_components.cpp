/*
 * Walks a header's components to draw or transform them, and reads and replaces the dependency
 * linkages in an attribute list. Drawing recurses: a component that is itself a header comes back
 * here with the current iterator as its context, and a shared depth counter ends the descent.
 */
#include "elements/dgn_components.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/dgn_element_iterator.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "geometry/dgn_graphic_element.h"
#include "kernel/little_endian.h"

namespace dgn {

namespace {
// The toolkit draws from one thread.
int32_t component_depth = 0;
}  // namespace

// Counts itself before comparing, so levels 1 to 64 are allowed and the 65th is refused. A refused
// level stays counted until its destructor runs, which keeps the counter balanced.
DgnComponentDepth::DgnComponentDepth() : allowed_(++component_depth <= kMaxComponentDepth) {}
DgnComponentDepth::~DgnComponentDepth() { --component_depth; }

void dgn_draw_components(DgnElement* header, void* context, DgnGeometryOutput* output) {
  if (!header || !output) return;
  DgnComponentDepth depth;
  if (!depth.Allowed()) return;
  // The cast from void* is not checked, so the context has to be a DgnElementIterator pointer or
  // null.
  std::unique_ptr<DgnElementIterator> it(header->NewIterator(static_cast<const DgnElementIterator*>(context)));
  if (!it) return;
  it->GraphicsOnly();
  for (DgnNode* node = it->Next(); node; node = it->Next())
    if (auto* component = dynamic_cast<DgnElement*>(node)) component->Draw(it.get(), output);
}

bool dgn_transform_components(DgnElement* header, const DgnMatrix* m) {
  if (!header) return false;
  std::unique_ptr<DgnElementIterator> it(header->NewIterator(nullptr));
  // Having no iterator counts as nothing to move, not as a failure.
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
  // The count runs on a cursor of its own over the whole record; the reader itself moves just the
  // two bytes below.
  const uint8_t* cursor = record.GetData() + record.GetPosition();
  const int32_t count = dgn_v7_count_components(record.GetData(), &cursor, record.GetData() + record.GetLength());
  record.Bytes(2);
  return count;
}

uint64_t dgn_dependency_element_id(DgnAttributeList* list) {
  constexpr uint16_t kDependencyLinkage = 22224;
  for (DgnAttribute* a = list ? list->FindId(kDependencyLinkage) : nullptr; a; a = list->NextWithId(a, kDependencyLinkage)) {
    const uint32_t size = a->GetByteSize();
    // 4 bytes of linkage header, four 16-bit fields and an 8-byte id make 20.
    if (size < 20) continue;
    std::vector<uint8_t> bytes(size, 0);
    if (!a->Write(bytes.data())) continue;
    const uint8_t* data = bytes.data() + 4;  // after the linkage header
    const uint16_t root_kind = (lumen::little_endian::U16(data + 4) >> 10) & 0xF;
    if (root_kind == 0 && lumen::little_endian::U16(data + 6) > 0) return lumen::little_endian::U64(data + 8);
  }
  return 0;
}

void dgn_set_dependency(DgnAttributeList* list, uint16_t app_id, uint16_t app_value, uint16_t root_kind,
                        const uint8_t* root, uint32_t root_bytes) {
  constexpr uint16_t kDependencyLinkage = 22224;
  namespace le = lumen::little_endian;
  if (!list || root_bytes > 64) return;
  for (DgnAttribute* a = list->FindId(kDependencyLinkage); a;) {
    // Fetched before a can be removed, since the walk could not go on from a removed linkage.
    DgnAttribute* next = list->NextWithId(a, kDependencyLinkage);
    std::vector<uint8_t> bytes(a->GetByteSize(), 0);
    if (bytes.size() >= 8 && a->Write(bytes.data()) && le::U16(bytes.data() + 4) == app_id &&
        le::U16(bytes.data() + 6) == app_value)
      list->Remove(a);
    a = next;
  }
  uint8_t data[8 + 64] = {};
  le::PutU16(data, app_id);
  le::PutU16(data + 2, app_value);
  // The root kind sits in bits 10 to 13, where dgn_dependency_element_id looks for it: kind 2
  // gives 0x0A00, and kind 0 gives 0x0200.
  le::PutU16(data + 4, static_cast<uint16_t>(root_kind << 10 | 0x0200));
  le::PutU16(data + 6, 1);
  std::memcpy(data + 8, root, root_bytes);
  if (auto* linkage = new (list->GetArena(), std::nothrow) DgnGenericAttribute(list, kDependencyLinkage, 0x10, data, 8 + root_bytes))
    list->Append(linkage);
}

}  // namespace dgn
