// Reference attachments over files in temporary folders: the search and its refusals, shared open
// files, nest depth, the placement and clip outline, and files that attach each other or themselves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dgn_element_iterator.h"
#include "core/dgn_entry_points.h"
#include "core/dgn_file.h"
#include "core/dgn_library_state.h"
#include "dgn_cell_records.h"
#include "dgn_element_checks.h"
#include "dgn_owned.h"
#include "dgn_recording_output.h"
#include "dgn_reference_fixture.h"
#include "elements/dgn_components.h"
#include "elements/dgn_reference_attachment.h"
#include "elements/dgn_reference_files.h"
#include "geometry/dgn_range_collector.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

using testing::AttachmentRecord;
using testing::AttachmentSpec;
using testing::Bytes;
using testing::Line2DRecord;
using testing::WriteDesign;

struct FileCloser {
  void operator()(DgnFile* file) const { file->Close(); }
};
using OpenFile = std::unique_ptr<DgnFile, FileCloser>;

OpenFile Open(const std::string& path) {
  const std::u16string wide(path.begin(), path.end());
  return OpenFile(dgn_open_file_wide(wide.c_str()));
}

std::vector<DgnReferenceAttachment*> Attachments(DgnFile* file) {
  std::vector<DgnReferenceAttachment*> out;
  std::unique_ptr<DgnElementIterator> it(file->NewIterator(nullptr));
  for (DgnNode* node = it->Next(); node; node = it->Next())
    if (auto* a = dynamic_cast<DgnReferenceAttachment*>(node)) out.push_back(a);
  return out;
}

// The lines a drawing received, one per line of text.
std::string Lines(const testing::RecordingOutput& output) {
  std::string out;
  for (const std::string& line : output.Log())
    if (line.rfind("Line2D", 0) == 0) out += line + "\n";
  return out;
}

class DgnReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((dir_ / "refs").c_str(), 0755);
    mkdir((dir_ / "outside").c_str(), 0755);
    dgn_set_reference_path("");
    dgn_set_reference_approval(nullptr, nullptr);
  }
  void TearDown() override {
    dgn_set_reference_path("");
    dgn_set_reference_approval(nullptr, nullptr);
  }
  std::string Master(const std::vector<AttachmentSpec>& attachments, const std::string& name = "master.dgn") {
    std::vector<Bytes> records;
    uint64_t id = 300;
    for (AttachmentSpec a : attachments) {
      a.id = id++;
      records.push_back(AttachmentRecord(a));
    }
    const std::string path = dir_ / name;
    WriteDesign(path, {Line2DRecord(0, 0, 1, 0, 200)}, records);
    return path;
  }
  lumen::testing::TempDir dir_;
};

TEST_F(DgnReferenceTest, TwoAttachmentsOfOneFileShareItAndTwoFilesOfOneNameDoNot) {
  WriteDesign(dir_ / "ref.dgn", {Line2DRecord(5, 5, 6, 6, 200)}, {});
  WriteDesign(dir_ / "refs/ref.dgn", {Line2DRecord(7, 7, 8, 8, 200)}, {});
  OpenFile master = Open(Master({{.file_name = "ref.dgn"}, {.file_name = "REF.DGN"}}));
  ASSERT_TRUE(master);
  std::vector<DgnReferenceAttachment*> a = Attachments(master.get());
  ASSERT_EQ(a.size(), 2u);
  DgnFile* shared = a[0]->GetAttachedFile();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(a[1]->GetAttachedFile(), shared);
  EXPECT_FALSE(a[0]->IsSelf());
  // Two uses: giving one back leaves one.
  EXPECT_EQ(shared->Close(), 1);
  shared->AddRef();

  // Another master whose folder holds another ref.dgn gets that file.
  dgn_set_reference_path((dir_ / "refs/").c_str());
  WriteDesign(dir_ / "refs/master2.dgn", {}, {AttachmentRecord({.file_name = "ref.dgn"})});
  OpenFile other = Open(dir_ / "refs/master2.dgn");
  std::vector<DgnReferenceAttachment*> b = Attachments(other.get());
  ASSERT_EQ(b.size(), 1u);
  ASSERT_NE(b[0]->GetAttachedFile(), nullptr);
  EXPECT_NE(b[0]->GetAttachedFile(), shared);
  testing::RecordingOutput output;
  b[0]->Draw(nullptr, &output);
  EXPECT_EQ(Lines(output), "Line2D(7.0000, 7.0000, 8.0000, 8.0000)\n");
}

