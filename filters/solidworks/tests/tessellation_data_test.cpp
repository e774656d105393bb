// Shaded records and lights from writer-made streams at the file versions where their stored forms
// change: the defaults of fields a version does not store, shared part tessellations, the old
// component form and the old light parameters.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "archive_context.h"
#include "archive_writer.h"
#include "read_at.h"
#include "lights.h"
#include "tessellation_data.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;
using testing::ReadAt;

TEST(TessellationData, BodiesAndPartsTakeTheDefaultsOfWhatTheirVersionDoesNotStore) {
  ArchiveWriter body;
  body.Object("uoTempBodyTessData_c");
  body.Count(0).Long(7);  // version 2000: only the first int32
  ReadAt(2000, body, [](ArchiveReader& ar) {
    const auto* read = ar.ReadObjectOf<uoTempBodyTessData_c>();
    EXPECT_EQ(read->value1_, 7);
    EXPECT_EQ(read->value2_, -1);
    EXPECT_EQ(read->value3_, 0);
    EXPECT_EQ(read->visual_, nullptr);
  });

  // Files of version 6000 and 7000: two more int32, then the body's properties where its colour was
  // (the form of the corpus parts' bodies).
  ArchiveWriter later;
  later.Object("uoTempBodyTessData_c");
  later.Count(0).Long(1).Long(-1).Long(0).Long(1).Long(-1);
  later.Object("uoBodyPropInfo_c");
  later.Word(0);
  for (int32_t value : {1, 6, 0, 1, 0, 1, -1}) later.Long(value);
  ReadAt(6000, later, [](ArchiveReader& ar) {
    const auto* read = ar.ReadObjectOf<uoTempBodyTessData_c>();
    EXPECT_EQ(read->value5_, -1);
    ASSERT_NE(read->properties_, nullptr);
    EXPECT_TRUE(read->properties_->IsKindOf(&uoBodyPropInfo_c::kClass));
    EXPECT_EQ(read->visual_, nullptr);
  });

  ArchiveWriter old;
  old.Object("uoTempPartTessData_c");
  old.Count(0).Null();  // version 1200: the colour, no time, no lists
  ReadAt(1200, old, [](ArchiveReader& ar) {
    const auto* part = ar.ReadObjectOf<uoTempPartTessData_c>();
    const std::time_t time = static_cast<std::time_t>(part->time_);
    const std::tm* local = std::localtime(&time);
    EXPECT_EQ(local->tm_year, 90);
    EXPECT_EQ(local->tm_yday, 0);
    EXPECT_EQ(local->tm_hour, 0);
    EXPECT_TRUE(part->firstList_.empty());
    EXPECT_EQ(part->flag_, 0);
  });

  struct Case {
    int32_t k;
    size_t listed;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 2}}) {
    ArchiveWriter w;
    w.Object("uoTempPartTessData_c");
    w.Count(0).Null().Dword(12345).Long(c.k);
    for (int32_t i = 0; i < 2 * c.k; ++i) w.Long(i);
    ReadAt(3000, w, [&](ArchiveReader& ar) {
      const auto* part = ar.ReadObjectOf<uoTempPartTessData_c>();
      EXPECT_EQ(part->time_, 12345);
      EXPECT_EQ(part->firstList_.size(), c.listed);
      EXPECT_EQ(part->secondList_, c.k ? std::vector<int32_t>({2, 3}) : std::vector<int32_t>{});
      EXPECT_EQ(part->flag_, 1);
    });
  }

  // A count of list values the stream cannot hold fails before anything is made.
  ArchiveWriter raised;
  raised.Object("uoTempPartTessData_c");
  raised.Count(0).Null().Dword(0).Long(1 << 28);
  ReadAt(3000, raised, [](ArchiveReader& ar) { EXPECT_THROW(ar.ReadObject(), ArchiveError); });
}

