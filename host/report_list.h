// The report lists of the host's dialogs: grid lines, several rows selected at once, whole rows,
// read-only, rows kept in the order they were added; one column shows each row's colour as a solid
// swatch (its text painted in the colour itself) and the others are black on white.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QStringList>
#include <QTableWidget>

#include <vector>

namespace lumen::host {

class ReportList : public QTableWidget {
 public:
  ReportList(const QStringList& columns, int colourColumn, QWidget* parent = nullptr);

  void Clear();
  // Adds a row of texts, one a column; the colour column's text is the decimal colour text.
  void AddRow(const QStringList& texts);
  QString Text(int row, int column) const;
  void SetText(int row, int column, const QString& text);
  // The selected rows, top to bottom.
  std::vector<int> SelectedRows() const;

 private:
  void Paint(int row, int column);
  int colour_column_;
};

// The "OK" (default, accepts) and "Cancel" (rejects) buttons the host's dialogs end with.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, Qt::Orientation orientation);

}  // namespace lumen::host
