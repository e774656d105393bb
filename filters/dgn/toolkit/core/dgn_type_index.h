// DgnTypeIndex: a file's views and table headers (the elements of types 98 and 96) in list order, so
// that finding the first of them with a view number or a table kind need not walk every element of a
// large file. The elements the file builds at the end of its list are appended; any other change of the element list
// (ElementListEdits) leaves the index stale, and the next look-up walks the list once to build it
// again.
#pragma once

#include <cstdint>
#include <vector>

namespace dgn {

class DgnElement;
class DgnFile;

class DgnTypeIndex {
 public:
  // An empty index, true for an empty list as it stands now.
  void Reset();
  // After the file built `element` at the end of its list (null when it built none): from a record
  // or a table it lacked. `edits_before` is the edit count taken before.
  void NoteAppended(DgnElement* element, uint64_t edits_before);
  // The elements of type 96 or 98 in list order, the index built again first when stale; null for
  // another type, or when memory for the index runs out (walk the list then).
  const std::vector<DgnElement*>* Of(uint16_t type, const DgnFile& file);

 private:
  bool Refresh(const DgnFile& file);
  void Add(DgnElement* element);

  std::vector<DgnElement*> views_;
  std::vector<DgnElement*> table_headers_;
  uint64_t edits_ = ~uint64_t{0};
};

}  // namespace dgn
