// DgnBodyElement: an element whose own fields are the bytes between the common header and the
// linkages, kept as read and written back as they stand. Each class reads its fields from these
// bytes by record offset; a record shorter than the class's fields reads zeros for what it lacks,
// and its body is written back at the class's full length (or as read, for classes that keep it).
#pragma once

#include <cstdint>
#include <vector>

#include "core/dgn_element.h"

namespace dgn {

class DgnBodyElement : public DgnElement {
 public:
  // `fields`: the body bytes the class's fields take.
  DgnBodyElement(DgnFile* file, uint16_t type, uint32_t fields);

  bool ReadV8(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  // Sets the linkage offset from the body's length.
  void Prepare() override;
  virtual uint8_t* GetBody() { return body_.data(); }

  uint32_t GetBodySize() const { return static_cast<uint32_t>(body_.size()); }
  // Fields by their record offset; offsets outside the body read 0 and write nothing.
  uint16_t U16At(uint32_t offset) const;
  uint32_t U32At(uint32_t offset) const;
  int32_t I32At(uint32_t offset) const { return static_cast<int32_t>(U32At(offset)); }
  uint64_t U64At(uint32_t offset) const;
  double F64At(uint32_t offset) const;
  void SetU16At(uint32_t offset, uint16_t value);
  void SetU32At(uint32_t offset, uint32_t value);
  void SetF64At(uint32_t offset, double value);
  const uint8_t* BytesAt(uint32_t offset, uint32_t count) const;

 protected:
  // The copy steps of a Clone: the element's and the body.
  void CopyBodyInto(DgnBodyElement* copy, DgnFile* target, uint32_t flags);
  // Sets the linkage offset without stamping the time.
  void SetSizesFromBody();
  // Called after the body was read, before the element is kept.
  virtual void AfterRead() {}

  std::vector<uint8_t> body_;
  uint32_t fields_;
  // False: a body shorter than the fields keeps its length, and the fields it lacks write nothing.
  bool pad_body_ = true;
  // Classes that never change their linkages write them back byte for byte, padding included.
  bool keep_linkage_bytes_ = true;
  std::vector<uint8_t> linkage_bytes_;
};

}  // namespace dgn
