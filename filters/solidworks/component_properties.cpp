#include "component_properties.h"

#include "archive_containers.h"
#include "archive_context.h"

namespace lumen::solidworks {

void moVisProp_c::Read(ArchiveReader& ar) {
  word = ar.ReadDword();
  valueC = ar.ReadShort();
  valueD = ar.ReadShort();
}

void moEntVisProp_c::Read(ArchiveReader& ar) {
  valueA = ar.ReadShort();
  valueB = ar.ReadShort();
  if (FileVersionOf(ar) >= 1095) flag = ar.ReadByte();
  visibility.Read(ar);
}

const ArchiveClass moComponentProperty::kClass{"moComponentProperty", nullptr, &CreateArchiveObject<moComponentProperty>};

int moComponentProperty::StoredSettings(int32_t v) {
  if (v <= 708) return 9;
  if (v <= 921) return 10;
  if (v <= 1297) return 11;
  if (v <= 1901) return 13;
  if (v <= 2019) return 14;
  return 15;
}

void moComponentProperty::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  for (int i = 0; i < StoredSettings(v); ++i) settings_[i].Serialize(ar);
  if (v >= 1171) visibility_.Read(ar);
  if (v >= 1303) ar.ReadByte();
}

const ArchiveClass moComponentPropertyHolder::kClass{"moComponentPropertyHolder", nullptr,
                                                     &CreateArchiveObject<moComponentPropertyHolder>};

void moComponentPropertyHolder::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  if (v >= 2606) reference_ = ar.ReadObject();
  if (v < 2606 || v >= 2711) name_ = ar.ReadString();
  property_ = ar.ReadObjectOf<moComponentProperty>();
  if (v >= 2139) {
    list_ = ReadDwordList(ar);
  } else if (const int32_t n = ar.ReadLong(); n >= 0) {
    list_.push_back(static_cast<uint32_t>(n));
  }
}

}  // namespace lumen::solidworks
