// Binary markup files with their element records: a write, read and re-write gives the same bytes;
// a reader of our own in python (struct and zlib, written from the layouts) sees what we wrote;
// hand-made files of older versions load with the right types; damaged files fail with LastError 5;
// saves, purges and imports keep what they must, also when a save is killed half-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/control_state.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_element_record.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

namespace fs = std::filesystem;
using lumen::testing::RunCommand;

// The path ends in a slash because the tests append the script names read_markup.py and
// make_legacy_markup.py straight to it.
const std::string kScripts = std::string(LUMEN_SOURCE_DIR) + "/control/markup/tests/markup_files/";

// The lines "path=value" of the python reader.
std::map<std::string, std::string> Fields(const std::string& output) {
  // Splits at the first '=' of a line, so a value may hold further ones: "0.Text=a=b" gives path
  // "0.Text" and value "a=b". Lines without '=' are passed over, and a path printed twice keeps
  // its last value.
  std::map<std::string, std::string> fields;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

// Imports the very modules the scripts use, so an interpreter that lacks zlib or struct counts as
// missing too and the tests that need it are skipped instead of failing.
bool HavePython() { return RunCommand({"/usr/bin/python3", "-c", "import zlib, struct"}).status == 0; }

// Month, day, hour and minute are fixed and the remaining members stay zero, so the times written
// to a file do not depend on when the test runs. The second is the knob for giving sets of one
// year different times.
SYSTEMTIME Time(WORD year, WORD second = 0) {
  SYSTEMTIME t{};
  t.wYear = year, t.wMonth = 5, t.wDay = 17, t.wHour = 9, t.wMinute = 30, t.wSecond = second;
  return t;
}

// The facade's context is shared by the document under test and by the readers, so LastError,
// UserName and ClaimOwnSet act on all of them. The member order matters: members are destroyed in
// reverse, so readers_ goes before the facade_ whose context its managers point to, and folder_
// goes last.
class MarkupBinaryFileTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests may use document_
  // without a check. The set is added only when creating the document gave none, so that ActiveSet
  // has something to return.
  void SetUp() override {
    ASSERT_EQ(facade_.CreateMarkupDocument(key_), S_OK);
    document_ = facade_.Context.ActiveManager();
    SetGeometry(document_, 1.0);
    facade_.Context.UserName = "anna";
    if (document_->UserCount == 0) document_->AddUser("anna");
  }
  // Both the drawing area and the size become 420 by 297. The minimum corner is not touched, so a
  // test that moves MediaMinX or MediaMinY has to put it back itself. With equal areas on both
  // sides, the scale alone decides how a file is fitted.
  static void SetGeometry(CMarkupManager* d, double scale) {
    d->MediaMaxX = d->SizeX = 420;
    d->MediaMaxY = d->SizeY = 297;
    d->Scale = scale;
  }
  // Gives the element a box 100 wide and 50 high, from (10, 20) to (110, 70), and a fixed creation
  // time. The fitting test relies on these numbers: halved, Corner2.x becomes 55.
  CMarkupEntity* Add(CMarkupUserSet* set, int16_t type, int16_t subtype) {
    auto* e = set->AddElement(new CMarkupEntity(set, &facade_.Context));
    e->Type = type, e->SubType = subtype;
    e->Corner1 = {10, 20, 0}, e->Corner2 = {110, 70, 0};
    e->Created = Time(2024);
    return e;
  }
  // One element of every kind of field the record carries.
  void Fill(CMarkupUserSet* set) {
    // Outline and hole share one point list: the first five points close the square, the last
    // three are the hole, and HoleSizes counts them from the tail, 5 + 3 = 8. Later tests look at
    // point 6 to see that hole points take the same path as the outline.
    CMarkupEntity* area = Add(set, markup_type::kPolyline, markup_subtype::kAreaMeasure);
    area->Points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}, {10, 10, 0}, {20, 10, 0}, {10, 20, 0}};
    area->HoleSizes = {3};
    area->Text = "12 m²";
    area->HatchStyle = 5;
    area->LineStyle = 2;
    area->AreaTextOffset = {1.5, -2.5, 0};
    area->Width = 4;
    CMarkupEntity* text = Add(set, markup_type::kText, markup_subtype::kNote);
    // The sharp s lies outside ASCII, so a text that is cut or converted wrongly on the way to the
    // file and back shows up in the comparison.
    text->Text = "Straße";
    text->Hyperlink = "http://host/plan";
    text->MetaData = "meta";
    text->EntityName = "entity";
    text->SetCustomData("custom, any length");
    text->Modified = Time(2025, 7);
    text->ModifiedBy = "bert";
    std::strcpy(text->Font.lfFaceName, "Arial");
    text->Font.lfHeight = -16;
    CMarkupEntity* picture = Add(set, markup_type::kPicture, markup_subtype::kStamp);
    // 3000 equal bytes shrink well, which sends this element through the compressed form; the
    // python test expects DataCompressed to be true here and false for the picture of random bytes
    // below.
    picture->Data.assign(3000, 0x5A);  // compresses
    picture->StampText = "APPROVED";
    CMarkupEntity* noise = Add(set, markup_type::kPicture, markup_subtype::kBitmap);
    // The fixed seed gives the same 64 bytes on each run, so the choice between raw and compressed
    // storage does not vary between runs.
    std::mt19937 random(3);
    for (int i = 0; i < 64; ++i) noise->Data.push_back(static_cast<uint8_t>(random()));  // does not
    CMarkupEntity* dimension = Add(set, markup_type::kArrow, markup_subtype::kDistance);
    dimension->DimensionOffset = 12.5;
    dimension->Points = {{3.14159, 2.71828, 1.41421}};  // one point: stored raw
    // On reading, this reference is what sets kHasCaption on the note again, since the mark itself
    // is not stored.
    dimension->Associated = text->Handle;  // a caption names the note
    CMarkupEntity* deleted = Add(set, markup_type::kShape, markup_subtype::kEllipse);
    deleted->MarkDeleted("anna");
    // Without this line the element would be new and deleted at once, and writing a set drops such
    // elements: the file would then hold five elements, not the six the tests count.
    deleted->IsNew = 0;  // stored before, so it is written as deleted
    // Set on purpose before writing: the tests check that this mark neither reaches the file as
    // the deleted bit nor makes the note come back deleted.
    text->Flags |= markup_flag::kHasCaption;  // in memory only
  }
  // Writes the document's sets as a shared file through the low-level pieces.
  static std::string WriteAll(CMarkupManager& d, const std::string& path) {
    // Goes round SaveMarkupFile, so nothing is merged with a file already there and no consent is
    // asked. The header comes first and states the number of user blocks that follow, so it must
    // be built from the same UserCount the loop runs to. Failures are EXPECTs because ASSERT
    // cannot be used in a function that returns a value.
    CMarkupFileTransport stream(d.Context);
    EXPECT_TRUE(stream.OpenWrite(path));
    WriteMarkupFileHeader(stream, CurrentMarkupFileHeader(MarkupGeometryOf(d), 0, d.UserCount));
    for (int i = 0; i < d.UserCount; ++i) EXPECT_TRUE(WriteMarkupUserSet(stream, *d.Users[i]));
    EXPECT_TRUE(stream.Close(0));
    return path;
  }
  // A new markup document reading one file; LastError as the read left it.
  CMarkupManager* ReadInto(const std::string& path, double scale = 1.0) {
    // The managers are held through unique_ptr, so the pointers handed out earlier in a test stay
    // valid when the vector grows. The geometry is set before the read because the elements are
    // fitted to it while they are loaded.
    readers_.push_back(std::make_unique<CMarkupManager>(&facade_.Context, folder_ / "reader.dwg"));
    SetGeometry(readers_.back().get(), scale);
    return ReadAgain(path, readers_.back().get());
  }
  // The same into a reader made before, its sets dropped first.
  CMarkupManager* ReadAgain(const std::string& path, CMarkupManager* d) {
    while (d->UserCount > 0) d->RemoveUser(d->UserCount - 1);
    // The context outlives a single read, so an error left by the previous file would otherwise be
    // taken for one of this file. When the file cannot be opened, the manager comes back without
    // users.
    facade_.Context.LastError = kMarkupNoError;
    CMarkupFileTransport stream(&facade_.Context);
    if (stream.OpenRead(path)) {
      ReadMarkupFile(*d, path, stream);
      stream.Close(0);
    }
    return d;
  }

  lumen::testing::TempDir folder_;
  std::string key_ = folder_ / "plan.dwg";
  CMarkupFacade facade_{nullptr, nullptr};
  CMarkupManager* document_ = nullptr;
  std::vector<std::unique_ptr<CMarkupManager>> readers_;
};

