// Conics (type 13): kept as the bytes of their record after the common header and written back as
// they are; a conic draws nothing of its own, only its symbology and any components it holds.
#pragma once

#include "core/dgn_byte_buffer.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

inline constexpr uint16_t kTypeConic = 13;

class DgnConic : public DgnGraphicElement {
 public:
  explicit DgnConic(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  // The bytes up to the linkages; a record with the GRAPHICS flag also gives its display header.
  bool ReadV8(DgnRecordReader& record) override;
  // The V7 element and display headers only.
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool Transform(const DgnMatrix* m) override;

  DgnByteBuffer& GetBytes() { return bytes_; }

 private:
  // The display header is written from the element's own, so that changes to it are kept; what
  // follows it goes out as read.
  uint32_t BytesAfterDisplayHeader() const;

  DgnByteBuffer bytes_{64};
};

}  // namespace dgn
