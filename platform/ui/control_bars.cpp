// Tool bars and status bars: Qt buttons and labels inside a window of the bar, kept in step with the
// command update handlers.
#include "ui/control_bars.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

#include "gdi/qt_device.h"
#include "ui/app.h"
#include "ui/resources.h"
#include "ui/window_system.h"

// Keeps tool bars and status bars on screen and in step with the state of the program's commands.
// A bar is a child window holding Qt buttons or labels, and a vector of plain records (id, style,
// widget) is the state that the public methods read and change. On an idle update a visible bar
// walks its records with a small command-update object, whose calls come back as style or text
// changes on the record at the current index. Clicks go the other way, as WM_COMMAND messages to
// the bar's owner. The bar's window must exist before buttons or panes are added, since their
// widgets are created inside it.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxControlBar";
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

// The owner wins over the parent chain when it is itself a frame. The result can be null, so
// callers must check it.
CFrameWnd* CControlBar::Target() const {
  if (auto* f = dynamic_cast<CFrameWnd*>(GetOwner())) return f;
  return GetParentFrame();
}

BOOL CControlBar::CreateBar(CWnd* parent, DWORD style, UINT id) {
  // With the tool bar's default style the low word, 0x2800 (CBRS_TOP), stays here, and the high
  // word, 0x5000 (WS_CHILD and WS_VISIBLE), goes to the window.
  m_dwStyle = style & 0xFFFF;
  RECT none{0, 0, 0, 0};
  if (!CWnd::Create(nullptr, nullptr, (style & 0xFFFF0000u) | WS_CHILD, none, parent, id)) return FALSE;
  SetOwner(parent);
  return TRUE;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // A hidden bar is skipped, so its items keep their last state until an idle update after it is
  // shown. wParam carries the flag for disabling commands that have no handler.
  if (IsWindowVisible()) {
    if (CFrameWnd* target = Target()) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  }
  return 0;
}

// --- Tool bar ---

class CToolCmdUI : public CCmdUI {
 public:
  CToolBar* bar = nullptr;
  void Enable(BOOL on) override {
    // Records that the enabled state has been set during this update.
    m_bEnableChanged = TRUE;
    UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
    if (!on) style |= TBBS_DISABLED;
    bar->SetButtonStyle(static_cast<int>(m_nIndex), style);
  }
  void SetCheck(int check) override {
    // Both check bits are cleared first because they exclude each other: going from 2 to 1 must
    // not leave TBBS_INDETERMINATE behind.
    UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (check == 1) style |= TBBS_CHECKED;
    else if (check == 2) style |= TBBS_INDETERMINATE;
    // TBBS_CHECKBOX is added even for a check of 0, because Qt ignores setChecked on a button that
    // is not checkable.
    bar->SetButtonStyle(static_cast<int>(m_nIndex), style | TBBS_CHECKBOX);
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  void SetText(LPCSTR) override {}
};

CToolBar::CToolBar() { m_dwStyle = CBRS_TOP; }

CToolBar::~CToolBar() {
  // Only the pixmaps are freed here. The buttons are Qt children of the window's widget, which
  // deletes them.
  for (QPixmap* p : images_) delete p;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }

BOOL CToolBar::LoadToolBar(UINT id) {
  const lumen::ui::ToolbarResource* r = lumen::ui::FindToolbarResource(AfxGetResourceHandle(), id);
  if (!r) return FALSE;
  // The lower bound matters below: the slicing loop advances by buttonWidth_ and would never end
  // with a width of 0.
  buttonWidth_ = std::clamp(r->buttonWidth, 1, 256);
  buttonHeight_ = std::clamp(r->buttonHeight, 1, 256);
  for (QPixmap* p : images_) delete p;
  images_.clear();
  if (HBITMAP strip = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(id))) {
    // ARGB32 gives one QRgb per pixel with an alpha channel, which the direct row access and the
    // transparent pixels below rely on.
    QImage image = lumen::gdi::BitmapToImage(strip).convertToFormat(QImage::Format_ARGB32);
    ::DeleteObject(strip);
    // The button face colours of toolbar bitmaps stand for "transparent".
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        // The alpha byte is masked off, so the comparison sees only the colour. Writing 0 makes
        // the pixel fully transparent.
        QRgb c = row[x] & 0xFFFFFF;
        if (c == 0xC0C0C0 || c == 0xFF00FF) row[x] = 0;
      }
    }
    // Cuts the strip into one image per button: 48 pixels at a width of 16 give three. A remainder
    // narrower than a button is dropped.
    for (int x = 0; x + buttonWidth_ <= image.width(); x += buttonWidth_) {
      images_.push_back(new QPixmap(QPixmap::fromImage(image.copy(x, 0, buttonWidth_, std::min(buttonHeight_, image.height())))));
    }
  }
  // This comes after the images are replaced because Rebuild, called from SetButtons, picks the
  // icons from images_.
  return SetButtons(r->buttons.data(), static_cast<int>(r->buttons.size()));
}

