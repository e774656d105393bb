// The tab control: a Qt tab bar along the top of its window, the items' windows (its children)
// under it.
#include "ui/tab_control.h"

#include <QImage>
#include <QPixmap>
#include <QTabBar>

#include "gdi/qt_device.h"
#include "ui/app.h"
#include "ui/commctrl.h"
#include "ui/window_system.h"

// Keeps a list of items in step with the tabs of a QTabBar and shows just the window of the
// selected one. A click arrives through UserSelected, which switches windows with SetCurSel and
// then notifies the parent. Changes made by code set selecting_ around the Qt call, so they send
// no notification. PlaceWindows lays out the bar and the pages whenever size, look or items
// change. Create must succeed before items can be inserted.
IMPLEMENT_DYNAMIC(CTabControl, CWnd)

namespace {
using lumen::ui::detail::ToQt;
}  // namespace

CTabControl::CTabControl() = default;
CTabControl::~CTabControl() = default;

BOOL CTabControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id)) return FALSE;
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(m_hWnd);
  if (!w || !w->widget) return FALSE;
  // Owned by the window's widget as its Qt parent, so it is not deleted here.
  bar_ = new QTabBar(w->widget);
  bar_->setObjectName("file-tabs");
  bar_->setDrawBase(true);
  bar_->setExpanding(false);
  bar_->setFocusPolicy(Qt::NoFocus);
  // With the bar as context object, the connection ends when the bar is destroyed.
  QObject::connect(bar_, &QTabBar::currentChanged, bar_, [this](int index) { UserSelected(index); });
  // Applies a look that was chosen before the bar existed.
  SetAppearance(appearance_);
  bar_->show();
  PlaceWindows();
  return TRUE;
}

BOOL CTabControl::LoadImages(UINT bitmapId, int width, COLORREF mask) {
  if (width <= 0) return FALSE;
  HBITMAP strip = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(bitmapId));
  if (!strip) return FALSE;
  // Fixes the layout at 32 bits per pixel, which the QRgb access to the rows below relies on.
  QImage image = lumen::gdi::BitmapToImage(strip).convertToFormat(QImage::Format_ARGB32);
  ::DeleteObject(strip);
  // Alpha is masked off on both sides, so pixels match by colour alone. Matching ones become 0,
  // fully transparent.
  const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask)) & 0xFFFFFF;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
  }
  std::vector<QIcon> images;
  // Only whole images count: a strip 50 wide with width 16 gives three, and the last 2 pixel
  // columns are dropped.
  for (int x = 0; x + width <= image.width(); x += width) {
    images.emplace_back(QPixmap::fromImage(image.copy(x, 0, width, image.height())));
  }
  SetImages(std::move(images));
  return TRUE;
}

void CTabControl::SetImages(std::vector<QIcon> images) {
  images_ = std::move(images);
  // Existing tabs get their icons anew. An item whose image number is out of range gets an empty
  // icon, which also clears an old one.
  for (int i = 0; bar_ && i < GetItemCount(); ++i) {
    const int image = items_[static_cast<size_t>(i)].image;
    bar_->setTabIcon(i, image >= 0 && image < static_cast<int>(images_.size()) ? images_[image] : QIcon());
  }
}

int CTabControl::InsertItem(int index, const std::string& caption, HWND window, int image) {
  if (!bar_) return -1;
  // An index out of range appends, so -1 can be used for "at the end".
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  items_.insert(items_.begin() + index, Item{caption, window, image});
  // Qt makes the first tab current by itself and signals it; the flag keeps that from looking like
  // a click.
  selecting_ = true;
  bar_->insertTab(index, ToQt(caption));
  if (image >= 0 && image < static_cast<int>(images_.size())) bar_->setTabIcon(index, images_[image]);
  selecting_ = false;
  // The window shows only if its tab is the current one, as happens with the first insertion.
  // SW_SHOWNA shows it without activating it.
  if (window && ::IsWindow(window)) ::ShowWindow(window, index == bar_->currentIndex() ? SW_SHOWNA : SW_HIDE);
  PlaceWindows();
  return index;
}

BOOL CTabControl::DeleteItem(int index) {
  if (!bar_ || index < 0 || index >= GetItemCount()) return FALSE;
  items_.erase(items_.begin() + index);
  selecting_ = true;
  bar_->removeTab(index);
  selecting_ = false;
  // Qt has picked a new current tab by now, and this brings up its window. After the last item is
  // gone the index is -1 and the call does nothing.
  SetCurSel(bar_->currentIndex());
  return TRUE;
}

std::string CTabControl::GetItemCaption(int index) const {
  return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)].caption : std::string();
}

HWND CTabControl::GetItemWindow(int index) const {
  return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)].window : nullptr;
}

int CTabControl::GetItemImage(int index) const {
  return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)].image : -1;
}

// Returns the index selected before, or -1 if the index is not valid. The parent is not notified
// from here.
int CTabControl::SetCurSel(int index) {
  if (!bar_ || index < 0 || index >= GetItemCount()) return -1;
  const int before = bar_->currentIndex();
  selecting_ = true;
  bar_->setCurrentIndex(index);
  selecting_ = false;
  for (int i = 0; i < GetItemCount(); ++i) {
    HWND window = items_[static_cast<size_t>(i)].window;
    if (window && ::IsWindow(window)) ::ShowWindow(window, i == index ? SW_SHOW : SW_HIDE);
  }
  PlaceWindows();
  return before;
}

int CTabControl::GetCurSel() const { return bar_ && GetItemCount() > 0 ? bar_->currentIndex() : -1; }

void CTabControl::SetAppearance(int appearance) {
  appearance_ = appearance;
  if (!bar_) return;
  // 3: plain tabs on a base line; 7: the flat look of document tabs.
  bar_->setShape(appearance == 7 ? QTabBar::TriangularNorth : QTabBar::RoundedNorth);
  bar_->setDocumentMode(appearance == 7);
  bar_->update();
  PlaceWindows();
}

// The area below the bar. If the client is 20 high and the bar wants 24, top becomes 20, so the
// page height is 0 and not negative.
RECT CTabControl::GetPageRect() const {
  RECT client{0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  if (bar_) client.top = std::min<LONG>(client.bottom, bar_->sizeHint().height());
  return client;
}

void CTabControl::PlaceWindows() {
  if (!bar_ || !m_hWnd) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  bar_->setGeometry(0, 0, client.right, bar_->sizeHint().height());
  const RECT page = GetPageRect();
  // Hidden pages are moved as well, so they already fit when their tab is selected.
  for (const Item& item : items_) {
    if (item.window && ::IsWindow(item.window)) {
      ::MoveWindow(item.window, page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
    }
  }
}

void CTabControl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  PlaceWindows();
}

void CTabControl::UserSelected(int index) {
  if (selecting_ || index < 0) return;
  // Runs before the notification, so a parent that asks for GetCurSel in its handler finds the new
  // page already shown.
  SetCurSel(index);
  CWnd* parent = GetParent();
  if (!parent) return;
  // Lives on the stack, which is enough because SendMessage returns only after the parent has
  // handled it. The parent must not keep the pointer.
  NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), TCN_SELCHANGE};
  parent->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}
