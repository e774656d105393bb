// Property pages and property sheets: the pages on a tab bar, the sheet's own buttons, applying and
// cancelling, modal and modeless.
#include <QTabBar>
#include <QWidget>

#include <algorithm>

#include "ui/app.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/dialog_window.h"
#include "ui/modal_dialog.h"
#include "ui/window_system.h"

using namespace lumen::ui::detail;

// --- Property pages ---

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), captionId_(captionId) {}
// Takes a template straight from memory instead of by id. The caption id only matters when Title
// finds neither a PSP_USETITLE title nor a caption string.
CPropertyPage::CPropertyPage(const lumen::ui::DialogResourceTemplate* tmpl, UINT captionId)
    : CDialog(tmpl), captionId_(captionId) {}

// Pages and sheets know each other by plain pointers and neither owns the other. A page that dies
// first leaves the sheet's list, so that later loops over pages_ do not reach it.
CPropertyPage::~CPropertyPage() {
  if (sheet_) std::erase(sheet_->pages_, this);
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// UpdateData(TRUE) moves the controls' values into the page's members. A FALSE from here keeps the
// page active: SetActivePage stays where it is, and Apply stops before a page has applied.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// Goes through OnOK, so a page may override either one. The sheet's Apply calls it for pages with
// a window, modified or not.
BOOL CPropertyPage::OnApply() {
  OnOK();
  modified_ = FALSE;
  return TRUE;
}
// Reached from the sheet's Cancel, for pages that have a window. It goes through OnCancel, as
// OnApply goes through OnOK.
void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// Before the sheet has a window, or when it has no Apply button, only the flag is stored.
void CPropertyPage::SetModified(BOOL changed) {
  modified_ = changed;
  if (sheet_ && sheet_->m_hWnd) {
    if (HWND apply = ::GetDlgItem(sheet_->m_hWnd, ID_APPLY_NOW)) {
      // The button follows all the pages together. With two modified pages, clearing one leaves
      // `any` true and Apply enabled.
      bool any = false;
      for (CPropertyPage* p : sheet_->pages_) any = any || p->modified_;
      ::EnableWindow(apply, any);
    }
  }
}

// The first source that gives a text wins: the PSP_USETITLE title, the caption string, the string
// resource, then the template's caption. A page with none of them gets an empty tab.
std::string CPropertyPage::Title() const {
  if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle) return m_psp.pszTitle;
  if (!m_strCaption.empty()) return m_strCaption;
  if (captionId_) {
    std::string s = AfxLoadString(captionId_);
    if (!s.empty()) return s;
  }
  HINSTANCE module;
  const lumen::ui::DialogResourceTemplate* t = FindTemplate(&module);
  return t && t->caption ? t->caption : "";
}

