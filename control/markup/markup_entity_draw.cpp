// Whether an element is drawn on the markup document's current page, and its derived geometry
// (Bounds and Centre) from the points it is drawn with. Putting the element on a device context
// comes with the drawing of each kind.
#include <cstdlib>
#include <cstring>

#include "control/markup/markup_entity.h"
#include "control/markup/markup_user_set.h"

namespace lumen::control {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether the element belongs to page P of layout L of its markup document.
bool OnCurrentPage(const CMarkupEntity& e, const std::string& layout, const std::string& page) {
  if (e.Version < 20736)
    return (e.Layout == "Default" || e.Layout == "Model") && (e.View == "Default" || e.View == layout);
  if (StartsWith(layout, e.Layout) || (layout == "Default" && e.Layout == page)) {
    if (e.View == page || (e.View == "Contents" && (page == "Default" || StartsWith(page, e.Layout)))) return true;
  }
  // A view named by its number matches the page whose name holds that number.
  const int number = std::atoi(e.View.c_str());
  if (number <= 0) return false;
  const size_t digit = page.find_first_of("0123456789");
  return digit != std::string::npos && std::atoi(page.c_str() + digit) == number;
}

bool Visible(const CMarkupEntity& e) {
  const CMarkupContext& c = *e.Context;
  if (c.MarkupOff) return false;
  if (e.Layer < 0 || e.Layer >= CMarkupContext::kLayerCount || !c.LayerVisible[e.Layer]) return false;
  return !e.Owner || e.Owner->Visible;
}

}  // namespace

int CMarkupEntity::Draw(HDC, int) {
  if (IsDeleted || Hidden || Type == markup_type::kEmpty) return 0;
  const CMarkupManager* document = Owner ? Owner->Document : nullptr;
  const bool frame = Type == markup_type::kSelectionFrame;
  if (document && !frame && !OnCurrentPage(*this, document->LayoutName, document->ViewName)) return 0;
  // A hidden element is not drawn, whatever its colour; the selection frame shows while markup does.
  if (!Visible(*this) && (!frame || Context->MarkupOff)) return 0;
  const MarkupDocumentView& view = DocumentViewOf(*this);
  const double width = frame ? 0.0 : Width == 0 ? 1.0 : Width;
  if (Type == markup_type::kFreehand || Type == markup_type::kPolyline) {
    if (PointCount() <= 0) return 0;
    SetExtentFromPoints(view, PointCount(), Points.data(), width);
  } else {
    const MarkupPoint corners[] = {Corner1, Corner2};
    SetExtentFromPoints(view, 2, corners, width);
  }
  return 1;
}

}  // namespace lumen::control
