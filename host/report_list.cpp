#include "host/report_list.h"

#include <QHeaderView>
#include <QPushButton>

#include <algorithm>

#include "host/colour_text.h"

namespace lumen::host {

ReportList::ReportList(const QStringList& columns, int colourColumn, QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()), parent), colour_column_(colourColumn) {
  setHorizontalHeaderLabels(columns);
  verticalHeader()->hide();
  setShowGrid(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  horizontalHeader()->setStretchLastSection(true);
}

void ReportList::Clear() { setRowCount(0); }

void ReportList::AddRow(const QStringList& texts) {
  const int row = rowCount();
  insertRow(row);
  for (int column = 0; column < columnCount(); ++column) {
    setItem(row, column, new QTableWidgetItem(column < texts.size() ? texts[column] : QString()));
    Paint(row, column);
  }
}

QString ReportList::Text(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->text() : QString();
}

void ReportList::SetText(int row, int column, const QString& text) {
  QTableWidgetItem* cell = item(row, column);
  if (!cell) return;
  cell->setText(text);
  Paint(row, column);
}

std::vector<int> ReportList::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ReportList::Paint(int row, int column) {
  QTableWidgetItem* cell = item(row, column);
  if (!cell) return;
  const QColor colour = column == colour_column_ ? ColourOfText(cell->text()) : QColor(Qt::white);
  cell->setBackground(colour);
  cell->setForeground(column == colour_column_ ? colour : QColor(Qt::black));
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog, Qt::Orientation orientation) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace lumen::host
