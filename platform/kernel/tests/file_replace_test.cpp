/*
 * Checks saving by replacement, where new content goes to a hidden file beside the target and
 * takes the target's place only at Commit. Begin opens that file, fd or Write fills it, and
 * Commit, Abandon or the destructor ends it. Child processes stand in for writers that are killed
 * or run out of room. Counting the folder's entries shows whether a hidden file is there. The last
 * test covers the lock on a folder.
 */
#include "kernel/file_replace.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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
  // 0640 differs from the 0644 that a new file gets under the common umask 022, so the mode check
  // after Commit cannot pass by chance.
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
  // The bytes are in the hidden file by now, yet readers of the target must see the old content
  // until Commit.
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

  // Begin itself refuses a folder as target, before anything is written.
  FileReplacement onto_folder;
  EXPECT_FALSE(onto_folder.Begin(dir.path()));
  EXPECT_EQ(errno, EISDIR);
  FileReplacement in_missing_folder;
  EXPECT_FALSE(in_missing_folder.Begin(dir / "missing/plan.XCM"));
}

// A writer killed in the middle of a save leaves its hidden new file behind: the next save of that
// file removes it, while the new files of writers still at work, and those of other files, stay.
TEST(FileReplacementTest, TheNextSaveRemovesWhatKilledWritersLeft) {
  TempDir dir;
  const std::string target = dir / "plan.XCM", other = dir / "other.XCM";
  WriteText(target, "old");
  WriteText(other, "other");
  // Leaves a half-written file behind. The child reports over the pipe once it has written, so the
  // parent cannot kill it too early.
  auto killed_writer = [](const std::string& file) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      FileReplacement replacement;
      if (replacement.Begin(file)) WriteAllToDescriptor(replacement.fd(), "half a save", 11);
      char done = 1;
      (void)!write(ready[1], &done, 1);
      // Waiting here keeps the replacement alive. SIGKILL then ends the process without running
      // its destructor, which would have cleaned up.
      pause();
      _exit(0);
    }
    char done = 0;
    EXPECT_EQ(read(ready[0], &done, 1), 1);
    kill(child, SIGKILL);
    // Once the child is reaped, the kernel has closed its descriptors, so the next writer does not
    // meet one still at work.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
  };
  killed_writer(target);
  killed_writer(target);
  killed_writer(other);
  // Four entries are the two targets and one leftover for each.
  EXPECT_EQ(EntryCount(dir.path()), 4u) << "the second writer of the target removed what the first left";
  FileReplacement at_work;
  ASSERT_TRUE(at_work.Begin(other));  // removes the other file's stale one, holds its own
  EXPECT_EQ(EntryCount(dir.path()), 4u);

  FileReplacement next;
  ASSERT_TRUE(next.Begin(target));
  EXPECT_EQ(EntryCount(dir.path()), 4u) << "the stale new file of the target is gone, the new one there";
  ASSERT_TRUE(WriteAllToDescriptor(next.fd(), "new", 3));
  ASSERT_TRUE(next.Commit());
  EXPECT_EQ(ReadText(target), "new");
  RemoveStaleReplacements(dir.path());
  // Commit turned the hidden file of the target into the target, which leaves two targets and the
  // file held by at_work.
  EXPECT_EQ(EntryCount(dir.path()), 3u) << "the writer at work keeps its new file";
  at_work.Abandon();
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

// A large save written in parts arrives whole; a part the disc refuses (here the file size limit)
// fails the write, and the target keeps its old content.
TEST(FileReplacementTest, WritesInPartsArriveWholeAndARefusedPartFails) {
  TempDir dir;
  const std::string target = dir / "page.jpg";
  WriteText(target, "old");
  std::string content(3 * 1024 * 1024 + 17, '\0');
  // Neighbouring bytes differ, so a lost or shifted part shows in the final comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 2654435761u >> 24);
  pid_t child = fork();
  if (child == 0) {
    // The signal's default action would end the child; ignored, the write fails with EFBIG
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    // Parts of 300000 bytes reach 900000 after three, so the fourth cannot fit whole under
    // 1048576.
    const rlimit limit{1024 * 1024, 1024 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    FileReplacement replacement;
    bool refused = false;
    if (replacement.Begin(target))
      for (size_t at = 0; at < content.size() && !refused; at += 300000)
        refused = !replacement.Write(content.data() + at, std::min<size_t>(300000, content.size() - at));
    // errno is read while the replacement still exists, so no cleanup can change it first.
    _exit(refused && errno == EFBIG ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0) << "a write past the size limit did not fail with EFBIG";
  EXPECT_EQ(ReadText(target), "old");

  FileReplacement replacement;
  EXPECT_FALSE(replacement.Write("x", 1)) << "a write before Begin";
  ASSERT_TRUE(replacement.Begin(target));
  for (size_t at = 0; at < content.size(); at += 300000)
    ASSERT_TRUE(replacement.Write(content.data() + at, std::min<size_t>(300000, content.size() - at)));
  ASSERT_TRUE(replacement.Commit());
  EXPECT_EQ(ReadText(target), content);
}

TEST(FolderLockTest, ASecondHolderWaitsAndGivesUp) {
  TempDir dir;
  FolderLock first;
  ASSERT_TRUE(first.Acquire(dir.path(), std::chrono::milliseconds(100)));
  FolderLock second;
  // Both locks belong to one process, so holding is per object and not per process.
  EXPECT_FALSE(second.Acquire(dir.path(), std::chrono::milliseconds(30)));
  EXPECT_EQ(errno, EWOULDBLOCK);
  first.Release();
  EXPECT_TRUE(second.Acquire(dir.path(), std::chrono::milliseconds(100)));
  EXPECT_FALSE(FolderLock().Acquire(dir / "missing", std::chrono::milliseconds(10)));
}

}  // namespace
}  // namespace lumen
