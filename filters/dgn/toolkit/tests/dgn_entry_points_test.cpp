// The whole-file functions and the reference search folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/dgn_entry_points.h"
#include "testing/test_support.h"

namespace {

std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

TEST(DgnWholeFileTest, RegularFilesAreReadWholeAndNothingElseIs) {
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "ten.bin", "0123456789");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(dgn_read_whole_file_wide(Wide(dir / "ten.bin").c_str(), &bytes));
  ASSERT_EQ(bytes.size(), 11u);
  EXPECT_EQ(bytes[9], '9');
  EXPECT_EQ(bytes[10], 0);
  EXPECT_TRUE(dgn_file_exists(Wide(dir / "ten.bin").c_str()));
  lumen::testing::WriteText(dir / "empty.bin", "");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const char* name : {"empty.bin", "fifo", "missing.bin", "."}) {
    EXPECT_FALSE(dgn_read_whole_file_wide(Wide(dir / name).c_str(), &bytes)) << name;
    EXPECT_TRUE(bytes.empty()) << name;
  }
  EXPECT_FALSE(dgn_file_exists(Wide(dir / "fifo").c_str()));
  EXPECT_FALSE(dgn_read_whole_file_wide(nullptr, &bytes));
}

TEST(DgnWholeFileTest, WritesReplaceTheFileWhole) {
  lumen::testing::TempDir dir;
  const std::string path = dir / "out.bin";
  lumen::testing::WriteText(path, "old contents");
  ASSERT_TRUE(dgn_write_whole_file(path.c_str(), "new", 3));
  EXPECT_EQ(lumen::testing::ReadText(path), "new");
  EXPECT_FALSE(dgn_write_whole_file((dir / "no/folder/x.bin").c_str(), "x", 1));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(dgn_read_whole_file(path.c_str(), &bytes));
  EXPECT_EQ(bytes.size(), 4u);
}

TEST(DgnReferencePathTest, TheLastFoldersSetAreKeptWhole) {
  const std::string folders(400, 'a');
  EXPECT_EQ(dgn_set_reference_path(folders.c_str()), 400u);
  EXPECT_EQ(dgn_set_reference_path("/refs;/more refs"), 16u);
  EXPECT_EQ(dgn_get_reference_path(), u"/refs;/more refs");
  dgn_set_reference_path(nullptr);
  EXPECT_TRUE(dgn_get_reference_path().empty());
}

}  // namespace