// The caller's open is the one library use: attached files opened for it add none, so the caller's
// one release is the last one.
TEST_F(DgnReferenceTest, AttachedFilesTakeNoLibraryUseOfTheirOwn) {
  WriteDesign(dir_ / "ref.dgn", {Line2DRecord(5, 5, 6, 6, 200)}, {});
  const int32_t before = dgn_library_use_count();
  OpenFile master = Open(Master({{.file_name = "ref.dgn"}}));
  ASSERT_TRUE(master);
  std::vector<DgnReferenceAttachment*> a = Attachments(master.get());
  ASSERT_EQ(a.size(), 1u);
  ASSERT_NE(a[0]->GetAttachedFile(), nullptr);
  EXPECT_EQ(dgn_library_use_count(), before + 1);
}

TEST_F(DgnReferenceTest, TheNestDepthLimitsEverythingInsideTheAttachment) {
  WriteDesign(dir_ / "c.dgn", {Line2DRecord(3, 0, 3, 1, 200)}, {});
  WriteDesign(dir_ / "b.dgn", {Line2DRecord(2, 0, 2, 1, 200)}, {AttachmentRecord({.file_name = "c.dgn", .nest_depth = 5})});
  WriteDesign(dir_ / "a.dgn", {Line2DRecord(1, 0, 1, 1, 200)}, {AttachmentRecord({.file_name = "b.dgn", .nest_depth = 5})});
  const struct {
    uint16_t depth;
    const char* lines;
  } kCases[] = {
      {0, "Line2D(1.0000, 0.0000, 1.0000, 1.0000)\n"},
      {1, "Line2D(1.0000, 0.0000, 1.0000, 1.0000)\nLine2D(2.0000, 0.0000, 2.0000, 1.0000)\n"},
      {2, "Line2D(1.0000, 0.0000, 1.0000, 1.0000)\nLine2D(2.0000, 0.0000, 2.0000, 1.0000)\n"
          "Line2D(3.0000, 0.0000, 3.0000, 1.0000)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.depth);
    OpenFile master = Open(Master({{.file_name = "a.dgn", .nest_depth = c.depth}}, "m" + std::to_string(c.depth) + ".dgn"));
    std::vector<DgnReferenceAttachment*> a = Attachments(master.get());
    ASSERT_EQ(a.size(), 1u);
    testing::RecordingOutput output;
    a[0]->Draw(nullptr, &output);
    EXPECT_EQ(Lines(output), c.lines);
    EXPECT_EQ(output.GetTransformStack()->GetLevel(), 0);
  }
}

TEST_F(DgnReferenceTest, PlacementScaleUnitsAndClipOutline) {
  WriteDesign(dir_ / "units.dgn", {Line2DRecord(0, 0, 1, 0, 200)}, {}, 1000);
  const struct {
    uint32_t options;
    double high_x;
  } kCases[] = {{0x12082 & ~kReferenceScaleByUnits, 100 + 2}, {0x12082, 100 + 20}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    OpenFile master = Open(Master({{.file_name = "units.dgn", .options = c.options, .master_origin = {100, 50, 0},
                                    .scale = 2, .clip = {0, 0, 10, 0, 10, 10}}},
                                  "p" + std::to_string(c.options) + ".dgn"));
    std::vector<DgnReferenceAttachment*> a = Attachments(master.get());
    ASSERT_EQ(a.size(), 1u);
    DgnRangeCollector* collector = dgn_new_range_collector();
    a[0]->Draw(nullptr, collector);
    EXPECT_DOUBLE_EQ(collector->GetRange()->low[0], 100);
    EXPECT_DOUBLE_EQ(collector->GetRange()->high[0], c.high_x);
    EXPECT_DOUBLE_EQ(collector->GetRange()->low[1], 50);
    collector->Destroy(1);
    testing::RecordingOutput output;
    a[0]->Draw(nullptr, &output);
    const std::string all = output.Text();
    EXPECT_NE(all.find("Reset()\nAddOutlineVertex(100.0000, 50.0000, 0.0000)\nAddOutlineVertex(110.0000, 50.0000, "
                       "0.0000)\nAddOutlineVertex(110.0000, 60.0000, 0.0000)\nFlushPoints()\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("EndPoints()"), std::string::npos);
  }
}

TEST_F(DgnReferenceTest, AMissingFileLeavesTheFailureMark) {
  OpenFile master = Open(Master({{.file_name = "absent.dgn"}}));
  std::vector<DgnReferenceAttachment*> a = Attachments(master.get());
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0]->GetAttachedFile(), nullptr);
  EXPECT_NE(a[0]->GetTriedPath().find("absent.dgn"), std::string::npos);
  testing::RecordingOutput output;
  a[0]->Draw(nullptr, &output);
  EXPECT_EQ(output.Text(), "");
  // A folder or a FIFO of the name is no file.
  mkdir((dir_ / "folder.dgn").c_str(), 0755);
  mkfifo((dir_ / "pipe.dgn").c_str(), 0644);
  OpenFile odd = Open(Master({{.file_name = "folder.dgn"}, {.file_name = "pipe.dgn"}}, "odd.dgn"));
  for (DgnReferenceAttachment* attachment : Attachments(odd.get())) EXPECT_EQ(attachment->GetAttachedFile(), nullptr);
}

TEST_F(DgnReferenceTest, FilesThatAttachEachOtherOrThemselvesEnd) {
  WriteDesign(dir_ / "a.dgn", {Line2DRecord(1, 0, 1, 1, 200)}, {AttachmentRecord({.file_name = "b.dgn", .nest_depth = 100})});
  WriteDesign(dir_ / "b.dgn", {Line2DRecord(2, 0, 2, 1, 200)}, {AttachmentRecord({.file_name = "a.dgn", .nest_depth = 100})});
  WriteDesign(dir_ / "self.dgn", {Line2DRecord(9, 0, 9, 1, 200)}, {AttachmentRecord({.file_name = "self.dgn", .nest_depth = 100})});
  for (const char* name : {"a.dgn", "self.dgn"}) {
    SCOPED_TRACE(name);
    OpenFile file = Open(dir_ / name);
    std::vector<DgnReferenceAttachment*> a = Attachments(file.get());
    ASSERT_EQ(a.size(), 1u);
    testing::RecordingOutput output;
    a[0]->Draw(nullptr, &output);
    const std::string lines = Lines(output);
    EXPECT_GT(lines.size(), 0u);
    EXPECT_LE(std::count(lines.begin(), lines.end(), '\n'), kMaxReferenceNestDepth + 1);
    EXPECT_EQ(output.GetTransformStack()->GetLevel(), 0);
    if (std::string(name) == "self.dgn") {
      EXPECT_TRUE(a[0]->IsSelf());
    }
  }
  // A attaches B, which attaches the A already open: one DgnFile each.
  OpenFile a = Open(dir_ / "a.dgn");
  DgnFile* b = Attachments(a.get())[0]->GetAttachedFile();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Attachments(b)[0]->GetAttachedFile(), a.get());
}

