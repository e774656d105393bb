// The shared test helpers: scratch folders that clean up after hostile content, environment changes
// that restore absence and emptiness alike, child processes whose arguments and output pass unchanged.
#include "testing/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace lumen::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(TempDir, FreshUnderTheTestFolderAndGoneWithEverythingInIt) {
  TempDir outer;
  const std::string base = outer / "not/made/yet";
  WriteText(outer / "outside.txt", "keep");
  ::chmod((outer / "outside.txt").c_str(), 0400);
  fs::create_directories(outer / "outside-dir");
  WriteText(outer / "outside-dir/file", "keep");

  std::string made;
  {
    ScopedEnv tmp("LUMEN_TEST_TMP", base.c_str());
    TempDir first;
    TempDir second;
    made = first.path();
    EXPECT_EQ(fs::path(made).parent_path(), base);
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(ModeOf(made), 0700u) << "made exclusively, for this process only";
    EXPECT_TRUE(fs::is_empty(made));

    // Content a test could leave behind: folders without write or any access, links out of the folder.
    fs::create_directories(first / "locked/inner");
    WriteText(first / "locked/inner/file", "x");
    ::chmod((first / "locked/inner").c_str(), 0500);
    ::chmod((first / "locked").c_str(), 0);
    fs::create_symlink(outer / "outside.txt", first / "link-to-file");
    fs::create_directory_symlink(outer / "outside-dir", first / "link-to-dir");
    ::chmod(made.c_str(), 0500);
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(ReadText(outer / "outside.txt"), "keep");
  EXPECT_EQ(ModeOf(outer / "outside.txt"), 0400u) << "a link is never followed";
  EXPECT_EQ(ReadText(outer / "outside-dir/file"), "keep");
}

TEST(PictureFolder, KeptWhereAskedElseInAFolderOfTheProgram) {
  TempDir kept;
  {
    ScopedEnv pictures("LUMEN_TEST_PICTURES", kept.path().c_str());
    EXPECT_EQ(PictureFolder("content/blocks"), kept / "content/blocks");
    EXPECT_TRUE(fs::is_directory(kept / "content/blocks"));
  }
  ScopedEnv pictures("LUMEN_TEST_PICTURES", nullptr);
  const std::string scratch = PictureFolder("view");
  EXPECT_TRUE(fs::is_directory(scratch));
  EXPECT_EQ(scratch.rfind(kept.path(), 0), std::string::npos);
  EXPECT_EQ(fs::path(scratch).filename(), "view");
}

TEST(ScopedEnv, PutsBackWhatWasThereAbsenceAndEmptinessIncluded) {
  const char* name = "LUMEN_SCOPED_ENV_PROBE";
  struct Case {
    const char* before;  // null: not set
    const char* inside;
  } cases[] = {{nullptr, "x=y"}, {"", "set"}, {"old", nullptr}, {nullptr, nullptr}, {"old", ""}};
  for (const Case& c : cases) {
    if (c.before) {
      ::setenv(name, c.before, 1);
    } else {
      ::unsetenv(name);
    }
    {
      ScopedEnv env(name, c.inside);
      const char* now = std::getenv(name);
      ASSERT_EQ(now == nullptr, c.inside == nullptr);
      if (now) {
        EXPECT_STREQ(now, c.inside);
      }
      {
        ScopedEnv nested(name, "nested");
        EXPECT_STREQ(std::getenv(name), "nested");
      }
      EXPECT_EQ(std::getenv(name) == nullptr, c.inside == nullptr);
    }
    const char* after = std::getenv(name);
    ASSERT_EQ(after == nullptr, c.before == nullptr) << (c.before ? c.before : "(unset)");
    if (after) {
      EXPECT_STREQ(after, c.before);
    }
  }
  ::unsetenv(name);
}

TEST(RunCommand, ArgumentsAndOutputPassUnchanged) {
  // No shell stands between: quotes, spaces, dollars, globs and empty arguments arrive as they are.
  CommandResult echo = RunCommand({"printf", "%s|", "a b", "it's", "$HOME", "", "*", "\"q\""});
  EXPECT_EQ(echo.status, 0) << echo.err;
  EXPECT_EQ(echo.out, "a b|it's|$HOME||*|\"q\"|");

  CommandResult split = RunCommand({"sh", "-c", "echo out; echo err >&2; printf 'a\\0b'; exit 3"});
  EXPECT_EQ(split.status, 3);
  EXPECT_EQ(split.out, "out\na\0b"s);
  EXPECT_EQ(split.err, "err\n");

  CommandResult joined = RunCommand({"sh", "-c", "echo a; echo b >&2; echo c"}, {.mergeErrors = true});
  EXPECT_EQ(joined.out, "a\nb\nc\n");
  EXPECT_EQ(joined.err, "");

  TempDir dir;
  EXPECT_EQ(RunCommand({"pwd", "-P"}, {.workDir = dir.path()}).out, fs::canonical(dir.path()).string() + "\n");
  EXPECT_EQ(RunCommand({"cat"}).out, "") << "the child reads nothing";

  // Much on both outputs, the error output first: read one after the other, the child would block.
  CommandResult large = RunCommand({"sh", "-c", "head -c 1000000 /dev/zero >&2; head -c 300000 /dev/zero"});
  EXPECT_EQ(large.status, 0);
  EXPECT_EQ(large.err.size(), 1000000u);
  EXPECT_EQ(large.out.size(), 300000u);
}