TEST_F(MarkupBinaryFileTest, WriteReadAndRewriteGiveTheSameBytesAndTheSameElements) {
  CMarkupUserSet* set = document_->ActiveSet();
  set->Name = "anna";
  // Fixed before writing, so that the set's time is part of what has to survive the round trip.
  set->Time = Time(2024, 1);
  Fill(set);
  const std::string first = WriteAll(*document_, folder_ / "first.XCM");
  CMarkupManager* read = ReadInto(first);
  ASSERT_EQ(facade_.Context.LastError, kMarkupNoError);
  ASSERT_EQ(read->UserCount, 1);
  CMarkupUserSet* copy = read->Users[0];
  // Six, not five: the deleted ellipse had been stored before, so it is written and read like the
  // others, with its deleted state checked further down.
  ASSERT_EQ(copy->Count, 6);
  EXPECT_EQ(copy->Name, "anna");
  const CMarkupEntity& area = *copy->Elements[0];
  EXPECT_EQ(area.Text, "12 m²");
  EXPECT_EQ(area.HoleSizes, std::vector<int32_t>{3});
  ASSERT_EQ(area.Points.size(), 8u);
  EXPECT_EQ(area.Points[6].x, 20);
  EXPECT_EQ(area.HatchStyle, 5);
  // An element that comes from a file counts as stored. If it still counted as new, deleting it
  // later would drop it from the next save without a trace.
  EXPECT_EQ(area.IsNew, 0);
  const CMarkupEntity& text = *copy->Elements[1];
  EXPECT_EQ(text.Text, "Straße");
  EXPECT_EQ(text.CustomData.value_or(""), "custom, any length");
  EXPECT_EQ(text.ModifiedBy, "bert");
  EXPECT_STREQ(text.Font.lfFaceName, "Arial");
  EXPECT_EQ(text.IsDeleted, 0) << "a caption's target is not read as deleted";
  EXPECT_TRUE(text.Flags & markup_flag::kHasCaption) << "the caption mark comes back from the caption";
  EXPECT_EQ(copy->Elements[2]->Data, set->Elements[2]->Data);
  EXPECT_EQ(copy->Elements[3]->Data, set->Elements[3]->Data);
  EXPECT_EQ(copy->Elements[4]->DimensionOffset, 12.5);
  EXPECT_EQ(copy->Elements[5]->IsDeleted, 1);

  // Writes the copy, not the original, so a field lost in reading or a presence bit changed by it
  // makes the bytes differ. The reader has scale 1.0 like the document, so no fitting alters the
  // numbers in between.
  const std::string second = WriteAll(*read, folder_ / "second.XCM");
  EXPECT_EQ(lumen::testing::ReadBytes(first), lumen::testing::ReadBytes(second));
}

TEST_F(MarkupBinaryFileTest, PresenceBitsOnceSetStayAndNewDeletedElementsAreNotWritten) {
  CMarkupUserSet* set = document_->ActiveSet();
  CMarkupEntity* e = Add(set, markup_type::kShape, markup_subtype::kRectangle);
  e->HatchStyle = 5;
  // The elements are written with no file header or user block in front; this part looks at what
  // writing does to the element in memory, not at the file.
  CMarkupFileTransport stream(&facade_.Context);
  ASSERT_TRUE(stream.OpenWrite(folder_ / "bits.XCM"));
  ASSERT_TRUE(WriteMarkupElement(stream, *e));
  e->HatchStyle = 3;  // back to the default: still written, since its bit was set once
  ASSERT_TRUE(WriteMarkupElement(stream, *e));
  stream.Close(0);
  // Writing records the presence bit in the element's own Flags, so the bit outlives the value
  // that caused it: 5 sets it, and going back to 3 does not clear it.
  EXPECT_TRUE(e->Flags & markup_record_bit::kHatchStyle);

  Add(set, markup_type::kShape, markup_subtype::kRectangle)->MarkDeleted("anna");  // new and deleted
  ASSERT_EQ(set->Count, 2);
  // Writing a set changes the set: the element that is both new and deleted is taken out of memory
  // as well, so Count falls from 2 to 1 and indexes held across a write may no longer fit.
  WriteAll(*document_, folder_ / "dropped.XCM");
  EXPECT_EQ(set->Count, 1);
}

