// The solid fill linkage (id 65) and DgnFillInfo, what a filled element hands to the output around
// its outline. The pattern fill linkage (id 32040) is still held as a generic linkage: an element
// that has only one keeps no fill information yet.
#pragma once

#include <cstdint>

#include "elements/dgn_attributes.h"

namespace dgn {

class DgnElement;

inline constexpr uint16_t kSolidFillLinkage = 65;

class DgnSolidFillAttribute : public DgnAttribute {
 public:
  DgnSolidFillAttribute(DgnAttributeList* list, uint8_t flags, int32_t color);
  static DgnAttribute* FromData(DgnAttributeList* list, uint8_t flags, const uint8_t* data);
  uint32_t GetDataSize() const override { return 12; }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  int32_t GetColor() const { return color_; }
  void SetColor(int32_t color) { color_ = color; }

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  uint32_t first_word_ = 8;
  int32_t color_;
  uint32_t third_word_ = 0;
};

inline constexpr int32_t kFillNone = 0, kFillSolid = 1, kFillHatch = 2, kFillPatternCell = 3;

class DgnFillInfo {
 public:
  // The fill of an element from its linkages, or null when it has none.
  static DgnFillInfo* Build(DgnElement* element, DgnAttributeList* list, int32_t fill_color);
  virtual ~DgnFillInfo() = default;
  virtual void Destroy(uint32_t flags) { delete this; }
  virtual int32_t GetKind() const { return kind_; }
  virtual int32_t GetHatchKind() const { return hatch_kind_; }
  virtual int32_t GetColor() const { return color_; }
  virtual DgnElement* GetPatternCell() const { return nullptr; }
  virtual double GetPatternScale() const { return 0; }

 private:
  DgnElement* element_ = nullptr;
  DgnAttribute* linkage_ = nullptr;
  int32_t kind_ = kFillNone;
  int32_t hatch_kind_ = 0;
  int32_t color_ = 0;
};

}  // namespace dgn
