// Documents, views, scroll views, frames and document templates.
#include "ui/frame.h"

#include <algorithm>
#include <climits>

#include "ui/app.h"
#include "ui/control_bars.h"
#include "ui/resources.h"

// --- CDocument ---

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// The back pointers are cleared directly, not through RemoveView, whose OnChangedViewList could
// start closing a document that is already being destroyed.
CDocument::~CDocument() {
  for (CView* v : views_) v->document_ = nullptr;
  if (template_) template_->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) { title_ = title ? title : ""; }

void CDocument::SetPathName(const char* path, BOOL) {
  path_ = path ? path : "";
  // Either slash separates, so "docs/a.txt" gets the title "a.txt"; a path without one becomes the
  // title whole.
  size_t slash = path_.find_last_of("/\\");
  SetTitle((slash == std::string::npos ? path_ : path_.substr(slash + 1)).c_str());
}

void CDocument::AddView(CView* view) {
  if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  // A view belongs to one document at a time. Taking away the other document's last view can close
  // and delete that document, through OnChangedViewList.
  if (view->document_ && view->document_ != this) view->document_->RemoveView(view);
  views_.push_back(view);
  view->document_ = this;
  OnChangedViewList();
}

// With m_bAutoDelete set, removing the last view deletes this document before the call returns, so
// a caller must not touch the document afterwards. The view's back pointer is cleared first for
// the same reason. A view that is not in the list is ignored.
void CDocument::RemoveView(CView* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  views_.erase(it);
  view->document_ = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // A document that loses its last view goes with it.
  if (views_.empty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  // The loop runs over a copy, so an OnUpdate that adds or removes a view does not invalidate its
  // iterators.
  std::vector<CView*> views = views_;
  for (CView* v : views) {
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  path_.clear();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*) {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char*) {
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Destroys every frame that shows the document, empties it and, with m_bAutoDelete set, deletes
// it. Otherwise the object lives on without those frames and can be used again.
void CDocument::OnCloseDocument() {
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the views' going must not close the document a second time
  // Window handles are collected first because destroying a frame also destroys its views, whose
  // destructors take themselves out of views_. Two views in one frame give one handle.
  std::vector<HWND> frames;
  for (CView* v : views_) {
    if (CFrameWnd* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f->m_hWnd) == frames.end())
      frames.push_back(f->m_hWnd);
  }
  for (HWND f : frames) ::DestroyWindow(f);
  DeleteContents();
  m_bAutoDelete = autoDelete;
  if (autoDelete) delete this;
}

// An override is called for a new document, before an open and on closing, so it must cope with a
// document that is already empty.
void CDocument::DeleteContents() {}

// TRUE tells the caller it may go on and drop the contents, FALSE that it must stop. Answering No
// gives TRUE and leaves the modified flag set.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  std::string name = title_.empty() ? std::string("Untitled") : title_;
  std::string prompt = "Save changes to " + name + "?";
  switch (AfxMessageBox(prompt.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return path_.empty() ? FALSE : OnSaveDocument(path_.c_str());
    default: return TRUE;
  }
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  // The template comes last, after the document's own message map has declined the command.
  return template_ ? template_->OnCmdMsg(nID, nCode, pExtra, info) : FALSE;
}

// --- CView ---

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
  // Passing FALSE for notify keeps OnActivateView from being called on a view that is half
  // destroyed.
  if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
  // This may delete the document, so nothing after it may use document_.
  if (document_) document_->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxFrameOrView";
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The context is the one CFrameWnd::CreateView passed to Create. Without a context or a current
  // document the view is still created, just attached to no document.
  auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // OnPrepareDC must run before OnDraw: a scroll view shifts the origin there, which lets OnDraw
  // use document coordinates whatever the scroll position.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, void*) {}

int CView::OnMouseActivate(CWnd* topWnd, UINT hitTest, UINT message) {
  int result = CWnd::OnMouseActivate(topWnd, hitTest, message);
  // A click that is refused activation leaves the frame's active view as it is.
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  if (CFrameWnd* f = GetParentFrame()) f->SetActiveView(this);
  return result;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL activate, CView* activateView, CView*) {
  // The focus is set only when it is elsewhere, so activating a view that already has it causes no
  // further focus messages.
  if (activate && activateView == this && m_hWnd && ::GetFocus() != m_hWnd) SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // InitialUpdateFrame sends this message to all the frame's descendants; it is caught here, ahead
  // of the message map, and each view turns it into its OnInitialUpdate.
  if (message == WM_INITIALUPDATE) {
    OnInitialUpdate();
    *result = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  return document_ ? document_->OnCmdMsg(nID, nCode, pExtra, info) : FALSE;
}

// The view deletes itself with its window, so it must come from new, and nobody else may delete it
// once the window has existed.
void CView::PostNcDestroy() { delete this; }

// --- CScrollView ---

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault{0, 0};

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
  // Only the pixel mapping is kept here; the views of the system scroll in pixels.
  mapMode_ = mapMode;
  // Negative sizes count as zero. A zero page becomes a tenth of the total and a zero line a tenth
  // of the page: a height of 1000 gives 100 and 10. A height of 50 gives 5 and 0, which is why
  // OnMouseWheel raises the line to at least 1.
  total_ = CSize(std::max<LONG>(total.cx, 0), std::max<LONG>(total.cy, 0));
  page_ = page;
  line_ = line;
  if (page_.cx == 0) page_.cx = total_.cx / 10;
  if (page_.cy == 0) page_.cy = total_.cy / 10;
  if (line_.cx == 0) line_.cx = page_.cx / 10;
  if (line_.cy == 0) line_.cy = page_.cy / 10;
  // Before the window exists the sizes are only stored; OnSize brings the bars up to date later.
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  // The scroll bars themselves hold the position; the class keeps no second copy that could drift
  // from them.
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const { return GetDeviceScrollPosition(); }

void CScrollView::GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const {
  mapMode = mapMode_;
  total = total_;
  page = page_;
  line = line_;
}

void CScrollView::ScrollToPosition(POINT pt) {
  CPoint old = GetDeviceScrollPosition();
  // Going through OnScrollBy clamps the target to the scroll range.
  OnScrollBy(CSize(pt.x - old.x, pt.y - old.y), TRUE);
}

void CScrollView::UpdateBars() {
  // Showing or hiding a bar changes the client area, which brings OnSize and a nested call; the
  // flag stops that recursion.
  if (updating_ || !m_hWnd) return;
  updating_ = true;
  // The client area as it would be without bars decides which bars are needed.
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  DWORD style = GetStyle();
  int cx = rc.right + ((style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
  int cy = rc.bottom + ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
  bool needH = total_.cx > cx, needV = total_.cy > cy;
  // One bar takes room from the other direction. With bars 17 pixels thick, an area of 200 by 200
  // and a total of 300 by 190, the horizontal bar leaves 183 rows, so 190 no longer fits and the
  // vertical bar is needed too.
  if (needH && !needV) needV = total_.cy > cy - ::GetSystemMetrics(SM_CYHSCROLL);
  if (needV && !needH) needH = total_.cx > cx - ::GetSystemMetrics(SM_CXVSCROLL);
  int clientW = cx - (needV ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
  int clientH = cy - (needH ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
  CPoint old = GetDeviceScrollPosition();
  // With an inclusive range of 0 to total - 1 and the client size as page, the last position is
  // total - client: 1000 and 200 give 999 - 199 = 800. A bar that is not needed gets an empty
  // range and position 0.
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, needH ? total_.cx - 1 : 0,
               needH ? static_cast<UINT>(std::max(clientW, 1)) : 0, needH ? old.x : 0, 0};
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, needV ? total_.cy - 1 : 0,
               needV ? static_cast<UINT>(std::max(clientH, 1)) : 0, needV ? old.y : 0, 0};
  ::SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
  ::SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
  // A larger window can pull the position back, so it is read again and the pixels already drawn
  // are moved by the difference.
  CPoint now = GetDeviceScrollPosition();
  updating_ = false;
  if (now != old) ::ScrollWindow(m_hWnd, old.x - now.x, old.y - now.y, nullptr, nullptr);
}

void CScrollView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  UpdateBars();
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (bar) return;  // another control's bar
  // The low byte carries the horizontal code and the high byte the vertical one. 0xFF matches no
  // case in OnScroll, so the other axis stays where it is.
  OnScroll(MAKEWORD(code, 0xFF), pos, TRUE);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (bar) return;
  OnScroll(MAKEWORD(0xFF, code), pos, TRUE);
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll) {
  CPoint now = GetDeviceScrollPosition();
  CPoint next = now;
  // Serves both axes, because the horizontal codes such as SB_LEFT and SB_LINELEFT have the same
  // values as SB_TOP and SB_LINEUP. The value may leave the range here, as INT_MAX does for
  // SB_BOTTOM; OnScrollBy clamps it.
  auto step = [&](UINT code, LONG& value, LONG page, LONG line, int bar) {
    switch (code) {
      case SB_TOP: value = 0; break;
      case SB_BOTTOM: value = INT_MAX; break;
      case SB_LINEUP: value -= line; break;
      case SB_LINEDOWN: value += line; break;
      case SB_PAGEUP: value -= page; break;
      case SB_PAGEDOWN: value += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // The 32-bit track position; the message's own is 16 bits.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, static_cast<int>(pos)};
        ::GetScrollInfo(m_hWnd, bar, &info);
        value = info.nTrackPos;
        break;
      }
      default: break;
    }
  };
  step(LOBYTE(scrollCode), next.x, page_.cx, line_.cx, SB_HORZ);
  step(HIBYTE(scrollCode), next.y, page_.cy, line_.cy, SB_VERT);
  return OnScrollBy(CSize(next.x - now.x, next.y - now.y), doScroll);
}

// Returns whether the position changes after clamping. With doScroll FALSE it only answers that
// question and moves nothing.
BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll) {
  CPoint now = GetDeviceScrollPosition();
  DWORD style = GetStyle();
  auto clamp = [&](int bar, LONG value, bool visible) -> LONG {
    // An axis without a bar is pinned to 0, whatever distance was asked for.
    if (!visible) return 0;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, bar, &info);
    // This is the last position that still fills the page: nMax 999 and nPage 200 give 800. A page
    // larger than the range gives a negative number, which becomes 0 below.
    LONG max = info.nMax - std::max<int>(static_cast<int>(info.nPage) - 1, 0);
    return std::clamp<LONG>(value, 0, std::max<LONG>(max, 0));
  };
  // The sum is made in 64 bits, since a position plus a large distance can overflow 32.
  LONG x = clamp(SB_HORZ, static_cast<LONG>(std::clamp<int64_t>(int64_t(now.x) + size.cx, INT_MIN, INT_MAX)), style & WS_HSCROLL);
  LONG y = clamp(SB_VERT, static_cast<LONG>(std::clamp<int64_t>(int64_t(now.y) + size.cy, INT_MIN, INT_MAX)), style & WS_VSCROLL);
  if (x == now.x && y == now.y) return FALSE;
  if (doScroll) {
    ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    ::ScrollWindow(m_hWnd, now.x - x, now.y - y, nullptr, nullptr);
  }
  return TRUE;
}

BOOL CScrollView::OnMouseWheel(UINT flags, short delta, CPoint) {
  // FALSE reports the wheel as not used when Shift or Control is held.
  if (flags & (MK_SHIFT | MK_CONTROL)) return FALSE;
  DWORD style = GetStyle();
  // Turning the wheel away from the user gives a positive delta and must scroll up, hence the
  // minus. One notch of 120 gives -3 lines, or -30 pixels with a line of 10.
  int lines = MulDiv(-delta, 3, WHEEL_DELTA);
  // The vertical bar has priority; the wheel scrolls sideways only in a view with just a
  // horizontal bar.
  if (style & WS_VSCROLL) return OnScrollBy(CSize(0, lines * std::max<LONG>(line_.cy, 1)), TRUE);
  if (style & WS_HSCROLL) return OnScrollBy(CSize(lines * std::max<LONG>(line_.cx, 1), 0), TRUE);
  return FALSE;
}

void CScrollView::OnPrepareDC(CDC* dc, void* printInfo) {
  if (dc) {
    dc->SetMapMode(MM_TEXT);
    CPoint pos = GetDeviceScrollPosition();
    // At scroll position 30 the origin is -30, so what is drawn at y = 30 appears at the top of
    // the client area.
    dc->SetViewportOrg(-pos.x, -pos.y);
  }
  CView::OnPrepareDC(dc, printInfo);
}

// --- CFrameWnd ---

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxFrameOrView";
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, CCreateContext* context) {
  HMENU menu = nullptr;
  if (menuName) {
    menu = ::LoadMenuA(AfxGetResourceHandle(), menuName);
    if (!menu) return FALSE;
  }
  int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
  // A default left edge makes all four values default, as a width worked out from CW_USEDEFAULT
  // would mean nothing.
  if (rect.left == CW_USEDEFAULT) x = y = w = h = CW_USEDEFAULT;
  bool child = style & WS_CHILD;
  if (!CreateEx(exStyle, className, windowName, style, x, y, w, h, parent ? parent->m_hWnd : nullptr,
                child ? nullptr : menu, context)) {
    if (menu && !child) ::DestroyMenu(menu);
    return FALSE;
  }
  // For a child window the menu argument of window creation is the child's id, so the menu can be
  // attached only once the window exists.
  if (child && menu) ::SetMenu(m_hWnd, menu);
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  std::string title = AfxLoadString(resourceId);
  // Create fails when a named menu cannot be loaded, so the name is passed only if the resource
  // exists. A frame without a menu is thus allowed.
  LPCSTR menu = lumen::ui::FindMenuResource(AfxGetResourceHandle(), resourceId) ? MAKEINTRESOURCE(resourceId) : nullptr;
  return Create(nullptr, title.c_str(), style, rectDefault, parent, menu, 0, context);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  // The client view is made before RecalcLayout, which then gives it its place; returning -1
  // cancels the creation of the frame.
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
    delete object;
    return nullptr;
  }
  // The view starts with an empty rectangle, as RecalcLayout sizes the pane afterwards.
  RECT none{0, 0, 0, 0};
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, id, context)) {
    // A view whose window was made deleted itself with it; one that never got a window is ours.
    if (lumen::ui::WndAlive(view)) delete view;
    return nullptr;
  }
  return view;
}