// The round trip alone would not notice a mistake made the same way in writing and in reading.
// Here a second implementation decodes the file, so a change of the layout has to be made in the
// script too.
TEST_F(MarkupBinaryFileTest, OurOwnPythonReaderSeesEveryFieldAndInflatesTheBlocks) {
  if (!HavePython()) GTEST_SKIP() << "/usr/bin/python3 is not there";
  CMarkupUserSet* set = document_->ActiveSet();
  set->Name = "Jürgen";
  set->Time = Time(2024, 1);
  Fill(set);
  const std::string file = WriteAll(*document_, folder_ / "oracle.XCM");
  const auto result = RunCommand({"/usr/bin/python3", kScripts + "read_markup.py", file});
  ASSERT_EQ(result.status, 0) << result.err;
  // Not const, because operator[] adds a missing path with an empty value; a field the script did
  // not print therefore shows as a failed comparison.
  auto f = Fields(result.out);
  EXPECT_EQ(f["Name"], "Kelvanto Software Markup Format");
  EXPECT_EQ(f["Version"], "30992");
  EXPECT_EQ(f["One"], "1");
  EXPECT_EQ(f["Geometry.6"], "420.0");
  // Counts what is left after the last record; a record written longer than its layout says would
  // leave bytes here.
  EXPECT_EQ(f["Rest"], "0") << "every byte belongs to a record";
  EXPECT_EQ(f["Users.0.Name"], "Jürgen");
  ASSERT_EQ(f["Users.0.Elements.size"], "6");
  const std::string e = "Users.0.Elements.";
  // The paths are relative to the element list: the first number is the element in the order Fill
  // adds them. "0.Points.7.1" is the y of the area's eighth point, (10, 20, 0), hence 20.0, and
  // "0.AreaTextOffset.1" is the -2.5 of the offset.
  const std::pair<std::string, std::string> expected[] = {
      {"0.Text", "12 m²"}, {"0.HoleSizes.0", "3"}, {"0.Points.size", "8"}, {"0.Points.7.1", "20.0"},
      {"0.HatchStyle", "5"}, {"0.LineStyle", "2"}, {"0.AreaTextOffset.1", "-2.5"}, {"0.Type", "2"},
      {"0.SubType", "3"}, {"0.Version", "30992"}, {"0.Width", "4.0"}, {"0.CreatedBy", "anna"},
      {"1.Hyperlink", "http://host/plan"}, {"1.MetaData", "meta"}, {"1.EntityName", "entity"},
      {"1.CustomData", "custom, any length"}, {"1.ModifiedBy", "bert"}, {"1.FaceName", "Arial"},
      {"1.FontHeight", "-16"}, {"1.Text", "Straße"},
      {"2.DataCompressed", "true"}, {"2.StampText", "APPROVED"},
      {"3.DataCompressed", "false"},   // random bytes do not get smaller
      {"4.PointsCompressed", "false"},  // one point cannot compress below 24 bytes
      {"4.DimensionOffset", "12.5"}, {"5.DeletedBy", "anna"}};
  for (const auto& [path, value] : expected) EXPECT_EQ(f[e + path], value) << path;
  std::string stamp_data;
  // Two hex digits for each of the 3000 bytes of 0x5A, so the comparison proves that the inflated
  // block is right in length and content, not merely marked as compressed.
  for (int i = 0; i < 3000; ++i) stamp_data += "5a";
  EXPECT_EQ(f[e + "2.DataHex"], stamp_data);
  // Bit 0 of the stored flags means deleted. The note carries kHasCaption in memory and must have
  // the bit clear; the ellipse, element 5, must have it set.
  EXPECT_EQ(std::stoul(f[e + "1.StoredFlags"]) & 1, 0u) << "the caption mark is not the deleted bit";
  EXPECT_EQ(std::stoul(f[e + "5.StoredFlags"]) & 1, 1u);
}

