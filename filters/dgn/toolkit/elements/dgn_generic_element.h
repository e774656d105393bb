// The generic element: every record type without a class of its own. It keeps the record's bytes
// after its headers, linkages included, and writes them back as they were.
#pragma once

#include <array>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_element.h"

namespace dgn {

inline constexpr uint32_t kDisplayHeaderBytes = 72;

class DgnGenericElement : public DgnElement {
 public:
  explicit DgnGenericElement(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  bool IsGraphic() const override { return true; }
  // Hidden by the INVISIBLE display property; no level entries are indexed to hide it by level.
  bool IsHidden() const override;
  int32_t GetClass() const override;
  bool GetStoredRange(int64_t low[3], int64_t extent[3]) const override;
  virtual bool Is3D() const;

  uint32_t GetComponentCount() const { return component_count_; }
  DgnByteBuffer& GetData() { return data_; }
  const uint8_t* GetDisplayHeader() const { return display_header_.data(); }

 private:
  std::array<uint8_t, kDisplayHeaderBytes> display_header_{};
  uint32_t component_count_ = 0;
  DgnByteBuffer data_{64};
};

}  // namespace dgn
