// DgnStore elements: headers (type 39) carrying a four-byte signature and their components (type 38),
// kept as bytes; and the one header kind the toolkit reads, the tag set definition (signature
// "teSt"), which names a set of tags and describes each one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_element.h"
#include "core/dgn_string.h"

namespace dgn {

inline constexpr uint16_t kTypeDgnStoreComponent = 38, kTypeDgnStoreHeader = 39;
inline constexpr uint32_t kTagSetSignature = 0x74536574;  // "teSt"
inline constexpr uint16_t kTagText = 1, kTagShort = 2, kTagInt = 3, kTagDouble = 4, kTagBinary = 5;

// A record of type 39: the tag set definition for the "teSt" signature at record offset 44, else a
// DgnStore header.
DgnElement* dgn_new_store_header(DgnFile* file, const uint8_t* record, uint32_t length);

class DgnStoreComponent : public DgnElement {
 public:
  explicit DgnStoreComponent(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  // The bytes after the values, up to the linkages.
  DgnByteBuffer* GetBody() { return &body_; }
  const uint32_t* GetValues() const { return values_; }

 private:
  uint32_t FixedBytes() const { return values_[1] == 0 ? 28 : 8; }
  uint32_t values_[7] = {};
  DgnByteBuffer body_{64};
};

class DgnStoreHeader : public DgnElement {
 public:
  explicit DgnStoreHeader(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  DgnByteBuffer* GetBody() { return &body_; }
  // Body offsets 0 to 24: count, value, signature, three values, value.
  const uint32_t* GetValues() const { return values_; }

 private:
  uint32_t values_[7] = {};
  DgnByteBuffer body_{64};
};

struct DgnTagDefinition {
  DgnString name;
  DgnString prompt;
  DgnByteBuffer value{16};
  uint16_t id = 0;
  uint16_t type = 0;
  uint16_t size = 0;  // as stored: the text's or the binary value's byte count, 0 for numbers
  uint16_t flags = 0;
  uint8_t extra = 0;
  uint8_t binary_tail[4] = {};  // the four bytes a binary default is followed by
};

class DgnTagSetDefinition : public DgnElement {
 public:
  explicit DgnTagSetDefinition(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  // The walk of the definition area is bounded by its length and the record.
  bool ReadV8(DgnRecordReader& record) override;
  // A V7 type 66 element of level 24: names and definitions as narrow zero-terminated texts, each
  // bounded by the record.
  bool ReadV7(DgnRecordReader& record) override;
  // The V7 linkages, bounded by the record: the set number is their entity id.
  void ReadV7Linkages(const uint8_t* element, uint32_t length);
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;

  DgnString* GetName() { return &name_; }
  void SetName(const uint8_t* marked) { name_.Assign(marked); }
  DgnString* GetSecondText() { return &second_text_; }
  void SetSecondText(const uint8_t* marked) { second_text_.Assign(marked); }
  // The definition at *cursor (from 0), moving the cursor on; null after the last.
  DgnTagDefinition* NextDefinition(int32_t* cursor);
  DgnTagDefinition* FindDefinition(int32_t id);
  // Tag id -1 takes the new number of definitions.
  DgnTagDefinition* AddDefinition(uint16_t type, int32_t id, uint16_t flags, const uint8_t* name, const uint8_t* prompt,
                                  const void* value, uint32_t size);
  bool RemoveDefinition(const DgnTagDefinition* definition);
  int32_t GetDefinitionCount() const { return static_cast<int32_t>(definitions_.size()); }
  uint32_t GetSetNumber() const { return set_number_; }
  void SetSetNumber(uint32_t number) { set_number_ = number; }
  const DgnByteBuffer& GetArea() const { return area_; }
  uint32_t GetCheckValue() const { return values_[3]; }

 private:
  // Reads one definition at the cursor, bounded by `end`; false when it does not fit.
  bool ReadDefinition(const uint8_t** cursor, const uint8_t* end);
  bool ReadV7Definition(const uint8_t** cursor, const uint8_t* end);
  void BuildArea();
  void StoreNames();

  uint32_t count_ = 0;
  // Body offsets 4 to 24: value, signature, value, check, length, length.
  uint32_t values_[6] = {0, kTagSetSignature, 3969, 0, 0, 0};
  std::vector<std::unique_ptr<DgnTagDefinition>> definitions_;
  DgnByteBuffer area_{64};
  bool area_current_ = true;  // the area holds the definitions as read or built
  DgnString name_, second_text_;
  uint32_t set_number_ = 0;
};

}  // namespace dgn