TEST(RunCommand, FailuresToStartOrToExitAreNoExitStatus) {
  CommandResult missing = RunCommand({"lumen-no-such-program"});
  EXPECT_EQ(missing.status, -1);
  EXPECT_NE(missing.err.find("lumen-no-such-program"), std::string::npos) << missing.err;

  CommandResult lost = RunCommand({"pwd"}, {.workDir = "/nonexistent/folder"});
  EXPECT_EQ(lost.status, -1);
  EXPECT_NE(lost.err.find("/nonexistent/folder"), std::string::npos) << lost.err;

  EXPECT_EQ(RunCommand({}).status, -1);
  EXPECT_EQ(RunCommand({"sh", "-c", "kill -9 $$"}).status, -1) << "killed, not exited";
}

TEST(ChildProcess, ChildrenRunSideBySideAndAreKilledWhenLeft) {
  const auto start = std::chrono::steady_clock::now();
  {
    ChildProcess quick({"sh", "-c", "echo quick"});
    ChildProcess slow({"sleep", "30"});
    // The slow child must not hold the quick one's output open.
    CommandResult first = quick.Wait();
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "quick\n");
    EXPECT_EQ(quick.Wait().status, -1) << "waited for once only";
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Files, WholeFilesAsBytesAndText) {
  TempDir dir;
  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  WriteBytes(dir / "all", all);
  EXPECT_EQ(RunCommand({"cat", dir / "all"}).out, std::string(all.begin(), all.end()));
  EXPECT_EQ(ReadBytes(dir / "all"), all);

  ASSERT_EQ(RunCommand({"sh", "-c", "printf 'x\\0y' > made-by-sh"}, {.workDir = dir.path()}).status, 0);
  EXPECT_EQ(ReadText(dir / "made-by-sh"), "x\0y"s);
  WriteText(dir / "made-by-sh", "z");
  EXPECT_EQ(ReadText(dir / "made-by-sh"), "z") << "a longer file is cut";
  WriteBytes(dir / "empty", {});
  EXPECT_EQ(ReadText(dir / "empty"), "");

  EXPECT_THROW(ReadText(dir / "missing"), std::runtime_error);
  EXPECT_THROW(ReadBytes(dir.path()), std::runtime_error);
  EXPECT_THROW(WriteText(dir / "no/folder/file", "x"), std::runtime_error);
  EXPECT_THROW(WriteBytes(dir.path(), all), std::runtime_error);
}

TEST(Environment, CorpusAndProgramsAreFoundWhereTheEnvironmentSays) {
  {
    ScopedEnv corpus("LUMEN_CORPUS_DIR", "/elsewhere/corpus");
    EXPECT_EQ(CorpusDir(), "/elsewhere/corpus");
  }
  {
    ScopedEnv corpus("LUMEN_CORPUS_DIR", "");
    EXPECT_EQ(CorpusDir(), LUMEN_CORPUS_DIR);
    // The build names the sample files by "@C", whatever folder they are in.
    EXPECT_TRUE(fs::exists(CorpusDir() + "/SOURCES.tsv")) << CorpusDir();
    EXPECT_EQ(std::string(::LumenTreePaths("@C/dgn|@S/testing|plain")),
              CorpusDir() + "/dgn|" + std::string(LUMEN_SOURCE_DIR) + "/testing|plain");
  }

  TempDir dir;
  WriteText(dir / "tool", "#!/bin/sh\necho from-tool\n");
  ::chmod((dir / "tool").c_str(), 0755);
  WriteText(dir / "plain", "not runnable");
  fs::create_directory(dir / "folder");
  ::chmod((dir / "folder").c_str(), 0755);
  ScopedEnv path("PATH", ("/nonexistent::" + dir.path()).c_str());
  EXPECT_EQ(FindProgram("tool"), dir / "tool");
  EXPECT_EQ(RunCommand({"tool"}).out, "from-tool\n");
  EXPECT_EQ(FindProgram("plain"), "");
  EXPECT_EQ(FindProgram("folder"), "");
  EXPECT_EQ(FindProgram("lumen-no-such-program"), "");
  EXPECT_EQ(FindProgram(dir / "tool"), dir / "tool");
  EXPECT_EQ(FindProgram(""), "");
}

}  // namespace
}  // namespace lumen::testing
