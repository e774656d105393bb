// The toolkit's process-wide state: the use count, the library lock and DgnLibraryState, the root
// node that heads the one node list every open file and its elements are linked into, with the
// generation numbers undo and redo work by.
#pragma once

#include <cstdint>

#include "core/dgn_node.h"

namespace dgn {

class DgnLibraryState : public DgnNode {
 public:
  DgnLibraryState();
  ~DgnLibraryState() override;

  int GetNodeKind() const override { return kLibraryState; }

  virtual uint32_t CurrentGeneration() const;
  // Makes the current generation final: nodes created after it go for good, nodes deleted after it
  // stay; then starts the next generation, the highest redo may reach.
  virtual void CommitGeneration();
  virtual void Undo();
  virtual void Redo();
  virtual void RedoAll();
  // Redo after an undo, else undo.
  virtual void Repeat();
  // Forgets what undo could return to: every node not alive in the current generation goes.
  virtual void Purge();
  // Sets every node's deleted flag from whether it is alive in the current generation.
  virtual void RefreshDeleted();
  // Starts a generation that undo does not go below.
  virtual void NewMark();

  uint32_t GetLowMark() const { return low_mark_; }
  uint32_t GetHighMark() const { return high_mark_; }
  bool LastStepWasUndo() const { return last_step_was_undo_; }

 private:
  // Destroys every node of the list, after the state, for which `doomed` answers true.
  template <typename Doomed>
  void DestroyNodes(Doomed doomed);

  uint32_t low_mark_ = 0;
  uint32_t high_mark_ = 0;
  bool last_step_was_undo_ = false;
};

// The state, created when there is none; files link themselves under it.
DgnLibraryState* dgn_library_state();
// The state when there is one, else null.
DgnLibraryState* dgn_existing_library_state();
// Adds one user of the toolkit; the first creates the state.
void dgn_add_library_user();
int32_t dgn_library_use_count();
// Files still linked under the state.
int32_t dgn_open_file_count();

// The library lock guards linking nodes into and out of the global list, and an iterator reading the
// list's ends. It does nothing unless locking is on; it is re-entrant.
void dgn_enable_locking(bool on);
bool dgn_locking_enabled();
// Taken around every link of a node, so the test whether locking is on is made in place.
extern bool g_library_locking;
class DgnLibraryLock {
 public:
  DgnLibraryLock() : held_(g_library_locking) {
    if (held_) Lock();
  }
  ~DgnLibraryLock() {
    if (held_) Unlock();
  }
  DgnLibraryLock(const DgnLibraryLock&) = delete;
  DgnLibraryLock& operator=(const DgnLibraryLock&) = delete;

 private:
  static void Lock();
  static void Unlock();
  bool held_;
};

}  // namespace dgn

// Removes one user of the toolkit. The last one destroys the state and with it every file and element
// still open: a file a caller still holds is no longer valid then.
void dgn_uninitialize();
