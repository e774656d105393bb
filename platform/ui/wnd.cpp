// CWnd: handle maps, subclassing, message cracking and command routing.
#include "ui/wnd.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QIcon>
#include <QPushButton>
#include <QWidget>

#include "ui/app.h"
#include "ui/commctrl.h"
#include "ui/frame.h"
#include "ui/window_system.h"

// --- Handle maps ---

struct WndHandleMap {
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;

  static WndHandleMap& Get() {
    static auto* map = new WndHandleMap;
    return *map;
  }
  void Purge() {
    if (temporary.size() < 64) return;
    std::erase_if(temporary, [](const auto& entry) { return !::IsWindow(entry.first); });
  }
};

namespace {

thread_local std::vector<MSG> g_currentMessages;

// Lets the objects of the window and its parents see input before it is dispatched.
bool WalkPreTranslate(MSG* msg) {
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(msg)) return true;
    if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

const bool kPreTranslateInstalled = [] {
  lumen::ui::detail::SetPreTranslateHook(&WalkPreTranslate);
  return true;
}();

void AttachOnCreate(HWND hwnd, void* context) { static_cast<CWnd*>(context)->SubclassWindow(hwnd); }

// What menus and accelerators ask before a command runs: is it enabled now?
class CTestCmdUI : public CCmdUI {
 public:
  BOOL enabled = TRUE;
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
};

}  // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {
std::unordered_set<const CWnd*>& LiveWnds() {
  static auto* live = new std::unordered_set<const CWnd*>;
  return *live;
}
}  // namespace

bool lumen::ui::WndAlive(const CWnd* wnd) { return LiveWnds().count(wnd) != 0; }

void lumen::ui::SetButtonPicture(HWND button, const QIcon& picture, const std::string& tooltip) {
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(button);
  auto* qt_button = w ? qobject_cast<QPushButton*>(w->widget) : nullptr;
  if (!qt_button) return;
  qt_button->setToolTip(QString::fromStdString(tooltip));
  if (picture.isNull()) return;
  qt_button->setIcon(picture);
  qt_button->setIconSize(QSize(16, 16));
  qt_button->setText(QString());
  qt_button->setFlat(true);
}

void lumen::ui::SetWindowName(HWND hwnd, const std::string& name) {
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(hwnd);
  if (!w || !w->widget) return;
  w->widget->setObjectName(QString::fromStdString(name));
  if (w->widget->isWindow()) w->widget->setWindowRole(QString::fromStdString(name));
}

CWnd::CWnd() { LiveWnds().insert(this); }

CWnd::~CWnd() {
  LiveWnds().erase(this);
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    HWND hwnd = m_hWnd;
    ::DestroyWindow(hwnd);
    if (m_hWnd) Detach();
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd || !::IsWindow(hwnd)) return nullptr;
  WndHandleMap& m = WndHandleMap::Get();
  if (auto it = m.permanent.find(hwnd); it != m.permanent.end()) return it->second;
  if (auto it = m.temporary.find(hwnd); it != m.temporary.end()) return it->second.get();
  m.Purge();
  auto w = std::make_unique<CWnd>();
  w->m_hWnd = hwnd;
  CWnd* raw = w.get();
  m.temporary.emplace(hwnd, std::move(w));
  return raw;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  WndHandleMap& m = WndHandleMap::Get();
  auto it = m.permanent.find(hwnd);
  return it == m.permanent.end() ? nullptr : it->second;
}

BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return FALSE;
  WndHandleMap& m = WndHandleMap::Get();
  if (m.permanent.count(hwnd)) return FALSE;
  if (auto it = m.temporary.find(hwnd); it != m.temporary.end()) {
    it->second->m_hWnd = nullptr;
    m.temporary.erase(it);
  }
  m_hWnd = hwnd;
  m.permanent[hwnd] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    WndHandleMap& m = WndHandleMap::Get();
    auto it = m.permanent.find(hwnd);
    if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
  }
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!Attach(hwnd)) return FALSE;
  super_ = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  if (super_ == &AfxWndProc) super_ = nullptr;
  ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super_));
  super_ = nullptr;
  return Detach();
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, LPVOID param) {
  CREATESTRUCT cs{param, AfxGetInstanceHandle(), menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                  windowName, className, exStyle};
  if (!PreCreateWindow(cs)) return FALSE;
  lumen::ui::detail::SetCreationHook(&AttachOnCreate, this);
  HWND hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  lumen::ui::detail::SetCreationHook(nullptr, nullptr);
  return hwnd ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxWnd";
  return TRUE;
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

const MSG* CWnd::GetCurrentMessage() { return g_currentMessages.empty() ? nullptr : &g_currentMessages.back(); }

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  if (!w) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  g_currentMessages.push_back(MSG{hwnd, message, wParam, lParam, ::GetMessageTime(), {}});
  LRESULT r = w->WindowProc(message, wParam, lParam);
  g_currentMessages.pop_back();
  return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (super_) return ::CallWindowProcA(super_, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG* m = GetCurrentMessage();
  return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

namespace {
CPoint PointOf(LPARAM lp) { return CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); }

// A notification offered to the child that sent it.
BOOL ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CWnd* w = CWnd::FromHandlePermanent(child);
  return w ? w->OnChildNotify(message, wParam, lParam, result) : FALSE;
}
}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    LRESULT r = 0;
    if (OnNotify(wParam, lParam, &r)) {
      *pResult = r;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NCDESTROY) {
    OnLastMessage(wParam, lParam, pResult);
    return TRUE;
  }
  if (DispatchMapMessage(message, wParam, lParam, pResult)) return TRUE;
  return CrackMessage(message, wParam, lParam, pResult);
}

void CWnd::OnLastMessage(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The object lets go of the window and may delete itself.
  *pResult = DefWindowProc(WM_NCDESTROY, wParam, lParam);
  if (m_hWnd) {
    if (super_) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super_));
    super_ = nullptr;
    if (AfxGetMainWnd() == this) AfxSetMainWnd(nullptr);
    Detach();
  }
  PostNcDestroy();
}

BOOL CWnd::CrackMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  switch (message) {
    case WM_CREATE: r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); break;
    case WM_TIMER: OnTimer(wParam); break;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_MBUTTONDOWN: OnMButtonDown(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_MBUTTONUP: OnMButtonUp(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), PointOf(lParam)); break;
    case WM_MOUSEWHEEL:
      r = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), PointOf(lParam));
      break;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSKEYDOWN: OnSysKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSKEYUP: OnSysKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SETCURSOR:
      r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), PointOf(lParam)); break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      HWND control = reinterpret_cast<HWND>(lParam);
      if (control && ReflectToChild(control, message, wParam, lParam, &r)) break;
      CScrollBar* bar = control ? dynamic_cast<CScrollBar*>(FromHandlePermanent(control)) : nullptr;
      if (message == WM_HSCROLL) OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
      else OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
      break;
    }
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); break;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); break;
    case WM_CLOSE: OnClose(); break;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); break;
    case WM_MOUSEACTIVATE:
      r = OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); break;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); break;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_IDLEUPDATECMDUI: r = OnIdleUpdateCmdUI(wParam, lParam); break;
    case WM_DRAWITEM: {
      // An owner-drawn control may draw its own items (as the hatch and line-style combos do).
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (!item || !item->hwndItem || !ReflectToChild(item->hwndItem, message, wParam, lParam, &r)) return FALSE;
      break;
    }
    default: return FALSE;
  }
  *pResult = r;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  if (!control) {
    if (id == 0) return FALSE;
    // A command from a menu, a toolbar or a posted message runs only while it is enabled.
    CTestCmdUI state;
    state.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.enabled) return TRUE;
    code = CN_COMMAND;
  } else {
    LRESULT r = 0;
    if (ReflectToChild(control, WM_COMMAND, wParam, lParam, &r)) return TRUE;
    if (id == 0) return FALSE;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr) return FALSE;
  if (hdr->hwndFrom && ReflectToChild(hdr->hwndFrom, WM_NOTIFY, hdr->idFrom, lParam, result)) return TRUE;
  AFX_NOTIFY notify{result, hdr};
  return OnCmdMsg(static_cast<UINT>(hdr->idFrom), static_cast<int>(MAKELONG(LOWORD(hdr->code), WM_NOTIFY)), &notify,
                  nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) return DispatchReflected(message, HIWORD(wParam), wParam, lParam, result);
  if (message == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    return hdr ? DispatchReflected(message, hdr->code, wParam, lParam, result) : FALSE;
  }
  return FALSE;
}

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
LRESULT CWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) { return Default(); }

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  HWND after = insertAfter ? insertAfter->m_hWnd : nullptr;
  // The class library's wndTop, wndBottom... are pointers whose value is the special handle.
  uintptr_t v = reinterpret_cast<uintptr_t>(insertAfter);
  if (v == 1 || v == static_cast<uintptr_t>(-1) || v == static_cast<uintptr_t>(-2)) after = reinterpret_cast<HWND>(v);
  return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

