// Reading a V7 design file: one flat run of element records, read whole into memory and turned into
// the same element classes V8 files use.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/dgn_entry_points.h"
#include "core/dgn_file.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_design_file_header.h"
#include "elements/dgn_table_headers.h"
#include "elements/dgn_table_entries.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace {

namespace le = lumen::little_endian;

constexpr uint8_t kTypeLevelSymbology = 10;
constexpr uint8_t kTypeApplication = 66;
constexpr uint8_t kTypeRasterReferenceV7 = 90;
constexpr uint8_t kEndOfDesign = 0x7F;
constexpr uint32_t kV7HeaderBytes = 28;

// Where a V7 complex header states the words of its description (the components follow it): the
// offset of the count and whether it is a 32-bit value; offset 0 for other types.
struct DescriptionCount {
  uint32_t offset;
  bool wide;
};

DescriptionCount DescriptionCountOf(uint8_t type) {
  switch (type) {
    case 2: case 7: case 12: case 14: case 18: case 19: return {36, false};
    case 24: case 27: case 87: return {36, true};
    case kTypeRasterReferenceV7: return {28, false};
    default: return {0, false};
  }
}

// A complex header read without its component count takes it from the records that follow.
void CountComponents(DgnElement* element, const uint8_t* record, size_t length, const uint8_t* end) {
  const DescriptionCount count = DescriptionCountOf(record[1] & 0x7F);
  if (element->GetChildCount() != 0 || count.offset == 0 || length < count.offset + (count.wide ? 4 : 2)) return;
  const uint8_t* cursor = record + count.offset;
  const int32_t components = count.wide ? dgn_v7_count_components32(record, &cursor, end)
                                        : dgn_v7_count_components(record, &cursor, end);
  // The record right after a raster reference creates no element, so it is no component either.
  const bool raster_reference = (record[1] & 0x7F) == kTypeRasterReferenceV7;
  element->SetChildCount(raster_reference ? std::max(components - 1, 0) : components);
}

// The list a V7 element is written into when the file is saved as V8: drawn elements with the
// model's graphics, the file's own tables outside the models, the rest with the model's controls.
int32_t ListOf(const DgnElement* element) {
  if (element->GetFlags() & kFlagGraphics) return kListGraphic;
  const uint16_t type = element->GetType();
  if (type == kTypeDesignFileHeader || type == kTypeGroupData || type == kTypeTableEntry) return kListNonModel;
  return kListControl;
}

}  // namespace

bool DgnFile::ReadV7File(const char16_t* path) {
  std::vector<uint8_t> data;
  if (!path || !dgn_read_whole_file_wide(path, &data)) return false;
  // The whole-file read adds one 0 byte behind the data.
  return ReadV7Data(data.data(), data.size() > 0 ? data.size() - 1 : 0);
}

bool DgnFile::ReadV7Data(const uint8_t* data, size_t size) {
  if (!data || size < 4 || data[1] != kTypeDesignFileHeader) return false;
  v8_ = false;
  if (data[0] & 0xC0) is_3d_ = true;
  bool header_seen = false, skip_next = false;
  size_t at = 0;
  while (at < size) {
    const uint8_t* record = data + at;
    const uint8_t type = size - at >= 2 ? record[1] & 0x7F : 0x7F;
    if (type == kEndOfDesign || type == 0) break;
    const size_t length = size - at >= 4 ? size_t{le::U16(record + 2)} * 2 + 4 : size_t{UINT32_MAX};
    if (length > size - at) {
      // The file ends inside this record: what came before stays, and the file is marked damaged.
      ++damaged_streams_;
      break;
    }
    at += length;
    if (skip_next) {
      skip_next = false;
      continue;
    }
    if (record[1] & 0x80 || length < kV7HeaderBytes) continue;
    const uint32_t level = record[0] & 0x3F;
    if (type == kTypeApplication && level == 6) {
      dgn_v7_apply_level_names(this, record, static_cast<uint32_t>(length));
      continue;
    }
    if (type == kTypeRasterReferenceV7) skip_next = true;
    DgnElement* element = NewElementV7(record, static_cast<uint32_t>(length));
    if (!element) continue;
    element->SetModelIndex(0);
    element->SetList(ListOf(element));
    CountComponents(element, record, length, data + size);
    if (type == kTypeLevelSymbology) dgn_v7_make_levels(this, record, static_cast<uint32_t>(length), element);
    if (type == kTypeDesignFileHeader && !header_seen) {
      header_seen = true;
      SeedV7(is_3d_);
    }
  }
  FinishV7Read();
  return true;
}

// After the records: headers take their components, every element without an id gets a fresh one,
// and the level index is built.
void DgnFile::FinishV7Read() {
  dgn_group_complex_elements(this);
  std::vector<DgnElement*> unnumbered;
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetNext()) {
    if (node->GetNodeKind() != kElementNode) continue;
    auto* element = static_cast<DgnElement*>(node);
    uint64_t id = 0;
    if (*element->GetId(&id) == 0) unnumbered.push_back(element);
  }
  for (DgnElement* element : unnumbered) {
    element->SetId(NewElementId());
    RegisterElement(element);
  }
  BuildLevelIndex();
  // The level table made for the V7 levels states their count, as a V8 file's does.
  if (DgnTableHeader* table = FindTableHeader(kTableLevels)) table->SetU32At(36, static_cast<uint32_t>(table->GetChildCount()));
  failed_ = false;
  loaded_ = true;
}

}  // namespace dgn
