// Exact faces and edges read from writer-made streams: byte counts, kinds, base members first and
// edge lists that hold objects of any class.
#include <gtest/gtest.h>

#include "analytic_data.h"
#include "archive_writer.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;

// Writes exact faces and edges by hand, reads them back through ArchiveReader and checks the
// members that would come out wrong if a field were missing or out of order. Box supplies the ten
// doubles an edge stores between its two words; the last of them, 2, is read as the radius. Runs
// of distinct values show which stored double reached which member, and AtEnd shows that the byte
// count agrees as well.
ArchiveWriter& Box(ArchiveWriter& w) { return w.Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 2}); }

TEST(AnalyticData, EachClassReadsItsStoredFormAndAnswersItsKind) {
  struct Case {
    const char* cls;
    int doublesAfterList;  // faces: the doubles after the empty edge list
    int kind;
  } const faces[] = {{"gcFCPlane_c", 6, 0},  {"gcFCCylinder_c", 8, 1}, {"gcFCCone_c", 8, 2},
                     {"gcFCSphere_c", 4, 3}, {"gcFCTorus_c", 8, 4},    {"gcFCAnalyticData_c", 0, 5}};
  for (const Case& c : faces) {
    ArchiveWriter w;
    w.Object(c.cls);
    w.Count(0);
    for (int i = 0; i < c.doublesAfterList; ++i) w.Double(i + 1);
    // No archive context is registered here. FileVersionOf throws without one, so these classes
    // have to read without asking for the file version.
    ArchiveReader ar(w.bytes());
    const auto* face = ar.ReadObjectOf<gcFCAnalyticData_c>();
    ASSERT_NE(face, nullptr) << c.cls;
    EXPECT_EQ(face->Kind(), c.kind) << c.cls;
    EXPECT_TRUE(face->edges_.elements_.empty()) << c.cls;
    EXPECT_TRUE(ar.AtEnd()) << c.cls << ": " << ar.Remaining() << " bytes left";
  }
  // Edges: two points, a word, a box (ten doubles), a word, then each class's own doubles.
  const Case edges[] = {{"gcFCLine_c", 6, 0}, {"gcFCCircle_c", 7, 1}, {"gcFCEllipse_c", 11, 2}, {"gcFCEdgeData_c", 0, 3}};
  for (const Case& c : edges) {
    ArchiveWriter w;
    w.Object(c.cls);
    w.Doubles({1, 2, 3, 4, 5, 6}).Long(7);
    Box(w).Long(8);
    // For an edge, doublesAfterList counts what follows the second word: 6 for a line, none for
    // gcFCEdgeData_c.
    for (int i = 0; i < c.doublesAfterList; ++i) w.Double(10 + i);
    ArchiveReader ar(w.bytes());
    const auto* edge = ar.ReadObjectOf<gcFCEdgeData_c>();
    ASSERT_NE(edge, nullptr) << c.cls;
    EXPECT_EQ(edge->Kind(), c.kind) << c.cls;
    // The 6 is the last of the two points' doubles, and the words 7 and 8 stand on either side of
    // the box, so a point or box of the wrong length shows up in one of these checks.
    EXPECT_EQ(edge->second_.z, 6) << c.cls;
    EXPECT_EQ(edge->word1_, 7) << c.cls;
    EXPECT_EQ(edge->box_.radius, 2) << c.cls;
    EXPECT_EQ(edge->word2_, 8) << c.cls;
    EXPECT_TRUE(ar.AtEnd()) << c.cls << ": " << ar.Remaining() << " bytes left";
  }
}

TEST(AnalyticData, TorusReadsTheSphereFirstAndEllipseItsOwnOrder) {
  ArchiveWriter w;
  w.Object("gcFCTorus_c");
  // 1 to 4 belong to the sphere part and 5 to 8 to the torus itself. A reader that took the
  // torus's own fields first would leave 7 in centre_.z instead of 3.
  w.Count(0).Doubles({1, 2, 3, 4}).Doubles({5, 6, 7, 8});
  w.Object("gcFCEllipse_c");
  w.Doubles({0, 0, 0, 0, 0, 0}).Long(0);
  // The eleven doubles fall as centre 1 to 3, the two values 4 and 5, the first vector 6 to 8 and
  // the second 9 to 11.
  Box(w).Long(0).Doubles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  ArchiveReader ar(w.bytes());
  const auto* torus = ar.ReadObjectOf<gcFCTorus_c>();
  EXPECT_EQ(torus->centre_.z, 3);
  EXPECT_EQ(torus->value_, 4);
  EXPECT_EQ(torus->vector_.x, 5);
  EXPECT_EQ(torus->secondValue_, 8);
  const auto* ellipse = ar.ReadObjectOf<gcFCEllipse_c>();
  EXPECT_EQ(ellipse->centre_.z, 3);
  EXPECT_EQ(ellipse->value1_, 4);
  EXPECT_EQ(ellipse->value2_, 5);
  EXPECT_EQ(ellipse->vector1_.x, 6);
  EXPECT_EQ(ellipse->vector2_.z, 11);
  EXPECT_TRUE(ar.AtEnd());
}

TEST(AnalyticData, EdgeListsKeepWhatTheyHoldAndRefuseWhatCannotFit) {
  ArchiveWriter w;
  w.Object("gcFCPlane_c");
  w.Count(3);
  // The index is kept so that the third list element can refer back to this line.
  const uint32_t line = w.Object("gcFCLine_c");
  w.Doubles({0, 0, 0, 1, 0, 0}).Long(0);
  Box(w).Long(0).Doubles({0, 0, 0, 1, 0, 0});
  // A byte array is no edge, yet it has to keep its place in the list and its own class.
  w.Object("CByteArray", 0);
  w.Count(2).Byte(9).Byte(8);
  w.Reference(line);
  // The plane's own doubles come after the whole list, so vector_.z is 1 only if the three
  // elements took exactly their bytes.
  w.Doubles({0, 0, 0, 0, 0, 1});
  {
    ArchiveReader ar(w.bytes());
    const auto* plane = ar.ReadObjectOf<gcFCPlane_c>();
    const auto& edges = plane->edges_.elements_;
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[0]->Class(), &gcFCLine_c::kClass);
    EXPECT_EQ(edges[1]->Class(), &CByteArray::kClass);
    EXPECT_EQ(edges[2], edges[0]);
    EXPECT_EQ(plane->vector_.z, 1);
    EXPECT_TRUE(ar.AtEnd());
  }
  // A count larger than the bytes left fails before anything is reserved.
  ArchiveWriter huge;
  huge.Object("gcFCSphere_c");
  huge.Count(0x10000000).Null();
  ArchiveReader ar(huge.bytes());
  EXPECT_THROW(ar.ReadObject(), ArchiveError);
}

}  // namespace
}  // namespace lumen::solidworks