CWnd* CWnd::GetOwner() const {
  if (owner_ && ::IsWindow(owner_)) return FromHandle(owner_);
  return GetParent();
}

CFrameWnd* CWnd::GetParentFrame() const {
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    if (auto* f = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h))) return f;
  }
  return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

int CWnd::SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, id)); }

std::string CWnd::GetWindowText() const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  int got = ::GetWindowTextA(m_hWnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

std::string CWnd::GetDlgItemText(int id) const {
  CWnd* item = GetDlgItem(id);
  return item ? item->GetWindowText() : std::string();
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) const {
  SendMessageToDescendants(m_hWnd, message, wParam, lParam, deep, onlyPermanent);
}

void CWnd::SendMessageToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep,
                                    BOOL onlyPermanent) {
  // The children are listed first: a handler may create or destroy windows while the message travels.
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!::IsWindow(c)) continue;
    if (!onlyPermanent || FromHandlePermanent(c)) ::SendMessageA(c, message, wParam, lParam);
    if (deep && ::IsWindow(c)) SendMessageToDescendants(c, message, wParam, lParam, deep, onlyPermanent);
  }
}

namespace {
// A window's style or extended style (`index`) with bits taken off and put on; FALSE when it stays
// as it was. `flags` other than 0 are SetWindowPos flags that make the frame follow.
BOOL ChangeStyleBits(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
  DWORD style = static_cast<DWORD>(::GetWindowLongA(hwnd, index));
  DWORD now = (style & ~remove) | add;
  if (now == style) return FALSE;
  ::SetWindowLongA(hwnd, index, static_cast<LONG>(now));
  if (flags) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  return ChangeStyleBits(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  return ChangeStyleBits(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

CDC* CWnd::GetDC() {
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return nullptr;
  auto* wrapper = new CDC;
  wrapper->Attach(dc);
  return wrapper;
}

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  HDC h = dc->Detach();
  delete dc;
  return ::ReleaseDC(m_hWnd, h);
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const {
  if (!info) return FALSE;
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, info);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT me, area;
  GetWindowRect(&me);
  CWnd* owner = alternateOwner ? alternateOwner : GetOwner();
  if (GetStyle() & WS_CHILD) {
    ::GetClientRect(::GetParent(m_hWnd), &area);
    RECT inParent = me;
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&inParent), 2);
    me = inParent;
  } else if (owner) {
    owner->GetWindowRect(&area);
  } else {
    area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  int w = me.right - me.left, h = me.bottom - me.top;
  int x = area.left + ((area.right - area.left) - w) / 2;
  int y = area.top + ((area.bottom - area.top) - h) / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
  CCmdUI state;
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!::IsWindow(c)) continue;
    state.m_nID = static_cast<UINT>(::GetDlgCtrlID(c));
    state.m_pOther = FromHandle(c);
    state.DoUpdate(target, disableIfNoHandler);
  }
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("ScrollBar", nullptr, style, rect, parent, id);
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static std::map<std::string, std::string>* names = new std::map<std::string, std::string>;
  char name[96];
  std::snprintf(name, sizeof(name), "Afx:%x:%llx:%llx:%llx", classStyle,
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(cursor)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(background)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(icon)));
  auto [it, added] = names->emplace(name, name);
  if (added) {
    WNDCLASSA wc{classStyle, &::DefWindowProcA, 0, 0, nullptr, icon, cursor, background, nullptr, it->second.c_str()};
    ::RegisterClassA(&wc);
  }
  return it->second.c_str();
}