// With makeVisible set, the views get their initial update before the frame is shown, so they are
// filled by the time they first paint. With it FALSE, only the active view is chosen and no
// initial update is sent.
void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
  CView* view = GetActiveView();
  if (!view) {
    view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
    if (view) SetActiveView(view, FALSE);
  }
  if (makeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    ActivateFrame(-1);
    // The view may have been made active above without notification, so it is told here, once the
    // frame is visible and the view can take the focus.
    if (CView* v = GetActiveView()) v->OnActivateView(TRUE, v, v);
  }
}

void CFrameWnd::ActivateFrame(int command) {
  ShowWindow(command == -1 ? SW_SHOW : command);
  if (!(GetStyle() & WS_CHILD)) BringWindowToTop();
}

CView* CFrameWnd::GetActiveView() const {
  // The active view is kept as a window handle, so one that has been destroyed reads as null
  // rather than as a dangling pointer.
  if (!activeView_ || !::IsWindow(activeView_)) return nullptr;
  return dynamic_cast<CView*>(CWnd::FromHandlePermanent(activeView_));
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = GetActiveView();
  if (old == view) return;
  // Set before either view is notified, so that GetActiveView gives the new view inside
  // OnActivateView. The old view is told first.
  activeView_ = view ? view->m_hWnd : nullptr;
  if (!notify) return;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* v = GetActiveView();
  return v ? v->GetDocument() : nullptr;
}

