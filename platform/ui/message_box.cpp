// Message boxes: answered by the modal hook when one is set, else shown with Qt.
#include <QMessageBox>
#include <QPushButton>

#include "ui/modal.h"
#include "ui/window_system.h"

using namespace lumen::ui;

namespace {

struct Button {
  int id;
  QMessageBox::StandardButton qt;
};

// The order matters to MessageBoxA: the default button is picked by index, and the last entry can
// serve as the answer when a box has no Cancel. Unlisted types get a single OK.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
    case MB_YESNOCANCEL: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_YESNO: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
    case MB_RETRYCANCEL: return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
    default: return {{IDOK, QMessageBox::Ok}};
  }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  detail::EnsureApplication();
  std::vector<Button> buttons = ButtonsOf(type);
  ModalRequest request;
  request.kind = ModalKind::kMessageBox;
  request.window = owner;
  request.text = text ? text : "";
  // "Error" is also the Win32 title for a null caption.
  request.caption = caption ? caption : "Error";
  request.type = type;
  ModalAnswer answer = AskModalHook(request);
  if (answer.answered) {
    // A script may only press a button the box has; anything else is taken as closing it.
    for (const Button& b : buttons) {
      if (b.id == answer.result) return b.id;
    }
    bool cancellable = (type & MB_TYPEMASK) == MB_OK || (type & MB_TYPEMASK) == MB_OKCANCEL ||
                       (type & MB_TYPEMASK) == MB_YESNOCANCEL || (type & MB_TYPEMASK) == MB_RETRYCANCEL;
    // Closing maps to OK for a plain box, to Cancel where there is one, and otherwise to the last
    // button: No for yes/no, Ignore for abort/retry/ignore.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : cancellable ? IDCANCEL : buttons.back().id;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
  }
  // An owner that is not a known window leaves the box without a parent.
  QWidget* parent = nullptr;
  if (detail::Window* w = detail::Find(owner)) parent = w->widget;
  QMessageBox box(icon, QString::fromUtf8(request.caption.c_str()), QString::fromUtf8(request.text.c_str()),
                  QMessageBox::NoButton, parent);
  QMessageBox::StandardButtons set;
  for (const Button& b : buttons) set |= b.qt;
  box.setStandardButtons(set);
  // The default button is stored as an index from bit 8 up: MB_DEFBUTTON2 is 0x100, which gives 1,
  // so a yes/no box starts on No. An index past the last button is ignored.
  size_t def = (type & MB_DEFMASK) >> 8;
  if (def < buttons.size()) box.setDefaultButton(buttons[def].qt);
  int chosen = box.exec();
  // exec returns Qt's button value, which is mapped back to the Win32 id.
  for (const Button& b : buttons) {
    if (b.qt == chosen) return b.id;
  }
  return buttons.size() > 1 ? IDCANCEL : IDOK;
}

// Makes no sound but reports success.
BOOL MessageBeep(UINT) { return TRUE; }
