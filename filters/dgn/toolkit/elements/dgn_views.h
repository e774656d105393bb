// Saved views: a view group (type 97) whose components are views (type 98), each with a level mask
// as its component. Accessors take record offsets (the body begins at 36).
#pragma once

#include "elements/dgn_body_element.h"

namespace dgn {

inline constexpr uint16_t kTypeViewGroup = 97;
inline constexpr uint16_t kTypeView = 98;

class DgnLevelMask;

// A view's extent: centre and delta (z 0 in a 2D model), 16 zero bytes, the rotation row by row.
struct DgnViewInfo {
  double centre[3];
  double delta[3];
  uint8_t zero[16];
  double rotation[9];
};

class DgnViewGroup : public DgnBodyElement {
 public:
  explicit DgnViewGroup(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  void Dump(const DgnLineWriter& write) override;

 protected:
  void AfterRead() override;
};

class DgnView : public DgnBodyElement {
 public:
  static constexpr uint32_t kFlagsAt = 252, kValidAt = 266, kNumberAt = 268, kModelAt = 272;

  explicit DgnView(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  void Dump(const DgnLineWriter& write) override;

  bool IsValid() const { return U16At(kValidAt) != 0; }
  uint16_t GetViewNumber() const { return U16At(kNumberAt); }
  uint32_t GetViewFlags() const { return U32At(kFlagsAt); }
  int32_t GetViewModelIndex() const { return I32At(kModelAt); }
  double GetRotation(int i) const { return F64At(44 + 8 * i); }
  DgnPoint3 GetMinimum() const { return {F64At(148), F64At(156), F64At(164)}; }
  DgnPoint3 GetDelta() const { return {F64At(172), F64At(180), F64At(188)}; }
  // Fills the extent; answers whether the view's model is 3D.
  bool GetViewInfo(DgnViewInfo* info) const;
  DgnLevelMask* GetLevelMask() const;
  uint32_t GetPackedValue() const;
  bool IsInView(const int64_t*, const int64_t*) const { return true; }

 protected:
  void AfterRead() override;
};

}  // namespace dgn
