// The display items of SolidWorks display lists (uoDisplayItem_c): a kind and the kind's fields, read
// by the stored form of each of the 20 kinds at the stream's file version; other kinds are passed over
// by their record size. suDynList<uoDisplayItem_c> is the list of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "geometry_values.h"

namespace lumen::solidworks {

class uoDisplayItem_c {
 public:
  static constexpr int32_t kLastKind = 20;

  void Read(ArchiveReader& ar);
  // The bytes of the item's flat copy in a list, its 8-byte header included (32-bit layout).
  size_t FlatSize() const;

  int32_t kind_ = 0;
  // The kind's fields in stored order, by type: points and vectors, doubles, 32-bit integers, texts
  // (with their stored lengths), the transform of kinds 8, 18 and 19, the 4-byte character values of
  // kinds 7, 15 and 18.
  std::vector<mgVector_c> points_;
  std::vector<double> reals_;
  std::vector<int32_t> integers_;
  std::vector<std::string> texts_;
  std::vector<uint32_t> textLengths_;
  std::unique_ptr<mgXform_c> transform_;
  std::vector<uint32_t> characters_;
  // Kind 4: the line's flag byte; kind 18: 1 from its flag, 4 with a transform; kind 19: 1 with a
  // transform.
  uint32_t flags_ = 0;

 private:
  void ReadKind(ArchiveReader& ar, int32_t v);
  void ReadPoints(ArchiveReader& ar, int count);
  void ReadText(ArchiveReader& ar);
  // A 16-bit weight and a float.
  void ReadWeight(ArchiveReader& ar);
  void ReadCharacters(ArchiveReader& ar, int64_t count);
  void ReadTextItem(ArchiveReader& ar, int32_t v);
  void ReadFont(ArchiveReader& ar, int32_t v);
  void ReadNote(ArchiveReader& ar, int32_t v);
  void ReadSymbol(ArchiveReader& ar, int32_t v);
};

// suDynList<uoDisplayItem_c>: a count, then the items.
class suDynList {
 public:
  void Serialize(ArchiveReader& ar);
  std::vector<uoDisplayItem_c> items_;
};

}  // namespace lumen::solidworks
