/*
 * Lets the user pick a colour from a button in a dialog and tells the parent window about it. A
 * click comes back to the button as a reflected BN_CLICKED and opens the popup, which runs modally
 * unless the modal hook answers first. The result is stored and shown through one setter, and the
 * parent gets a message at each stage. The dialog exchange function at the end copies the colour
 * between the button and a variable.
 */
#include "ui/colour_picker.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <memory>
#include <optional>

#include "ui/colour_popup.h"
#include "ui/modal.h"
#include "ui/window_system.h"

namespace lumen::ui {

namespace {

using detail::ToQColor;

QWidget* ButtonWidget(HWND hwnd) {
  detail::Window* w = detail::Find(hwnd);
  return w && w->control ? w->control->widget() : nullptr;
}

// The popup as the user works it: a colour, the default entry, or nothing (std::nullopt) for Cancel.
std::optional<COLORREF> RunPopup(QWidget* button, COLORREF current, const std::string& default_text) {
  std::optional<COLORREF> chosen;
  // The default marker is not a real colour, so the colour dialog starts from black in its place.
  std::unique_ptr<QMenu> menu(CreateColourPopup(
      "Colour", [current] { return current == kColourPickerDefault ? COLORREF(0) : current; },
      [&chosen](COLORREF colour) { chosen = colour; }));
  // CreateColourPopup turns tear-off on. Here the menu and the local variable its callbacks write
  // to end with this call, so the popup must not be left open on its own.
  menu->setTearOffEnabled(false);
  if (!default_text.empty()) {
    auto* automatic = new QAction(QString::fromStdString(default_text), menu.get());
    QObject::connect(automatic, &QAction::triggered, menu.get(), [&chosen] { chosen = kColourPickerDefault; });
    menu->insertAction(menu->actions().value(0), automatic);
  }
  menu->exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
  return chosen;
}

}  // namespace

}  // namespace lumen::ui

using namespace lumen::ui;

BEGIN_MESSAGE_MAP(CColourPicker, CWnd)
  ON_CONTROL_REFLECT(BN_CLICKED, &CColourPicker::OnClicked)
END_MESSAGE_MAP()

void CColourPicker::SetColour(COLORREF colour) {
  colour_ = colour;
  // Sends nothing to the parent; only OpenPopup notifies, so setting a colour from code does not
  // look like a user's choice.
  ShowColour();
}

void CColourPicker::ShowColour() {
  QWidget* button = ButtonWidget(m_hWnd);
  if (!button) return;
  // The default colour shows the default entry's text on a plain button.
  if (colour_ == kColourPickerDefault) {
    button->setStyleSheet({});
    ::SetWindowTextA(m_hWnd, default_text_.c_str());
    return;
  }
  ::SetWindowTextA(m_hWnd, "");
  button->setStyleSheet(QString("background: %1; border: 1px solid #404040;").arg(ToQColor(colour_).name()));
}

void CColourPicker::Notify(UINT message, COLORREF colour) {
  if (HWND parent = ::GetParent(m_hWnd))
    ::SendMessageA(parent, message, static_cast<WPARAM>(colour), static_cast<LPARAM>(::GetDlgCtrlID(m_hWnd)));
}

void CColourPicker::OnClicked() { OpenPopup(); }

void CColourPicker::OpenPopup() {
  Notify(CPN_DROPDOWN, colour_);
  // A test's modal hook may answer for the user; one that leaves it unanswered lets the popup run.
  std::optional<COLORREF> chosen;
  ModalRequest request;
  request.kind = ModalKind::kColor;
  request.window = m_hWnd;
  request.color = colour_;
  request.text = default_text_;
  if (const ModalAnswer answer = AskModalHook(request); answer.answered) {
    if (answer.result != 0) chosen = answer.color;
  } else {
    chosen = RunPopup(ButtonWidget(m_hWnd), colour_, default_text_);
  }
  // Sent before SetColour, so it still carries the old colour. CPN_SELCHANGE and CPN_SELENDOK
  // follow with the new one, even if the user picked the same colour again.
  Notify(CPN_CLOSEUP, colour_);
  if (!chosen) {
    Notify(CPN_SELENDCANCEL, colour_);
    return;
  }
  SetColour(*chosen);
  Notify(CPN_SELCHANGE, colour_);
  Notify(CPN_SELENDOK, colour_);
}

void DDX_ColourPicker(CDataExchange* dx, int id, COLORREF& colour) {
  HWND item = dx->PrepareCtrl(id);
  // An item with no CColourPicker attached is skipped in both directions, and the variable keeps
  // its value.
  auto* picker = dynamic_cast<CColourPicker*>(CWnd::FromHandlePermanent(item));
  if (!picker) return;
  if (dx->m_bSaveAndValidate)
    colour = picker->GetColour();
  else
    picker->SetColour(colour);
}
