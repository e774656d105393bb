// The design file header (type 9, the TCB): the file's control settings, held as a 10320-byte image
// of the record body with its two matrices row by row. It gives the active model, and in a V7 file
// the unit values, unit labels, global origin and the nine views. Group data (type 5) carries
// blocks by level; the one of level 1 is the file's colour table.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/dgn_byte_buffer.h"
#include "elements/dgn_body_element.h"

namespace dgn {

inline constexpr uint16_t kTypeDesignFileHeader = 9;
inline constexpr uint16_t kTypeGroupData = 5;

class DgnDesignFileHeader : public DgnElement {
 public:
  static constexpr uint32_t kImageBytes = 10320;
  static constexpr uint32_t kBodyBytes = 10312;

  explicit DgnDesignFileHeader(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  // Copies what the record holds, at most the body's 10312 bytes; bytes the record lacks stay 0.
  bool ReadV8(DgnRecordReader& record) override;
  // Reads units, labels, origin and views only inside the element's word count.
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  // Writes the body back in its stored layout, the matrices column by column as they came; false
  // (nothing written) for a header that holds no V8 body.
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;

  uint8_t GetFlag() const { return flag_; }
  const uint8_t* GetImage() const { return image_.data(); }
  uint32_t GetByteCount() const { return byte_count_; }
  int32_t GetActiveModel() const;
  // The nine views of a V7 header's view block (9 x 118 bytes), with a view group and level masks.
  void BuildV7Views(const uint8_t* block);

 private:
  uint8_t flag_ = 0;
  std::array<uint8_t, kImageBytes> image_{};
  uint32_t byte_count_ = 0;
  std::vector<uint8_t> extra_;  // body bytes after the 10312, up to the linkages
  std::unique_ptr<DgnByteBuffer> v7_bytes_;
};

class DgnGroupData : public DgnBodyElement {
 public:
  explicit DgnGroupData(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  // A block read from V7 first takes the V8 form: its body loses the 8 bytes of V7 display words.
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  // The 256 red, green, blue entries of a level-1 block that holds them all; null otherwise.
  const uint8_t* GetColorTable() const;

 protected:
  void AfterRead() override { RegisterColorTable(); }

 private:
  // The file's colour table becomes this one when it is the first whole one.
  void RegisterColorTable();
  bool v7_ = false;
};

}  // namespace dgn