TEST_F(MarkupBinaryFileTest, HandMadeOlderFilesLoadWithTheirTypes) {
  if (!HavePython()) GTEST_SKIP() << "/usr/bin/python3 is not there";
  const std::string dir = folder_ / "legacy";
  // The script is given this folder to write into, so it is made first. It also keeps the old
  // files apart from those of the fixture.
  fs::create_directory(dir);
  ASSERT_EQ(RunCommand({"/usr/bin/python3", kScripts + "make_legacy_markup.py", dir}).status, 0);
  // These load as empty, without an error. Two of them sit right below a file that does load,
  // 20480 against 20481 and 12287 against 12288, so the pairs fix where reading of the contents
  // begins.
  for (const char* file : {"kelvanto_20480.XCM", "glimmora_12287.XCM", "comments.XCM", "links.XCM", "comments_short.XCM"}) {
    CMarkupManager* d = ReadInto(dir + "/" + file);
    EXPECT_EQ(d->UserCount, 0) << file;
    EXPECT_EQ(facade_.Context.LastError, kMarkupNoError) << file;
  }

  CMarkupManager* kelvanto = ReadInto(dir + "/kelvanto_20481.XCM");
  ASSERT_EQ(kelvanto->UserCount, 1);
  ASSERT_EQ(kelvanto->Users[0]->Count, 1);
  const CMarkupEntity& old_text = *kelvanto->Users[0]->Elements[0];
  // Old records are turned into the present type and subtype on loading, with the old variant kept
  // in Alternative; this text becomes a plain text with Alternative 5.
  EXPECT_TRUE(old_text.Is(markup_type::kText, markup_subtype::kPlainText));
  EXPECT_EQ(old_text.Alternative, 5);
  EXPECT_EQ(old_text.Text, "Old text");
  EXPECT_EQ(old_text.View, "Sheet");

  CMarkupManager* glimmora = ReadInto(dir + "/glimmora_12288.XCM");
  ASSERT_EQ(facade_.Context.LastError, kMarkupNoError);
  ASSERT_EQ(glimmora->UserCount, 1);
  CMarkupUserSet& bert = *glimmora->Users[0];
  EXPECT_EQ(bert.Name, "bert");
  ASSERT_EQ(bert.Count, 3);
  EXPECT_TRUE(bert.Elements[0]->Is(markup_type::kArrow, markup_subtype::kDistance));
  EXPECT_EQ(bert.Elements[0]->Alternative, 1);
  EXPECT_EQ(bert.Elements[0]->Marker, 1);
  // Old marks keep a type of their own and hold their position as a single point, while their box
  // goes to the corners.
  EXPECT_EQ(bert.Elements[1]->Type, markup_type::kLegacyMark);
  ASSERT_EQ(bert.Elements[1]->Points.size(), 1u);
  EXPECT_EQ(bert.Elements[1]->Points[0].x, 7);
  EXPECT_EQ(bert.Elements[1]->Corner2.x, 3) << "the box of an old mark is its second box";
  EXPECT_TRUE(bert.Elements[2]->Is(markup_type::kText, markup_subtype::kPlainText));
  EXPECT_EQ(bert.Elements[2]->Alternative, 5);
  EXPECT_EQ(bert.Elements[2]->Rotation, 270);
  EXPECT_EQ(bert.Elements[2]->Text, "Hi");
  EXPECT_EQ(bert.Elements[2]->Created.wYear, 1999) << "old elements were made when their set was saved";

  CMarkupManager* sized = ReadInto(dir + "/glimmora_13000.XCM");
  ASSERT_EQ(sized->UserCount, 1);
  ASSERT_EQ(sized->Users[0]->Count, 1);
  EXPECT_EQ(sized->Users[0]->Elements[0]->Points.size(), 3u);
  EXPECT_EQ(sized->Users[0]->Elements[0]->Data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(sized->Users[0]->Elements[0]->Alternative, 0) << "old sketches have no fill";

  CMarkupManager* linked = ReadInto(dir + "/kelvanto_25856.XCM");
  ASSERT_EQ(facade_.Context.LastError, kMarkupNoError);
  // The first record's link is left empty, but its bytes must still be consumed; if they were not,
  // the second record would start at the wrong place and its link, text and year would come out
  // wrong.
  ASSERT_EQ(linked->Users[0]->Count, 2) << "an overlong link is passed over, the next record read in step";
  EXPECT_EQ(linked->Users[0]->Name, "carl");
  EXPECT_EQ(linked->Users[0]->Elements[0]->Hyperlink, "");
  EXPECT_EQ(linked->Users[0]->Elements[1]->Hyperlink, "http://host/x");
  EXPECT_EQ(linked->Users[0]->Elements[1]->Text, "second");
  EXPECT_EQ(linked->Users[0]->Elements[1]->Created.wYear, 2004);

  for (const char* file : {"current_28944.XCM", "current_28945.XCM"}) {
    CMarkupManager* d = ReadInto(dir + "/" + file);
    EXPECT_EQ(facade_.Context.LastError, kMarkupNoError) << file;
    ASSERT_EQ(d->UserCount, 1) << file;
    ASSERT_EQ(d->Users[0]->Count, 3) << file;
    // A wrong length in any earlier record would shift this one, so its handle is a cheap check on
    // the whole block.
    EXPECT_EQ(d->Users[0]->Elements[2]->Handle, 0x10000202) << file << ": the last record read in step";
    EXPECT_EQ(d->Users[0]->Elements[1]->Points.size(), 10u) << file;
  }
}

TEST_F(MarkupBinaryFileTest, AFileOfAnotherScaleIsFittedHolesIncluded) {
  CMarkupUserSet* set = document_->ActiveSet();
  Fill(set);
  // Changed after Fill, so the elements keep their numbers and only the geometry in the header
  // says 2.0. A reader of scale 1.0 then multiplies lengths by 1.0 / 2.0: width 4 becomes 2, the
  // point at 100 goes to 50, and the font height -16 becomes -8 with its sign kept.
  document_->Scale = 2.0;
  const std::string file = WriteAll(*document_, folder_ / "scaled.XCM");
  CMarkupManager* d = ReadInto(file, 1.0);
  ASSERT_EQ(d->UserCount, 1);
  const CMarkupEntity& area = *d->Users[0]->Elements[0];
  EXPECT_EQ(area.Width, 2.0);
  EXPECT_EQ(area.Points[1].x, 50.0);
  EXPECT_EQ(area.Points[6].x, 10.0) << "hole points are fitted with the outline";
  EXPECT_EQ(area.Corner2.x, 55.0);
  EXPECT_EQ(d->Users[0]->Elements[4]->DimensionOffset, 6.25);
  EXPECT_EQ(d->Users[0]->Elements[1]->Font.lfHeight, -8);
}

TEST_F(MarkupBinaryFileTest, FittingByAnExtremeScaleKeepsTheFontHeightInRange) {
  CMarkupEntity* text = Add(document_->ActiveSet(), markup_type::kText, markup_subtype::kPlainText);
  text->Font.lfHeight = 16;
  // The factor is 1 / 1e-300 = 1e300, so a height of 16 would become 1.6e301, far beyond a LONG.
  // Converting such a double to an integer is undefined in C++, so the height has to be limited
  // before the conversion; the test expects the largest LONG.
  document_->Scale = 1e-300;
  CMarkupManager* d = ReadInto(WriteAll(*document_, folder_ / "tiny.XCM"), 1.0);
  ASSERT_EQ(d->UserCount, 1);
  EXPECT_EQ(d->Users[0]->Elements[0]->Font.lfHeight, std::numeric_limits<LONG>::max());
  // Files that once broke the reader are read again, loaded and imported.
  for (const auto& entry : fs::directory_iterator(std::string(LUMEN_SOURCE_DIR) + "/control/markup/tests/fuzz_fixtures")) {
    // No result is checked for these files: the test passes if reading and importing them return
    // at all. The same reader is used throughout, so it also has to survive whatever the file
    // before it left behind.
    ReadAgain(entry.path().string(), d);
    ImportMarkupFile(*document_->ActiveSet(), entry.path().string());
  }
}

TEST_F(MarkupBinaryFileTest, TheDumpToolPrintsHeaderUsersAndElementsAndTellsADamagedFile) {
  // The tool is a separate program run from the build folder, so the test is skipped when that
  // target has not been built.
  const std::string tool = std::string(LUMEN_BINARY_DIR) + "/bin/markupdump";
  if (!fs::exists(tool)) GTEST_SKIP() << "markupdump is not built";
  CMarkupUserSet* set = document_->ActiveSet();
  set->Name = "anna";
  Fill(set);
  const std::string file = WriteAll(*document_, folder_ / "dump.XCM");
  const auto dump = RunCommand({tool, file});
  EXPECT_EQ(dump.status, 0) << dump.out;
  EXPECT_NE(dump.out.find("header: name=\"Kelvanto Software Markup Format\" version=30992 per_user=0 users=1"),
            std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("user 0: name=\"anna\""), std::string::npos) << dump.out;
  // Element 5 is the deleted ellipse, so the dump lists deleted elements too. Its index counts
  // from 0, while the failure message further down counts from 1 and calls the same record element
  // 6.
  EXPECT_NE(dump.out.find("element 5: type=3/2"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("text=\"Straße\""), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("end: ok"), std::string::npos) << dump.out;
  std::vector<uint8_t> bytes = lumen::testing::ReadBytes(file);
  // Ten bytes are less than the last record, so the cut falls inside it and the five before it
  // stay whole.
  bytes.resize(bytes.size() - 10);
  lumen::testing::WriteBytes(file, bytes);
  const auto cut = RunCommand({tool, file});
  // Status 2 stands for a file that could not be read to its end; a missing file gives the same
  // status, so the text is needed to tell the two apart.
  EXPECT_EQ(cut.status, 2);
  EXPECT_NE(cut.out.find("end: failed (LastError 5) in user 0: 6 elements listed, 5 read whole; the file ends "
                         "inside element 6"),
            std::string::npos)
      << cut.out;

  // Colours read as #RRGGBB; a block that cannot be read shows no made-up user; a missing file is named.
  set->Elements[0]->Color = RGB(255, 0, 0);
  // A COLORREF keeps red in its lowest byte, so RGB(255, 0, 0) is 0x0000ff as a number; the dump
  // has to turn the order round to print #ff0000.
  WriteAll(*document_, file);
  EXPECT_NE(RunCommand({tool, file}).out.find("color=#ff0000"), std::string::npos);
  // The size with anna alone is also the offset where bert's block starts, since a second user
  // changes a count in the header but not its length. Ten bytes more therefore end inside bert's
  // block, before any element of his.
  const size_t one_user = lumen::testing::ReadBytes(file).size();
  document_->AddUser("bert");
  WriteAll(*document_, file);
  bytes = lumen::testing::ReadBytes(file);
  bytes.resize(one_user + 10);  // inside bert's block
  lumen::testing::WriteBytes(file, bytes);
  const auto no_block = RunCommand({tool, file});
  EXPECT_NE(no_block.out.find("user 0: name=\"anna\""), std::string::npos) << no_block.out;
  // The line break in the search is needed: the closing line also contains "user 1:", as part of
  // "in user 1:", and would match without it.
  EXPECT_EQ(no_block.out.find("\nuser 1:"), std::string::npos) << no_block.out;
  EXPECT_NE(no_block.out.find("end: failed (LastError 5) in user 1: the user block is cut off by the end of the file"),
            std::string::npos)
      << no_block.out;
  const std::string missing = folder_ / "missing.XCM";
  const auto absent = RunCommand({tool, missing});
  EXPECT_EQ(absent.status, 2);
  EXPECT_NE(absent.out.find("end: cannot open \"" + missing + "\": no such file"), std::string::npos) << absent.out;
}

// Every way a file can be damaged ends the read with LastError 5; nothing crashes or hangs.
TEST_F(MarkupBinaryFileTest, DamagedFilesFailWithAReadError) {
  CMarkupUserSet* set = document_->ActiveSet();
  Fill(set);
  const std::vector<uint8_t> good = lumen::testing::ReadBytes(WriteAll(*document_, folder_ / "good.XCM"));
  const std::string bad = folder_ / "bad.XCM";
  // The file does not exist yet, so this just makes one reader, which the loops below reuse.
  // LastError is not looked at here, as ReadAgain clears it before each read.
  CMarkupManager* reader = ReadInto(bad);
  // Steps of 7 bytes put the cuts at many places, from inside the 136-byte header through the user
  // block to the records. A cut that happens to end a record must fail as well, because the set
  // lists six elements.
  for (size_t length = 34; length < good.size(); length += 7) {
    lumen::testing::WriteBytes(bad, std::vector<uint8_t>(good.begin(), good.begin() + length));
    ReadAgain(bad, reader);
    EXPECT_EQ(facade_.Context.LastError, kMarkupReadFailed) << "cut at " << length;
  }
  // 136 + 27 = 163 is where the first element record starts, and the count of elements lies in the
  // four bytes before it. The sum holds for the name "anna" alone; another name in the fixture or
  // a changed layout moves all the patch offsets below.
  const size_t record = 136 + 4 + 5 + 18;  // the header, the user block of "anna"
  struct Patch {
    const char* what;
    std::vector<std::pair<size_t, uint32_t>> words;  // offset, value
  };
  // Each patch makes one count or length absurdly large or negative, so a reader that allocated or
  // looped by it without comparing it to the bytes left would run out of memory or hang. The
  // element count keeps its two low bytes: with six elements the patched value is 0x7FFF0006.
  const Patch patches[] = {{"user count", {{44, 0x7FFFFFFF}}},
                           {"element count", {{record - 4, 0x7FFF0000u | (good[record - 4] | good[record - 3] << 8)}}},
                           {"text length", {{record + 152, 0x7FFFFFF0}}},
                           {"point count", {{record + 160, 0x7FFFFFF0}}},
                           {"negative point count", {{record + 160, 0xFFFFFFFF}}},
                           {"data size", {{record + 168, 0x40000000}, {record + 172, 1}}},
                           {"negative data size", {{record + 168, 0x80000000}, {record + 172, 1}}},
                           {"layout length", {{record + 176, 0xFFFFFFF0}}}};
  for (const Patch& patch : patches) {
    // A fresh copy for each patch, so that a failure is due to the one field named in the message.
    std::vector<uint8_t> bytes = good;
    // Stores the value lowest byte first, as the file does: 0x7FFFFFF0 becomes F0 FF FF 7F.
    for (const auto& [offset, value] : patch.words)
      for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    lumen::testing::WriteBytes(bad, bytes);
    ReadAgain(bad, reader);
    EXPECT_EQ(facade_.Context.LastError, kMarkupReadFailed) << patch.what;
  }
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    // The header is kept whole, so the reader gets past it and meets the noise in the user block.
    // The length runs from 136, a header with nothing behind it, to 3135 bytes. The fixed seed
    // makes a failing round number repeatable.
    std::vector<uint8_t> bytes(good.begin(), good.begin() + 136);
    bytes.resize(136 + random() % 3000);
    for (size_t i = 136; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(random());
    lumen::testing::WriteBytes(bad, bytes);
    ReadAgain(bad, reader);
    EXPECT_EQ(facade_.Context.LastError, kMarkupReadFailed) << "round " << round;
  }
}

// A file cut inside its tenth element keeps the nine before the cut, says what it read and why it
// stopped, and is replaced only with the user's consent and after a copy of it is kept.
TEST_F(MarkupBinaryFileTest, ADamagedFileKeepsItsWholeElementsAndIsReplacedOnlyWithConsent) {
  CMarkupUserSet* set = document_->ActiveSet();
  set->Name = "bert";
  // Adds elements to the one set until it has the count, and never removes any, so the calls have
  // to come with rising counts.
  auto bytes_with = [&](int count) {
    while (set->Count < count) Add(set, markup_type::kShape, markup_subtype::kRectangle);
    return lumen::testing::ReadBytes(WriteAll(*document_, folder_ / "scratch.XCM"));
  };
  // The two sizes mark the start and the end of the tenth record. The order of the declarations
  // matters: after the call for ten, the set could no longer be written with nine.
  const size_t nine = bytes_with(9).size(), ten = bytes_with(10).size();
  std::vector<uint8_t> whole = bytes_with(26);
  const std::string file = folder_ / "plan.XCM";
  // Half-way between both sizes is a point inside the tenth record. The bytes come from the file
  // of 26, so the block still claims 26 elements although nine are whole.
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + (nine + ten) / 2);
  lumen::testing::WriteBytes(file, cut);
  // Leaves plan.XCM as the one markup file in the folder. The sets in memory are dropped as well,
  // so what the load shows comes from the disk.
  fs::remove(folder_ / "scratch.XCM");
  while (document_->UserCount > 0) document_->RemoveUser(0);

  LoadMarkupFiles(*document_);
  EXPECT_EQ(facade_.Context.LastError, kMarkupReadFailed);
  // The elements before the cut are kept even though LastError reports the failure, so a caller
  // must not take a read error to mean that nothing was loaded.
  ASSERT_EQ(document_->UserCount, 2) << "bert's nine elements, and anna's own new set";
  EXPECT_EQ(document_->Users[0]->Name, "bert");
  EXPECT_EQ(document_->Users[0]->Count, 9);
  // Taking the messages also empties the list, which the second call below confirms.
  std::vector<std::string> told = facade_.TakeUntoldDamage();
  ASSERT_EQ(told.size(), 1u);
  // Users and elements count from 1 in this message for the user: bert is Users[0] in memory, and
  // the cut record has index 9.
  EXPECT_EQ(told[0], file + ": user 1 (\"bert\") lists 26 elements, 9 were read whole; the file ends inside element 10.");
  EXPECT_TRUE(facade_.TakeUntoldDamage().empty()) << "told once";

  // Without consent the save is refused and the file stays as it was, however often it is tried.
  Add(document_->ActiveSet(), markup_type::kShape, markup_subtype::kEllipse);
  // Tried twice because a refusal must not pass for consent or make the document forget that its
  // file is damaged.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(SaveMarkupFile(*document_, 0), 0);
    EXPECT_EQ(facade_.Context.LastError, kMarkupDamagedFile);
    EXPECT_EQ(lumen::testing::ReadBytes(file), cut);
  }
  // Covers the next save and is used up by it: afterwards ReplaceDamaged is 0 and the list of
  // damaged files is empty, so damage met later needs a new consent.
  facade_.AllowReplacingDamagedFiles();
  ASSERT_EQ(SaveMarkupFile(*document_, 0), 1);
  EXPECT_EQ(lumen::testing::ReadBytes(file + ".damaged"), cut) << "the old file is kept";
  CMarkupManager* stored = ReadInto(file);
  EXPECT_EQ(facade_.Context.LastError, kMarkupNoError);
  ASSERT_EQ(stored->UserCount, 2);
  EXPECT_EQ(stored->Users[0]->Count, 9) << "what could be read of bert's set is saved with anna's";
  EXPECT_EQ(stored->Users[1]->Count, 1);
  EXPECT_TRUE(document_->Damaged.empty());
  EXPECT_EQ(document_->ReplaceDamaged, 0) << "the consent was for that save";

  // A file shorter than its header says leaves no nameless user behind.
  const std::vector<uint8_t> good = lumen::testing::ReadBytes(file);
  // 136 + 6 leaves six bytes of the first user block, too few for a user to be made of it. What
  // remains after the load is the new set of the signed-in user.
  lumen::testing::WriteBytes(file, std::vector<uint8_t>(good.begin(), good.begin() + 136 + 6));
  LoadMarkupFiles(*document_);
  ASSERT_EQ(document_->UserCount, 1);
  EXPECT_EQ(document_->Users[0]->Name, "anna");
  told = facade_.TakeUntoldDamage();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], file + ": the file is shorter than the user blocks its header lists.");
}

