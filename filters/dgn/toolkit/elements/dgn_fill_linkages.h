// The solid fill linkage (id 65), the pattern fill linkage (id 32040) and DgnFillInfo, what a filled
// element hands to the output around its outline.
#pragma once

#include <cstdint>
#include <vector>

#include "elements/dgn_attributes.h"

namespace dgn {

class DgnElement;

inline constexpr uint16_t kSolidFillLinkage = 65;
inline constexpr uint16_t kPatternFillLinkage = 32040;
inline constexpr uint32_t kPatternHatch = 0x1, kPatternCrossHatch = 0x4, kPatternScale = 0x10, kPatternCell = 0x20,
                          kPatternOrigin = 0x1000, kPatternRecords = 0x4000;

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

// The pattern fill linkage in its V8 form: a flags word and the fields it announces, kept as read.
// The fields the fill information uses are found by walking the flags; pattern records keep all
// their values, however many. A linkage read in its V7 form (a flags word of 0x200000 and above) is
// held, and written, in the V8 form of its fields.
class DgnPatternFillAttribute : public DgnAttribute {
 public:
  DgnPatternFillAttribute(DgnAttributeList* list, uint8_t flags);
  // Null for data shorter than the flags announce.
  static DgnAttribute* FromData(DgnAttributeList* list, uint8_t flags, const uint8_t* data, uint32_t size);
  // The V8 form of a V7 pattern fill: the flags below the V7 mark, each field announced in V8 order,
  // those the V7 form does not carry zero. False when the data end inside a field.
  static bool V8FormOfV7(const uint8_t* data, uint32_t size, std::vector<uint8_t>* out);
  // Bytes the flags announce (the flags word included), or -1 when the records do not fit `size`.
  static int64_t SizeForFlags(const uint8_t* data, uint32_t size);

  uint32_t GetDataSize() const override { return static_cast<uint32_t>(data_.size()); }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  uint32_t GetPatternFlags() const;
  const uint8_t* GetData() const { return data_.data(); }
  // The bit-4 scale and the bit-12 origin, 0 without them.
  double GetScale() const;
  DgnPoint3 GetOrigin() const;
  uint32_t GetRecordCount() const;

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  // The offset of a flag's field, or 0 when the flags lack it.
  uint32_t FieldOffset(uint32_t bit) const;

  DgnAttributeList* list_;
  std::vector<uint8_t> data_ = std::vector<uint8_t>(4, 0);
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
  virtual DgnElement* GetPatternCell() const { return cell_; }
  // The scale of the fill, else the pattern linkage's.
  virtual double GetPatternScale() const;
  virtual DgnPoint3 GetPatternOrigin() const { return origin_; }
  // The pattern linkage's data (flags word first), or null.
  virtual const uint8_t* GetPatternData() const;

 private:
  DgnElement* element_ = nullptr;
  DgnAttribute* linkage_ = nullptr;
  int32_t kind_ = kFillNone;
  int32_t hatch_kind_ = 0;
  int32_t color_ = 0;
  DgnElement* cell_ = nullptr;
  double scale_ = 0;
  DgnPoint3 origin_{0, 0, 0};
};

}  // namespace dgn
