// The model header (type 66, level field 32): a 464-byte body of units, scale and origin, kept field
// for field and written back in the same layout.
#pragma once

#include <vector>

#include "core/dgn_element.h"

namespace dgn {

class DgnModelHeader : public DgnElement {
 public:
  static constexpr uint32_t kBodyBytes = 464;
  static constexpr uint32_t kLinkageOffset = 248;

  explicit DgnModelHeader(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  virtual const uint8_t* GetBody() const { return body_.data(); }

  uint16_t GetModelType() const;
  bool Is3D() const { return Flags2() & 1; }
  double GetMasterNumerator() const { return Double(84); }
  double GetMasterDivisor() const { return Double(92); }
  double GetSubNumerator() const { return Double(100); }
  double GetSubDivisor() const { return Double(108); }
  DgnPoint3 GetOrigin() const { return {Double(116), Double(124), Double(132)}; }
  double GetUorScale() const { return Double(228); }
  double GetStorageNumerator() const { return Double(236); }
  double GetStorageDivisor() const { return Double(244); }

 private:
  // Fields by their record offset.
  double Double(uint32_t offset) const;
  uint32_t U32(uint32_t offset) const;
  uint32_t Flags2() const { return U32(72); }

  std::vector<uint8_t> body_;
};

}  // namespace dgn
