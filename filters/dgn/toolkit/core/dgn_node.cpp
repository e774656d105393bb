#include "core/dgn_node.h"

#include <atomic>
#include <new>

#include "core/dgn_library_state.h"

namespace dgn {
namespace {
uint32_t g_generation = 1;
// A plain load and store: threads racing may lose a step, but the count still moves, which is all an
// index asks of it.
std::atomic<uint64_t> g_element_list_edits{0};

void NoteElementListEdit() {
  g_element_list_edits.store(g_element_list_edits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
}  // namespace

uint64_t ElementListEdits() { return g_element_list_edits.load(std::memory_order_relaxed); }

uint32_t CurrentGeneration() { return g_generation; }
void SetCurrentGeneration(uint32_t generation) { g_generation = generation; }

DgnNode::~DgnNode() {
  DestroyChildren();
  Unlink();
}

void DgnNode::Destroy(uint32_t flags) {
  DestroyChildren();
  Unlink();
  if (flags & 1) delete this;
}

void DgnNode::Unlink() {
  DgnLibraryLock lock;
  DgnNode* last = GetLast();
  if (element_ && (previous_ || last->next_)) NoteElementListEdit();
  if (previous_) previous_->next_ = last->next_;
  if (last->next_) last->next_->previous_ = previous_;
  previous_ = nullptr;
  last->next_ = nullptr;
}

void DgnNode::InsertRunAfter(DgnNode* anchor) {
  DgnLibraryLock lock;
  DgnNode* last = GetLast();
  DgnNode* after = anchor->next_;
  if (element_) NoteElementListEdit();
  anchor->next_ = this;
  previous_ = anchor;
  last->next_ = after;
  if (after) after->previous_ = last;
  created_generation_ = CurrentGeneration();
}

void DgnNode::LinkAfter(DgnNode* node) {
  Unlink();
  owner_ = node ? node->owner_ : nullptr;
  if (node) InsertRunAfter(node->GetLast());
}

void DgnNode::LinkBefore(DgnNode* node) {
  Unlink();
  owner_ = node ? node->owner_ : nullptr;
  if (!node) return;
  if (node->previous_) {
    InsertRunAfter(node->previous_);
    return;
  }
  DgnLibraryLock lock;
  if (element_) NoteElementListEdit();
  DgnNode* last = GetLast();
  last->next_ = node;
  node->previous_ = last;
  created_generation_ = CurrentGeneration();
}

void DgnNode::LinkAfterNode(DgnNode* node) {
  Unlink();
  owner_ = node ? node->owner_ : nullptr;
  if (node) InsertRunAfter(node);
}

void DgnNode::MoveAfterNode(DgnNode* node) {
  if (element_ || end_marker_ || !node) return LinkAfterNode(node);
  DgnLibraryLock lock;
  if (previous_) previous_->next_ = next_;
  if (next_) next_->previous_ = previous_;
  owner_ = node->owner_;
  DgnNode* after = node->next_;
  node->next_ = this;
  previous_ = node;
  next_ = after;
  if (after) after->previous_ = this;
  created_generation_ = CurrentGeneration();
}

void DgnNode::DestroyChildren() {
  // A child run is threaded through the library's one list: taking it out touches the neighbours.
  DgnLibraryLock lock;
  if (!end_marker_) return;
  while (next_ && next_ != end_marker_) {
    DgnNode* child = next_;
    child->destroying_ = true;
    child->Destroy(1);
  }
  DgnNode* marker = end_marker_;
  end_marker_ = nullptr;
  if (next_ == marker) {
    next_ = marker->next_;
    if (next_) next_->previous_ = this;
    marker->previous_ = marker->next_ = nullptr;
  }
  delete marker;
}

bool DgnNode::EnsureChildList() {
  if (end_marker_) return true;
  auto* marker = new (std::nothrow) DgnEndMarker(1);
  if (!marker) return false;
  marker->owner_ = this;
  DgnLibraryLock lock;
  DgnNode* after = next_;
  next_ = marker;
  marker->previous_ = this;
  marker->next_ = after;
  if (after) after->previous_ = marker;
  marker->created_generation_ = CurrentGeneration();
  end_marker_ = marker;
  return true;
}

bool DgnNode::AddChild(DgnNode* node) {
  DgnLibraryLock lock;
  if (!node || node == this || !EnsureChildList()) return false;
  node->LinkBefore(end_marker_);
  ++child_count_;
  return true;
}

void DgnNode::MarkDeleted() {
  deleted_ = true;
  deleted_generation_ = CurrentGeneration();
}

void DgnNode::Undelete() {
  deleted_ = false;
  deleted_generation_ = kAlive;
}

}  // namespace dgn
