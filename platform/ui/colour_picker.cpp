#include "ui/colour_picker.h"

#include <optional>

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include "ui/modal.h"
#include "ui/window_system.h"

namespace lumen::ui {

const COLORREF kColourPopupPalette[kColourPopupColours] = {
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
}  // namespace

QMenu* NewColourPopup(std::function<COLORREF()> current, std::function<void(COLORREF)> chosen) {
  auto* menu = new QMenu();
  menu->setTearOffEnabled(true);
  menu->setWindowTitle("Markup Color");
  auto* grid = new QWidget(menu);
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  layout->setContentsMargins(4, 4, 4, 4);
  auto choose = [menu, chosen](COLORREF colour) {
    menu->close();
    chosen(colour);
  };
  for (int i = 0; i < kColourPopupColours; ++i) {
    auto* cell = new QToolButton(grid);
    cell->setFixedSize(16, 16);
    cell->setObjectName(QString("colour-%1").arg(i));
    cell->setStyleSheet(
        QString("background: %1; border: 1px solid #808080;").arg(ToQColor(kColourPopupPalette[i]).name()));
    const COLORREF colour = kColourPopupPalette[i];
    QObject::connect(cell, &QToolButton::clicked, cell, [choose, colour] { choose(colour); });
    layout->addWidget(cell, i / 8, i % 8);
  }
  auto* cells = new QWidgetAction(menu);
  cells->setDefaultWidget(grid);
  menu->addAction(cells);
  menu->addSeparator();
  QAction* more = menu->addAction("More Colors...");
  QObject::connect(more, &QAction::triggered, menu, [current, choose] {
    QColor picked = QColorDialog::getColor(ToQColor(current()));
    if (picked.isValid()) choose(RGB(picked.red(), picked.green(), picked.blue()));
  });
  return menu;
}

}  // namespace lumen::ui

BEGIN_MESSAGE_MAP(CColourPicker, CWnd)
  ON_CONTROL_REFLECT(BN_CLICKED, &CColourPicker::OnClicked)
END_MESSAGE_MAP()

CColourPicker::~CColourPicker() {
  if (swatch_) DeleteObject(swatch_);
}

void CColourPicker::SetColour(COLORREF colour) {
  colour_ = colour & 0x00FFFFFF;
  ShowColour();
}

// The button's picture is a swatch of the colour, framed in grey.
void CColourPicker::ShowColour() {
  if (!m_hWnd) return;
  constexpr int kWidth = 40, kHeight = 12;
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP swatch = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(dc, swatch);
  HBRUSH frame = CreateSolidBrush(RGB(128, 128, 128)), fill = CreateSolidBrush(colour_);
  RECT all{0, 0, kWidth, kHeight}, inner{1, 1, kWidth - 1, kHeight - 1};
  FillRect(dc, &all, frame);
  FillRect(dc, &inner, fill);
  DeleteObject(frame);
  DeleteObject(fill);
  SelectObject(dc, old);
  DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(swatch));
  if (swatch_) DeleteObject(swatch_);
  swatch_ = swatch;
}

void CColourPicker::OnClicked() {
  using namespace lumen::ui;
  const HWND parent = ::GetParent(m_hWnd);
  const int id = GetDlgCtrlID();
  std::optional<COLORREF> picked;
  ModalRequest request;
  request.kind = ModalKind::kColor;
  request.window = m_hWnd;
  request.color = colour_;
  if (const ModalAnswer answer = AskModalHook(request); answer.answered) {
    if (answer.result != 0) picked = answer.color & 0x00FFFFFF;
  } else if (detail::Window* w = detail::Find(m_hWnd); w && w->widget) {
    QMenu* menu = NewColourPopup([this] { return colour_; }, [&picked](COLORREF colour) { picked = colour; });
    menu->exec(w->widget->mapToGlobal(QPoint(0, w->widget->height())));
    delete menu;
  }
  if (!picked) {
    ::SendMessageA(parent, CPN_SELENDCANCEL, colour_, id);
    return;
  }
  SetColour(*picked);
  ::SendMessageA(parent, CPN_SELENDOK, colour_, id);
}

void DDX_ColourPicker(CDataExchange* dx, int id, COLORREF& colour) {
  HWND control = dx->PrepareCtrl(id);
  auto* picker = dynamic_cast<CColourPicker*>(CWnd::FromHandlePermanent(control));
  if (!picker) return;
  if (dx->m_bSaveAndValidate) colour = picker->GetColour();
  else picker->SetColour(colour);
}