bool ApproveAll(const char16_t*, const char16_t*, void* user) {
  ++*static_cast<int*>(user);
  return true;
}

TEST_F(DgnReferenceTest, NamesThatLeaveTheFoldersNeedTheApprovalHook) {
  WriteDesign(dir_ / "outside/far.dgn", {Line2DRecord(4, 0, 4, 1, 200)}, {});
  lumen::testing::ScopedEnv unc("LUMEN_UNC_ROOT", dir_.path().c_str());
  mkdir((dir_ / "host").c_str(), 0755);
  mkdir((dir_ / "host/share").c_str(), 0755);
  WriteDesign(dir_ / "host/share/net.dgn", {Line2DRecord(6, 0, 6, 1, 200)}, {});
  const std::string names[] = {"..\\outside\\far.dgn", "../outside/far.dgn", dir_ / "outside/far.dgn",
                               "\\\\host\\share\\net.dgn"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(dgn_reference_name_escapes(name));
    {
      OpenFile master = Open(Master({{.file_name = name}}, "refs/refused.dgn"));
      EXPECT_EQ(Attachments(master.get())[0]->GetAttachedFile(), nullptr);
    }
    int asked = 0;
    dgn_set_reference_approval(ApproveAll, &asked);
    OpenFile master = Open(Master({{.file_name = name}}, "refs/approved.dgn"));
    EXPECT_NE(Attachments(master.get())[0]->GetAttachedFile(), nullptr);
    EXPECT_EQ(asked, 1);
    dgn_set_reference_approval(nullptr, nullptr);
  }
  // The final component alone is looked for in the reference folders without asking.
  dgn_set_reference_path((dir_ / "outside").c_str());
  OpenFile master = Open(Master({{.file_name = "C:\\drawings\\far.dgn"}}, "by_name.dgn"));
  EXPECT_NE(Attachments(master.get())[0]->GetAttachedFile(), nullptr);
  EXPECT_FALSE(dgn_reference_name_escapes("sub/plain.dgn"));
}

