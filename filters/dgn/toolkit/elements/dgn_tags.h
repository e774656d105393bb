// Attribute tags (type 37): one named value attached to a target element, named and typed by a tag
// set definition; a shown tag draws its value as a line of text. One implementation for both model
// dimensions.
#pragma once

#include <cstdint>
#include <string>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_string.h"
#include "geometry/dgn_graphic_element.h"
#include "kernel/little_endian.h"

namespace dgn {

class DgnTagSetDefinition;
class DgnAttribute;

inline constexpr uint16_t kTypeTag = 37;
inline constexpr uint32_t kTagFixedBytes = 216;  // the record's fields after the display header
inline constexpr uint16_t kTagAttached = 0x1, kTagOffsetApplies = 0x2;

namespace tag_fields {
inline constexpr uint32_t kFlags = 50, kOrigin = 56, kOffset = 80, kTagId = 104, kValueType = 106,
                          kLengthMultiplier = 136, kHeightMultiplier = 144, kRotation = 152, kFont = 196,
                          kJustification = 200, kValueSize = 208;
}  // namespace tag_fields

class DgnTag : public DgnGraphicElement {
 public:
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  // Refuses a record whose value runs past its linkage area.
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool Transform(const DgnMatrix* m) override;
  bool GetKeyPoint(void* kind, void* argument, void* point) override;

  bool IsThreeD() const { return three_d_; }
  // The value as text, made for each call: a text value as its marked text, numbers "%i " or "%g ",
  // binary data "%i bytes of binary data".
  std::string GetValueText();
  DgnTagSetDefinition* ResolveDependencies();
  DgnElement* GetTarget();
  DgnElement* GetSecondTarget() { return ResolveDependencies(), second_target_; }
  DgnAttribute* GetDependencyLinkage() const;
  const uint8_t* GetFixedFields() const { return fields_; }
  uint16_t GetValueType() const { return U16(tag_fields::kValueType); }
  uint16_t GetTagId() const { return U16(tag_fields::kTagId); }
  uint16_t GetTagFlags() const { return U16(tag_fields::kFlags); }
  DgnString* GetStringValue() { return &string_; }
  int32_t GetIntValue() const { return int_value_; }
  double GetDoubleValue() const { return double_value_; }
  DgnByteBuffer* GetBinaryValue() { return &binary_; }
  bool IsShown() const { return shown_; }
  DgnPoint3 GetOrigin() const { return Point(tag_fields::kOrigin); }
  DgnPoint3 GetOffset() const { return Point(tag_fields::kOffset); }

  void SetDependencies(uint64_t set_id, uint64_t target_id);
  bool AttachAtOffset(double x, double y, double z);
  void SetStringValue(const uint8_t* marked);
  void SetShortValue(int16_t value);
  void SetIntValue(int32_t value);
  void SetDoubleValue(double value);
  void SetBinaryValue(const uint8_t* bytes, uint32_t count);
  void SetTagId(uint16_t id) { PutU16(tag_fields::kTagId, id); }

 protected:
  DgnTag(DgnFile* file, bool three_d);

 private:
  uint16_t U16(uint32_t at) const { return lumen::little_endian::U16(fields_ + at); }
  void PutU16(uint32_t at, uint16_t v) { lumen::little_endian::PutU16(fields_ + at, v); }
  double F64(uint32_t at) const { return lumen::little_endian::F64(fields_ + at); }
  void PutF64(uint32_t at, double v) { lumen::little_endian::PutF64(fields_ + at, v); }
  DgnPoint3 Point(uint32_t at) const { return {F64(at), F64(at + 8), F64(at + 16)}; }
  void PutPoint(uint32_t at, DgnPoint3 p) { PutF64(at, p.x), PutF64(at + 8, p.y), PutF64(at + 16, p.z); }
  // The value's bytes as the record holds them.
  void ValueBytes(DgnByteBuffer* out);
  uint32_t LinkageWords(uint32_t value_bytes) const { return (320 + value_bytes + 1) / 2; }
  // The text origin: the origin, plus the offset with flag bit 1 (always when `with_offset`).
  DgnPoint3 TextOrigin(bool with_offset) const;
  void SetValueType(uint16_t type);

  bool three_d_;
  uint8_t fields_[kTagFixedBytes] = {};
  DgnString string_;
  int16_t short_value_ = 0;
  int32_t int_value_ = 0;
  double double_value_ = 0;
  DgnByteBuffer binary_{64};
  uint64_t set_id_ = 0, target_id_ = 0, second_id_ = 0;
  DgnTagSetDefinition* set_ = nullptr;
  DgnElement* target_ = nullptr;
  DgnElement* second_target_ = nullptr;
  bool resolved_ = false;
  bool shown_ = true;
  bool set_missing_ = false;
};

class DgnTag3D : public DgnTag {
 public:
  explicit DgnTag3D(DgnFile* file) : DgnTag(file, true) {}
};

class DgnTag2D : public DgnTag {
 public:
  explicit DgnTag2D(DgnFile* file) : DgnTag(file, false) {}
};

}  // namespace dgn
