// The archive reader against hand-assembled bytes (the examples of the format's own description) and
// against the test-side writer: strings, counts, tags, the object table, the archive errors and the
// bounds on counts, sizes and nesting.
#include <gtest/gtest.h>

#include <optional>

#include "archive.h"
#include "archive_containers.h"
#include "archive_context.h"
#include "archive_writer.h"
#include "line_fonts.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;
using Bytes = std::vector<uint8_t>;

// The error the read ends with; none when it ends well.
std::optional<ArchiveErrorKind> ErrorOf(const Bytes& bytes, void (*read)(ArchiveReader&)) {
  ArchiveReader ar(bytes);
  suArchiveContext_c context(&ar);
  context.SetFileVersion(3800);
  context.Register();
  try {
    read(ar);
  } catch (const ArchiveError& e) {
    return e.kind();
  }
  return std::nullopt;
}

TEST(Archive, StringsInTheirThreeLengthFormsAndUtf16) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
  };
  Bytes dwordLength = {0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 'a', 'b', 'c'};
  Bytes byte254 = {0xFE};
  byte254.insert(byte254.end(), 254, 'x');
  const Case cases[] = {
      {"UTF-16 of 3 characters", {0xFF, 0xFE, 0xFF, 0x03, 'O', 0, 0xD8, 0, 0x42, 0x26}, "O\xC3\x98\xE2\x99\x82"},
      {"DWORD length", dwordLength, "abc"},
      {"byte length 254", byte254, std::string(254, 'x')},
      {"code page 1252 bytes", {2, 0xD8, 0xB1}, "\xC3\x98\xC2\xB1"},
      {"empty", {0}, ""},
  };
  for (const Case& c : cases) {
    ArchiveReader ar(c.bytes);
    EXPECT_EQ(ar.ReadString(), c.text) << c.what;
    EXPECT_TRUE(ar.AtEnd()) << c.what;
  }
  // A length past the end is an end-of-file error, before anything is made of it.
  const Bytes cut = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'};
  EXPECT_EQ(ErrorOf(cut, [](ArchiveReader& ar) { ar.ReadString(); }), ArchiveErrorKind::kEndOfFile);
}

TEST(Archive, CountsAndPrimitivesAreLittleEndianWithoutGaps) {
  const Bytes bytes = {0x34, 0x12, 0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 7};
  ArchiveReader ar(bytes);
  EXPECT_EQ(ar.ReadCount(), 0x1234u);
  EXPECT_EQ(ar.ReadCount(), 0x10001u);
  EXPECT_EQ(ar.ReadDouble(), 1.0);
  EXPECT_EQ(ar.ReadByte(), 7);
  EXPECT_EQ(ErrorOf(Bytes{1}, [](ArchiveReader& ar) { ar.ReadWord(); }), ArchiveErrorKind::kEndOfFile);
}

// The big tag: bit 31 set names a class (a new object of it follows), clear an object.
TEST(Archive, LargeTagsNameAClassOrAnObjectByTheirTopBit) {
  ArchiveWriter w;
  // Index 1 the class CDWordArray, 2 its object; 3 the class uiLFConfig_c, 4 and 5 its objects.
  w.Object("CDWordArray", 0);
  w.Count(1).Dword(42);
  w.Object("uiLFConfig_c");
  w.String("HIDDEN").Word(1).Word(0);
  w.Object("uiLFConfig_c");
  w.String("CENTER").Word(2).Word(0);
  w.Word(0x7FFF).Dword(0x80000003);  // a new object of the class at index 3: object 6
  w.String("PHANTOM").Word(3).Word(0);
  w.Word(0x7FFF).Dword(5);            // object 5 again
  w.Word(0x7FFF).Dword(0x80000005);   // index 5 is an object, not a class
  ArchiveReader ar(w.bytes());
  suArchiveContext_c context(&ar);
  context.SetFileVersion(3800);
  context.Register();
  auto* dwords = static_cast<CDWordArray*>(ar.ReadObject());
  EXPECT_EQ(dwords->elements_, std::vector<uint32_t>{42});
  ar.ReadObject();
  auto* centre = ar.ReadObjectOf<uiLFConfig_c>();
  auto* phantom = ar.ReadObjectOf<uiLFConfig_c>();
  EXPECT_EQ(phantom->typeName_, "PHANTOM");
  EXPECT_EQ(ar.ReadObject(), centre);
  EXPECT_THROW(ar.ReadObject(), ArchiveError);
}

