// The grouping pass: the component counts read from header records become child lists closed by end
// markers, without changing the order of the elements.
#include <new>

#include "core/dgn_file.h"

namespace dgn {
namespace {

DgnElement* NextElement(DgnNode* node, DgnNode* end) {
  for (node = node->GetNext(); node && node != end; node = node->GetNext()) {
    if (node->GetNodeKind() == DgnNode::kElementNode) return static_cast<DgnElement*>(node);
  }
  return nullptr;
}

// The next element of the same list: a header's components never reach past the end marker of the
// list the header is in, so that the lists nest and never cross.
DgnElement* NextComponent(DgnNode* node, DgnNode* end) {
  for (node = node->GetNext(); node && node != end; node = node->GetNext()) {
    if (node->GetNodeKind() == DgnNode::kEndMarkerNode) return nullptr;
    if (node->GetNodeKind() == DgnNode::kElementNode) return static_cast<DgnElement*>(node);
  }
  return nullptr;
}

void Group(DgnElement* header, DgnNode* end) {
  int32_t left = header->GetChildCount();
  DgnNode* last = nullptr;
  for (DgnElement* e = NextComponent(header, end); e && left > 0; e = NextComponent(e, end)) {
    e->SetOwner(header);
    if (--left > 0) {
      e->AddFlags(kFlagComplex);
      continue;
    }
    last = e;
    // A nested header cannot be the last component: the node before it closes the list.
    if ((e->GetFlags() & kFlagComplexHeader) && e->GetChildCount() != 0) {
      header->SetChildCount(header->GetChildCount() - 1);
      last = e->GetPrevious() != header ? e->GetPrevious() : nullptr;
    }
  }
  if (!last) {
    header->SetChildCount(0);
    return;
  }
  auto* marker = new (std::nothrow) DgnEndMarker(1);
  if (!marker) return;
  marker->LinkAfter(last);
  marker->SetOwner(header);
  header->SetEndMarker(marker);
}

}  // namespace

void dgn_group_complex_elements(DgnFile* file) {
  if (!file || !file->GetEndMarker()) return;
  DgnNode* end = file->GetEndMarker();
  for (DgnElement* header = NextElement(file, end); header; header = NextElement(header, end)) {
    if (header->GetChildCount() == 0) continue;
    header->AddFlags(kFlagComplexHeader);
    if (!header->GetEndMarker()) Group(header, end);
  }
}

}  // namespace dgn
