/*
 * Hosts document views as child windows, either as pages of a tab control made when first needed
 * or straight in its own client area. AddTab picks the place through UsesTabs, and RemoveTab takes
 * a view away from either. Tabbed views are kept in no list here: GetView finds them through the
 * tab control's item windows. Without tabs, single_ is the view on show and covered_ is a stack of
 * the hidden ones beneath it. Commands and tab changes reach the current view through
 * GetActiveView, and OnDraw paints what shows when no view covers the area.
 */
#include "control/frame/tabbed_view.h"

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/frame/command_pictures.h"
#include "control/frame/frame_resources.h"
#include "control/frame/main_frame.h"
#include "control/view/panorel_view.h"

namespace lumen::control {

IMPLEMENT_DYNCREATE(CTabbedView, CView)

BEGIN_MESSAGE_MAP(CTabbedView, CView)
  ON_NOTIFY(TCN_SELCHANGE, CTabbedView::kTabControlId, &CTabbedView::OnTabChanged)
END_MESSAGE_MAP()

CTabbedView::CTabbedView() = default;
CTabbedView::~CTabbedView() = default;

BOOL CTabbedView::PreCreateWindow(CREATESTRUCT& cs) {
  // Clipping the children keeps the background and the start-up page that OnDraw paints from being
  // drawn over the tab control or the single view.
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  return CView::PreCreateWindow(cs);
}

CControlState* CTabbedView::State() const {
  // The cast gives null for a missing parent or another kind of frame, so callers must cope with a
  // null state: UsesTabs then chooses tabs, and OnDraw paints the background alone.
  auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
  return frame ? frame->State : nullptr;
}

bool CTabbedView::UsesTabs() const {
  const CControlState* state = State();
  // Only file tabs off together with single-document mode gives a view without tabs; a view shown
  // without tabs keeps the others without tabs too.
  if (single_) return false;
  return !state || state->FileTabs || !state->SingleDoc;
}

bool CTabbedView::EnsureTabControl() {
  if (tabs_.m_hWnd) return true;
  CRect client;
  GetClientRect(&client);
  if (!tabs_.Create(WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, kTabControlId)) return false;
  tabs_.SetAppearance(3);
  tabs_.SetImages(TabImages());
  return true;
}

CPanorelView* CTabbedView::AddTab(const CRuntimeClass* view_class, const std::string& caption, int image) {
  if (!m_hWnd || !view_class) return nullptr;
  const bool tabs = UsesTabs();
  if (tabs && !EnsureTabControl()) return nullptr;
  CObject* object = view_class->CreateObject();
  auto* view = dynamic_cast<CPanorelView*>(object);
  // An object of another class fails the cast and is freed through its CObject pointer; when
  // nothing was created, deleting null does nothing.
  if (!view) {
    delete object;
    return nullptr;
  }
  CCreateContext context;
  context.m_pCurrentDoc = GetDocument();
  context.m_pCurrentFrame = GetParentFrame();
  CWnd* parent = tabs ? static_cast<CWnd*>(&tabs_) : this;
  RECT rect{0, 0, 0, 0};
  // Only a view without tabs gets its size here; one made under the tab control starts with an
  // empty rectangle.
  if (!tabs) GetClientRect(&rect);
  const UINT id = kFirstViewId + static_cast<UINT>(tabs ? tabs_.GetItemCount() : 0);
  if (!view->Create(nullptr, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect,
                    parent, id, &context)) {
    // A view whose window was made deleted itself with it.
    if (lumen::ui::WndAlive(view)) delete view;
    return nullptr;
  }
  if (tabs) {
    // The view's window must exist by now, because the tab holds its handle and GetView later maps
    // that handle back to the view.
    tabs_.InsertItem(-1, caption, view->m_hWnd, image);
  } else {
    // Without tabs a further view covers the one shown until it goes.
    if (single_) {
      single_->ShowWindow(SW_HIDE);
      covered_.push_back(single_);
    }
    single_ = view;
  }
  view->SendMessage(WM_INITIALUPDATE, 0, 0);
  view->SetOwner(this);
  // The new tab went in at the end, so its index is the count less one: with three tabs now, index
  // 2 is selected.
  if (tabs) SelectTab(tabs_.GetItemCount() - 1);
  // Commands and input go to the view just shown, not to the one clicked last.
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(view);
  return view;
}

CPanorelView* CTabbedView::AddView(const std::string& caption, int kind) {
  // The kind doubles as the picture index of the tab, which is where GetTabKind reads it back.
  return AddTab(RUNTIME_CLASS(CPanorelView), caption, kind);
}

void CTabbedView::ActivateTab(const std::string& name) {
  for (int i = 0; i < GetTabCount(); ++i) {
    if (tabs_.GetItemCaption(i) == name) tabs_.SetCurSel(i);
  }
}

bool CTabbedView::SelectTabByCaption(const std::string& caption) {
  ActivateTab(caption);
  // ActivateTab does not report whether it found the caption, so the captions are gone through a
  // second time for the answer.
  for (int i = 0; i < GetTabCount(); ++i) {
    if (tabs_.GetItemCaption(i) == caption) return true;
  }
  return false;
}

void CTabbedView::RemoveTab(int index) {
  // Looked up before the tab is deleted, since afterwards the index would name the next tab or
  // none.
  CPanorelView* view = GetView(index);
  if (tabs_.m_hWnd) tabs_.DeleteItem(index);
  // When the index leads to no tabbed view, the single view is the one meant, so in a frame
  // without tabs any index removes it.
  if (single_ && (!view || view == single_)) {
    view = single_;
    // Cleared before the window is destroyed, so that GetActiveView cannot hand out the dying view
    // through single_ meanwhile.
    single_ = nullptr;
  }
  // The view deletes itself when its window goes.
  if (view && view->m_hWnd) view->DestroyWindow();
  if (!single_ && !covered_.empty()) {
    // The view it covered shows again.
    single_ = covered_.back();
    covered_.pop_back();
    if (single_->m_hWnd) single_->ShowWindow(SW_SHOW);
    // Cover sizes just the view on show, so one that was hidden during a resize still has its old
    // size when it returns.
    Cover();
  }
}

bool CTabbedView::SelectTab(int index) {
  if (index < 0 || index >= GetTabCount()) return false;
  tabs_.SetCurSel(index);
  return true;
}

void CTabbedView::SetTabAppearance(int style) {
  // Zero gives look 3, the one EnsureTabControl starts with, and any other value gives look 7.
  if (tabs_.m_hWnd) tabs_.SetAppearance(style != 0 ? 7 : 3);
}

int CTabbedView::GetTabCount() const { return tabs_.m_hWnd ? tabs_.GetItemCount() : 0; }

int CTabbedView::GetActiveTab() const { return tabs_.m_hWnd ? tabs_.GetCurSel() : -1; }

int CTabbedView::FindTab(const CPanorelView* view) const {
  // A null view has to be refused here: GetView also returns null, for a window that is no
  // CPanorelView, and the two would compare equal.
  for (int i = 0; view && i < GetTabCount(); ++i) {
    if (GetView(i) == view) return i;
  }
  return -1;
}

CPanorelView* CTabbedView::GetView(int index) const {
  if (index < 0 || index >= GetTabCount()) return nullptr;
  // The permanent lookup finds only objects already attached to a window and makes no temporary
  // wrapper, which the cast could not turn into a view.
  return dynamic_cast<CPanorelView*>(CWnd::FromHandlePermanent(tabs_.GetItemWindow(index)));
}

std::string CTabbedView::GetCaption(int index) const { return tabs_.m_hWnd ? tabs_.GetItemCaption(index) : ""; }

int CTabbedView::GetTabKind(int index) const {
  // A tab with a negative picture index reports kind 0, the same answer as with no tab control.
  return tabs_.m_hWnd ? std::max(tabs_.GetItemImage(index), 0) : 0;
}

CPanorelView* CTabbedView::GetActiveView() const {
  if (GetTabCount() > 0) return GetView(GetActiveTab());
  return single_;
}

void CTabbedView::OnTabChanged(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  // The document and the panes follow the view of the tab the user chose.
  if (CPanorelView* view = GetActiveView()) view->ActivateDocument();
}

// As a plain window: a click on the tabs does not make this view the frame's active view.
int CTabbedView::OnMouseActivate(CWnd* topWnd, UINT hitTest, UINT message) {
  return CWnd::OnMouseActivate(topWnd, hitTest, message);
}

BOOL CTabbedView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CPanorelView* view = GetActiveView()) {
    if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CTabbedView::Cover() {
  CRect client;
  GetClientRect(&client);
  if (tabs_.m_hWnd) {
    tabs_.MoveWindow(client.left, client.top, client.Width(), client.Height(), TRUE);
  } else if (single_ && single_->m_hWnd) {
    single_->MoveWindow(client.left, client.top, client.Width(), client.Height(), TRUE);
  }
}

void CTabbedView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  Cover();
}

void CTabbedView::OnDraw(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
  CControlState* state = State();
  CDocumentFile* start = state ? state->StartupDocument : nullptr;
  if (!start) return;
  // The start-up page at zoom 1, centred.
  const int width = static_cast<int>(start->PageWidth);
  const int height = static_cast<int>(start->PageHeight);
  // The sizes were cut to whole units, so a page less than one unit wide or high counts as empty
  // too.
  if (width <= 0 || height <= 0) return;
  // A page of 500 by 400 in a client area of 800 by 600 starts at 150, 100. One 1000 wide starts
  // at -100 and loses the same amount on both sides.
  const int x = (client.Width() - width) / 2;
  const int y = (client.Height() - height) / 2;
  start->Draw(dc->GetSafeHdc(), GetSysColor(COLOR_WINDOW), 0, 0, x, y, width, height, 0.0, 0.0, 1.0, 1.0);
}

}  // namespace lumen::control