TEST(TessellationData, ShadedRecordsShareTheirPartAndReadTheOldComponentForm) {
  ArchiveWriter w;
  w.Count(2);
  w.Object("uoTempAssemblySHDData_c");
  w.String("Bolt-2").Transform({}, 0.5, 0, 0, 1).Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 1.7}).Null();
  const uint32_t part = w.Object("uoTempPartTessData_c");
  w.Count(0);  // version 900: no colour, time or lists
  w.Object("uoTempSubAssemblySHDData_c");
  w.String("Nut-1").Transform({}, 0, 0, 0, 1).Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 1.7}).Null();
  w.Reference(part);
  ReadAt(900, w, [](ArchiveReader& ar) {
    uoTempAssemblySHDDataArray_c records;
    records.Serialize(ar);
    ASSERT_EQ(records.elements_.size(), 2u);
    const auto* first = static_cast<uoTempAssemblySHDData_c*>(records.elements_[0]);
    const auto* second = static_cast<uoTempAssemblySHDData_c*>(records.elements_[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->component_.name_, "Bolt-2");
    EXPECT_EQ(first->component_.placement_.Translation().x, 0.5);
    EXPECT_EQ(first->part_, second->part_) << "one object for both records";
    EXPECT_FALSE(first->IsSubAssembly());
    EXPECT_TRUE(second->IsSubAssembly());
    EXPECT_TRUE(second->IsKindOf(&uoTempAssemblySHDData_c::kClass));
    EXPECT_EQ(second->value_, -1);
  });
}

// The record of an assembly's own entry as the corpus assemblies store it (versions 6000 and 7000): a
// component whose visual properties have no texture and so no appearance, nor the name and value that
// go with it; the component data's later int32 and strings; a part tessellation without bodies with
// its extra word; eight int32 in the place of the other records and the next one.
TEST(TessellationData, AssemblyRecordsOfVersions6000And7000) {
  for (const int32_t version : {6000, 7000}) {
    ArchiveWriter w;
    w.Object("uoTempAssemblySHDData_c");
    w.String("Whole").Transform({}, 0.5, 0, 0, 1).Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 1.7});
    w.Object("moVisualProperties_c");
    w.Dword(0xC0C0C0).Dword(0).Dword(0xC0C0C0).String("").String("");
    w.Doubles({1, 1, 1, 0.3125, 0, 0}).Long(0);  // no texture
    for (int32_t value : {1, 0, 1, 1, 1}) w.Long(value);
    w.String("").Long(1).Dword(0);                  // material name, last value, no user properties
    w.Long(0).String("").Long(0).Long(1).String("").Long(0).Long(0).Long(-1);
    w.String("Default").Long(0).Dword(153).Dword(0x77A43488).String("").String("").Long(0).Long(0);
    w.Long(6).Double(1000);  // mode 6, then the eight bytes of version 2971
    for (int32_t value : {1, 0, 1, -1, 1, 0}) w.Long(value);
    for (int32_t value : {0, -1, -1, 0}) w.Long(value);
    w.String("").String("").String("Part");
    for (int i = 0; i < (version >= 7000 ? 6 : 3); ++i) w.Long(i == 3 ? 1 : 0);
    w.Object("uoTempPartTessData_c");
    w.Count(0).Null().Word(0).Dword(0x259E8F70).Long(0);
    for (int32_t value : {0, -1, 0, -1, 0, 0, 0, -1, 0}) w.Long(value);
    ReadAt(version, w, [version](ArchiveReader& ar) {
      const auto* record = ar.ReadObjectOf<uoTempAssemblySHDData_c>();
      const moViewerComponentData_c& component = record->component_;
      EXPECT_EQ(component.name_, "Whole") << version;
      ASSERT_NE(component.visual_, nullptr);
      EXPECT_EQ(component.visual_->colour_, 0xC0C0C0u);
      EXPECT_EQ(component.visual_->value3_, 0);
      EXPECT_EQ(component.visual_->value5_, 1);
      EXPECT_EQ(component.visual_->laterValues_[2], -1);
      EXPECT_EQ(component.secondName_, "Default");
      EXPECT_EQ(component.value7_, 0);
      EXPECT_EQ(component.laterNames_[2], "Part");
      ASSERT_NE(record->part_, nullptr);
      EXPECT_TRUE(record->part_->elements_.empty());
      EXPECT_EQ(record->part_->time_, 0x259E8F70);
      EXPECT_EQ(record->laterValues_[6], -1);
    });
    // Cut anywhere, the record is an archive error, never a read past its end.
    for (size_t size = 0; size < w.bytes().size(); ++size) {
      const std::vector<uint8_t> cut(w.bytes().begin(), w.bytes().begin() + static_cast<ptrdiff_t>(size));
      ArchiveReader ar(cut);
      suArchiveContext_c context(&ar);
      context.SetFileVersion(version);
      context.Register();
      EXPECT_THROW(ar.ReadObject(), ArchiveError) << version << " cut at " << size;
    }
  }
}

