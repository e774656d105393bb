// Display-item buckets from writer-made streams: the 2D flag of nested buckets, the sets and fields
// each file version stores, groups against the word map, the trailing sections, and counts the stream
// cannot hold.
#include <gtest/gtest.h>

#include <functional>

#include "archive_context.h"
#include "archive_writer.h"
#include "display_item_bucket.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;

// One polyline record of `points` points with `coordinates` floats each, as version `v` stores it.
ArchiveWriter& Polyline(ArchiveWriter& w, int32_t v, int points, int coordinates, int32_t kind = 4, int pairs = 0) {
  // The point count comes last of the four words; the 5 in front is what valueA holds from version
  // 1646 on.
  w.Long(5).Long(6).Long(7).Long(points);
  // The floats run 1, 2, 3 and so on across the points, so one value tells how many a point took:
  // the second point starts at 3 with two coordinates and at 4 with three.
  for (int i = 0; i < points * coordinates; ++i) w.Float(float(i + 1));
  if (v >= 761) w.Byte(0);
  if (v >= 916) {
    w.Long(kind);
    // Other kinds, such as the default 4, store no pair count, and the pairs argument then has no
    // effect.
    if (kind >= 1 && kind <= 3) {
      w.Long(pairs);
      for (int i = 0; i < pairs; ++i) w.Long(i).Long(i + 1);
    }
  }
  // The words from here on differ from one another, so a reader that misses a limit gets a
  // neighbour's value: valueG must be 11 and valueH 12.
  if (v >= 2079) w.Long(8);
  if (v >= 2102) w.Long(9);
  if (v >= 2749) w.Long(10);
  if (v >= 2771) w.Long(11);
  if (v >= 6000) w.Long(12);
  return w;
}

// The fields of a bucket at `v` up to its sets, with `twoD` when the version stores the flag.
ArchiveWriter& BucketStart(ArchiveWriter& w, int32_t v, int32_t twoD) {
  w.Doubles({0, 0, 1}).Long(1).Long(2).Double(1.0).Long(25);
  // Below 1181 twoD is not written, so the caller's value is lost and the enclosing flag decides.
  if (v >= 1181) {
    w.Long(twoD);
    if (twoD) w.Transform({}, 0, 0, 0, 1);
  }
  return w;
}

// Set counts after set 1 (given by the caller), groups, item lists and the trailing fields.
ArchiveWriter& BucketRest(ArchiveWriter& w, int32_t v) {
  // The comparisons add 0 or 1 each: 6 sets at 900, 7 at 1858, 9 at 1876, 10 at 2033 and 12 at
  // 6000.
  const int sets = 6 + (v >= 1858) + (v >= 1876) * 2 + (v >= 2033) + (v >= 6000) * 2;
  for (int i = 0; i < sets; ++i) w.Long(0);
  if (v < 2650) w.Long(0);
  if (v >= 596) w.Count(0);
  if (v >= 1216) w.Count(0);
  // Between 1236 and 2649 no map entries follow this word, yet the version test expects one entry
  // in wordMap_ there.
  if (v >= 1236) w.Long(1);
  if (v >= 2650) w.Count(1).Word(3).String("three");
  // Four trailing words from 2771, five from 6000 and six from 7000.
  if (v >= 2771)
    for (int i = 0; i < 4 + (v >= 6000) + (v >= 7000); ++i) w.Long(0);
  return w;
}

// Reads one bucket with the enclosing flag set beforehand and requires the same flag afterwards,
// since a bucket's own flag may apply only while it is read. The bucket is a local, so check must
// not keep the reference.
void ReadBucket(int32_t v, const ArchiveWriter& w, int32_t outerTwoD, const std::function<void(const gcBucket_c&)>& check) {
  ArchiveReader ar(w.bytes());
  suArchiveContext_c context(&ar);
  context.SetFileVersion(v);
  context.SetTwoDimensional(outerTwoD);
  context.Register();
  gcBucket_c bucket;
  bucket.Serialize(ar);
  EXPECT_TRUE(ar.AtEnd()) << ar.Remaining() << " bytes left at version " << v;
  EXPECT_EQ(context.TwoDimensional(), outerTwoD);
  check(bucket);
}

