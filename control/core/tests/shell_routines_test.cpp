/*
 * Answers the folder chooser through the modal hook, so no dialog waits for a user, and checks
 * that the path buffer changes only when a folder is accepted. Each answer lives in its own block,
 * because its destructor puts the previous hook back before the next one is set.
 */
#include "control/core/shell_routines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/modal.h"

namespace lumen::control {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;

// Answers the folder chooser as a user would, for the length of a test.
class FolderAnswer {
 public:
  explicit FolderAnswer(ModalAnswer answer)
      : previous_(lumen::ui::SetModalHook([answer](const ModalRequest& request) {
          return request.kind == ModalKind::kFolder ? answer : ModalAnswer{};
        })) {}
  ~FolderAnswer() { lumen::ui::SetModalHook(previous_); }

 private:
  lumen::ui::ModalHook previous_;
};

TEST(ShellRoutinesTest, BrowseForFolderFillsThePathOnlyWhenAFolderIsChosen) {
  char path[MAX_PATH] = "C:\\before";
  {
    ModalAnswer chosen{true, 1};
    chosen.folder = "/data/symbols";
    FolderAnswer user(chosen);
    EXPECT_TRUE(BrowseForFolder(nullptr, path));
    EXPECT_STREQ(path, "/data/symbols");
  }
  std::strcpy(path, "C:\\before");
  {
    FolderAnswer user(ModalAnswer{true, 0});  // Cancel
    EXPECT_FALSE(BrowseForFolder(nullptr, path));
    EXPECT_STREQ(path, "C:\\before");
  }
  {
    ModalAnswer too_long{true, 1};
    // At 301 characters the path is longer than the MAX_PATH buffer of 260, so the choice is
    // refused as a whole and not cut to fit.
    too_long.folder = "/" + std::string(300, 'a');
    FolderAnswer user(too_long);
    EXPECT_FALSE(BrowseForFolder(nullptr, path));
    EXPECT_STREQ(path, "C:\\before");
  }
}

TEST(ShellRoutinesTest, ShiftIsUpWithoutInput) { EXPECT_FALSE(IsShiftDown()); }

}  // namespace
}  // namespace lumen::control
