// The whole-file functions and the reference search folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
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

// A file read forward through its window: the bytes asked for are the file's wherever the window's
// edges fall, a read may ask for more than the window, and nothing lies before the window or past
// the file's end.
TEST(DgnFileWindowTest, TheBytesAskedForAreTheFilesAcrossTheWindowsEdges) {
  lumen::testing::TempDir dir;
  std::string text(3 * DgnFileWindow::kWindowBytes + 123, 0);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + i / 251);
  lumen::testing::WriteText(dir / "big.bin", text);
  DgnFileWindow window;
  ASSERT_TRUE(window.Open(Wide(dir / "big.bin").c_str()));
  const auto same = [&](uint64_t at, uint32_t count) {
    const uint8_t* bytes = window.At(at, count);
    return bytes && std::memcmp(bytes, text.data() + at, count) == 0;
  };
  EXPECT_TRUE(same(0, 4));
  EXPECT_TRUE(same(DgnFileWindow::kWindowBytes - 2, 64));  // across the first edge
  EXPECT_TRUE(same(DgnFileWindow::kWindowBytes + 10, 4));
  EXPECT_EQ(window.At(0, 4), nullptr) << "the window moved past it";
  EXPECT_TRUE(same(DgnFileWindow::kWindowBytes + 100, static_cast<uint32_t>(DgnFileWindow::kWindowBytes + 5)));
  EXPECT_TRUE(same(text.size() - 4, 4));
  EXPECT_EQ(window.At(text.size() - 4, 5), nullptr);
  EXPECT_EQ(window.At(text.size() + 10, 1), nullptr);
  DgnFileWindow other;
  EXPECT_FALSE(other.Open(Wide(dir / "missing.bin").c_str()));
  EXPECT_EQ(other.At(0, 1), nullptr);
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
