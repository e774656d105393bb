#include "elements/dgn_fill_linkages.h"

#include <new>

#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

DgnSolidFillAttribute::DgnSolidFillAttribute(DgnAttributeList* list, uint8_t flags, int32_t color)
    : DgnAttribute(list, kSolidFillLinkage, static_cast<uint8_t>(flags | kLinkageUserData)), color_(color) {}

DgnAttribute* DgnSolidFillAttribute::FromData(DgnAttributeList* list, uint8_t flags, const uint8_t* data) {
  auto* fill = new (std::nothrow) DgnSolidFillAttribute(list, flags, static_cast<int32_t>(le::U32(data + 4)));
  if (!fill) return nullptr;
  fill->first_word_ = le::U32(data);
  fill->third_word_ = le::U32(data + 8);
  return list->Append(fill);
}

void DgnSolidFillAttribute::WriteData(uint8_t* data) const {
  le::PutU32(data, first_word_);
  le::PutU32(data + 4, static_cast<uint32_t>(color_));
  le::PutU32(data + 8, third_word_);
}

void DgnSolidFillAttribute::Dump(const DgnLineWriter& write) {
  GetByteSize();
  WriteLine(write, "Solid fill attribute: 0x%04x, size: 0x%02x, flags: 0x%02x", id_, mantissa_, flags_);
  WriteLine(write, "    m_color: 0x%08x", static_cast<uint32_t>(color_));
}

// A copy takes the colour only; its other words are those of a new linkage.
DgnAttribute* DgnSolidFillAttribute::Clone(DgnAttributeList* list) const {
  auto* copy = new (std::nothrow) DgnSolidFillAttribute(list, flags_, color_);
  if (!copy) return nullptr;
  CopyHeaderTo(copy);
  return list->Append(copy);
}

DgnFillInfo* DgnFillInfo::Build(DgnElement* element, DgnAttributeList* list, int32_t fill_color) {
  auto* solid = list ? dynamic_cast<DgnSolidFillAttribute*>(list->FindId(kSolidFillLinkage)) : nullptr;
  if (!solid) return nullptr;
  auto* info = new (std::nothrow) DgnFillInfo;
  if (!info) return nullptr;
  info->element_ = element;
  info->linkage_ = solid;
  info->kind_ = kFillSolid;
  info->color_ = fill_color;
  if (solid->GetColor() != -1 && solid->GetColor() != -2) info->color_ = solid->GetColor();
  return info;
}

}  // namespace dgn
