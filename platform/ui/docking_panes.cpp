// Docking panes drawn with Qt widgets on the frame's own widget: tabs along the edges, a caption
// with pin and close buttons over each shown pane, and the pane's window (a child of the frame)
// placed under its caption.
#include "ui/docking_panes.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include "ui/command_bars.h"
#include "ui/window_system.h"

namespace {

constexpr int kStripSize = 22;
constexpr int kCaptionHeight = 20;
constexpr int kSplitter = 3;

using lumen::ui::detail::ToQt;

// A tab of an auto-hidden pane; on the left and right edges its text runs downwards.
class PaneTab : public QToolButton {
 public:
  PaneTab(QWidget* parent, bool vertical) : QToolButton(parent), vertical_(vertical) {
    setCheckable(true);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  QSize sizeHint() const override {
    QSize size = QToolButton::sizeHint();
    return vertical_ ? QSize(size.height(), size.width()) : size;
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!vertical_) return QToolButton::paintEvent(e);
    QPainter painter(this);
    painter.fillRect(rect(), isChecked() || underMouse() ? QColor(0xc8, 0xd8, 0xf0) : QColor(0xe8, 0xec, 0xf2));
    painter.setPen(QColor(0x9a, 0xa8, 0xc0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.translate(width(), 0);
    painter.rotate(90);
    int x = 4;
    if (!icon().isNull()) {
      icon().paint(&painter, QRect(x, (width() - 16) / 2, 16, 16));
      x += 20;
    }
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, 0, height() - x, width()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  bool vertical_;
};

const char* CaptionStyle(int theme) {
  return theme == 3 ? "background: #d9dde3; color: black;" : "background: #4a6ea9; color: white;";
}

}  // namespace

// --- Panes ---

CDockingPane::CDockingPane(CDockingPaneManager* manager, UINT id, int direction, SIZE size)
    : manager_(manager), id_(id), direction_(direction), size_(size) {}

void CDockingPane::SetTitle(const std::string& title) {
  title_ = title;
  if (caption_text_) caption_text_->setText(ToQt(title));
  if (tab_) {
    tab_->setText(ToQt(title));
    manager_->Relayout();
  }
}

void CDockingPane::Attach(CWnd* child) {
  child_ = child ? child->m_hWnd : nullptr;
  manager_->Relayout();
}

void CDockingPane::MakeCaption(QWidget* parent) {
  if (caption_ || !parent) return;
  caption_ = new QWidget(parent);
  caption_->setObjectName(QString("pane-caption-%1").arg(id_));
  caption_->setAutoFillBackground(true);
  caption_->setStyleSheet(CaptionStyle(manager_->GetTheme()));
  auto* layout = new QHBoxLayout(caption_);
  layout->setContentsMargins(4, 0, 2, 0);
  layout->setSpacing(2);
  caption_text_ = new QLabel(ToQt(title_), caption_);
  layout->addWidget(caption_text_, 1);
  auto* pin = new QToolButton(caption_);
  pin->setText("\u21e4");
  pin->setToolTip("Auto Hide");
  pin->setAutoRaise(true);
  pin->setObjectName(QString("pane-pin-%1").arg(id_));
  auto* close = new QToolButton(caption_);
  close->setText("\u00d7");
  close->setToolTip("Close");
  close->setAutoRaise(true);
  close->setObjectName(QString("pane-close-%1").arg(id_));
  layout->addWidget(pin);
  layout->addWidget(close);
  CDockingPaneManager* manager = manager_;
  const UINT id = id_;
  QObject::connect(pin, &QToolButton::clicked, caption_, [manager, id] {
    if (manager->IsPaneHidden(id)) manager->DockPane(id);
    else manager->HidePane(id);
  });
  QObject::connect(close, &QToolButton::clicked, caption_, [manager, id] { manager->ClosePane(id); });
}

// --- Manager ---

CDockingPaneManager::CDockingPaneManager() = default;

CDockingPaneManager::~CDockingPaneManager() {
  // The Qt widgets are children of the frame's widget and go with it; those still there go now.
  for (auto& pane : panes_) {
    delete pane->caption_;
    delete pane->tab_;
  }
  for (QWidget* strip : strips_) delete strip;
}

BOOL CDockingPaneManager::InstallDockingPanes(CFrameWnd* site) {
  if (!site || !site->m_hWnd) return FALSE;
  site_ = site;
  const DWORD clip = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if ((site->GetStyle() & clip) != clip) site->ModifyStyle(0, clip);
  return TRUE;
}

QWidget* CDockingPaneManager::SiteWidget() const {
  lumen::ui::detail::Window* w = site_ ? lumen::ui::detail::Find(site_->m_hWnd) : nullptr;
  return w ? w->widget : nullptr;
}

CDockingPane* CDockingPaneManager::CreatePane(UINT id, const RECT& rect, int direction) {
  if (!site_ || FindPane(id)) return nullptr;
  SIZE size{std::max<LONG>(rect.right - rect.left, 1), std::max<LONG>(rect.bottom - rect.top, 1)};
  panes_.emplace_back(new CDockingPane(this, id, std::clamp(direction, 0, 3), size));
  panes_.back()->MakeCaption(SiteWidget());
  Relayout();
  return panes_.back().get();
}

CDockingPane* CDockingPaneManager::FindPane(UINT id) const {
  for (const auto& pane : panes_) {
    if (pane->id_ == id) return pane.get();
  }
  return nullptr;
}

CDockingPane* CDockingPaneManager::GetPaneAt(int index) const {
  return index >= 0 && index < GetPaneCount() ? panes_[static_cast<size_t>(index)].get() : nullptr;
}

bool CDockingPaneManager::NotifyShowing(CDockingPane* pane) {
  if (!site_ || !site_->m_hWnd) return false;
  site_->SendMessage(WM_DOCKINGPANE_NOTIFY, kPaneActionShowing, reinterpret_cast<LPARAM>(pane));
  // The frame may have gone while it made the pane's window.
  return FindPane(pane->id_) == pane;
}

void CDockingPaneManager::ShowPane(UINT id) {
  CDockingPane* pane = FindPane(id);
  if (!pane || !NotifyShowing(pane)) return;
  if (pane->state_ == CDockingPane::State::kClosed) pane->state_ = pane->before_close_;
  for (auto& other : panes_) {
    if (other.get() != pane) other->expanded_ = false;
  }
  if (pane->state_ == CDockingPane::State::kHidden) pane->expanded_ = true;
  selected_ = id;
  Relayout();
  if (pane->child_ && ::IsWindow(pane->child_)) ::SetFocus(pane->child_);
}

void CDockingPaneManager::ClosePane(UINT id) {
  CDockingPane* pane = FindPane(id);
  if (!pane || pane->state_ == CDockingPane::State::kClosed) return;
  pane->before_close_ = pane->state_;
  pane->state_ = CDockingPane::State::kClosed;
  pane->expanded_ = false;
  Relayout();
}

void CDockingPaneManager::HidePane(UINT id) {
  CDockingPane* pane = FindPane(id);
  if (!pane || pane->state_ == CDockingPane::State::kClosed) return;
  pane->state_ = CDockingPane::State::kHidden;
  pane->expanded_ = false;
  Relayout();
}

void CDockingPaneManager::DockPane(UINT id) {
  CDockingPane* pane = FindPane(id);
  if (!pane || pane->state_ != CDockingPane::State::kHidden || !NotifyShowing(pane)) return;
  pane->state_ = CDockingPane::State::kDocked;
  pane->expanded_ = false;
  Relayout();
}

void CDockingPaneManager::ExpandPane(UINT id, bool expand) {
  CDockingPane* pane = FindPane(id);
  if (!pane || pane->state_ != CDockingPane::State::kHidden || pane->expanded_ == expand) return;
  if (expand && !NotifyShowing(pane)) return;
  for (auto& other : panes_) other->expanded_ = false;
  pane->expanded_ = expand;
  Relayout();
}

bool CDockingPaneManager::IsPaneClosed(UINT id) const {
  CDockingPane* pane = FindPane(id);
  return !pane || pane->IsClosed();
}

bool CDockingPaneManager::IsPaneHidden(UINT id) const {
  CDockingPane* pane = FindPane(id);
  return pane && pane->IsHidden();
}

void CDockingPaneManager::SetTheme(int theme) {
  if (theme != 2 && theme != 3) return;
  theme_ = theme;
  for (auto& pane : panes_) {
    if (pane->caption_) pane->caption_->setStyleSheet(CaptionStyle(theme));
  }
}

void CDockingPaneManager::RedrawPanes() {
  for (auto& pane : panes_) {
    if (pane->caption_) pane->caption_->update();
    if (pane->child_ && ::IsWindow(pane->child_)) ::InvalidateRect(pane->child_, nullptr, TRUE);
  }
  for (QWidget* strip : strips_) {
    if (strip) strip->update();
  }
}

void CDockingPaneManager::Relayout() {
  UpdateTabs();
  if (site_ && site_->m_hWnd) site_->RecalcLayout();
}

QWidget* CDockingPaneManager::Strip(int direction) {
  if (!strips_[direction]) {
    strips_[direction] = new QWidget(SiteWidget());
    strips_[direction]->setObjectName(QString("pane-strip-%1").arg(direction));
    strips_[direction]->setAutoFillBackground(true);
    strips_[direction]->setStyleSheet("background: #dde4ee;");
  }
  return strips_[direction];
}

void CDockingPaneManager::UpdateTabs() {
  for (auto& pane : panes_) {
    const bool wants_tab = pane->state_ == CDockingPane::State::kHidden;
    if (wants_tab && !pane->tab_ && SiteWidget()) {
      const bool vertical = pane->direction_ == kPaneDockLeft || pane->direction_ == kPaneDockRight;
      pane->tab_ = new PaneTab(Strip(pane->direction_), vertical);
      pane->tab_->setObjectName(QString("pane-tab-%1").arg(pane->id_));
      if (images_) pane->tab_->setIcon(images_->Icon(pane->id_));
      const UINT id = pane->id_;
      QObject::connect(pane->tab_, &QToolButton::clicked, pane->tab_, [this, id] {
        CDockingPane* p = FindPane(id);
        if (p) ExpandPane(id, !p->expanded_);
      });
    }
    if (pane->tab_) {
      pane->tab_->setText(ToQt(pane->title_));
      pane->tab_->setChecked(pane->expanded_);
      pane->tab_->setVisible(wants_tab);
    }
  }
}

void CDockingPaneManager::PlaceShown(CDockingPane* pane, const RECT& where) {
  if (pane->caption_) {
    pane->caption_->setGeometry(where.left, where.top, where.right - where.left, kCaptionHeight);
    pane->caption_->show();
    pane->caption_->raise();
  }
  if (pane->child_ && ::IsWindow(pane->child_)) {
    ::MoveWindow(pane->child_, where.left, where.top + kCaptionHeight, where.right - where.left,
                 std::max<LONG>(where.bottom - where.top - kCaptionHeight, 0), TRUE);
    ::SetWindowPos(pane->child_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::ShowWindow(pane->child_, SW_SHOWNA);
  }
}

void CDockingPaneManager::Layout(RECT* area) {
  if (!area) return;
  // The tab strips along the edges that have auto-hidden panes.
  for (int direction = 0; direction < 4; ++direction) {
    std::vector<CDockingPane*> tabs;
    for (auto& pane : panes_) {
      if (pane->direction_ == direction && pane->state_ == CDockingPane::State::kHidden && pane->tab_) {
        tabs.push_back(pane.get());
      }
    }
    if (tabs.empty()) {
      if (strips_[direction]) strips_[direction]->hide();
      continue;
    }
    QWidget* strip = Strip(direction);
    const bool vertical = direction == kPaneDockLeft || direction == kPaneDockRight;
    RECT r = *area;
    if (direction == kPaneDockLeft) r.right = r.left + kStripSize, area->left += kStripSize;
    if (direction == kPaneDockRight) r.left = r.right - kStripSize, area->right -= kStripSize;
    if (direction == kPaneDockTop) r.bottom = r.top + kStripSize, area->top += kStripSize;
    if (direction == kPaneDockBottom) r.top = r.bottom - kStripSize, area->bottom -= kStripSize;
    strip->setGeometry(r.left, r.top, std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0));
    int at = 2;
    for (CDockingPane* pane : tabs) {
      const QSize hint = pane->tab_->sizeHint();
      if (vertical) {
        pane->tab_->setGeometry(1, at, kStripSize - 2, hint.height());
        at += hint.height() + 2;
      } else {
        pane->tab_->setGeometry(at, 1, hint.width(), kStripSize - 2);
        at += hint.width() + 2;
      }
    }
    strip->show();
    strip->raise();
  }
  // Docked panes take their room, side by side along their edge.
  for (int direction = 0; direction < 4; ++direction) {
    std::vector<CDockingPane*> docked;
    for (auto& pane : panes_) {
      if (pane->direction_ == direction && pane->state_ == CDockingPane::State::kDocked) docked.push_back(pane.get());
    }
    if (docked.empty()) continue;
    const bool vertical = direction == kPaneDockLeft || direction == kPaneDockRight;
    LONG across = 0;
    for (CDockingPane* pane : docked) across = std::max(across, vertical ? pane->size_.cx : pane->size_.cy);
    across = std::min<LONG>(across, std::max<LONG>((vertical ? area->right - area->left : area->bottom - area->top) / 2, 0));
    RECT band = *area;
    if (direction == kPaneDockLeft) band.right = band.left + across, area->left += across + kSplitter;
    if (direction == kPaneDockRight) band.left = band.right - across, area->right -= across + kSplitter;
    if (direction == kPaneDockTop) band.bottom = band.top + across, area->top += across + kSplitter;
    if (direction == kPaneDockBottom) band.top = band.bottom - across, area->bottom -= across + kSplitter;
    const LONG length = vertical ? band.bottom - band.top : band.right - band.left;
    const LONG each = length / static_cast<LONG>(docked.size());
    for (size_t i = 0; i < docked.size(); ++i) {
      RECT r = band;
      if (vertical) r.top = band.top + each * static_cast<LONG>(i), r.bottom = r.top + each;
      else r.left = band.left + each * static_cast<LONG>(i), r.right = r.left + each;
      PlaceShown(docked[i], r);
    }
  }
  // A slid-out pane lies over the view beside its tabs; the others hide.
  for (auto& pane : panes_) {
    CDockingPane* p = pane.get();
    if (p->state_ == CDockingPane::State::kDocked) continue;
    if (p->state_ == CDockingPane::State::kHidden && p->expanded_) {
      RECT r = *area;
      if (p->direction_ == kPaneDockLeft) r.right = std::min(r.right, r.left + p->size_.cx);
      if (p->direction_ == kPaneDockRight) r.left = std::max(r.left, r.right - p->size_.cx);
      if (p->direction_ == kPaneDockTop) r.bottom = std::min(r.bottom, r.top + p->size_.cy);
      if (p->direction_ == kPaneDockBottom) r.top = std::max(r.top, r.bottom - p->size_.cy);
      PlaceShown(p, r);
      continue;
    }
    if (p->caption_) p->caption_->hide();
    if (p->child_ && ::IsWindow(p->child_)) ::ShowWindow(p->child_, SW_HIDE);
  }
}
