// CDC and its paint and client forms: the class library's wrappers of device contexts.
#include <memory>
#include <unordered_map>

#include "ui/wnd.h"

namespace {
// Wraps device contexts in CDC objects, which on destruction delete only a handle they made
// themselves through CreateCompatibleDC. Handles from elsewhere come in through Attach, or through
// FromHandle, which keeps one non-owning wrapper per handle in a map that lives until the process
// ends. The paint and client forms acquire their handle in the constructor and detach it in the
// destructor, because it goes back through EndPaint or ReleaseDC and not DeleteDC.
std::unordered_map<HDC, std::unique_ptr<CDC>>& TemporaryDCs() {
  static auto* map = new std::unordered_map<HDC, std::unique_ptr<CDC>>;
  return *map;
}
}  // namespace

CDC::~CDC() {
  if (m_hDC && owned_) ::DeleteDC(m_hDC);
}

CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto& map = TemporaryDCs();
  // Past 32 entries, wrappers whose handle GDI no longer knows are destroyed, so a caller must not
  // keep the returned pointer beyond the life of its DC.
  if (map.size() > 32) std::erase_if(map, [](const auto& e) { return ::GetObjectType(e.first) == 0; });
  auto it = map.find(dc);
  if (it != map.end()) return it->second.get();
  auto w = std::make_unique<CDC>();
  w->m_hDC = dc;
  CDC* raw = w.get();
  map.emplace(dc, std::move(w));
  return raw;
}

BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  m_hDC = dc;
  owned_ = false;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  owned_ = false;
  return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* reference) {
  if (m_hDC) return FALSE;
  // Without a reference the memory DC is made compatible with the screen.
  m_hDC = ::CreateCompatibleDC(reference ? reference->m_hDC : nullptr);
  owned_ = m_hDC != nullptr;
  return m_hDC ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Deletes an attached handle too, unlike the destructor, which looks at owned_.
  BOOL ok = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  owned_ = false;
  return ok;
}

CPoint CDC::SetViewportOrg(int x, int y) {
  // Zeroed first, so a failed call answers (0, 0).
  POINT old{};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetViewportOrg() const {
  POINT p{};
  ::GetViewportOrgEx(m_hDC, &p);
  return p;
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  POINT old{};
  ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
  return old;
}
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetWindowOrg() const {
  POINT p{};
  ::GetWindowOrgEx(m_hDC, &p);
  return p;
}
CSize CDC::SetViewportExt(int cx, int cy) {
  SIZE old{};
  ::SetViewportExtEx(m_hDC, cx, cy, &old);
  return old;
}
CSize CDC::SetWindowExt(int cx, int cy) {
  SIZE old{};
  ::SetWindowExtEx(m_hDC, cx, cy, &old);
  return old;
}
CPoint CDC::MoveTo(int x, int y) {
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}

// The DC's background colour stays at `color` afterwards, which later opaque text will show.
void CDC::FillSolidRect(const RECT* r, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(m_hDC, r, brush);
  ::DeleteObject(brush);
  ::SetBkColor(m_hDC, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight) {
  int x = r->left, y = r->top, cx = r->right - r->left, cy = r->bottom - r->top;
  // The top and left lines stop one pixel short, leaving the far corners to the bottomRight
  // colour.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  // The width of -1 makes a reversed rectangle: for left 10 and right 20 it runs from 20 back to
  // 19, the column just inside the edge.
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

// With no window this is the DC of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() {
  HDC dc = Detach();
  if (dc) ::ReleaseDC(m_hWnd, dc);
}