TEST(Archive, ClassNamesSchemasAndIndexesAreChecked) {
  struct Case {
    const char* what;
    Bytes bytes;
    ArchiveErrorKind error;
  };
  auto newClass = [](const std::string& name, uint16_t schema) {
    ArchiveWriter w;
    w.Object(name, schema);
    w.Count(0).Count(0).Count(0);
    return w.bytes();
  };
  const Case cases[] = {
      {"a name of 64 characters", newClass(std::string(64, 'a'), 1), ArchiveErrorKind::kBadClass},
      {"a name outside the registry", newClass("moNoSuchClass_c", 1), ArchiveErrorKind::kBadClass},
      {"suObArray of schema 2", newClass("suObArray", 2), ArchiveErrorKind::kBadSchema},
      {"CObArray of schema 1", newClass("CObArray", 1), ArchiveErrorKind::kBadSchema},
      {"an object index past the table", {0x05, 0x00}, ArchiveErrorKind::kBadIndex},
      {"class index 0", {0x00, 0x80}, ArchiveErrorKind::kBadIndex},
      {"a class index past the table", {0x09, 0x80}, ArchiveErrorKind::kBadIndex},
      {"a reference cut short", {0xFF, 0x7F, 0x01}, ArchiveErrorKind::kEndOfFile},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf(c.bytes, [](ArchiveReader& ar) { ar.ReadObject(); }), c.error) << c.what;

  // Any schema is taken for the other classes; a required class must match.
  EXPECT_EQ(ErrorOf(newClass("uiLFConfig_c", 7), [](ArchiveReader& ar) { ar.ReadObject(); }), std::nullopt);
  ArchiveWriter lf;
  lf.Object("uiLFConfig_c", 7);
  lf.String("X").Word(0).Word(0);
  EXPECT_EQ(ErrorOf(lf.bytes(), [](ArchiveReader& ar) { ar.ReadObjectOf<uiLineFontMgr_c>(); }), ArchiveErrorKind::kBadClass);
  EXPECT_EQ(ErrorOf(lf.bytes(), [](ArchiveReader& ar) { ar.ReadObjectOf<uiLFConfig_c>(); }), std::nullopt);
}

TEST(Archive, ObjectsTakeTheirIndexBeforeTheirFields) {
  // An suObArray whose one element is the array itself, and an array of two nulls.
  ArchiveWriter w;
  const uint32_t self = w.Object("suObArray", 1);
  w.Count(2).Reference(self).Null();
  ArchiveReader ar(w.bytes());
  auto* array = ar.ReadObjectOf<suObArray>();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->elements_, (std::vector<ArchiveObject*>{array, nullptr}));
  EXPECT_TRUE(array->IsKindOf(&CObArray::kClass));
  EXPECT_EQ(array->AddUnique(array), 0);
  EXPECT_EQ(array->AddUnique(nullptr), 1);
}

TEST(Archive, NestingIsBounded) {
  // suObArrays each holding a new one, deeper than the reader goes.
  ArchiveWriter w;
  for (int i = 0; i <= ArchiveReader::kMaxNesting; ++i) {
    w.Object("suObArray", 1);
    w.Count(1);
  }
  w.Null();
  ArchiveReader ar(w.bytes());
  try {
    ar.ReadObject();
    FAIL() << "read objects nested " << ArchiveReader::kMaxNesting + 1 << " deep";
  } catch (const ArchiveError& e) {
    EXPECT_NE(std::string(e.what()).find("nested"), std::string::npos) << e.what();
  }
}

TEST(Archive, DynamicArrayRecordsAreCheckedAgainstTheBytesLeft) {
  ArchiveWriter none;
  none.DynArray(0, 0, 0, 0, nullptr).Byte(9);
  ArchiveReader ar(none.bytes());
  EXPECT_EQ(ReadDynArray(ar).get(), nullptr);
  EXPECT_EQ(ar.Offset(), 4u);

  const double values[] = {1.5, -2.5};
  ArchiveWriter two;
  two.DynArray(8, 10, 2, 2, values);
  ArchiveReader ok(two.bytes());
  DynArray array = ReadDynArray(ok);
  ASSERT_EQ(array.count(), 2);
  EXPECT_EQ(array.as<double>()[1], -2.5);

  struct Case {
    const char* what;
    int32_t size, growBy, kind, count;
    ArchiveErrorKind error;
  };
  const Case cases[] = {
      {"more elements than bytes", 8, 10, 1, 3, ArchiveErrorKind::kEndOfFile},
      {"a count whose bytes overflow", 32767, 10, 1, 0x7FFFFFFF, ArchiveErrorKind::kEndOfFile},
      {"an element size above 32767", 40000, 10, 1, 0, ArchiveErrorKind::kGeneric},
      {"a negative element size", -8, 10, 1, 0, ArchiveErrorKind::kGeneric},
      {"a growth kind of 3", 8, 10, 3, 1, ArchiveErrorKind::kGeneric},
      {"a negative count", 8, 10, 1, -1, ArchiveErrorKind::kGeneric},
  };
  for (const Case& c : cases) {
    ArchiveWriter w;
    w.Long(c.size).Long(c.growBy).Long(c.kind).Long(c.count).Raw(Bytes(16, 0));
    ArchiveReader bad(w.bytes());
    try {
      ReadDynArray(bad);
      ADD_FAILURE() << c.what;
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.kind(), c.error) << c.what << ": " << e.what();
    }
  }
}

TEST(Archive, ContextsGiveTheFileVersionAndZeroReadsAs3800) {
  const Bytes none;
  ArchiveReader ar(none);
  EXPECT_THROW(FileVersionOf(ar), ArchiveError);
  {
    suArchiveContext_c context(&ar);
    context.Register();
    EXPECT_EQ(FileVersionOf(ar), 3800);
    context.SetFileVersion(628);
    EXPECT_EQ(FileVersionOf(ar), 628);
  }
  EXPECT_EQ(suArchiveContext_c::Lookup(&ar), nullptr);
}

}  // namespace
}  // namespace lumen::solidworks
