#include "core/dgn_library_state.h"
#include "fonts/dgn_font_table.h"

#include <mutex>
#include <new>

namespace dgn {
namespace {

DgnLibraryState* g_state = nullptr;
int32_t g_use_count = 0;
// One lock for the process's life: creating and deleting it with the first and last user would leave
// a window where a second thread meets no lock at all.
std::recursive_mutex g_library_mutex;

bool AliveIn(const DgnNode* node, uint32_t generation) {
  return node->GetCreatedGeneration() <= generation && node->GetDeletedGeneration() > generation;
}

}  // namespace

DgnLibraryState::DgnLibraryState() {
  SetOwner(this);
  EnsureChildList();
}

DgnLibraryState::~DgnLibraryState() {
  DgnLibraryLock lock;
  DestroyChildren();
}

uint32_t DgnLibraryState::CurrentGeneration() const { return dgn::CurrentGeneration(); }

template <typename Doomed>
void DgnLibraryState::DestroyNodes(Doomed doomed) {
  DgnNode* node = GetNext();
  while (node && node != GetEndMarker()) {
    if (node->GetNodeKind() == kEndMarkerNode || !doomed(node)) {
      node = node->GetNext();
      continue;
    }
    DgnNode* after = node->GetLast()->GetNext();
    node->Destroy(1);
    node = after;
  }
}

void DgnLibraryState::CommitGeneration() {
  const uint32_t current = CurrentGeneration();
  DestroyNodes([current](const DgnNode* node) { return node->GetCreatedGeneration() > current; });
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetNext()) {
    const uint32_t deleted = node->GetDeletedGeneration();
    if (deleted != kAlive && deleted > current) node->Undelete();
  }
  last_step_was_undo_ = false;
  SetCurrentGeneration(current + 1);
  high_mark_ = current + 1;
}

void DgnLibraryState::Undo() {
  last_step_was_undo_ = true;
  if (CurrentGeneration() <= low_mark_) return;
  SetCurrentGeneration(CurrentGeneration() - 1);
  RefreshDeleted();
}

void DgnLibraryState::Redo() {
  last_step_was_undo_ = false;
  if (CurrentGeneration() >= high_mark_) return;
  SetCurrentGeneration(CurrentGeneration() + 1);
  RefreshDeleted();
}

void DgnLibraryState::RedoAll() {
  last_step_was_undo_ = false;
  if (CurrentGeneration() >= high_mark_) return;
  SetCurrentGeneration(high_mark_);
  RefreshDeleted();
}

void DgnLibraryState::Repeat() {
  if (last_step_was_undo_) {
    Redo();
  } else {
    Undo();
  }
}

void DgnLibraryState::Purge() {
  const uint32_t current = CurrentGeneration();
  low_mark_ = current;
  DestroyNodes([current](const DgnNode* node) { return !AliveIn(node, current); });
}

void DgnLibraryState::RefreshDeleted() {
  const uint32_t current = CurrentGeneration();
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetNext()) {
    if (node->GetNodeKind() != kEndMarkerNode) node->SetDeletedFlag(!AliveIn(node, current));
  }
}

void DgnLibraryState::NewMark() {
  SetCurrentGeneration(CurrentGeneration() + 1);
  low_mark_ = CurrentGeneration();
}

DgnLibraryState* dgn_library_state() {
  DgnLibraryLock lock;
  if (!g_state) g_state = new (std::nothrow) DgnLibraryState();
  return g_state;
}

DgnLibraryState* dgn_existing_library_state() { return g_state; }

void dgn_add_library_user() {
  if (g_use_count++ == 0) dgn_library_state();
}

int32_t dgn_library_use_count() { return g_use_count; }

int32_t dgn_open_file_count() {
  int32_t files = 0;
  if (!g_state) return 0;
  for (DgnNode* node = g_state->GetNext(); node && node != g_state->GetEndMarker(); node = node->GetLast()->GetNext()) {
    files += node->GetNodeKind() == DgnNode::kFileNode;
  }
  return files;
}

bool g_library_locking = false;

void dgn_enable_locking(bool on) { g_library_locking = on; }
bool dgn_locking_enabled() { return g_library_locking; }

void DgnLibraryLock::Lock() { g_library_mutex.lock(); }
void DgnLibraryLock::Unlock() { g_library_mutex.unlock(); }

}  // namespace dgn

void dgn_uninitialize() {
  using namespace dgn;
  if (g_use_count <= 0) return;
  if (--g_use_count > 0) return;
  delete g_state;
  g_state = nullptr;
  // The font resource loaded for the users goes with the last of them.
  dgn_free_font_resource();
}
