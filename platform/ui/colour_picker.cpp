#include "ui/colour_picker.h"

#include <QMenu>
#include <QString>

#include "ui/colour_popup.h"

CColourPicker::~CColourPicker() {
  delete popup_;
  if (swatch_) DeleteObject(swatch_);
}

void CColourPicker::SetColour(COLORREF colour) {
  colour_ = colour;
  if (!m_hWnd) return;
  // The colour shows as the button's picture.
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP swatch = CreateCompatibleBitmap(screen, 32, 12);
  HGDIOBJ old = SelectObject(dc, swatch);
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, 32, 12};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  SetBitmap(swatch);
  if (swatch_) DeleteObject(swatch_);
  swatch_ = swatch;
}

void CColourPicker::Notify(UINT message) const {
  HWND parent = ::GetParent(m_hWnd);
  if (parent) ::SendMessageA(parent, message, colour_, static_cast<LPARAM>(::GetDlgCtrlID(m_hWnd)));
}

void CColourPicker::Choose(COLORREF colour) {
  SetColour(colour);
  Notify(CPN_SELCHANGE);
  Notify(CPN_SELENDOK);
}

void CColourPicker::OpenPopup() {
  delete popup_;
  popup_ = lumen::ui::CreateColourPopup("Colour", [this] { return colour_; }, [this](COLORREF c) { Choose(c); });
  if (!default_text_.empty()) {
    QAction* automatic = new QAction(QString::fromUtf8(default_text_.c_str()), popup_);
    QObject::connect(automatic, &QAction::triggered, popup_, [this] { Choose(default_colour_); });
    popup_->insertAction(popup_->actions().value(0), automatic);
  }
  Notify(CPN_DROPDOWN);
  QObject::connect(popup_, &QMenu::aboutToHide, popup_, [this] { Notify(CPN_CLOSEUP); });
  RECT rect{};
  ::GetWindowRect(m_hWnd, &rect);
  popup_->popup(QPoint(rect.left, rect.bottom));
}

BOOL CColourPicker::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    OpenPopup();
    return FALSE;  // the parent hears of the click too
  }
  return CButton::OnChildNotify(message, wParam, lParam, result);
}

void DDX_ColourPicker(CDataExchange* dx, int id, COLORREF& colour) {
  HWND hwnd = dx->PrepareCtrl(id);
  auto* picker = dynamic_cast<CColourPicker*>(CWnd::FromHandlePermanent(hwnd));
  if (!picker) return;
  if (dx->m_bSaveAndValidate) {
    colour = picker->GetColour();
  } else {
    picker->SetColour(colour);
  }
}