TEST(DisplayItemBucket, PolylinesTakeTheTwoDFlagOfTheirBucketOrTheEnclosingOne) {
  struct Case {
    int32_t version, outer, flag, coordinates;
  };
  // At 3000 the stored flag wins over the enclosing one in both directions. 1180 is one below the
  // first version that stores it, so there the enclosing flag gives the coordinates.
  for (const Case& c : {Case{3000, 0, 1, 2}, Case{3000, 1, 0, 3}, Case{1180, 1, 0, 2}, Case{1180, 0, 0, 3}}) {
    ArchiveWriter w;
    BucketStart(w, c.version, c.flag).Long(1);
    Polyline(w, c.version, 3, c.coordinates);
    BucketRest(w, c.version);
    ReadBucket(c.version, w, c.outer, [&](const gcBucket_c& bucket) {
      ASSERT_EQ(bucket.Set(1).size(), 1u);
      const gcBucketPolyline_c& line = bucket.Set(1)[0];
      ASSERT_EQ(line.PointCount(), 3);
      EXPECT_EQ(line.Point(1).x, c.coordinates == 2 ? 3.0 : 4.0) << c.version;
      EXPECT_EQ(line.Point(2).z, c.coordinates == 2 ? 0.0 : 9.0) << c.version;
    });
  }
}

TEST(DisplayItemBucket, FieldsAndSetsByVersion) {
  // Pairs such as 1857 and 1858 stand on the two sides of a limit, where a wrong comparison would
  // show.
  for (int32_t v : {900, 1857, 1858, 2649, 2650, 2770, 2771, 5999, 6000, 7000}) {
    ArchiveWriter w;
    BucketStart(w, v, 0).Long(1);
    Polyline(w, v, 1, 3, 2, 3);
    BucketRest(w, v);
    ReadBucket(v, w, 0, [&](const gcBucket_c& bucket) {
      const gcBucketPolyline_c& line = bucket.Set(1)[0];
      // The 5 is in the stream at the old versions too; below 1646 it is read but valueA stays -1.
      EXPECT_EQ(line.valueA, v < 1646 ? -1 : 5) << v;
      EXPECT_EQ(line.valueG, v >= 2771 ? 11 : -1) << v;
      EXPECT_EQ(line.valueH, v >= 6000 ? 12 : 0) << v;
      EXPECT_EQ(line.pairs.count(), v >= 916 ? 3 : 0) << v;
      EXPECT_EQ(bucket.wordMap_.size(), v >= 1236 ? 1u : 0u) << v;
    });
  }
}

TEST(DisplayItemBucket, GroupsBeforeVersion2650AndTrailingSectionsFrom2771) {
  ArchiveWriter groups;
  BucketStart(groups, 1862, 0);
  for (int i = 0; i < 8; ++i) groups.Long(0);  // sets 1 to 8 (set 2 from 1858; 9 and 10 from 1876)
  // The first 1 counts the groups, the last 1 the polylines of that group. The polyline belongs to
  // the group alone, so set 1 stays empty.
  groups.Long(1).Long(1).Long(2).Long(3).Long(4).Long(5).Long(99).Long(1);
  Polyline(groups, 1862, 2, 3);
  groups.Count(0).Count(0).Long(0);
  ReadBucket(1862, groups, 0, [](const gcBucket_c& bucket) {
    ASSERT_EQ(bucket.groups_.size(), 1u);
    EXPECT_EQ(bucket.groups_[0].polylines[0].PointCount(), 2);
    EXPECT_TRUE(bucket.Set(1).empty());
  });

  ArchiveWriter trailing;
  BucketStart(trailing, 3000, 0);
  // Version 3000 has set 1 and ten more, and no group count after them.
  for (int i = 0; i < 11; ++i) trailing.Long(0);
  trailing.Count(0).Count(0).Long(0).Count(0);
  // Of the four trailing sections the second has one entry, a null object followed by one
  // polyline; that polyline must not turn up in a set.
  trailing.Long(0).Long(1).Null().Long(1);
  Polyline(trailing, 3000, 2, 3);
  trailing.Long(0).Long(0);
  ReadBucket(3000, trailing, 0, [](const gcBucket_c& bucket) {
    for (int set = 1; set <= gcBucket_c::kSetCount; ++set) EXPECT_TRUE(bucket.Set(set).empty()) << set;
  });
}

TEST(DisplayItemBucket, CountsTheStreamCannotHoldFailIt) {
  for (int32_t points : {0x7FFFFFFF, -1}) {
    ArchiveWriter w;
    // The stored flag is 1 so that the context's flag has changed by the time the points fail.
    // With 0 the last check would pass even if nothing put the flag back.
    BucketStart(w, 3000, 1).Long(1).Long(5).Long(6).Long(7).Long(points).Float(1);
    ArchiveReader ar(w.bytes());
    suArchiveContext_c context(&ar);
    context.SetFileVersion(3000);
    context.Register();
    gcBucket_c bucket;
    EXPECT_THROW(bucket.Serialize(ar), ArchiveError) << points;
    EXPECT_EQ(context.TwoDimensional(), 0) << "the flag of the enclosing bucket is back after a failure";
  }
}

}  // namespace
}  // namespace lumen::solidworks