// Replaces the whole set of buttons; a count of 0 empties the bar. Called before the window
// exists, it stores the records but makes no widgets, and Create does not make them later.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  for (Button& b : buttons_) delete b.widget;
  buttons_.clear();
  int image = 0;
  for (int i = 0; i < count; ++i) {
    Button b;
    b.id = ids[i];
    if (b.id == ID_SEPARATOR) b.style = TBBS_SEPARATOR;
    else b.image = image++;
    // Separators use up no image: for the ids A, separator, B, button A gets image 0 and B gets
    // image 1.
    buttons_.push_back(b);
  }
  Rebuild();
  return TRUE;
}

// Creates missing widgets and places all of them from left to right. With 16-pixel buttons, A,
// separator, B puts A at x = 2, moves x to 25, adds 8 for the separator and puts B at 33.
void CToolBar::Rebuild() {
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(m_hWnd);
  if (!w || !w->widget) return;
  int x = 2;
  HWND self = m_hWnd;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    Button& b = buttons_[i];
    if (b.style & TBBS_SEPARATOR) {
      x += 8;
      continue;
    }
    if (!b.widget) {
      b.widget = new QToolButton(w->widget);
      b.widget->setAutoRaise(true);
      b.widget->setFocusPolicy(Qt::NoFocus);
      UINT id = b.id;
      // The handler captures the window handle and command id, not the bar or its record, and
      // looks the bar up on each click. With the button as context object, the connection ends
      // when the button is deleted.
      QObject::connect(b.widget, &QToolButton::clicked, b.widget, [self, id] {
        CWnd* bar = CWnd::FromHandlePermanent(self);
        if (!bar) return;
        CWnd* owner = bar->GetOwner();
        // The owner gets the command as from a menu, so that a disabled command does not run.
        if (owner) owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
      });
    }
    if (b.image >= 0 && b.image < static_cast<int>(images_.size())) {
      b.widget->setIcon(QIcon(*images_[b.image]));
      b.widget->setIconSize(QSize(buttonWidth_, buttonHeight_));
    } else {
      // Without an image, as when the bitmap could not be loaded, the button shows its command id
      // as a number.
      b.widget->setText(QString::number(b.id));
    }
    b.widget->setGeometry(x, 2, buttonWidth_ + 7, buttonHeight_ + 7);
    b.widget->setEnabled(!(b.style & TBBS_DISABLED));
    b.widget->setCheckable(b.style & TBBS_CHECKBOX);
    b.widget->setChecked(b.style & TBBS_CHECKED);
    b.widget->show();
    x += buttonWidth_ + 7;
  }
}

UINT CToolBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? buttons_[index].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i) {
    // Separators are passed over, so a search for ID_SEPARATOR gives -1.
    if (buttons_[i].id == id && !(buttons_[i].style & TBBS_SEPARATOR)) return i;
  }
  return -1;
}