TEST(TessellationData, ABodyHoldingAnotherClassThanFacesFails) {
  ArchiveWriter w;
  w.Object("uoTempBodyTessData_c");
  w.Count(1);
  w.Object("uoTempBodyTessData_c");
  w.Count(0).Long(0).Long(0).Long(0).Null();
  w.Long(0).Long(0).Long(0).Null();
  ReadAt(3000, w, [](ArchiveReader& ar) {
    try {
      ar.ReadObject();
      ADD_FAILURE() << "a body in a body was taken";
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.kind(), ArchiveErrorKind::kBadClass);
    }
    ar.Skip(ar.Remaining());
  });
}

TEST(Lights, StoredFormsByVersion) {
  // Version 1063: the old form; a spot light takes its position and target from it and reads no more.
  ArchiveWriter old;
  old.Object("moSpotLight_c");
  old.Doubles({0.1, 2, 0.2, 0.3, 4, 5}).Doubles({1, 0, 0}).Doubles({0, 1, 0}).Doubles({7, 8, 9});
  old.Dword(0x00FF00).Long(3).String("spot").Dword(0);  // no second string between 1031 and 1107
  ReadAt(1063, old, [](ArchiveReader& ar) {
    const auto* light = ar.ReadObjectOf<moSpotLight_c>();
    EXPECT_EQ(light->cone_, 2);
    EXPECT_EQ(light->position_.x, 2);
    EXPECT_EQ(light->target_.x, 2);
    EXPECT_EQ(light->target_.y, 2);
    EXPECT_EQ(light->spot_[2], 9);
    EXPECT_EQ(light->spot5_, 5);
    EXPECT_EQ(light->words_[3], 1);
    EXPECT_EQ(light->name_, "spot");
  });

  struct Case {
    int32_t version;
    int strings;       // stored after the words
    bool fourthWord;   // word 4 stored
    const char* name;  // as read
  };
  for (const Case& c : {Case{1100, 1, false, "first"}, Case{1200, 2, true, "first"}, Case{380, 0, false, "UnNamed"}}) {
    ArchiveWriter w;
    w.Object("moAmbientLight_c");
    if (c.version < 1064) {
      w.Doubles({0, 0, 0, 0, 0, 0}).Doubles({0, 0, 0, 0, 0, 0, 0, 0, 0}).Dword(0).Long(1);
    } else {
      w.Doubles({0.3, 0, 0}).Dword(0xFFFFFF).Long(1).Long(2).Long(9);
      if (c.fourthWord) w.Long(5);
    }
    if (c.strings > 0) w.String("first");
    if (c.strings > 1) w.String("second");
    w.Dword(0);
    ReadAt(c.version, w, [&](ArchiveReader& ar) {
      const auto* light = ar.ReadObjectOf<moLight_c>();
      EXPECT_EQ(light->name_, c.name) << c.version;
      EXPECT_EQ(light->words_[2], 0) << "word 3 is read and kept 0";
      EXPECT_EQ(light->words_[3], c.fourthWord ? 5 : 1) << c.version;
    });
  }

  // Version 1086 reads position, target and one double after the base form; 1087 five more.
  for (int32_t version : {1086, 1087}) {
    ArchiveWriter w;
    w.Object("moSpotLight_c");
    w.Doubles({0, 0, 0}).Dword(0).Long(0).Long(0).Long(0).String("s").Dword(0);
    w.Doubles({1, 2, 3, 4, 5, 6, 0.5});
    if (version >= 1087) w.Doubles({0.25, 7, 8, 9, 10});
    ReadAt(version, w, [&](ArchiveReader& ar) {
      const auto* light = ar.ReadObjectOf<moSpotLight_c>();
      EXPECT_EQ(light->target_.z, 6);
      EXPECT_EQ(light->cone_, version >= 1087 ? 10 : 0);
    });
  }
}

}  // namespace
}  // namespace lumen::solidworks
