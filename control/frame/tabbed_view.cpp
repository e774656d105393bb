#include "control/frame/tabbed_view.h"

#include "control/view/panorel_view.h"

namespace lumen::control {

namespace {
// Child window ids of the document views; any id above the template's own panes will do.
constexpr UINT kFirstViewId = 0xE900;
}  // namespace

IMPLEMENT_DYNCREATE(CTabbedView, CView)

CTabbedView::CTabbedView() = default;

CTabbedView::~CTabbedView() {
  // The views are child windows and go with this window; nothing may point at them afterwards.
  tabs_.clear();
}

void CTabbedView::OnDraw(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_APPWORKSPACE));
}

void CTabbedView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  for (const Tab& tab : tabs_) PlaceView(tab.view);
}

void CTabbedView::PlaceView(CPanorelView* view) {
  if (!view || !view->m_hWnd || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  view->MoveWindow(client.left, client.top, client.Width(), client.Height(), TRUE);
}

CPanorelView* CTabbedView::AddView(const std::string& caption, int kind) {
  if (!m_hWnd) return nullptr;
  auto* view = new CPanorelView();
  CRect client;
  GetClientRect(&client);
  const UINT id = kFirstViewId + static_cast<UINT>(tabs_.size() % 0x100);
  if (!view->Create(nullptr, caption.c_str(), WS_CHILD | WS_CLIPSIBLINGS, client, this, id, nullptr)) {
    delete view;
    return nullptr;
  }
  tabs_.push_back({view, caption, kind});
  SelectTab(static_cast<int>(tabs_.size()) - 1);
  return view;
}

void CTabbedView::RemoveTab(int index) {
  if (index < 0 || index >= GetTabCount()) return;
  CPanorelView* view = tabs_[index].view;
  tabs_.erase(tabs_.begin() + index);
  // The view deletes itself when its window goes.
  if (view && view->m_hWnd) view->DestroyWindow();
  if (tabs_.empty()) {
    active_ = -1;
    return;
  }
  active_ = -1;
  SelectTab(index > 0 ? index - 1 : 0);
}

bool CTabbedView::SelectTab(int index) {
  if (index < 0 || index >= GetTabCount()) return false;
  active_ = index;
  for (int i = 0; i < GetTabCount(); ++i) {
    CPanorelView* view = tabs_[i].view;
    if (view && view->m_hWnd) view->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
  }
  return true;
}

bool CTabbedView::SelectTabByCaption(const std::string& caption) {
  for (int i = 0; i < GetTabCount(); ++i) {
    if (tabs_[i].caption == caption) return SelectTab(i);
  }
  return false;
}

int CTabbedView::FindTab(const CPanorelView* view) const {
  if (!view) return -1;
  for (int i = 0; i < GetTabCount(); ++i) {
    if (tabs_[i].view == view) return i;
  }
  return -1;
}

CPanorelView* CTabbedView::GetView(int index) const {
  return index >= 0 && index < GetTabCount() ? tabs_[index].view : nullptr;
}

std::string CTabbedView::GetCaption(int index) const {
  return index >= 0 && index < GetTabCount() ? tabs_[index].caption : std::string();
}

int CTabbedView::GetTabKind(int index) const { return index >= 0 && index < GetTabCount() ? tabs_[index].kind : 0; }

}  // namespace lumen::control