UINT CToolBar::GetButtonStyle(int index) const {
  return index >= 0 && index < GetCount() ? buttons_[index].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount()) return;
  Button& b = buttons_[index];
  // Idle updates call this repeatedly, so an unchanged style returns before touching the widget.
  if (b.style == style) return;
  b.style = style;
  if (b.widget) {
    b.widget->setEnabled(!(style & TBBS_DISABLED));
    // Checkable has to be set before checked, or Qt would ignore the check.
    b.widget->setCheckable(style & TBBS_CHECKBOX);
    b.widget->setChecked(style & TBBS_CHECKED);
  }
}

QToolButton* CToolBar::ButtonWidget(int index) const {
  return index >= 0 && index < GetCount() ? buttons_[index].widget : nullptr;
}

// The height follows Rebuild: a 2-pixel gap, a button of buttonHeight_ + 7, and 2 pixels below. A
// height of 15 gives 26.
CSize CToolBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, buttonHeight_ + 11); }

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CToolCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  // m_nIndex serves as both loop counter and button index: the overrides in CToolCmdUI use it to
  // find the button that a handler is changing.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    const Button& b = buttons_[state.m_nIndex];
    if (b.style & TBBS_SEPARATOR) continue;
    state.m_nID = b.id;
    state.DoUpdate(target, disableIfNoHandler);
  }
}

// --- Status bar ---

class CStatusCmdUI : public CCmdUI {
 public:
  CStatusBar* bar = nullptr;
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    UINT id, style;
    int width;
    // SetPaneInfo replaces id, style and width together, so the current values are read first and
    // only one style bit is changed.
    bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
    style = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
    bar->SetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
  }
  void SetCheck(int check) override {
    UINT id, style;
    int width;
    bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
    style = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
    bar->SetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  void SetText(LPCSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};

CStatusBar::CStatusBar() { m_dwStyle = CBRS_BOTTOM; }
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }

// Replaces all panes and fails without a window, because the labels need its widget as parent and
// its font for measuring.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(m_hWnd);
  if (!w || !w->widget) return FALSE;
  for (Pane& p : panes_) delete p.label;
  panes_.clear();
  QFontMetrics fm(w->widget->font());
  for (int i = 0; i < count; ++i) {
    Pane p;
    p.id = ids[i];
    if (p.id == ID_SEPARATOR) {
      p.style = SBPS_STRETCH | SBPS_NOBORDERS;
    } else {
      // The pane is as wide as the text of the string resource of its id (blanks, usually).
      std::string sample = AfxLoadString(p.id);
      // The string is only measured, not stored as the pane's text; the pane stays blank until its
      // text is set.
      p.width = fm.horizontalAdvance(QString::fromStdString(sample));
    }
    p.label = new QLabel(w->widget);
    p.label->setFrameStyle(p.style & SBPS_NOBORDERS ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
    p.label->show();
    panes_.push_back(std::move(p));
  }
  Layout();
  return TRUE;
}

UINT CStatusBar::GetItemID(int index) const { return index >= 0 && index < GetCount() ? panes_[index].id : 0; }