// --- Loading, saving, purging, importing ---

TEST_F(MarkupBinaryFileTest, APageWithoutMarkupLoadsEmptyAndASharedSaveReadsBack) {
  document_->Loaded = 1;
  LoadMarkupFiles(*document_);
  EXPECT_EQ(facade_.Context.LastError, kMarkupNoError) << "no file is no markup, not an error";
  // The load itself makes an empty set for the signed-in user, so there is an active set to draw
  // into.
  ASSERT_EQ(document_->UserCount, 1);
  Fill(document_->ActiveSet());
  ASSERT_EQ(SaveMarkupFile(*document_, 0), 1);
  const std::string file = folder_ / "plan.XCM";
  EXPECT_EQ(document_->ActiveSet()->FileName, file);
  LoadMarkupFiles(*document_);
  ASSERT_EQ(document_->UserCount, 2) << "the stored set, and a new one: the user does not claim the stored set";
  EXPECT_EQ(document_->Users[0]->Count, 6);
  EXPECT_EQ(document_->Users[0]->Name, "anna");
  // The new empty set is the active one, so further drawing does not end up in the stored set.
  EXPECT_EQ(document_->ActiveUser, 1);
  // With the claim switched on, a stored set whose name equals UserName becomes the active one and
  // no new set is made, hence one user with six elements.
  facade_.Context.ClaimOwnSet = 1;
  LoadMarkupFiles(*document_);
  ASSERT_EQ(document_->UserCount, 1) << "the user continues the stored set";
  EXPECT_EQ(document_->ActiveSet()->Count, 6);
  const std::string name = facade_.Context.UserName;
  // The names are compared with their case, so ANNA does not get anna's set and receives a new
  // one. The name is put back and the file loaded again before the saving part starts.
  facade_.Context.UserName = "ANNA";
  LoadMarkupFiles(*document_);
  EXPECT_EQ(document_->UserCount, 2) << "a set is claimed by its own name only, not by one spelt otherwise";
  facade_.Context.UserName = name;
  LoadMarkupFiles(*document_);

  // Saving again re-reads the other users; the set's own earlier block is replaced, not kept twice.
  facade_.Context.ClaimOwnSet = 0;
  usleep(2000);  // the new set's save time must differ from the stored one's
  document_->AddUser("bert");
  Add(document_->ActiveSet(), markup_type::kShape, markup_subtype::kRectangle);
  ASSERT_EQ(SaveMarkupFile(*document_, 0), 1);
  // The second save finds the block of the first one in the file and has to recognise it as its
  // own. Were it taken for another user's, three blocks would be stored instead of two.
  ASSERT_EQ(SaveMarkupFile(*document_, 0), 1);
  CMarkupManager* stored = ReadInto(file);
  ASSERT_EQ(stored->UserCount, 2);
  EXPECT_EQ(stored->Users[0]->Count, 6);
  EXPECT_EQ(stored->Users[1]->Name, "anna") << "the saver's set, under the signed-in name";
  EXPECT_EQ(stored->Users[1]->Count, 1);
}

