#include "kernel/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "kernel/files.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

size_t EntryCount(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(FileReplacementTest, CommitReplacesTheTargetKeepingItsPermissions) {
  TempDir dir;
  std::string target = dir / "plan.XCM";
  WriteText(target, "old");
  chmod(target.c_str(), 0640);
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Begin(target));
  // The new file is hidden beside the target while it is written.
  EXPECT_EQ(EntryCount(dir.path()), 2u);
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename() == "plan.XCM") continue;
    EXPECT_EQ(entry.path().filename().string()[0], '.');
  }
  ASSERT_TRUE(WriteAllToDescriptor(replacement.fd(), "new content", 11));
  EXPECT_EQ(ReadText(target), "old");
  ASSERT_TRUE(replacement.Commit());
  EXPECT_EQ(ReadText(target), "new content");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(FileReplacementTest, AnAbandonedReplacementLeavesTheOldFileAndNoTrace) {
  TempDir dir;
  std::string target = dir / "plan.XCM";
  WriteText(target, "old");
  {
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(target));
    ASSERT_TRUE(WriteAllToDescriptor(replacement.fd(), "half", 4));
  }  // destroyed without Commit
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(EntryCount(dir.path()), 1u);

  FileReplacement onto_folder;
  EXPECT_FALSE(onto_folder.Begin(dir.path()));
  EXPECT_EQ(errno, EISDIR);
  FileReplacement in_missing_folder;
  EXPECT_FALSE(in_missing_folder.Begin(dir / "missing/plan.XCM"));
}

TEST(FolderLockTest, ASecondHolderWaitsAndGivesUp) {
  TempDir dir;
  FolderLock first;
  ASSERT_TRUE(first.Acquire(dir.path(), std::chrono::milliseconds(100)));
  FolderLock second;
  EXPECT_FALSE(second.Acquire(dir.path(), std::chrono::milliseconds(30)));
  EXPECT_EQ(errno, EWOULDBLOCK);
  first.Release();
  EXPECT_TRUE(second.Acquire(dir.path(), std::chrono::milliseconds(100)));
  EXPECT_FALSE(FolderLock().Acquire(dir / "missing", std::chrono::milliseconds(10)));
}

}  // namespace
}  // namespace lumen
