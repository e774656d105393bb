#include "elements/dgn_generic_element.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/dgn_file.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace {
constexpr size_t kPropertiesAt = 44 - kCommonHeaderBytes;
constexpr size_t kRangeAt = 60 - kCommonHeaderBytes;
}  // namespace

DgnGenericElement::DgnGenericElement(DgnFile* file) : DgnElement(file) { list_ = kListGraphic; }

bool DgnGenericElement::Is3D() const {
  return (flags_ & kFlagGraphics) && (lumen::little_endian::U16(display_header_.data() + kPropertiesAt) & 0x0800);
}

bool DgnGenericElement::IsHidden() const {
  return (flags_ & kFlagGraphics) && (lumen::little_endian::U16(display_header_.data() + kPropertiesAt) & 0x0080);
}

int32_t DgnGenericElement::GetClass() const {
  return (flags_ & kFlagGraphics) ? lumen::little_endian::U16(display_header_.data() + kPropertiesAt) & 0x000F : 0;
}

bool DgnGenericElement::GetStoredRange(int64_t low[3], int64_t extent[3]) const {
  if (!(flags_ & kFlagGraphics)) return false;
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = static_cast<int64_t>(lumen::little_endian::U64(display_header_.data() + kRangeAt + 8 * axis));
    extent[axis] = static_cast<int64_t>(lumen::little_endian::U64(display_header_.data() + kRangeAt + 24 + 8 * axis));
  }
  return true;
}

bool DgnGenericElement::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  if (flags_ & kFlagGraphics) {
    const uint8_t* header = record.Bytes(kDisplayHeaderBytes);
    if (!header) return false;
    std::memcpy(display_header_.data(), header, kDisplayHeaderBytes);
  }
  if (flags_ & kFlagComplexHeader) {
    component_count_ = record.U32();
    // The component count is the header's nelems, which the grouping pass reads.
    SetChildCount(static_cast<int32_t>(std::min<uint32_t>(component_count_, 0x7FFFFFFF)));
  }
  return record.IsOk() && ReadBody(record, GetRecordSize(), data_);
}

bool DgnGenericElement::ReadV7(DgnRecordReader& record) {
  if (!DgnElement::ReadV7(record)) return false;
  // A V7 record keeps everything after its element header, up to the end its word count gives.
  const uint64_t end = uint64_t(lumen::little_endian::U16(record.GetData() + 2)) * 2 + 4;
  return ReadBody(record, static_cast<uint32_t>(std::min<uint64_t>(end, record.GetLength())), data_);
}

bool DgnGenericElement::WriteV8(DgnRecordWriter& out) {
  if (file_ && !file_->IsV8()) return false;
  WriteCommonHeader(out);
  if (flags_ & kFlagGraphics) out.Bytes(display_header_.data(), kDisplayHeaderBytes);
  if (flags_ & kFlagComplexHeader) out.U32(component_count_);
  out.Bytes(data_.GetData(), static_cast<uint32_t>(data_.GetLength()));
  return out.IsOk();
}

DgnElement* DgnGenericElement::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = new (std::nothrow) DgnGenericElement(target ? target : file_);
  if (!copy) return nullptr;
  copy->display_header_ = display_header_;
  copy->component_count_ = component_count_;
  copy->data_.Assign(data_);
  CopyInto(copy, target, flags);
  return copy;
}

void DgnGenericElement::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Unknown element type %i", type_);
  DumpCommon(write);
  write(nullptr);
}

}  // namespace dgn
