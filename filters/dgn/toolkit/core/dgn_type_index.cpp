#include "core/dgn_type_index.h"

#include <new>

#include "core/dgn_file.h"
#include "elements/dgn_table_headers.h"
#include "elements/dgn_views.h"

namespace dgn {

void DgnTypeIndex::Reset() {
  views_.clear();
  table_headers_.clear();
  edits_ = ElementListEdits();
}

void DgnTypeIndex::NoteAppended(DgnElement* element, uint64_t edits_before) {
  if (edits_ != edits_before) return;  // already stale
  // Building an element links it to the end of the list: one edit. Anything else leaves it stale.
  const uint64_t expected = edits_before + (element ? 1 : 0);
  if (ElementListEdits() != expected) return;
  if (element) {
    try {
      Add(element);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  edits_ = expected;
}

void DgnTypeIndex::Add(DgnElement* element) {
  const uint16_t type = element->GetType();
  if (type == kTypeView) views_.push_back(element);
  if (type == kTypeTableHeader) table_headers_.push_back(element);
}

bool DgnTypeIndex::Refresh(const DgnFile& file) {
  if (edits_ == ElementListEdits()) return true;
  views_.clear();
  table_headers_.clear();
  try {
    for (DgnNode* node = file.GetNext(); node && node != file.GetEndMarker(); node = node->GetNext()) {
      if (node->GetNodeKind() == DgnNode::kElementNode) Add(static_cast<DgnElement*>(node));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  edits_ = ElementListEdits();
  return true;
}

const std::vector<DgnElement*>* DgnTypeIndex::Of(uint16_t type, const DgnFile& file) {
  if (type != kTypeView && type != kTypeTableHeader) return nullptr;
  if (!Refresh(file)) return nullptr;
  return type == kTypeView ? &views_ : &table_headers_;
}

}  // namespace dgn
