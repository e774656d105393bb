/*
 * Edits the control's pen table as rows of text and writes it back on request. LoadPens fills
 * PenView, selecting a row copies it into the style, width and colour fields, and a change in a
 * field goes to all selected rows. The control sees none of these edits until StorePens parses the
 * texts; CancelPens restores the table and its enabled state instead. A row's position is the
 * pen's index in the control, so rows must not be sorted or removed between loading and storing.
 */
#include "host/pen_table_dialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

#include "host/colour_text.h"

namespace lumen::host {
namespace {

// Combo item k from 1 to 5 is pen style k - 1; item 0 is the default, -1.
const Qt::PenStyle kItemPens[] = {Qt::NoPen, Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                  Qt::DashDotDotLine};

// The style combo's items: "Default" as text, the others as a line in their style.
class PenStyleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints the opened list; the closed box shows the item's text, so the texts imitate the lines
  // with characters. Items 1 to 5 index kItemPens, for example item 3 draws a dotted line. save
  // and restore keep the pen set here from reaching the next item.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const QColor ink = selected ? option.palette.highlightedText().color() : QColor(Qt::black);
    const int item = index.row();
    const QPoint origin = option.rect.topLeft();
    if (item <= 0 || item >= 6) {
      painter->setPen(ink);
      painter->drawText(origin + QPoint(5, 3 + option.fontMetrics.ascent()), index.data().toString());
    } else {
      painter->setPen(QPen(ink, 1, kItemPens[item]));
      painter->drawLine(origin + QPoint(0, 10), origin + QPoint(60, 10));
    }
    painter->restore();
  }
  // The fixed height has to leave room for the line, which paint draws 10 pixels below the top.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 16);
  }
};

// Styles 0 to 4 become items 1 to 5, so "2" gives item 3. "-1", "7" and text that is no number
// give item 0, the default.
int ComboItemOfStyle(const QString& text) {
  bool ok = false;
  const int style = text.toInt(&ok);
  return ok && style >= 0 && style <= 4 ? style + 1 : 0;
}

}  // namespace

ColourShape::ColourShape(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  // The colour is set as the palette's Window role, which is painted only with auto-fill on;
  // without it SetColour would show nothing.
  setAutoFillBackground(true);
  setMinimumSize(40, 22);
  SetColour(Qt::red);
}

void ColourShape::SetColour(const QColor& colour) {
  colour_ = colour;
  QPalette p = palette();
  p.setColor(QPalette::Window, colour);
  setPalette(p);
}

// The button is not checked, so releasing any of them counts as a click. Without a callback
// nothing happens.
void ColourShape::mouseReleaseEvent(QMouseEvent* e) {
  QFrame::mouseReleaseEvent(e);
  if (clicked) clicked();
}

TPenTableDialog::TPenTableDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("PenTableDialog");
  setWindowTitle("Pen Table");
  // The form's size at start; a person may make it larger to read more pens.
  resize(394, 218);
  setMinimumSize(394, 218);
  setSizeGripEnabled(true);
  PenView = new ReportList({"Number", "Style", "Width", "Color"}, kColor, this);
  // Every column shows: the first three as wide as their contents, the colour swatch takes the rest.
  PenView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  PenView->horizontalHeader()->setStretchLastSection(true);
  PenView->setObjectName("PenView");
  CmbStyle = new QComboBox(this);
  CmbStyle->setObjectName("CmbStyle");
  CmbStyle->setItemDelegate(new PenStyleDelegate(CmbStyle));
  CmbStyle->addItems({"Default", "-------------", "- - - - - - - - - ", "\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7"
                      "\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7",
                      "- \u00B7 - \u00B7 - \u00B7 - \u00B7 - \u00B7", "- \u00B7\u00B7 - \u00B7\u00B7 - \u00B7\u00B7 - "
                      "\u00B7\u00B7 "});
  CmbStyle->setCurrentIndex(0);
  EdtWidth = new QLineEdit("0", this);
  EdtWidth->setObjectName("EdtWidth");
  ShpColor = new ColourShape(this);
  ShpColor->setObjectName("ShpColor");
  QDialogButtonBox* buttons = OkCancelButtons(this, Qt::Horizontal);

  auto* pen = new QFormLayout;
  pen->addRow("&Style:", CmbStyle);
  pen->addRow("&Width:", EdtWidth);
  pen->addRow("Colour:", ShpColor);
  auto* fields = new QVBoxLayout;
  fields->addLayout(pen);
  fields->addStretch();
  fields->addWidget(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(PenView, 1);
  layout->addLayout(fields);

  // An invalid QColor stands for a cancelled choice; a replacement for this function must keep to
  // that.
  choose_colour = [this](const QColor& initial) {
    QColorDialog PenColorDlg(initial, this);
    PenColorDlg.setOption(QColorDialog::DontUseNativeDialog);
    return PenColorDlg.exec() == QDialog::Accepted ? PenColorDlg.currentColor() : QColor();
  };
  // Connected after the fields have their first values, so setting those does not run the
  // handlers.
  connect(PenView, &QTableWidget::itemSelectionChanged, this, [this] { PenViewSelectItem(); });
  connect(CmbStyle, &QComboBox::currentIndexChanged, this, [this](int index) { CmbStyleChange(index); });
  connect(EdtWidth, &QLineEdit::textChanged, this, [this](const QString& text) { EdtWidthChange(text); });
  ShpColor->clicked = [this] { ShpColorMouseUp(); };
}

