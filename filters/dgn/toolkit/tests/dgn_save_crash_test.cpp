// A save killed at any moment: the file that was at the target stays whole, and a save to a new path
// leaves nothing there; a save that runs to its end gives the same elements back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "storage/cfb_io.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

long g_kill_before = 0;  // the file change before which the process dies; 0: never
long g_changes = 0;

void CountChange() {
  if (++g_changes == g_kill_before) ::kill(::getpid(), SIGKILL);
}

std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

bool Save(const std::string& source, const std::string& target) {
  DgnFile* file = dgn_open_file_wide(Wide(source).c_str());
  if (!file) return false;
  const bool saved = file->SaveAs(Wide(target).c_str());
  file->Close();
  return saved;
}

// Saves in a child that dies before file change `kill_before`; true when it was killed, false when it
// saved to its end.
bool KilledWhileSaving(const std::string& source, const std::string& target, long kill_before) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    g_kill_before = kill_before;
    lumen::cfb::SetFileChangeHook(CountChange);
    ::_exit(Save(source, target) ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  if (WIFSIGNALED(status)) return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return false;
}

uint32_t ElementsIn(const std::string& path) {
  DgnFile* file = dgn_open_file_wide(Wide(path).c_str());
  if (!file) return 0;
  const uint32_t count = file->GetElementsRead();
  file->Close();
  return count;
}

TEST(DgnSaveCrashTest, AKilledSaveLeavesTheOldFileOrNothing) {
  const std::string corpus = lumen::testing::CorpusDir() + "/dgn/";
  const std::string source = corpus + "bsi_AnnotationAttachment_Section_Plan_Elevation.dgn";
  const std::vector<uint8_t> old_bytes = lumen::testing::ReadBytes(corpus + "tika_testDGN8.dgn");
  lumen::testing::TempDir dir;
  // How many changes a whole save makes.
  lumen::cfb::SetFileChangeHook(CountChange);
  const bool counted = Save(source, dir / "counted.dgn");
  lumen::cfb::SetFileChangeHook(nullptr);
  ASSERT_TRUE(counted);
  const long total = g_changes;
  ASSERT_GT(total, 8);
  const uint32_t elements = ElementsIn(source);

  const std::string over = dir / "over.dgn", fresh = dir / "fresh.dgn";
  for (long kill_before : {1L, 2L, total / 4, total / 2, total - 1, total, total + 1}) {
    lumen::testing::WriteBytes(over, old_bytes);
    if (KilledWhileSaving(source, over, kill_before)) {
      EXPECT_EQ(lumen::testing::ReadBytes(over), old_bytes) << kill_before;
    } else {
      EXPECT_EQ(ElementsIn(over), elements) << kill_before;
    }
    ::unlink(fresh.c_str());
    struct stat st {};
    if (KilledWhileSaving(source, fresh, kill_before)) {
      EXPECT_NE(::stat(fresh.c_str(), &st), 0) << kill_before;
    } else {
      EXPECT_EQ(ElementsIn(fresh), elements) << kill_before;
    }
  }
}

TEST(DgnSaveCrashTest, ASaveThatFailsPartWayLeavesTheOldFileOrNothing) {
  const std::string corpus = lumen::testing::CorpusDir() + "/dgn/";
  const std::vector<uint8_t> old_bytes = lumen::testing::ReadBytes(corpus + "tika_testDGN8.dgn");
  lumen::testing::TempDir dir;
  const std::string over = dir / "over.dgn", fresh = dir / "fresh.dgn";
  lumen::testing::WriteBytes(over, old_bytes);
  DgnFile* file = dgn_open_file_wide(Wide(corpus + "gdal_test_dgnv8.dgn").c_str());
  ASSERT_NE(file, nullptr);
  // A design file header read from a V7 record has no V8 form: the save fails when it meets it.
  const std::vector<uint8_t> v7 = lumen::testing::ReadBytes(corpus + "gdal_smalltest.dgn");
  const uint32_t header_bytes = (v7[2] | v7[3] << 8) * 2u + 4u;
  ASSERT_NE(file->NewElementV7(v7.data(), header_bytes), nullptr);
  EXPECT_FALSE(file->SaveAs(Wide(over).c_str()));
  EXPECT_FALSE(file->SaveAs(Wide(fresh).c_str()));
  file->Close();
  EXPECT_EQ(lumen::testing::ReadBytes(over), old_bytes);
  struct stat st {};
  EXPECT_NE(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace dgn