// --- Property sheets ---

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : caption_(caption ? caption : ""), parent_(parent) {
  // Kept unchecked, because the pages are added later. Build limits it to the last page.
  m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : caption_(AfxLoadString(captionId)), parent_(parent) {
  m_psh.nStartPage = selectPage;
}

// The pages live on after the sheet. Clearing their back pointers keeps ~CPropertyPage and
// SetModified from reaching into a sheet that is gone.
CPropertySheet::~CPropertySheet() {
  for (CPropertyPage* p : pages_) p->sheet_ = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  // A page has one window and one sheet pointer, so a second entry for it would give two tabs to
  // the same window. Null and repeated pages are ignored.
  if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
  page->sheet_ = this;
  pages_.push_back(page);
  if (tabs_) {
    // The first tab put on an empty QTabBar becomes current and emits currentChanged, which would
    // switch pages in the middle of the insertion.
    QSignalBlocker block(tabs_);
    tabs_->addTab(QString::fromStdString(page->Title()));
  }
}

// The page's window is destroyed, but the page object stays with its owner. The list and the tab
// bar lose the same index, so tab numbers keep matching pages_.
void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* page = pages_[index];
  if (page->m_hWnd) page->DestroyWindow();
  page->sheet_ = nullptr;
  pages_.erase(pages_.begin() + index);
  if (tabs_) {
    QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  if (active_ == index) {
    // With no active page, SetActivePage neither returns early on an equal index nor asks the
    // removed page for leave. Removing page 2 of pages 0 to 2 activates min(2, 1) = 1.
    active_ = -1;
    if (!pages_.empty()) SetActivePage(std::min(index, GetPageCount() - 1));
  } else if (active_ > index) {
    // The active page moved down one place: with page 2 active, removing page 0 makes it page 1.
    --active_;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(active_); }

// An unknown page gives -1, which SetActivePage(int) turns into FALSE.
int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

// The steps run in this order: the old page agrees to leave, the new page gets its window, the new
// page agrees to become active, and only then do the windows swap.
BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (index == active_) return TRUE;
  if (!m_hWnd) {
    // Without a window there is nothing to switch, so the index becomes the start page for Build.
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  CPropertyPage* old = GetActivePage();
  if (old && old->m_hWnd && !old->OnKillActive()) {
    // A click has already moved the tab bar by now, so it goes back to the page that stays.
    if (tabs_) {
      QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(active_);
    }
    return FALSE;
  }
  CPropertyPage* page = pages_[index];
  if (!page->m_hWnd) {
    // Pages get their windows the first time they are shown.
    HINSTANCE module = nullptr;
    const lumen::ui::DialogResourceTemplate* t = page->FindTemplate(&module);
    if (!t) return FALSE;
    // Changed in a copy, because the template belongs to the page's resource. The page loses its
    // frame styles to become a child, and loses WS_VISIBLE so that it stays hidden until
    // OnSetActive agrees.
    lumen::ui::DialogResourceTemplate child = *t;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE)) | WS_CHILD | DS_CONTROL;
    child.x = child.y = 0;
    if (!page->CreateFromTemplate(child, module, m_hWnd)) return FALSE;
    page->SendMessage(WM_INITDIALOG, 0, 0);
    // The page's initialization may have destroyed its own window.
    if (!page->m_hWnd) return FALSE;
  }
  ::SetWindowPos(page->m_hWnd, HWND_TOP, pageRect_.left, pageRect_.top, pageRect_.right - pageRect_.left,
                 pageRect_.bottom - pageRect_.top, SWP_NOACTIVATE);
  int previous = active_;
  // Set before OnSetActive, so that GetActivePage already names this page inside an override. A
  // refusal puts the previous index back, and the old page was never hidden.
  active_ = index;
  if (!page->OnSetActive()) {
    active_ = previous;
    return FALSE;
  }
  if (old && old->m_hWnd) old->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  if (tabs_) {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  return TRUE;
}

void CPropertySheet::SetTitle(const char* title) {
  caption_ = title ? title : "";
  if (m_hWnd) SetWindowText(caption_.c_str());
}

void CPropertySheet::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

// Lays out the sheet in dialog units, creates it, adds the tab bar and shows the start page. FALSE
// can come after the window exists, which is why DoModal looks at m_hWnd on failure.
BOOL CPropertySheet::Build(HWND owner) {
  if (pages_.empty()) return FALSE;
  // The sheet is as large as its largest page, in the dialog units of the first page's font.
  int cx = 0, cy = 0;
  const char* face = "MS Sans Serif";
  int points = 8;
  for (size_t i = 0; i < pages_.size(); ++i) {
    HINSTANCE module;
    const lumen::ui::DialogResourceTemplate* t = pages_[i]->FindTemplate(&module);
    if (!t) return FALSE;
    cx = std::max(cx, t->cx);
    cy = std::max(cy, t->cy);
    if (i == 0 && (t->style & DS_SETFONT) && t->font) face = t->font, points = t->pointSize;
  }
  constexpr int kMargin = 7, kTab = 13, kButtonW = 50, kButtonH = 14, kGap = 4;
  lumen::ui::DialogResourceTemplate sheet;
  sheet.caption = caption_.c_str();
  sheet.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  sheet.font = face;
  sheet.pointSize = points;
  // Wide enough for the largest page or for four buttons. A page width of 200 gives max(218, 223)
  // = 223.
  sheet.cx = std::max(cx + 2 * kMargin + 4, 4 * (kButtonW + kGap) + kMargin);
  int buttonsTop = kMargin + kTab + cy + 4 + kMargin;
  sheet.cy = buttonsTop + kButtonH + kMargin;
  std::vector<std::pair<const char*, int>> buttons{{"OK", IDOK}, {"Cancel", IDCANCEL}};
  if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({"&Apply", ID_APPLY_NOW});
  if (m_psh.dwFlags & PSH_HASHELP) buttons.push_back({"Help", IDHELP});
  // Right-aligns the row. At width 223 with three buttons, x starts at 223 - 7 - 162 + 4 = 58, and
  // the last button ends at 216, one margin from the edge.
  int x = sheet.cx - kMargin - static_cast<int>(buttons.size()) * (kButtonW + kGap) + kGap;
  for (auto& [text, id] : buttons) {
    DWORD style = (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
    // Nothing is modified yet; SetModified enables it.
    if (id == ID_APPLY_NOW) style |= WS_DISABLED;
    sheet.items.push_back({"BUTTON", text, id, x, buttonsTop, kButtonW, kButtonH, style});
    x += kButtonW + kGap;
  }
  HWND hwnd = CreateAttachedDialog(this, sheet, AfxGetResourceHandle(), owner);
  if (!hwnd || m_hWnd != hwnd) return FALSE;
  // The same font as the sheet's template, so the tab row and the page area line up with the
  // buttons.
  lumen::ui::DialogBaseUnits units = lumen::ui::BaseUnitsOfFont(face, points);
  RECT tabRow = lumen::ui::MapTemplateRect(units, kMargin, kMargin, sheet.cx - 2 * kMargin, kTab);
  pageRect_ = lumen::ui::MapTemplateRect(units, kMargin + 2, kMargin + kTab + 2, cx, cy);
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(hwnd);
  if (m_psh.dwFlags & PSH_USEHICON && m_psh.hIcon) ::SendMessageA(hwnd, WM_SETICON, 1, reinterpret_cast<LPARAM>(m_psh.hIcon));
  tabs_ = new QTabBar(w->widget);
  tabs_->setDrawBase(true);
  tabs_->setGeometry(tabRow.left, tabRow.top, tabRow.right - tabRow.left, tabRow.bottom - tabRow.top + 2);
  for (CPropertyPage* p : pages_) tabs_->addTab(QString::fromStdString(p->Title()));
  tabs_->show();
  // Connected after the tabs are in, so filling the bar does not switch pages. The handler acts
  // only while the window still belongs to this sheet.
  QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this, hwnd](int index) {
    if (CWnd::FromHandlePermanent(hwnd) == this) SetActivePage(index);
  });
  // A start index of 9 with three pages becomes 2.
  int start = static_cast<int>(std::min<UINT>(m_psh.nStartPage, static_cast<UINT>(pages_.size() - 1)));
  return SetActivePage(start);
}