void TPenTableDialog::LoadPens(const TLumen& lumen) {
  PenView->Clear();
  // Only a plain 0 counts as disabled; any other answer, -1 included, is remembered as 1 for
  // CancelPens.
  enabled_before_ = lumen.GetInt(kPenTableEnable) != 0 ? 1 : 0;
  const int32_t n = lumen.GetInt(kPenTablePens);
  // A count of 0 or -1 leaves the list empty.
  for (int32_t i = 0; i < n; ++i) {
    int32_t colour = -1;
    ToInt32(lumen.Get(kPenColor, {Variant(i)}), &colour);
    // Fifteen digits give back the decimal as a person would write it: 0.35 stays "0.35", where
    // seventeen would give "0.34999999999999998".
    PenView->AddRow({QString::number(lumen.GetInt(kPenNumber, {Variant(i)})),
                     QString::number(lumen.GetInt(kPenStyle, {Variant(i)})),
                     QString::number(lumen.GetDouble(kPenWidth, {Variant(i)}), 'g', 15), QString::number(colour)});
  }
  lumen.Call(kPenTableRestore);
}

// Each field is parsed by itself, and one that fails leaves that property of the pen as it was:
// with the width "1,5" the style and colour are still written.
void TPenTableDialog::StorePens(const TLumen& lumen) const {
  for (int32_t i = 0; i < PenView->rowCount(); ++i) {
    bool ok = false;
    const int style = PenView->Text(i, kStyle).toInt(&ok);
    if (ok) lumen.Put(kPenStyle, Variant(int32_t{style}), {Variant(i)});
    const double width = PenView->Text(i, kWidth).trimmed().toDouble(&ok);
    if (ok && std::isfinite(width)) lumen.Put(kPenWidth, Variant(width), {Variant(i)});
    const qlonglong colour = PenView->Text(i, kColor).toLongLong(&ok);
    // Colours may be written signed or unsigned, hence the 64-bit parse: -1 and 4294967295 both
    // become 0xFFFFFFFF. Numbers beyond 32 bits are skipped rather than wrapped.
    if (ok && colour >= INT32_MIN && colour <= UINT32_MAX)
      lumen.Put(kPenColor, Variant(static_cast<uint32_t>(colour)), {Variant(i)});
  }
  lumen.Put(kPenTableEnable, Variant(int32_t{1}));
  lumen.Call(kRedraw);
}

void TPenTableDialog::CancelPens(const TLumen& lumen) const {
  lumen.Call(kPenTableRestore);
  lumen.Put(kPenTableEnable, Variant(enabled_before_));
  lumen.Call(kRedraw);
}

void TPenTableDialog::PenViewSelectItem() {
  const std::vector<int> rows = PenView->SelectedRows();
  if (rows.empty()) return;
  const int row = rows.front();
  // Filling the fields fires their change handlers, which would write this row's values to the
  // whole selection: with widths 1 and 3 selected, both would become 1. The flag also keeps a
  // style such as 7, shown as the default item, from being overwritten with -1.
  showing_row_ = true;
  CmbStyle->setCurrentIndex(ComboItemOfStyle(PenView->Text(row, kStyle)));
  EdtWidth->setText(PenView->Text(row, kWidth));
  ShpColor->SetColour(ColourOfText(PenView->Text(row, kColor)));
  showing_row_ = false;
}

// The reverse of ComboItemOfStyle: item 0 stores "-1" and item 3 stores "2". The index is negative
// when the combo has no current item.
void TPenTableDialog::CmbStyleChange(int index) {
  if (showing_row_ || index < 0) return;
  for (int row : PenView->SelectedRows()) PenView->SetText(row, kStyle, QString::number(index - 1));
}

// The text is taken over as typed, even half-finished; StorePens decides whether it is a number.
void TPenTableDialog::EdtWidthChange(const QString& text) {
  if (showing_row_) return;
  for (int row : PenView->SelectedRows()) PenView->SetText(row, kWidth, text);
}

// A cancelled choice changes neither the swatch nor the rows. With no row selected only the swatch
// changes. No showing_row_ test is needed, as PenViewSelectItem sets the colour without a click.
void TPenTableDialog::ShpColorMouseUp() {
  const QColor chosen = choose_colour ? choose_colour(ShpColor->Colour()) : QColor();
  if (!chosen.isValid()) return;
  ShpColor->SetColour(chosen);
  for (int row : PenView->SelectedRows()) PenView->SetText(row, kColor, ColourDecimalText(chosen));
}

void TPenTableDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!PenView->SelectedRows().empty() && PenView->rowCount() > 0) PenView->selectRow(0);
}

}  // namespace lumen::host