// Each visible control bar takes a strip off the remaining rectangle, in the order of the child
// windows, and the first pane gets the rest. A client area of 800 by 600 with a top bar of 30 and
// a bottom bar of 20 leaves the pane 800 by 550 at y = 30.
void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // The children are listed first, so that moving them cannot disturb the walk along the sibling
  // chain.
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(c));
    // The bar's own style counts: the frame itself may not be shown yet.
    if (!bar || !(bar->GetStyle() & WS_VISIBLE)) continue;
    const bool vertical = (bar->m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
    CSize size = bar->CalcFixedLayout(TRUE, !vertical);
    const LONG width = rc.right - rc.left, height = rc.bottom - rc.top;
    if (vertical) {
      // A bar gets no more than the space left, so the rectangle cannot turn inside out in a very
      // small frame.
      const LONG across = std::min<LONG>(size.cx, std::max<LONG>(width, 0));
      const LONG left = (bar->m_dwStyle & CBRS_ALIGN_LEFT) ? rc.left : rc.right - across;
      ::MoveWindow(c, left, rc.top, across, std::max<LONG>(height, 0), TRUE);
      if (bar->m_dwStyle & CBRS_ALIGN_LEFT) rc.left += across;
      else rc.right -= across;
      continue;
    }
    const LONG across = std::min<LONG>(size.cy, std::max<LONG>(height, 0));
    if ((bar->m_dwStyle & CBRS_ALIGN_BOTTOM) == 0) {
      ::MoveWindow(c, rc.left, rc.top, width, across, TRUE);
      rc.top += across;
    } else {
      ::MoveWindow(c, rc.left, rc.bottom - across, width, across, TRUE);
      rc.bottom -= across;
    }
  }
  // An override can shrink the rectangle to keep space for itself before the pane is placed.
  LayoutClientArea(&rc);
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)) {
    ::MoveWindow(pane, rc.left, rc.top, std::max<LONG>(rc.right - rc.left, 0), std::max<LONG>(rc.bottom - rc.top, 0), TRUE);
  }
}

