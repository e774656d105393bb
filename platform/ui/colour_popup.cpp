/*
 * Builds a menu that offers a fixed grid of colours and an entry for the system colour dialog.
 * Both ways end in the same callback, which gets the picked colour and is not called when the user
 * cancels. The grid and its connections belong to the menu, so deleting the menu ends them all.
 */
#include "ui/colour_popup.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include "ui/window_system.h"

namespace lumen::ui {

namespace {

// Listed row by row, eight to a row, though the lines here hold five. Entry 9, RGB(255, 102, 0),
// becomes "colour-9" at row 9 / 8 = 1, column 9 % 8 = 1. Reordering the table therefore changes
// which colour a cell name stands for.
constexpr COLORREF kPopupColours[40] = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
    RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
    RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
    RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
};

using detail::ToQColor;

}  // namespace

QMenu* CreateColourPopup(const QString& title, std::function<COLORREF()> current,
                         std::function<void(COLORREF)> chosen) {
  auto* menu = new QMenu();
  menu->setTearOffEnabled(true);
  menu->setWindowTitle(title);
  auto* grid = new QWidget(menu);
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  layout->setContentsMargins(4, 4, 4, 4);
  for (int i = 0; i < 40; ++i) {
    auto* cell = new QToolButton(grid);
    cell->setFixedSize(16, 16);
    cell->setObjectName(QString("colour-%1").arg(i));
    cell->setStyleSheet(QString("background: %1; border: 1px solid #808080;").arg(ToQColor(kPopupColours[i]).name()));
    const COLORREF colour = kPopupColours[i];
    QObject::connect(cell, &QToolButton::clicked, menu, [menu, chosen, colour] {
      // A click on a button inside a QWidgetAction does not close the menu by itself.
      menu->close();
      chosen(colour);
    });
    layout->addWidget(cell, i / 8, i % 8);
  }
  auto* cells = new QWidgetAction(menu);
  cells->setDefaultWidget(grid);
  menu->addAction(cells);
  menu->addSeparator();
  QAction* more = menu->addAction("More Colors...");
  // The starting colour is asked for when the entry is chosen, not when the menu is built, so a
  // long-lived popup starts from the colour of that moment.
  QObject::connect(more, &QAction::triggered, menu, [current, chosen] {
    QColor picked = QColorDialog::getColor(ToQColor(current()));
    if (picked.isValid()) chosen(RGB(picked.red(), picked.green(), picked.blue()));
  });
  return menu;
}

}  // namespace lumen::ui
