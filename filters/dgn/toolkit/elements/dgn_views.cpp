#include "elements/dgn_views.h"

#include <algorithm>
#include <new>

#include "core/dgn_file.h"
#include "elements/dgn_level_mask.h"

namespace dgn {
namespace {
constexpr uint32_t kGroupBodyBytes = 136, kViewBodyBytes = 272;

void CountComponents(DgnBodyElement* header) {
  header->SetChildCount(static_cast<int32_t>(std::min<uint32_t>(header->U32At(36), 0x7FFFFFFF)));
}
}  // namespace

DgnViewGroup::DgnViewGroup(DgnFile* file) : DgnBodyElement(file, kTypeViewGroup, kGroupBodyBytes) {
  flags_ = kFlagComplexHeader | kFlagNonModel;
  SetU32At(40, 0x10000);
  SetU32At(44, 64);
  SetU32At(56, 2);
}

void DgnViewGroup::AfterRead() { CountComponents(this); }

DgnElement* DgnViewGroup::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnViewGroup>(target);
  if (copy) CopyBodyInto(copy, target, flags);
  return copy;
}

void DgnViewGroup::Dump(const DgnLineWriter& write) {
  write("View Group Header");
  DumpCommon(write);
  write(nullptr);
}

DgnView::DgnView(DgnFile* file) : DgnBodyElement(file, kTypeView, kViewBodyBytes) {
  flags_ = kFlagComplexHeader | kFlagNonModel;
  SetF64At(132, 1.0);
  SetF64At(140, 1.0);
  SetF64At(172, 100000);
  SetF64At(180, 100000);
  SetU32At(kFlagsAt, 0x0381B8DC);
  SetU32At(256, 600);
  SetU16At(kValidAt, 1);
}

void DgnView::AfterRead() { CountComponents(this); }

DgnElement* DgnView::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnView>(target);
  if (copy) CopyBodyInto(copy, target, flags);
  return copy;
}

bool DgnView::GetViewInfo(DgnViewInfo* info) const {
  if (!info) return false;
  *info = {};
  double r[9];
  for (int i = 0; i < 9; ++i) r[i] = info->rotation[i] = GetRotation(i);
  const DgnPoint3 d = GetDelta(), low = GetMinimum();
  const double x = r[0] * d.x + r[3] * d.y + r[6] * d.z;
  const double y = r[1] * d.x + r[4] * d.y + r[7] * d.z;
  const double z = r[2] * d.x + r[5] * d.y + r[8] * d.z;
  info->centre[0] = x * 0.5 + low.x;
  info->centre[1] = y * 0.5 + low.y;
  info->delta[0] = d.x;
  info->delta[1] = d.y;
  const bool is_3d = file_ && file_->IsModel3D(GetViewModelIndex());
  if (is_3d) {
    info->centre[2] = z * 0.5 + low.z;
    info->delta[2] = d.z;
  }
  return is_3d;
}

DgnLevelMask* DgnView::GetLevelMask() const {
  if (!GetEndMarker()) return nullptr;
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetNext()) {
    if (node->GetNodeKind() == kElementNode && node->GetType() == kTypeLevelMask)
      return dynamic_cast<DgnLevelMask*>(node);
  }
  return nullptr;
}

uint32_t DgnView::GetPackedValue() const {
  const uint8_t* p = BytesAt(276, 3);
  return p ? (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2] : 0;
}

void DgnView::Dump(const DgnLineWriter& write) {
  write("View specification");
  DumpCommon(write);
  if (!IsValid()) {
    write("View flagged as invalid.");
    write(nullptr);
    return;
  }
  const uint32_t flags = GetViewFlags();
  WriteLine(write, "view %i, flags %hx - %s", GetViewNumber(), static_cast<unsigned short>(flags),
            (flags & 0x80) ? "Visible" : "Not visible");
  WriteLine(write, "Screen org:%f,%f", F64At(116), F64At(124));
  WriteLine(write, "width: %f,height: %f", F64At(132), F64At(140));
  const DgnPoint3 low = GetMinimum(), d = GetDelta();
  WriteLine(write, "View minimum x=%f, y=%f, z=%f", low.x, low.y, low.z);
  WriteLine(write, "View delta x=%f, y=%f, z=%f", d.x, d.y, d.z);
  WriteLine(write, "rotation [ %f,%f,%f", GetRotation(0), GetRotation(1), GetRotation(2));
  WriteLine(write, "           %f,%f,%f", GetRotation(3), GetRotation(4), GetRotation(5));
  WriteLine(write, "           %f,%f,%f ]", GetRotation(6), GetRotation(7), GetRotation(8));
  if (flags & 0x400000) {
    WriteLine(write, "camera position [ %f,%f,%f ]", F64At(196), F64At(204), F64At(212));
    WriteLine(write, "camera angle(rad)  %f", F64At(220));
  }
  write(nullptr);
}

}  // namespace dgn