void CFrameWnd::LayoutClientArea(RECT*) {}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* oldWnd) {
  // The frame hands the focus on, so that keys reach the active view.
  if (CView* v = GetActiveView()) v->SetFocus();
  else CWnd::OnSetFocus(oldWnd);
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->SaveModified()) return;
  // When this is the document's only view, closing the document destroys this frame as well, and
  // the frame deletes itself. The return must follow at once, with no member touched. With more
  // views, only this window goes and the document stays open.
  if (doc && doc->GetViews().size() == 1) {
    doc->OnCloseDocument();
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() { CWnd::OnDestroy(); }

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  if (sysMenu || !popup) return;
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = popup->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    UINT id = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (id == 0) continue;                    // a separator
    if (id == static_cast<UINT>(-1)) continue;  // a popup is updated when it opens
    state.m_nID = id;
    state.m_pSubMenu = nullptr;
    // Ids from 0xF000 up are kept out of the automatic enabling, whatever m_bAutoMenuEnable says.
    state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    state.m_nIndexMax = popup->GetMenuItemCount();  // an update may have changed the menu
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) { return 0; }

// A command goes to the active view, which passes it on to its document and template, then to the
// frame, its owner and the application, and stops at the first that handles it.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  if (routing_) return FALSE;  // an owner that routes back into its frame ends here
  // The destructor clears the flag on every return path; a flag left set would make the frame
  // refuse all later commands.
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(routing_);
  if (CView* v = GetActiveView(); v && v->OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  CCmdTarget* owner = commandOwner_;
  // Without an explicit owner, a child frame falls back on its parent window.
  if (!owner && (GetStyle() & WS_CHILD)) owner = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  if (owner && owner->OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  CWinApp* app = AfxGetApp();
  // An application that is itself the owner has already been asked and is not asked twice.
  return app && app != owner ? app->OnCmdMsg(nID, nCode, pExtra, info) : FALSE;
}

void CFrameWnd::SetMessageText(LPCSTR text) {
  if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) bar->SetPaneText(0, text ? text : "");
}

