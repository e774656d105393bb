// The containers of archive streams: the class library's own arrays and lists, suObArray (as an
// object and held by value) and the dynamic-array record.
#pragma once

#include <cstdint>
#include <vector>

#include "archive.h"
#include "dynamic_array.h"

namespace lumen::solidworks {

// Object pointers owned by the stream's object table.
class CObArray : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  // The index of `object` when present, else appended and its new index.
  int AddUnique(ArchiveObject* object);
  // Empties the array; the objects stay with the table that made them.
  void DeleteAll() { elements_.clear(); }
  std::vector<ArchiveObject*> elements_;
};

class CObList : public CObArray {
 public:
  LUMEN_ARCHIVE_CLASS()
};

class suObArray : public CObArray {
 public:
  LUMEN_ARCHIVE_CLASS()
};

class CDWordArray : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  std::vector<uint32_t> elements_;
};

class CByteArray : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  std::vector<uint8_t> elements_;
};

// A DWORD list held by value: a count, then the DWORDs.
std::vector<uint32_t> ReadDwordList(ArchiveReader& ar);

// An suObArray held by value: a presence flag, then the count and the references; null when absent.
// The array itself is the caller's; its elements are the table's.
std::unique_ptr<suObArray> ReadObArrayMember(ArchiveReader& ar);

// A dynamic-array record: element size (0: no array, 4 bytes in all), grow-by, growth kind, count and
// the elements. A record that no array can take (element size above the array limit, a negative
// grow-by or count, a kind other than 1 and 2) and elements past the end of the stream fail the read.
DynArray ReadDynArray(ArchiveReader& ar);

}  // namespace lumen::solidworks