TEST_F(MarkupBinaryFileTest, PerUserSavesTakeTheNextNumberAndDropTheOldFileAfterwards) {
  // File type 1 gives each user a file of their own with a number as extension, in place of the
  // shared plan.XCM.
  facade_.Context.FileType = 1;
  document_->Loaded = 1;
  LoadMarkupFiles(*document_);
  Fill(document_->ActiveSet());
  ASSERT_EQ(SaveMarkupFile(*document_, 0), 1);
  const std::string first = folder_ / "plan.000";
  EXPECT_EQ(document_->ActiveSet()->FileName, first);
  // A save does not write over the set's file but takes the next free number, so plan.000 is
  // replaced by plan.001. The set's FileName moves along, which is how the following save knows
  // what to drop.
  ASSERT_EQ(SaveMarkupFile(*document_, 0), 1);
  EXPECT_EQ(document_->ActiveSet()->FileName, folder_ / "plan.001");
  EXPECT_FALSE(fs::exists(first));
  LoadMarkupFiles(*document_);
  ASSERT_EQ(document_->UserCount, 2) << "the stored set and the user's new one";
  EXPECT_EQ(document_->Users[0]->Count, 6);
  EXPECT_EQ(document_->Users[0]->PerUserFile, 1);
}

TEST_F(MarkupBinaryFileTest, APurgeRewritesTheSharedFileWithEveryUserNotMarked) {
  for (const char* name : {"anna", "bert", "carl"}) {
    CMarkupUserSet* set = document_->AddUser(name);
    // 'a', 'b' and 'c' give the seconds 0, 1 and 2, so the three sets have different times as well
    // as different names.
    set->Time = Time(2024, static_cast<WORD>(name[0] - 'a'));
    Add(set, markup_type::kShape, markup_subtype::kRectangle)->Text = name;
  }
  document_->RemoveUser(0);  // the empty set of the fixture
  const std::string file = WriteAll(*document_, folder_ / "plan.XCM");
  CMarkupManager* d = ReadInto(file);
  ASSERT_EQ(d->UserCount, 3);
  // The reader belongs to reader.dwg, so its sets are told by hand that plan.XCM is the file they
  // came from.
  for (int i = 0; i < 3; ++i) d->Users[i]->FileName = file;
  // The middle block is the one marked, so the rewrite has to carry over a block before the gap
  // and one after it.
  d->Users[1]->DeleteMark = 1;  // bert
  d->ActiveUser = 0;
  PurgeDeletedUsers(*d);
  ASSERT_EQ(facade_.Context.LastError, kMarkupNoError);
  ASSERT_EQ(d->UserCount, 2);
  EXPECT_EQ(d->ActiveSet()->Name, "anna");
  // Reads the file anew, because the two sets left in memory do not show what was written.
  CMarkupManager* again = ReadInto(file);
  ASSERT_EQ(again->UserCount, 2) << "carl, the file's last block, is kept";
  EXPECT_EQ(again->Users[0]->Name, "anna");
  EXPECT_EQ(again->Users[1]->Name, "carl");
}