std::string CFrameWnd::GetMessageText() const {
  auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
  return bar ? bar->GetPaneText(0) : std::string();
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
  return dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(id))));
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar) return;
  bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  // The layout runs again so that the pane fills the space of a hidden bar or makes room for a
  // shown one.
  RecalcLayout();
}

void CFrameWnd::PostNcDestroy() { delete this; }

// --- Document templates ---

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(documentClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() = default;

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* object = m_pDocClass->CreateObject();
  auto* doc = dynamic_cast<CDocument*>(object);
  if (!doc) {
    delete object;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other) {
  if (!m_pFrameClass) return nullptr;
  // The context lives on the stack, so the frame and view may use it only while they are being
  // created.
  CCreateContext context;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pCurrentDoc = document;
  context.m_pNewDocTemplate = this;
  context.m_pCurrentFrame = other;
  CObject* object = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  if (!CreateFrameWindow(frame, &context)) {
    // A frame whose window was made deleted itself with it.
    if (lumen::ui::WndAlive(frame)) delete frame;
    return nullptr;
  }
  return frame;
}

BOOL CDocTemplate::CreateFrameWindow(CFrameWnd* frame, CCreateContext* context) {
  // With a parent window set, the frame is made as a visible child inside it; otherwise it is a
  // top-level window that stays hidden until InitialUpdateFrame shows it.
  DWORD style = m_pParentWnd ? (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) : WS_OVERLAPPEDWINDOW;
  return frame->LoadFrame(m_nIDResource, style, m_pParentWnd, context);
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
  if (frame) frame->InitialUpdateFrame(document, makeVisible);
}

void CDocTemplate::AddDocument(CDocument* document) {
  if (document) document->template_ = this;
}

void CDocTemplate::RemoveDocument(CDocument* document) {
  if (document && document->template_ == this) document->template_ = nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // GetDocuments returns its own vector, so a document that deletes itself on closing does not
  // upset the loop.
  for (CDocument* d : GetDocuments()) d->OnCloseDocument();
}

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, documentClass, frameClass, viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The document may outlive the template; clearing its pointer keeps ~CDocument from calling a
  // template that is gone.
  if (m_pOnlyDoc) CDocTemplate::RemoveDocument(m_pOnlyDoc);
}

