// DgnElementIterator: walks a run of the node list and answers the nodes that pass its filters. Its
// place is a cursor node linked into the list just before the next node to visit, so nodes may be
// inserted or removed around it while it walks. Destroy an iterator before the container it walks.
#pragma once

#include <array>
#include <cstdint>

namespace dgn {

class DgnElement;
class DgnEndMarker;
class DgnFile;
class DgnLevelMask;
class DgnNode;
class DgnView;

class DgnElementIterator {
 public:
  static constexpr int32_t kNoModelFilter = 0x7FFFFFFF;

  // Walks from `first` up to and including `end` (null: to the end of the list), with the settings of
  // `from` when one is given; without one, class 2 is allowed when `allow_class_2` says so.
  DgnElementIterator(DgnNode* first, DgnNode* end, const DgnElementIterator* from, bool allow_class_2);
  DgnElementIterator(const DgnElementIterator&) = delete;
  DgnElementIterator& operator=(const DgnElementIterator&) = delete;
  virtual ~DgnElementIterator();

  // The next node that passes the filters; null at the end, and from then on until Reset.
  virtual DgnNode* Next();
  virtual void Reset();
  // Child lists entered and not left, not counting the current node's own.
  virtual int32_t GetDepth() const;
  DgnNode* GetCurrent() const { return current_; }

  void Descend() { set_.descend = true; }
  void GraphicsOnly() { set_.graphics_only = true; }
  void DisplayableOnly() { set_.graphics_only = set_.displayable_only = true; }
  void SetModel(int32_t model) { set_.model_filter = model; }
  void SetView(int32_t view_number);
  void SetMinMaxBox(const double box[7]);
  void SetCentreBox(const double box[17]);
  void SetViewBox(const int64_t box[6]);
  // Allow class 5 in the low byte, allow class 2 in the high byte.
  uint16_t GetClassToggles() const { return static_cast<uint16_t>(set_.allow_class_5 | set_.allow_class_2 << 8); }
  int32_t GetViewNumber() const { return set_.view_number; }
  // The view of the view number: the cached one, else the file's (cached from then on); null for -1.
  DgnView* GetView(DgnFile* file);
  void SkipNonModel() { set_.skip_non_model = true; }
  void SkipList1() { set_.skip_list_1 = true; }
  void SkipList2() { set_.skip_list_2 = true; }
  void SkipClassed() { set_.skip_classed = true; }
  bool ToggleClass5() { return set_.allow_class_5 = !set_.allow_class_5; }
  bool ToggleClass2() { return set_.allow_class_2 = !set_.allow_class_2; }
  bool ToggleClass6() { return set_.allow_class_6 = !set_.allow_class_6; }
  void SetLevelMask(const DgnLevelMask* mask) { set_.level_mask = mask; }
  const DgnLevelMask* GetLevelMask() const { return set_.level_mask; }
  // The iterator the settings were copied from; also the draw context elements receive.
  const DgnElementIterator* GetTemplate() const { return template_; }
  DgnFile* GetFile() const { return file_; }

 private:
  // Moves the cursor past the node (past its subtree unless descending) and keeps the depth.
  void StepOver(DgnNode* node);
  // `graphic`: the element's IsGraphic, asked once for every filter.
  bool PassesFilters(const DgnElement& element, uint16_t type, bool graphic) const;
  bool PassesDisplay(const DgnElement& element, bool graphic) const;
  bool PassesBoxes(const DgnElement& element) const;

  DgnNode* end_node_;
  DgnEndMarker* cursor_;
  DgnNode* current_ = nullptr;
  DgnNode* first_node_;
  const DgnElement* enclosing_cell_ = nullptr;
  int32_t depth_ = 0;
  bool done_ = false;
  // Everything a template hands on.
  struct Settings {
    bool descend = false;
    bool graphics_only = false;
    bool skip_non_model = false;
    bool skip_list_1 = false;
    bool skip_list_2 = false;
    bool displayable_only = false;
    bool skip_classed = false;
    bool allow_class_5 = false, allow_class_2 = false, allow_class_6 = false;
    int32_t model_filter = kNoModelFilter;
    int32_t view_number = -1;
    const DgnLevelMask* level_mask = nullptr;
    DgnView* view = nullptr;
    std::array<int64_t, 6> view_box{};
    bool view_box_on = false;
    std::array<double, 17> centre_box{};
    bool centre_box_on = false;
    std::array<double, 7> min_max_box{};
    bool min_max_box_on = false;
  } set_;
  const DgnElementIterator* template_;
  DgnFile* file_ = nullptr;
};

}  // namespace dgn
