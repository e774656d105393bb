// Face tessellation records from writer-made streams: the fields of each file version, the strip-code
// rewrite, the parameter list forms, the loader's copy and the strip check against the arrays.
#include <gtest/gtest.h>

#include <functional>

#include "archive_context.h"
#include "archive_writer.h"
#include "face_record_writer.h"
#include "face_tessellation.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;
using testing::Face;
using testing::FaceRecord;
using testing::Array;

// Writes a Face as a record of a chosen file version, reads it back and compares what arrives.
// ReadRecord returns the object as deserialised, with the version supplied by a context that has
// to be registered before Serialize runs. Its end-of-stream check is what exposes a field read or
// skipped at the wrong version, since bytes would be left over. Read passes that object through
// the copy constructor, which drops the strip codes, so tests that look at the codes call
// ReadRecord instead.
std::unique_ptr<uoFaceTessellation_c> ReadRecord(int32_t v, const Face& f) {
  ArchiveWriter w;
  FaceRecord(w, v, f);
  ArchiveReader ar(w.bytes());
  suArchiveContext_c context(&ar);
  context.SetFileVersion(v);
  context.Register();
  auto face = std::make_unique<uoFaceTessellation_c>();
  face->Serialize(ar);
  EXPECT_TRUE(ar.AtEnd()) << ar.Remaining() << " bytes left at version " << v;
  return face;
}

// The loader's copy of the record read.
uoFaceTessellation_c Read(int32_t v, const Face& f) { return uoFaceTessellation_c(*ReadRecord(v, f)); }

TEST(FaceTessellation, EveryVersionGateKeepsTheStreamInStep) {
  // Neighbours such as 989 and 990 or 3195 and 3196 sit on both sides of a change in the layout,
  // so keep such pairs together when editing the list.
  for (int32_t v : {700, 800, 989, 990, 1300, 1700, 2000, 2500, 3000, 3195, 3196, 6000}) {
    const uoFaceTessellation_c face = Read(v, Face{});
    EXPECT_EQ(face.StripCount(), 1) << v;
    EXPECT_EQ(face.wordB_, 2) << v;
    // From 6000 on the value is not taken from the record and stays 0.
    EXPECT_EQ(face.faceDouble_, v < 6000 ? 3.5 : 0) << v;
    EXPECT_EQ(face.flag1182_, 1) << v;
    EXPECT_TRUE(face.StripsFit()) << v;
  }
}

TEST(FaceTessellation, StripCodesAreRewrittenWhileTheyStartWithTheKnownCodes) {
  auto codesAfter = [](int32_t v, std::vector<int32_t> codes, std::vector<int32_t> lengths) {
    Face f;
    f.lengths = {2, 2};
    f.codes = codes;
    f.codeLengths = lengths;
    const auto face = ReadRecord(v, f);
    const int32_t* p = face->stripCodes_.as<int32_t>();
    return std::make_pair(std::vector<int32_t>(p, p + face->stripCodes_.count()), face->codesPresent_);
  };
  // The code lengths cut the codes into runs, here {2024, 5, 6} and {2016, 7}. Only the first code
  // of a run is rewritten, 2024 to 1 and 2016 to 0.
  EXPECT_EQ(codesAfter(3000, {2024, 5, 6, 2016, 7}, {3, 2}).first, (std::vector<int32_t>{1, 5, 6, 0, 7}));
  // The first run starts with 7, which is not a known code, so the rewrite ends there and the
  // later 2016 stays as well.
  EXPECT_EQ(codesAfter(3000, {7, 5, 6, 2016, 7}, {3, 2}).first, (std::vector<int32_t>{7, 5, 6, 2016, 7}));
  // A code length that leads past the codes stops the rewrite there.
  EXPECT_EQ(codesAfter(3000, {2024, 5}, {9, 1}).first, (std::vector<int32_t>{1, 5}));
  // Without code lengths there are no runs to walk: the codes stay as stored and are not marked
  // present.
  const auto noLengths = codesAfter(990, {2024}, {});
  EXPECT_EQ(noLengths.first, std::vector<int32_t>{2024});
  EXPECT_FALSE(noLengths.second);
}

TEST(FaceTessellation, ArrayCParameterListsAndTheCopy) {
  Face c;
  // 0x100 is not zero but its low byte is, which tells a test for nonzero from a cut to one byte:
  // version 1700 gives 1, version 1750 gives 0.
  c.arrayC = {0x100, 0, 0, 0};
  for (auto [v, first] : {std::pair{1700, 1}, std::pair{1750, 0}})
    EXPECT_EQ(*ReadRecord(v, c)->arrayC_.as<uint8_t>(), first) << v;

  EXPECT_FALSE(Read(700, Face{}).listPresent_);
  const uoFaceTessellation_c old = Read(800, Face{});
  EXPECT_TRUE(old.listPresent_);
  EXPECT_EQ(old.parameters_.as<ParameterEntry>()[0].value, 2.5);
  Face listed;
  listed.parameters = 2;
  const uoFaceTessellation_c copy = Read(3000, listed);
  ASSERT_EQ(copy.parameters_.count(), 2);
  EXPECT_EQ(copy.parameters_.as<ParameterEntry>()[1].value, 1.5);
  EXPECT_EQ(copy.parameters_.as<ParameterEntry>()[1].kind, 0);
  // The copy keeps strips, vertices and normals, not the strip codes.
  Face coded;
  // The record needs codes of its own, or the null pointer checked at the end would prove nothing
  // about the copy.
  coded.codes = {2024};
  coded.codeLengths = {1};
  const uoFaceTessellation_c taken = Read(3000, coded);
  EXPECT_EQ(taken.Vertices()[11], 0.5f);
  EXPECT_EQ(taken.Normals()[0], 0.5f);
  EXPECT_EQ(taken.stripCodes_.get(), nullptr);
}

TEST(FaceTessellation, StripsClaimingMoreVerticesThanTheArraysHoldDoNotFit) {
  struct Case {
    const char* what;
    std::vector<int32_t> lengths;
    size_t floats;
    bool fits;
  };
  // Three floats make a vertex, so 12 floats hold four. Lengths {2, 3} need five. Lengths {5, -1}
  // also add up to four, so a check of the sum alone would accept them; each length has to be
  // looked at.
  for (const Case& c : {Case{"exact", {2, 2}, 12, true}, Case{"one vertex short", {2, 3}, 12, false},
                        Case{"a negative length", {5, -1}, 12, false}, Case{"no strips", {}, 0, true}}) {
    Face f;
    f.lengths = c.lengths;
    f.vertices.assign(c.floats, 1.0f);
    EXPECT_EQ(Read(3000, f).StripsFit(), c.fits) << c.what;
  }
}

}  // namespace
}  // namespace lumen::solidworks
