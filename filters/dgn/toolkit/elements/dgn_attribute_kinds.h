// The database, string, byte-array, V7 entity id and filter linkages.
#pragma once

#include "core/dgn_string.h"
#include "elements/dgn_attributes.h"

namespace dgn {

// A database linkage without the user-data bit: always 8 bytes.
class DgnDMRSAttribute : public DgnAttribute {
 public:
  DgnDMRSAttribute(DgnAttributeList* list, uint8_t flags, uint16_t id, uint32_t mslink, uint8_t ltype)
      : DgnAttribute(list, id, static_cast<uint8_t>(flags & ~kLinkageUserData)), mslink_(mslink & 0xFFFFFF), ltype_(ltype) {}
  static DgnAttribute* FromData(DgnAttributeList* list, uint8_t flags, const uint8_t* data);
  uint32_t GetDataSize() const override { return 4; }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  bool IsDMRS() const override { return true; }
  uint32_t GetMslink() const { return mslink_; }
  uint8_t GetLtype() const { return ltype_; }
  void SetMslink(uint32_t mslink) { mslink_ = mslink & 0xFFFFFF; }
  void SetLtype(uint8_t ltype) { ltype_ = ltype; }

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  uint32_t mslink_;
  uint8_t ltype_;
};

class DgnDBLinkAttribute : public DgnAttribute {
 public:
  DgnDBLinkAttribute(DgnAttributeList* list, uint16_t linkage_id, uint8_t flags)
      : DgnAttribute(list, linkage_id, static_cast<uint8_t>(flags | kLinkageUserData)) {}
  static DgnAttribute* FromData(DgnAttributeList* list, uint16_t linkage_id, uint8_t flags, const uint8_t* data);
  uint32_t GetDataSize() const override { return 12; }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  bool IsDBLink() const override { return true; }
  uint16_t link_word = 3969;
  uint16_t id = 0;
  uint32_t m_mslink = 0;
  uint8_t m_ltype = 0;
  uint16_t first_extra = 0;
  uint16_t second_extra = 0;

 protected:
  void WriteData(uint8_t* data) const override;
};

class DgnV7EntityIdAttribute : public DgnAttribute {
 public:
  DgnV7EntityIdAttribute(DgnAttributeList* list, uint8_t flags, uint32_t entity_id)
      : DgnAttribute(list, 32047, static_cast<uint8_t>(flags | kLinkageUserData)), entity_id_(entity_id) {}
  static DgnAttribute* FromData(DgnAttributeList* list, uint8_t flags, const uint8_t* data);
  uint32_t GetDataSize() const override { return 4; }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  uint32_t GetEntityId() const { return entity_id_; }
  void SetEntityId(uint32_t id) { entity_id_ = id; }

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  uint32_t entity_id_;
};

class DgnByteArrayAttribute : public DgnAttribute {
 public:
  DgnByteArrayAttribute(DgnAttributeList* list, uint16_t id, uint16_t word, uint32_t count, const uint8_t* bytes);
  ~DgnByteArrayAttribute() override;
  uint32_t GetDataSize() const override { return GetCount() + 8; }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  uint16_t GetArrayId() const { return array_id_; }
  void SetArrayId(uint16_t id) { array_id_ = id; }
  uint16_t GetWord() const { return word_; }
  void SetWord(uint16_t word) { word_ = word; }
  uint32_t GetCount() const { return bytes_ ? static_cast<uint32_t>(bytes_->GetLength()) : 0; }
  const uint8_t* GetBytes() const { return bytes_ ? bytes_->GetData() : nullptr; }
  bool SetBytes(const uint8_t* bytes, uint32_t count);

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  uint16_t array_id_;
  uint16_t word_;
  DgnByteBuffer* bytes_;
};

// Shared by the text linkages: a text kept with the byte count it occupies in the record.
struct DgnLinkageText {
  DgnString text;
  uint32_t bytes = 0;
  void Read(const uint8_t* data, uint32_t count);
  void Set(DgnString& source);
  // Writes the marked text and zeros up to `bytes`.
  void WriteTo(uint8_t* out) const;
};

class DgnStringAttribute : public DgnAttribute {
 public:
  DgnStringAttribute(DgnAttributeList* list, uint8_t flags, uint32_t key)
      : DgnAttribute(list, 22226, static_cast<uint8_t>(flags | kLinkageUserData)), key_(key) {}
  static DgnAttribute* FromData(DgnAttributeList* list, uint16_t id, uint8_t flags, const uint8_t* data,
                                uint32_t size);
  uint32_t GetDataSize() const override { return text_.bytes + 8; }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  uint32_t GetKey() const { return key_; }
  void SetKey(uint32_t key) { key_ = key; }
  DgnString& GetText() { return text_.text; }
  DgnLinkageText& GetLinkageText() { return text_; }

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  uint32_t key_;
  DgnLinkageText text_;
};

class DgnSpecialStringAttribute : public DgnAttribute {
 public:
  DgnSpecialStringAttribute(DgnAttributeList* list, uint8_t flags, uint8_t key)
      : DgnAttribute(list, 20, static_cast<uint8_t>(flags | kLinkageUserData)), key_(key) {}
  static DgnAttribute* FromData(DgnAttributeList* list, uint8_t flags, const uint8_t* data, uint32_t size);
  // Four more than the data written: the size rule reserves them and they stay zero.
  uint32_t GetDataSize() const override { return text_.bytes + 6; }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  uint8_t GetKey() const { return key_; }
  void SetKey(uint8_t key) { key_ = key; }
  DgnString& GetText() { return text_.text; }
  DgnLinkageText& GetLinkageText() { return text_; }

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  uint8_t key_;
  DgnLinkageText text_;
};

class DgnLFilterAttribute : public DgnAttribute {
 public:
  DgnLFilterAttribute(DgnAttributeList* list, uint8_t flags, uint32_t key, uint16_t type)
      : DgnAttribute(list, 22237, static_cast<uint8_t>(flags | kLinkageUserData)), key_(key), type_(type) {}
  static DgnAttribute* FromData(DgnAttributeList* list, uint8_t flags, const uint8_t* data, uint32_t size);
  uint32_t GetDataSize() const override { return first_.bytes + second_.bytes + 20; }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;
  uint32_t GetKey() const { return key_; }
  void SetKey(uint32_t key) { key_ = key; }
  uint16_t GetFilterType() const { return type_; }
  void SetFilterType(uint16_t type) { type_ = type; }
  DgnString& GetFirstBlock() { return first_.text; }
  DgnString& GetSecondBlock() { return second_.text; }
  void SetFirstBlock(DgnString& text) { first_.Set(text); }
  void SetSecondBlock(DgnString& text) { second_.Set(text); }
  DgnLinkageText& GetFirst() { return first_; }

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  uint32_t key_;
  uint16_t type_;
  uint16_t word_ = 0;
  uint32_t present_ = 1;
  DgnLinkageText first_;
  DgnLinkageText second_;
};

}  // namespace dgn