int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i) {
    // Unlike the tool bar's search, this one also finds ID_SEPARATOR, which gives the first
    // message pane.
    if (panes_[i].id == id) return i;
  }
  return -1;
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL) {
  if (index < 0 || index >= GetCount()) return FALSE;
  Pane& p = panes_[index];
  p.text = text ? text : "";
  if (p.label) p.label->setText(QString::fromStdString(p.text));
  return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? panes_[index].text : std::string();
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = panes_[index];
  // Only the width and the stretch bit affect positions, so enabling or checking a pane during
  // idle updates does not cause a new layout.
  bool relayout = p.width != width || (p.style & SBPS_STRETCH) != (style & SBPS_STRETCH);
  p.id = id;
  p.style = style;
  p.width = std::max(width, 0);
  if (p.label) p.label->setEnabled(!(style & SBPS_DISABLED));
  if (relayout) Layout();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  // A bad index still writes all three outputs, as zeros, so callers never read unset variables.
  if (index < 0 || index >= GetCount()) {
    id = style = 0;
    width = 0;
    return;
  }
  id = panes_[index].id;
  style = panes_[index].style;
  width = panes_[index].width;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  if (index < 0 || index >= GetCount() || !panes_[index].label) return;
  QRect g = panes_[index].label->geometry();
  *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

int CStatusBar::AddPane(UINT id, UINT style, int width) {
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(m_hWnd);
  if (!w || !w->widget) return -1;
  Pane p;
  p.id = id;
  p.style = style;
  p.width = std::max(width, 0);
  p.label = new QLabel(w->widget);
  p.label->setFrameStyle(style & SBPS_NOBORDERS ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
  p.label->show();
  panes_.push_back(std::move(p));
  Layout();
  return GetCount() - 1;
}

BOOL CStatusBar::RemovePane(int index) {
  if (index < 0 || index >= GetCount()) return FALSE;
  Pane& p = panes_[static_cast<size_t>(index)];
  // The window is hidden but not destroyed, so it still belongs to whoever made it. IsWindow
  // covers one that has already been destroyed.
  if (p.window && ::IsWindow(p.window)) ::ShowWindow(p.window, SW_HIDE);
  delete p.label;
  // The record does not own its label, hence the explicit delete before this. Later panes move
  // down by one, so indexes held by callers change.
  panes_.erase(panes_.begin() + index);
  Layout();
  return TRUE;
}

void CStatusBar::SetPaneWindow(int index, HWND window) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = panes_[static_cast<size_t>(index)];
  // Setting the same window again does not hide it first.
  if (p.window && p.window != window && ::IsWindow(p.window)) ::ShowWindow(p.window, SW_HIDE);
  p.window = window;
  // SW_SHOWNA shows the window without activating it; Layout then moves it over the pane.
  if (window && ::IsWindow(window)) ::ShowWindow(window, SW_SHOWNA);
  Layout();
}

// Gives fixed panes their width and shares the rest among the stretch panes. In a client area 400
// wide with a stretch pane and panes of 30 and 40, fixed is 36 + 46 = 82 and free is 314. The
// panes start at 2, 318 and 354, and the last ends at 398.
void CStatusBar::Layout() {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  int fixed = 0, stretch = 0;
  for (const Pane& p : panes_) {
    if (p.style & SBPS_STRETCH) ++stretch;
    else fixed += p.width + 6;
  }
  // In a window too narrow for the fixed panes this is 0, so stretch panes collapse and fixed ones
  // run past the edge.
  int free = std::max<int>(rc.right - 4 - fixed, 0);
  int x = 2;
  for (Pane& p : panes_) {
    int width = (p.style & SBPS_STRETCH) ? (stretch ? free / stretch : 0) : p.width + 4;
    if (p.label) p.label->setGeometry(x, 2, std::max(width, 0), std::max<int>(rc.bottom - 4, 0));
    if (p.window && ::IsWindow(p.window)) ::MoveWindow(p.window, x, 2, std::max(width, 0), std::max<int>(rc.bottom - 4, 0), TRUE);
    x += width + 2;
  }
}

void CStatusBar::OnSize(UINT type, int cx, int cy) {
  CControlBar::OnSize(type, cx, cy);
  // Stretch panes depend on the client width, so each size change needs a new layout.
  Layout();
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) {
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(m_hWnd);
  // Layout leaves 2 pixels above and below the labels, so 8 extra pixels give a label the font
  // height plus 4. The constant serves when there is no window to take a font from.
  int h = w && w->widget ? QFontMetrics(w->widget->font()).height() + 8 : 22;
  return CSize(32767, h);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
  CStatusCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = panes_[state.m_nIndex].id;
    // The message pane has no command; others are updated but never disabled for lack of a handler.
    if (state.m_nID != ID_SEPARATOR) state.DoUpdate(target, FALSE);
  }
}