void CSingleDocTemplate::AddDocument(CDocument* document) {
  CDocTemplate::AddDocument(document);
  m_pOnlyDoc = document;
}

void CSingleDocTemplate::RemoveDocument(CDocument* document) {
  CDocTemplate::RemoveDocument(document);
  if (m_pOnlyDoc == document) m_pOnlyDoc = nullptr;
}

std::vector<CDocument*> CSingleDocTemplate::GetDocuments() const {
  return m_pOnlyDoc ? std::vector<CDocument*>{m_pOnlyDoc} : std::vector<CDocument*>{};
}

// Holds one document at a time: an existing one is reused together with its frame, after
// SaveModified agrees, and otherwise both are created. Returns null when the user cancels or a
// step fails.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (doc) {
    if (!doc->SaveModified()) return nullptr;
    if (!doc->GetViews().empty()) frame = doc->GetViews().front()->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) return nullptr;
    created = true;
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // a frame that fails must not take the document with it yet
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      RemoveDocument(doc);
      delete doc;
      return nullptr;
    }
  }
  BOOL ok = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
  if (!ok) {
    // Destroying a newly made frame takes its view along, and the document too if it deletes
    // itself with its last view. A reused document and frame stay.
    if (created && frame) frame->DestroyWindow();
    return nullptr;
  }
  if (path) doc->SetPathName(path);
  if (created && !AfxGetMainWnd()) AfxSetMainWnd(frame);
  // This comes after the document is loaded, so that the views' first OnUpdate finds its contents
  // in place.
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