TEST_F(DgnReferenceTest, RecordsWriteBackAndDump) {
  const Bytes record = AttachmentRecord({.file_name = "ref.dgn", .path_name = "c:\\x\\ref.dgn", .clip = {1, 2, 3, 4}});
  DgnFile file;
  testing::Owned<DgnElement> element(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
  auto* a = dynamic_cast<DgnReferenceAttachment*>(element.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(testing::WriteBack(a), record);
  EXPECT_EQ(a->GetClipPoints()->GetCount(), 2u);
  const std::vector<std::string> dump = testing::DumpOf(a);
  EXPECT_EQ(dump.front(), "Reference Attachment (XRef)");
  EXPECT_NE(std::find(dump.begin(), dump.end(), "File Path Name: c:\\x\\ref.dgn"), dump.end());
  EXPECT_EQ(dump[dump.size() - 2], "Display opts 0x00012082");
  // Clip points running into the linkages refuse the record.
  Bytes bad = record;
  bad[370] = 200;
  EXPECT_EQ(file.NewElement(bad.data(), static_cast<uint32_t>(bad.size()), false), nullptr);
}

TEST_F(DgnReferenceTest, AShapeNamedByTheDependencyClipsAnAttachmentWithoutClipPoints) {
  // The record's dependency names element 7, a shape of the file.
  Bytes record;
  {
    DgnFile scratch;
    const Bytes bare = AttachmentRecord({.file_name = "ref.dgn"});
    testing::Owned<DgnElement> plain(scratch.NewElement(bare.data(), static_cast<uint32_t>(bare.size()), false));
    ASSERT_NE(plain.get(), nullptr);
    uint8_t root[8] = {7};
    dgn_set_dependency(plain->GetAttributes(), 0, 0, 0, root, 8);
    plain->Prepare();
    record = testing::WriteBack(plain.get());
  }
  DgnFile file;
  const Bytes shape = testing::Vertices2D(6, {0, 0, 10, 0, 10, 10, 0, 0});
  ASSERT_NE(file.NewElement(shape.data(), static_cast<uint32_t>(shape.size()), false), nullptr);
  testing::Owned<DgnElement> element(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
  auto* a = dynamic_cast<DgnReferenceAttachment*>(element.get());
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetClipPoints()->GetCount(), 4u);
  EXPECT_EQ(a->GetClipPoints()->GetPoints()[2].x, 10);
  EXPECT_EQ(a->GetClipPoints()->GetPoints()[2].y, 10);
  // The shape's points clip the drawing; the record still writes back without clip points of its own.
  EXPECT_EQ(testing::WriteBack(a), record);
  a->Prepare();
  EXPECT_EQ(testing::WriteBack(a), record);
  // Another kind of element named by the dependency leaves the attachment unclipped.
  DgnFile other;
  const Bytes line = Line2DRecord(0, 0, 1, 1, 7);
  ASSERT_NE(other.NewElement(line.data(), static_cast<uint32_t>(line.size()), false), nullptr);
  testing::Owned<DgnElement> unclipped(other.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
  ASSERT_NE(unclipped.get(), nullptr);
  EXPECT_EQ(dynamic_cast<DgnReferenceAttachment*>(unclipped.get())->GetClipPoints()->GetCount(), 0u);
}

}  // namespace
}  // namespace dgn
