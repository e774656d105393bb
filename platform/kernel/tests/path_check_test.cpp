/*
 * Checks how a path meant for reading is sorted into a kind of problem, or none. One test builds
 * real files, folders, links, a FIFO and a socket in a temporary folder and compares the answers
 * in a table. The other needs a user who may not read the file, and so runs the check in a child
 * process when the tests run as root.
 */
#include "kernel/path_check.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/test_support.h"

namespace lumen {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(PathCheck, TellsEveryKindOfPathApart) {
  TempDir dir;
  WriteBytes(dir / "file", {1, 2, 3});
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  // A FIFO without a writer: the check must come back at once instead of waiting for one.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  // The two links point at each other, so following either never ends and the system gives up with
  // an error.
  ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "socket";
  // The socket address has a short fixed path field. The strict comparison leaves room for a NUL,
  // which the zeroed struct supplies, as copy adds none.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding creates the socket's entry in the folder; without it the path would count as missing.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    std::string path;
    PathProblem problem;
  } cases[] = {
      {dir / "file", PathProblem::kNone},
      {dir / "link", PathProblem::kNone},
      {"", PathProblem::kEmpty},
      {dir / "missing", PathProblem::kNotFound},
      {dir / "dangling", PathProblem::kNotFound},
      {dir / "missing/file", PathProblem::kFolderMissing},
      {dir / "file/below", PathProblem::kFolderMissing},
      {dir / "folder", PathProblem::kFolder},
      {dir / "fifo", PathProblem::kFifo},
      {"/dev/null", PathProblem::kDevice},
      {socket_path, PathProblem::kSocket},
      {dir / "loop-a", PathProblem::kLinkLoop},
      {dir / std::string(300, 'n'), PathProblem::kNameTooLong},
  };
  // Links are judged by their target: "link" is fine and "dangling" is not found. The name of 300
  // letters is over the usual limit of 255 bytes.
  for (const auto& c : cases) EXPECT_EQ(CheckFileToRead(c.path), c.problem) << c.path;
  ::close(sock);
  EXPECT_STREQ(PathProblemText(PathProblem::kFolder), "a folder, not a file");
  EXPECT_STREQ(PathProblemText(PathProblem::kPermissionDenied), "permission denied");
}

TEST(PathCheck, AFileThisUserMayNotReadIsPermissionDenied) {
  TempDir dir;
  const std::string path = dir / "secret";
  WriteBytes(path, {1});
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EQ(CheckFileToRead(path), PathProblem::kPermissionDenied);
    return;
  }
  // Root reads everything: the check runs in a child that has become another user.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // A child is used because giving up root cannot be undone, and the parent still has to remove
  // the folder.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group has to change first, since after setuid the process no longer has the right to
    // change it. Status 100 marks a failed change, apart from the check's own results.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(static_cast<int>(CheckFileToRead(path)));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 100) << "cannot become another user";
  // The child's answer travels as its exit status, which carries 8 bits, so the enum's values have
  // to stay small and different from 100.
  EXPECT_EQ(static_cast<PathProblem>(WEXITSTATUS(status)), PathProblem::kPermissionDenied);
}

}  // namespace
}  // namespace lumen
