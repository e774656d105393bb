#include "archive_containers.h"

#include <algorithm>
#include <cstring>

namespace lumen::solidworks {

namespace {

void ReadReferences(ArchiveReader& ar, uint32_t count, std::vector<ArchiveObject*>* out) {
  // Each reference takes at least its two tag bytes.
  ar.RequireElements(count, 2);
  out->reserve(count);
  for (uint32_t i = 0; i < count; ++i) out->push_back(ar.ReadObject());
}

}  // namespace

const ArchiveClass CObArray::kClass{"CObArray", nullptr, &CreateArchiveObject<CObArray>, 0};
const ArchiveClass CObList::kClass{"CObList", nullptr, &CreateArchiveObject<CObList>, 0};
const ArchiveClass suObArray::kClass{"suObArray", &CObArray::kClass, &CreateArchiveObject<suObArray>, 1};
const ArchiveClass CDWordArray::kClass{"CDWordArray", nullptr, &CreateArchiveObject<CDWordArray>, 0};
const ArchiveClass CByteArray::kClass{"CByteArray", nullptr, &CreateArchiveObject<CByteArray>, 0};

void CObArray::Serialize(ArchiveReader& ar) { ReadReferences(ar, ar.ReadCount(), &elements_); }

int CObArray::AddUnique(ArchiveObject* object) {
  auto found = std::find(elements_.begin(), elements_.end(), object);
  if (found != elements_.end()) return static_cast<int>(found - elements_.begin());
  elements_.push_back(object);
  return static_cast<int>(elements_.size() - 1);
}

void CDWordArray::Serialize(ArchiveReader& ar) { elements_ = ReadDwordList(ar); }

void CByteArray::Serialize(ArchiveReader& ar) {
  const auto bytes = ar.ReadBytes(ar.ReadCount());
  elements_.assign(bytes.begin(), bytes.end());
}

std::vector<uint32_t> ReadDwordList(ArchiveReader& ar) {
  const uint32_t count = ar.ReadCount();
  ar.RequireElements(count, 4);
  std::vector<uint32_t> list(count);
  for (auto& value : list) value = ar.ReadDword();
  return list;
}

std::unique_ptr<suObArray> ReadObArrayMember(ArchiveReader& ar) {
  if (ar.ReadLong() == 0) return nullptr;
  auto array = std::make_unique<suObArray>();
  ReadReferences(ar, ar.ReadCount(), &array->elements_);
  return array;
}

DynArray ReadDynArray(ArchiveReader& ar) {
  const int32_t elementSize = ar.ReadLong();
  if (elementSize == 0) return DynArray();
  const int32_t growBy = ar.ReadLong();
  const int32_t kind = ar.ReadLong();
  const int32_t count = ar.ReadLong();
  if (elementSize < 0 || elementSize > kDynArrayMaxElementSize || growBy < 0 || growBy > INT16_MAX ||
      (kind != 1 && kind != 2) || count < 0)
    ar.Fail(ArchiveErrorKind::kGeneric, "dynamic array of element size " + std::to_string(elementSize) + ", grow-by " +
                                            std::to_string(growBy) + ", kind " + std::to_string(kind) + ", count " +
                                            std::to_string(count));
  ar.RequireElements(static_cast<uint32_t>(count), static_cast<uint32_t>(elementSize));
  DynArray array(suDynArrayAllocSpecial(count, growBy, kind, elementSize));
  if (!array.get()) ar.Fail(ArchiveErrorKind::kGeneric, "no memory for " + std::to_string(count) + " elements");
  const auto bytes = ar.ReadBytes(uint64_t(count) * elementSize);
  if (!bytes.empty()) std::memcpy(array.get(), bytes.data(), bytes.size());
  return array;
}

}  // namespace lumen::solidworks
