#include "ui/dialog_group_layout.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "ui/control_support.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

bool IsGroupBox(const Window* w) {
  return w->cls && w->cls->kind == ClassKind::kButton && (w->style & BS_TYPEMASK) == BS_GROUPBOX;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

std::vector<Window*> ControlsInside(const Window* dialog, const Window* group) {
  std::vector<Window*> inside;
  for (Window* c : dialog->children) {
    if (c != group && Inside(c->rect, group->rect)) inside.push_back(c);
  }
  return inside;
}

void MoveDown(Window* w, int by) {
  SetWindowPos(w->hwnd, nullptr, w->rect.left, w->rect.top + by, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceOneGroup(const Window* dialog, Window* group) {
  const std::vector<Window*> inside = ControlsInside(dialog, group);
  if (inside.empty()) return;
  int first = INT_MAX, last = INT_MIN;
  for (const Window* c : inside) first = std::min<int>(first, c->rect.top), last = std::max<int>(last, c->rect.bottom);
  const Insets insets = GroupBoxContentInsets(group->hwnd);
  const int shift = group->rect.top + insets.top - first;
  if (shift <= 0) return;
  for (Window* c : inside) MoveDown(c, shift);
  const int overflow = last + shift - (group->rect.bottom - insets.bottom);
  if (overflow > 0) {
    SetWindowPos(group->hwnd, nullptr, 0, 0, group->rect.right - group->rect.left,
                 group->rect.bottom - group->rect.top + overflow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

void PlaceGroupContents(HWND dialog) {
  Window* d = Find(dialog);
  if (!d) return;
  std::vector<Window*> groups;
  for (Window* c : d->children) {
    if (IsGroupBox(c)) groups.push_back(c);
  }
  // Outer before inner: by top, and of two groups with one top the taller first.
  std::stable_sort(groups.begin(), groups.end(), [](const Window* a, const Window* b) {
    return a->rect.top != b->rect.top ? a->rect.top < b->rect.top : a->rect.bottom > b->rect.bottom;
  });
  for (Window* group : groups) PlaceOneGroup(d, group);
}

}  // namespace lumen::ui::detail
