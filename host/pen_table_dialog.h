// TPenTableDialog: the host's dialog that edits the active document's pens (style, width, colour).
// The main form fills it from the control, shows it and writes the rows back (LoadPens, StorePens,
// CancelPens); the dialog itself only edits its rows.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>

#include <functional>

#include "host/lumen_wrapper.h"
#include "host/report_list.h"

namespace lumen::host {

// The shape showing the chosen colour; a click on it asks for another.
class ColourShape : public QFrame {
 public:
  explicit ColourShape(QWidget* parent = nullptr);
  void SetColour(const QColor& colour);
  QColor Colour() const { return colour_; }
  std::function<void()> clicked;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QColor colour_;
};

class TPenTableDialog : public QDialog {
 public:
  enum Column { kNumber, kStyle, kWidth, kColor };

  explicit TPenTableDialog(QWidget* parent = nullptr);

  // The list from the control's pens, then PenTableRestore.
  void LoadPens(const TLumen& lumen);
  // After OK: each row's style, width and colour to the pen of its position, the pen table on and a
  // redraw. A text that is not a number leaves that value of the pen as it is.
  void StorePens(const TLumen& lumen) const;
  // After Cancel: the pens restored, the pen table on or off as it was before the dialog, and a
  // redraw.
  void CancelPens(const TLumen& lumen) const;

  // The colour dialog: answers the chosen colour, or an invalid one when cancelled. Tests replace it.
  std::function<QColor(const QColor& initial)> choose_colour;

  ReportList* PenView;
  QComboBox* CmbStyle;
  QLineEdit* EdtWidth;
  ColourShape* ShpColor;

  void PenViewSelectItem();
  void CmbStyleChange(int index);
  void EdtWidthChange(const QString& text);
  void ShpColorMouseUp();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool showing_row_ = false;  // the edit fields follow a row: their change events write nothing
  int32_t enabled_before_ = 0;  // PenTableEnable when the dialog was filled
};

}  // namespace lumen::host
