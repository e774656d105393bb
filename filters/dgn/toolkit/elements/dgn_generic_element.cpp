#include "elements/dgn_generic_element.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/dgn_file.h"
#include "kernel/little_endian.h"

namespace dgn {
DgnGenericElement::DgnGenericElement(DgnFile* file) : DgnGraphicElement(file) {
  flags_ = 0x0080;
  size_ = linkage_offset_ = 20;
}

bool DgnGenericElement::Is3D() const { return HasDisplayHeader() && DgnGraphicElement::Is3D(); }

bool DgnGenericElement::IsHidden() const { return HasDisplayHeader() && DgnGraphicElement::IsHidden(); }

int32_t DgnGenericElement::GetClass() const { return HasDisplayHeader() ? DgnGraphicElement::GetClass() : 0; }

bool DgnGenericElement::GetStoredRange(int64_t low[3], int64_t extent[3]) const {
  return HasDisplayHeader() && DgnGraphicElement::GetStoredRange(low, extent);
}

bool DgnGenericElement::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  if (HasDisplayHeader() && !ReadDisplayHeader(record)) return false;
  if (flags_ & kFlagComplexHeader) {
    component_count_ = record.U32();
    // The component count is the header's nelems, which the grouping pass reads.
    SetChildCount(static_cast<int32_t>(std::min<uint32_t>(component_count_, 0x7FFFFFFF)));
  }
  return record.IsOk() && ReadBody(record, GetRecordSize(), data_);
}

namespace {

// V7 record types whose records carry the display header (range, graphic group, properties and
// symbology) although the toolkit has no class of their own for them.
bool IsV7GraphicType(uint32_t type) {
  return (type >= 2 && type <= 4) || type == 6 || type == 7 || (type >= 11 && type <= 19) ||
         (type >= 21 && type <= 28) || (type >= 33 && type <= 37);
}

}  // namespace

bool DgnGenericElement::ReadV7(DgnRecordReader& record) {
  const uint8_t* e = record.GetData();
  const bool graphic = record.GetLength() >= 36 && IsV7GraphicType(e[1] & 0x7F);
  if (graphic ? !DgnGraphicElement::ReadV7(record) : !DgnGraphicElement::DgnElement::ReadV7(record)) return false;
  // A V7 record keeps everything after its headers, up to the end its word count gives.
  const uint64_t end = uint64_t(lumen::little_endian::U16(e + 2)) * 2 + 4;
  return ReadBody(record, static_cast<uint32_t>(std::min<uint64_t>(end, record.GetLength())), data_);
}

bool DgnGenericElement::WriteV8(DgnRecordWriter& out) {
  WriteCommonHeader(out);
  if (HasDisplayHeader()) WriteDisplayHeader(out);
  // A V7 header's components were counted from the records after it.
  const bool v7 = file_ && !file_->IsV8();
  if (flags_ & kFlagComplexHeader) out.U32(v7 ? static_cast<uint32_t>(GetChildCount()) : component_count_);
  out.Bytes(data_.GetData(), static_cast<uint32_t>(data_.GetLength()));
  if (v7) {
    // The kept bytes of a V7 record follow its headers whole, its own linkages among them.
    PatchSize(out);
    out.PatchU32(12, (out.GetOffset() - 4) / 2);
  }
  return out.IsOk();
}

DgnElement* DgnGenericElement::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnGenericElement>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  copy->component_count_ = component_count_;
  copy->data_.Assign(data_);
  CopyInto(copy, target, flags);
  return copy;
}

void DgnGenericElement::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Unknown element type %i", type_);
  DumpCommon(write);
  if (HasDisplayHeader()) DumpDisplayHeader(write);
  write(nullptr);
}

}  // namespace dgn
