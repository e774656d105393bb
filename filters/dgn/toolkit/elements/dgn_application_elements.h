// The application-data elements of types 56, 57 and 66: their bodies are kept as bytes and written
// back, linkages after them.
#pragma once

#include "core/dgn_byte_buffer.h"
#include "core/dgn_element.h"

namespace dgn {

// Common to the three: a body kept up to the first linkage.
class DgnApplicationDataElement : public DgnElement {
 public:
  explicit DgnApplicationDataElement(DgnFile* file) : DgnElement(file) {}
  // The body up to the first linkage, and back with the linkages after it.
  bool ReadV8(DgnRecordReader& record) override;
  // A V7 record keeps its whole body after the element header.
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  virtual DgnByteBuffer* GetBody() { return &data_; }

 protected:
  // Header, `fields`, the body and the linkages, with the size made to cover them.
  bool WriteRecord(DgnRecordWriter& out, const std::function<void(DgnRecordWriter&)>& fields);
  DgnElement* CloneInto(DgnApplicationDataElement* copy, DgnFile* target, uint32_t flags);
  DgnByteBuffer data_{64};
};

class DgnType56Element : public DgnApplicationDataElement {
 public:
  explicit DgnType56Element(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  void Dump(const DgnLineWriter& write) override;
};

class DgnType57Element : public DgnApplicationDataElement {
 public:
  explicit DgnType57Element(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  virtual int16_t GetKind() const { return kind_; }
  virtual void SetKind(int16_t kind) { kind_ = kind; }

 private:
  uint32_t values_[3] = {};
  int16_t kind_ = -1;
  uint32_t kind2_value_ = 0;
  uint16_t kind2_word_ = 0;
};

class DgnApplicationElement : public DgnApplicationDataElement {
 public:
  explicit DgnApplicationElement(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
};

// The dump's name of a type 66 sub-kind ("?" for an unknown one).
const char* dgn_application_kind_name(uint32_t level);

}  // namespace dgn