TEST_F(MarkupBinaryFileTest, AnImportFitsTheElementsToThePageAsTheUsersOwn) {
  CMarkupUserSet* set = document_->ActiveSet();
  Fill(set);
  set->Elements[0]->Font.lfHeight = -20;
  // The file describes a page twice as large, 840 by 594, whose corner lies at (100, 50). The
  // import moves that corner to the origin and scales by 420 / 840 = 0.5, so x = 100 becomes 0 and
  // y = 100 becomes (100 - 50) * 0.5 = 25.
  document_->MediaMinX = 100, document_->MediaMinY = 50;
  document_->MediaMaxX = 100 + 840, document_->MediaMaxY = 50 + 594;
  const std::string file = WriteAll(*document_, folder_ / "twice.XCM");
  SetGeometry(document_, 1.0);
  // SetGeometry leaves the minimum corner alone, so it is put back here; otherwise the target page
  // would be shifted as well.
  document_->MediaMinX = document_->MediaMinY = 0;
  CMarkupUserSet* target = document_->AddUser("bert");
  ImportMarkupFile(*target, file);
  ASSERT_EQ(facade_.Context.LastError, kMarkupNoError);
  ASSERT_EQ(target->Count, 5) << "the deleted element is not taken";
  const CMarkupEntity& area = *target->Elements[0];
  EXPECT_EQ(area.Points[1].x, (100 - 100) * 0.5);
  EXPECT_EQ(area.Points[2].y, (100 - 50) * 0.5);
  EXPECT_EQ(area.Width, 2.0);
  EXPECT_EQ(area.Font.lfHeight, -10);
  // Unlike a load, an import makes the elements the work of the set they go to: bert is their
  // creator, they count as new, and the document is marked as changed so that they get saved.
  EXPECT_EQ(area.CreatedBy, "bert");
  EXPECT_EQ(area.IsNew, 1);
  EXPECT_EQ(document_->Changed, 1);
}