INT_PTR CPropertySheet::DoModal() {
  HWND owner = ModalOwnerOf(parent_);
  DisabledOwner disabled(owner);
  INT_PTR result = -1;
  active_ = -1;
  if (Build(owner)) {
    // Saved because OnInitDialog may close the sheet. It runs after the start page is shown, so it
    // can use the active page.
    HWND hwnd = m_hWnd;
    SendMessage(WM_INITDIALOG, 0, 0);
    result = ServeModalDialog(hwnd, lumen::ui::ModalKind::kPropertySheet, &disabled);
  } else if (m_hWnd) {
    ::DestroyWindow(m_hWnd);
  }
  // The tab bar was a child of the sheet's window and went with it. AddPage and RemovePage test
  // this pointer.
  tabs_ = nullptr;
  return result;
}

BOOL CPropertySheet::Create(CWnd* parent) {
  if (parent) parent_ = parent;
  active_ = -1;
  if (!Build(parent_ ? parent_->m_hWnd : nullptr)) return FALSE;
  SendMessage(WM_INITDIALOG, 0, 0);
  if (m_hWnd) ShowWindow(SW_SHOW);
  return m_hWnd != nullptr;
}

BOOL CPropertySheet::Apply() {
  CPropertyPage* active = GetActivePage();
  // Only the active page is asked, since SetActivePage asked the others when the user left them.
  if (active && active->m_hWnd && !active->OnKillActive()) return FALSE;
  for (CPropertyPage* p : pages_) {
    // A page without a window was not shown and is skipped. When one refuses, it is brought to the
    // front, and the pages before it have already applied.
    if (p->m_hWnd && !p->OnApply()) {
      SetActivePage(p);
      return FALSE;
    }
  }
  if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, FALSE);
  return TRUE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND from = reinterpret_cast<HWND>(lParam);
  // The sheet's own buttons; commands of the pages' controls go to the pages.
  if (!from || ::GetParent(from) == m_hWnd) {
    switch (LOWORD(wParam)) {
      case IDOK:
        // A page that refuses keeps the sheet open.
        if (Apply()) EndDialog(IDOK);
        return TRUE;
      case IDCANCEL:
        for (CPropertyPage* p : pages_) {
          if (p->m_hWnd) p->OnReset();
        }
        EndDialog(IDCANCEL);
        return TRUE;
      case ID_APPLY_NOW:
        Apply();
        return TRUE;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
