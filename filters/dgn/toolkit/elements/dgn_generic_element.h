// The generic element: every record type without a class of its own. It keeps the record's bytes
// after its headers, linkages included, and writes them back as they were.
#pragma once

#include <array>

#include "core/dgn_byte_buffer.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

inline constexpr uint32_t kDisplayHeaderBytes = 72;

// A record with the GRAPHICS flag has its display header read into the graphic base.
class DgnGenericElement : public DgnGraphicElement {
 public:
  explicit DgnGenericElement(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Prepare() override { DgnElement::Prepare(); }
  // Without a display header it is never hidden, has class 0 and no range.
  bool IsHidden() const override;
  int32_t GetClass() const override;
  bool GetStoredRange(int64_t low[3], int64_t extent[3]) const override;
  bool Is3D() const override;

  bool HasDisplayHeader() const { return flags_ & kFlagGraphics; }
  uint32_t GetComponentCount() const { return component_count_; }
  DgnByteBuffer& GetData() { return data_; }

 private:
  uint32_t component_count_ = 0;
  DgnByteBuffer data_{64};
};

}  // namespace dgn
