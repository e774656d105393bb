// The display-item bucket gcBucket_c of a drawing view: eleven sets of projected polylines
// (gcBucketPolyline_c, two or three coordinates a point by the bucket's 2D flag), the old groups
// (gcBucketGroup_c), two display-item lists and the view values, read by the owner of the bucket.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "display_items.h"
#include "dynamic_array.h"
#include "geometry_values.h"
#include "line_fonts.h"

namespace lumen::solidworks {

struct gcBucketPolyline_c {
  int32_t kind = 0;
  DynArray pairs;   // 8-byte entries: two int32
  DynArray points;  // 24-byte entries: x, y, z
  int32_t valueA = 0, valueB = 0, valueC = 0;
  std::unique_ptr<moLineViz_c> lineViz;
  int32_t valueD = 0, valueE = 0, valueF = 0;
  int32_t valueG = -1;
  int32_t valueH = 0;  // of files of version 6000 and later

  void Read(ArchiveReader& ar);
  int PointCount() const { return points.count(); }
  const mgPoint_c& Point(int i) const { return points.as<mgPoint_c>()[i]; }
};

using BucketPolylines = std::vector<gcBucketPolyline_c>;

struct gcBucketGroup_c {
  int32_t values[5] = {};
  BucketPolylines polylines;
  void Read(ArchiveReader& ar);
};

// A count, then WORD keys and their strings; a key read twice keeps the later string.
std::map<uint16_t, std::string> ReadWordToStringMap(ArchiveReader& ar);

class gcBucket_c {
 public:
  static constexpr int kSetCount = 11;

  void Serialize(ArchiveReader& ar);
  // Set 1 to 11.
  const BucketPolylines& Set(int n) const { return sets_[n - 1]; }

  mgVector_c direction_{0, 0, 1};
  int32_t value1_ = 0, value2_ = 0;
  double scale_ = 1.0;
  int32_t value3_ = 25;
  int32_t twoD_ = 0;
  std::unique_ptr<mgXform_c> transform_;
  std::vector<gcBucketGroup_c> groups_;
  suDynList annotations_;
  suDynList secondItems_;
  std::map<uint16_t, void*> wordMap_;

 private:
  void ReadSets(ArchiveReader& ar, int32_t v);
  BucketPolylines sets_[kSetCount];
};

}  // namespace lumen::solidworks
