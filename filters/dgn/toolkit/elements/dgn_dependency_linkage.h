// The dependency linkage (id 22224): what an element depends on, as roots of one kind (element ids,
// association records and others) under an application id and value. Roots are kept as raw bytes
// and written back as read.
#pragma once

#include <cstdint>
#include <vector>

#include "elements/dgn_attributes.h"

namespace dgn {

inline constexpr uint16_t kDependencyLinkage = 22224;
inline constexpr uint16_t kDependencyElementFlags = 0x0200, kDependencyAssociationFlags = 0x0A00;

class DgnDependencyAttribute : public DgnAttribute {
 public:
  DgnDependencyAttribute(DgnAttributeList* list, uint8_t flags, uint16_t app_id, uint16_t app_value,
                         uint16_t dlflags, uint16_t roots, std::vector<uint8_t> bytes);
  // Null when the roots the header announces do not fit the data.
  static DgnAttribute* FromData(DgnAttributeList* list, uint8_t flags, const uint8_t* data, uint32_t size);
  // Bytes of `count` roots of a kind at `roots` (of `available` bytes), or -1 when they do not fit.
  // Kind 3 roots take all the bytes the linkage holds; kinds above 6 have none.
  static int64_t RootBytes(uint32_t kind, uint32_t count, const uint8_t* roots, uint32_t available);

  uint32_t GetDataSize() const override { return 8 + static_cast<uint32_t>(roots_.size()); }
  void Dump(const DgnLineWriter& write) override;
  DgnAttribute* Clone(DgnAttributeList* list) const override;

  uint16_t GetAppId() const { return app_id_; }
  uint16_t GetAppValue() const { return app_value_; }
  uint16_t GetFlagsWord() const { return dlflags_; }
  uint16_t GetRootCount() const { return root_count_; }
  uint32_t GetRootKind() const { return (dlflags_ >> 10) & 0xF; }
  const std::vector<uint8_t>& GetRoots() const { return roots_; }
  // The first root of an element-id linkage (kind 0), or 0.
  uint64_t GetFirstElementId() const;

 protected:
  void WriteData(uint8_t* data) const override;

 private:
  uint16_t app_id_, app_value_, dlflags_, root_count_;
  std::vector<uint8_t> roots_;
};

}  // namespace dgn
