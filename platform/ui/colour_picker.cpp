#include "ui/colour_picker.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <QWidgetAction>

#include "ui/modal.h"
#include "ui/window_system.h"

namespace lumen::ui {

const COLORREF kPopupColours[40] = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
    RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
    RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
    RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
};

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QWidget* ButtonWidget(HWND hwnd) {
  detail::Window* w = detail::Find(hwnd);
  return w && w->control ? w->control->widget() : nullptr;
}

// The popup as the user works it: a colour, the default entry, or nothing (std::nullopt) for Cancel.
std::optional<COLORREF> RunPopup(QWidget* button, COLORREF current, const std::string& default_text) {
  QMenu menu(button);
  std::optional<COLORREF> chosen;
  if (!default_text.empty()) {
    QAction* automatic = menu.addAction(QString::fromStdString(default_text));
    QObject::connect(automatic, &QAction::triggered, &menu, [&] { chosen = kColourPickerDefault; });
  }
  QWidget* grid = ColourGrid(&menu, [&](COLORREF colour) {
    chosen = colour;
    menu.close();
  });
  auto* cells = new QWidgetAction(&menu);
  cells->setDefaultWidget(grid);
  menu.addAction(cells);
  menu.addSeparator();
  QAction* more = menu.addAction("More Colors...");
  QObject::connect(more, &QAction::triggered, &menu, [&] {
    const QColor picked = QColorDialog::getColor(ToQColor(current == kColourPickerDefault ? 0 : current), button);
    if (picked.isValid()) chosen = RGB(picked.red(), picked.green(), picked.blue());
  });
  menu.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
  return chosen;
}

}  // namespace

QWidget* ColourGrid(QWidget* parent, std::function<void(COLORREF)> chosen) {
  auto* grid = new QWidget(parent);
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  layout->setContentsMargins(4, 4, 4, 4);
  for (int i = 0; i < 40; ++i) {
    auto* cell = new QToolButton(grid);
    cell->setFixedSize(16, 16);
    cell->setObjectName(QString("colour-%1").arg(i));
    cell->setStyleSheet(QString("background: %1; border: 1px solid #808080;").arg(ToQColor(kPopupColours[i]).name()));
    const COLORREF colour = kPopupColours[i];
    QObject::connect(cell, &QToolButton::clicked, cell, [chosen, colour] { chosen(colour); });
    layout->addWidget(cell, i / 8, i % 8);
  }
  return grid;
}

}  // namespace lumen::ui

using namespace lumen::ui;

BEGIN_MESSAGE_MAP(CColourPicker, CWnd)
  ON_CONTROL_REFLECT(BN_CLICKED, &CColourPicker::OnClicked)
END_MESSAGE_MAP()

void CColourPicker::SetColour(COLORREF colour) {
  colour_ = colour;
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
  std::optional<COLORREF> chosen;
  if (HasModalHook()) {
    ModalRequest request;
    request.kind = ModalKind::kColor;
    request.window = m_hWnd;
    request.color = colour_;
    request.text = default_text_;
    const ModalAnswer answer = AskModalHook(request);
    if (answer.answered && answer.result != 0) chosen = answer.color;
  } else {
    chosen = RunPopup(ButtonWidget(m_hWnd), colour_, default_text_);
  }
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
  auto* picker = dynamic_cast<CColourPicker*>(CWnd::FromHandlePermanent(item));
  if (!picker) return;
  if (dx->m_bSaveAndValidate)
    colour = picker->GetColour();
  else
    picker->SetColour(colour);
}