TEST_F(MarkupBinaryFileTest, TheFacadeLoadsAPageWithoutMarkupThenSavesAndReloadsIt) {
  namespace cs = lumen::testing::content;
  cs::Page page;
  page.name = "Sheet 1";
  page.page_rect = {0, 0, 419, 296};
  cs::Document content;
  content.layouts.push_back({"", {page}});
  const std::string document_path = folder_ / "plan.kvc";
  lumen::testing::WriteBytes(document_path, cs::WriteContentStream(content).bytes);
  // Declared before the file, which is given its address as owner, so that it is still there when
  // the file is destroyed.
  CControlState state;
  CDocumentFile file;
  file.SetOwner(&state);
  ASSERT_EQ(file.OpenContentStream(nullptr, document_path, nullptr, "plan"), 1);
  ASSERT_EQ(file.SetActiveLayout(0), 1);

  ASSERT_EQ(facade_.LoadMarkup(key_, "Model", &file, 0), S_OK) << "a page without markup is no error";
  Fill(facade_.Context.ActiveUserSet());
  ASSERT_EQ(facade_.SaveMarkup(), S_OK);
  EXPECT_TRUE(fs::exists(folder_ / "plan.XCM"));
  // The mark is cleared so that the page is loaded from the stored file again, and the claim makes
  // the stored set the active one; without it the active set would be new and empty, not one of
  // six elements.
  document_->Loaded = 0;
  facade_.Context.ClaimOwnSet = 1;
  ASSERT_EQ(facade_.LoadMarkup(key_, "Model", &file, 0), S_OK);
  EXPECT_EQ(facade_.Context.ActiveUserSet()->Count, 6);
  // A name that leads out of the document's folder is refused, and the next check makes sure that
  // nothing was written there before the refusal. A plain name is stored beside the document.
  EXPECT_EQ(facade_.SaveMarkupAs("../elsewhere.XCM"), E_FAIL);
  EXPECT_FALSE(fs::exists(fs::path(folder_.path()).parent_path() / "elsewhere.XCM"));
  ASSERT_EQ(facade_.SaveMarkupAs("copy.XCM"), S_OK);
  EXPECT_TRUE(fs::exists(folder_ / "copy.XCM"));
  // The facade lives as long as the fixture, but it was handed the address of a file local to this
  // test, so the document is closed while that file still exists.
  facade_.CloseMarkupDocument(key_);
}

// A save killed at any moment leaves the stored file as it was, or as the save made it: whole.
TEST_F(MarkupBinaryFileTest, ASaveKilledHalfWayLeavesTheOldFileWhole) {
  CMarkupUserSet* set = document_->ActiveSet();
  // 300 lines of 2000 points, at three doubles a point, are about 14 MB before compression, which
  // makes a save last long enough for a kill to land inside it.
  for (int i = 0; i < 300; ++i) {
    CMarkupEntity* e = Add(set, markup_type::kPolyline, markup_subtype::kPolyline);
    for (int j = 0; j < 2000; ++j) e->Points.push_back({double(j), double((i * j) % 997), 0});
  }
  ASSERT_EQ(SaveMarkupFile(*document_, 0), 1);
  const std::string file = folder_ / "plan.XCM";
  // The child saves the same content over and over, so a finished save has this size too, and any
  // other size means a half-written file.
  const auto original = fs::file_size(file);
  for (int delay_ms : {5, 40, 120}) {
    // The child works on its own copy of the document in memory; its saves change nothing in the
    // parent but the files both see.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) SaveMarkupFile(*document_, 0);
    }
    usleep(delay_ms * 1000);
    // SIGKILL cannot be caught, so no destructor or cleanup runs in the child, as with a crash.
    // The status check after it proves that the child was still saving and had not ended by
    // itself.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(fs::file_size(file), original);
    CMarkupManager* d = ReadInto(file);
    EXPECT_EQ(facade_.Context.LastError, kMarkupNoError) << "killed after " << delay_ms << " ms";
    ASSERT_EQ(d->UserCount, 1);
    EXPECT_EQ(d->Users[0]->Count, 300);
  }
}

// Saves killed while their new file was open leave hidden ".<name>.<hex>.tmp" files; the next open
// of the folder for its markup files removes them, in each way the files are found (one shared
// file, a search for the per-user files), and leaves alone the new file of a writer at work.
TEST_F(MarkupBinaryFileTest, OpeningTheMarkupFolderRemovesWhatKilledSavesLeft) {
  // A directory_iterator does not return "." and "..", so what is counted are real files whose
  // names start with a dot.
  auto hidden_files = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      if (entry.path().filename().string().starts_with(".")) ++count;
    return count;
  };
  auto killed_writer = [&](const std::string& target) {
    // The pipe tells the parent when to kill: the child sends its byte after the new file is open
    // and half written, and the parent waits for it. A fixed delay might strike before the file
    // exists.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      lumen::FileReplacement replacement;
      if (!replacement.Begin(target) || write(replacement.fd(), "half", 4) != 4) _exit(1);
      if (write(ready[1], "x", 1) != 1) _exit(1);
      // Keeps the replacement object alive and unfinished until the kill, so its destructor never
      // gets the chance to remove the hidden file.
      for (;;) pause();
    }
    char done = 0;
    EXPECT_EQ(read(ready[0], &done, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
  };
  const struct {
    int file_type;
    const char* file;
  } kWays[] = {{0, "plan.XCM"}, {1, "plan.000"}};
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.file);
    facade_.Context.FileType = way.file_type;
    const std::string file = folder_ / way.file;
    // An empty file gives the load something to find at the expected name. How reading it turns
    // out is not checked here.
    lumen::testing::WriteBytes(file, {});
    killed_writer(file);
    // Belongs to a file that is not this document's, which shows that the cleaning covers the
    // folder and not just the names of one document.
    killed_writer(folder_ / "other.XCM");
    lumen::FileReplacement at_work;
    ASSERT_TRUE(at_work.Begin(folder_ / "third.XCM"));
    // Two left by the killed children and one held open by this process. The sum holds in both
    // rounds only because the round before ends with none.
    ASSERT_EQ(hidden_files(), 3);
    LoadMarkupFiles(*document_);
    EXPECT_EQ(hidden_files(), 1) << "the stale new files are gone, the one being written is there";
    // Giving up the replacement removes its hidden file, which leaves the folder ready for the
    // count of the next round.
    at_work.Abandon();
    EXPECT_EQ(hidden_files(), 0);
  }
}

}  // namespace
}  // namespace lumen::control
