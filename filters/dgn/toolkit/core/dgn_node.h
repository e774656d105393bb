// DgnNode: every object a file keeps is a node of one doubly linked list. A node with children is
// followed by them and then by its end marker, so a subtree is always one contiguous run. Linking
// records the current generation, deletion the generation it happened in.
#pragma once

#include <cstdint>

namespace dgn {

class DgnElementIterator;

uint32_t CurrentGeneration();
void SetCurrentGeneration(uint32_t generation);

// A count that moves whenever an element is linked into a list or taken out of one (an iterator's
// place marker moving does not count): an index of elements in list order stays true while it stands.
uint64_t ElementListEdits();

class DgnNode {
 public:
  enum Kind : int { kPlainNode = 0, kLibraryState = 1, kFileNode = 2, kEndMarkerNode = 3, kElementNode = 4 };
  static constexpr uint32_t kAlive = 0xFFFFFFFF;

  DgnNode() = default;
  DgnNode(const DgnNode&) = delete;
  DgnNode& operator=(const DgnNode&) = delete;
  virtual ~DgnNode();

  // Destroys the subtree and unlinks the node; bit 0 of the flags also frees it.
  virtual void Destroy(uint32_t flags);
  virtual void LinkAfter(DgnNode* node);
  virtual void LinkBefore(DgnNode* node);
  virtual void LinkAfterNode(DgnNode* node);
  // LinkAfterNode in one step for a plain node without children (an iterator's place marker, moved
  // on every element it passes).
  void MoveAfterNode(DgnNode* node);
  virtual void DestroyChildren();
  virtual bool EnsureChildList();
  virtual bool AddChild(DgnNode* node);
  virtual void MarkDeleted();
  virtual void Undelete();
  // Sets the deleted flag alone, the generations staying: undo and redo show and hide nodes so.
  virtual void SetDeletedFlag(bool deleted) { deleted_ = deleted; }
  virtual void SetMark() { mark_ = true; }
  virtual void ClearMark() { mark_ = false; }
  virtual int GetNodeKind() const { return kPlainNode; }
  virtual uint16_t GetType() const { return 0; }
  // An iterator over the children, from the node after this one to the end marker; null without a
  // child list. The caller deletes it.
  virtual DgnElementIterator* NewIterator(const DgnElementIterator* from);

  DgnNode* GetPrevious() const { return previous_; }
  DgnNode* GetNext() const { return next_; }
  DgnNode* GetEndMarker() const { return end_marker_; }
  DgnNode* GetOwner() const { return owner_; }
  // The last node of the subtree: the end marker, or the node itself without children.
  DgnNode* GetLast() const { return end_marker_ ? end_marker_ : const_cast<DgnNode*>(this); }
  int32_t GetChildCount() const { return child_count_; }
  // For the grouping pass, which turns component counts into child lists in place.
  void SetOwner(DgnNode* owner) { owner_ = owner; }
  void SetEndMarker(DgnNode* marker) { end_marker_ = marker; }
  void SetChildCount(int32_t count) { child_count_ = count; }
  uint32_t GetCreatedGeneration() const { return created_generation_; }
  uint32_t GetDeletedGeneration() const { return deleted_generation_; }
  bool IsDeleted() const { return deleted_; }
  bool IsMarked() const { return mark_; }
  bool IsDestroying() const { return destroying_; }

 protected:
  void Unlink();
  // Elements count for ElementListEdits.
  void MarkAsElement() { element_ = true; }

 private:
  void InsertRunAfter(DgnNode* anchor);

  DgnNode* previous_ = nullptr;
  DgnNode* next_ = nullptr;
  DgnNode* end_marker_ = nullptr;
  DgnNode* owner_ = nullptr;
  int32_t child_count_ = 0;
  uint32_t created_generation_ = 0;
  uint32_t deleted_generation_ = kAlive;
  bool deleted_ = false;
  bool mark_ = true;
  bool destroying_ = false;
  bool element_ = false;
};

// Closes a child list (value 1) or marks an iterator's place (value 2).
class DgnEndMarker : public DgnNode {
 public:
  explicit DgnEndMarker(int32_t value) : value_(value) {}
  int GetNodeKind() const override { return kEndMarkerNode; }
  int32_t GetValue() const { return value_; }

 private:
  int32_t value_;
};

}  // namespace dgn
