// The library state: users of the toolkit, the last release, undo and redo by generations, and the
// library lock.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/dgn_file.h"
#include "core/dgn_library_state.h"
#include "dgn_v8_fixture.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

class DgnLibraryStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Earlier tests of this program open files without releasing the toolkit.
    while (dgn_library_use_count() > 0) dgn_uninitialize();
    {
      testing::V8FixtureWriter writer(path_);
      writer.Stream("Dgn~H", testing::HeaderStream(1596, false, 95));
    }
  }
  DgnFile* Open() { return dgn_open_file_wide(std::u16string(path_.begin(), path_.end()).c_str()); }

  lumen::testing::TempDir dir_;
  std::string path_ = dir_ / "small.dgn";
};

TEST_F(DgnLibraryStateTest, TheLastUserReleasesEveryFileStillOpen) {
  DgnFile* first = Open();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(dgn_open_file(nullptr), nullptr);  // an open that fails is a user too
  DgnFile* second = Open();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dgn_library_use_count(), 3);
  EXPECT_EQ(dgn_open_file_count(), 2);
  DgnLibraryState* state = dgn_existing_library_state();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(first->GetOwner(), state);
  EXPECT_EQ(state->GetOwner(), state);
  EXPECT_EQ(state->GetNodeKind(), DgnNode::kLibraryState);

  dgn_uninitialize();
  EXPECT_EQ(second->Close(), 0);
  dgn_uninitialize();
  EXPECT_EQ(dgn_existing_library_state(), state);  // one user left: nothing is freed
  EXPECT_EQ(dgn_open_file_count(), 1);
  dgn_uninitialize();                              // the first file goes with the state
  EXPECT_EQ(dgn_existing_library_state(), nullptr);
  EXPECT_EQ(dgn_library_use_count(), 0);
  dgn_uninitialize();                              // without users it does nothing
  EXPECT_EQ(dgn_library_use_count(), 0);
}

std::vector<DgnNode*> Children(DgnFile* file) {
  std::vector<DgnNode*> nodes;
  for (DgnNode* node = file->GetNext(); node && node != file->GetEndMarker(); node = node->GetNext()) nodes.push_back(node);
  return nodes;
}

TEST_F(DgnLibraryStateTest, UndoAndRedoShowEachGenerationsNodes) {
  DgnLibraryState* state = dgn_library_state();
  auto* file = new DgnFile();
  state->NewMark();
  const uint32_t g1 = state->CurrentGeneration();
  EXPECT_EQ(state->GetLowMark(), g1);
  auto* a = new DgnNode();
  file->AddChild(a);                  // created in g1
  state->CommitGeneration();          // g2
  auto* b = new DgnNode();
  file->AddChild(b);                  // created in g2
  a->MarkDeleted();                   // deleted in g2
  state->CommitGeneration();          // g3
  EXPECT_EQ(state->GetHighMark(), g1 + 2);

  struct Step {
    void (DgnLibraryState::*op)();
    uint32_t generation;
    bool a_deleted, b_deleted, undo_flag;
  } steps[] = {
      {&DgnLibraryState::Undo, g1 + 1, true, false, true},
      {&DgnLibraryState::Undo, g1, false, true, true},
      {&DgnLibraryState::Undo, g1, false, true, true},      // the low mark holds
      {&DgnLibraryState::Redo, g1 + 1, true, false, false},
      {&DgnLibraryState::Repeat, g1, false, true, true},    // after a redo: undo
      {&DgnLibraryState::Repeat, g1 + 1, true, false, false},  // after an undo: redo
      {&DgnLibraryState::Undo, g1, false, true, true},
      {&DgnLibraryState::RedoAll, g1 + 2, true, false, false},
      {&DgnLibraryState::Redo, g1 + 2, true, false, false},    // the high mark holds
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    (state->*steps[i].op)();
    EXPECT_EQ(state->CurrentGeneration(), steps[i].generation) << i;
    EXPECT_EQ(a->IsDeleted(), steps[i].a_deleted) << i;
    EXPECT_EQ(b->IsDeleted(), steps[i].b_deleted) << i;
    EXPECT_EQ(state->LastStepWasUndo(), steps[i].undo_flag) << i;
  }
  // Committing after an undo drops what was made later and keeps what was deleted later.
  state->Undo();
  state->Undo();
  state->CommitGeneration();
  EXPECT_EQ(Children(file), std::vector<DgnNode*>{a});
  EXPECT_FALSE(a->IsDeleted());
  EXPECT_EQ(a->GetDeletedGeneration(), DgnNode::kAlive);
  EXPECT_EQ(state->GetHighMark(), state->CurrentGeneration());
  // Purging forgets nodes deleted up to now.
  auto* c = new DgnNode();
  file->AddChild(c);
  c->MarkDeleted();
  state->Purge();
  EXPECT_EQ(Children(file), std::vector<DgnNode*>{a});
  EXPECT_EQ(state->GetLowMark(), state->CurrentGeneration());
  file->Close();
}

TEST_F(DgnLibraryStateTest, TheLockKeepsTheListWholeUnderThreads) {
  dgn_enable_locking(true);
  {
    DgnLibraryLock outer;
    DgnLibraryLock inner;  // re-entrant
  }
  auto churn = [] {
    for (int i = 0; i < 300; ++i) {
      auto* file = new DgnFile();
      file->AddChild(new DgnNode());
      file->Close();
    }
  };
  std::thread one(churn), two(churn);
  churn();
  one.join();
  two.join();
  dgn_enable_locking(false);
  EXPECT_EQ(dgn_open_file_count(), 0);
  DgnLibraryState* state = dgn_library_state();
  EXPECT_EQ(state->GetNext(), state->GetEndMarker());
}

}  // namespace
}  // namespace dgn
