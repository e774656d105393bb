/*
 * Lists the layers as rows and lets their states be edited as text before anything is written
 * through TLumen. LoadLayers fills the rows and loaded_states_ in the same order, so a row's index
 * is also its layer's index; it has to run before StoreLayers or CancelLayers. The buttons change
 * only the On/Off column, StoreLayers writes that column out, and CancelLayers writes the loaded
 * states instead.
 */
#include "host/layers_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumen::host {

TLayersDialog::TLayersDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("LayersDialog");
  setWindowTitle("Layers");
  // The form's size at start; a person may make it larger to read more layers.
  resize(394, 218);
  setMinimumSize(394, 218);
  setSizeGripEnabled(true);
  LayerView = new ReportList({"Number", "Name", "Color", "On/Off"}, kColor, this);
  LayerView->setObjectName("LayerView");
  // Every column shows: the name 150 wide, the others as wide as their contents.
  LayerView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // This has to follow the call for all columns, which would override it; a column sized to its
  // contents would not keep the width set next.
  LayerView->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Interactive);
  LayerView->setColumnWidth(kName, 150);
  auto* toggle = new QPushButton("Toggle", this);
  toggle->setObjectName("BtnToggle");
  auto* all_off = new QPushButton("All off", this);
  all_off->setObjectName("BtnAllOff");
  auto* all_on = new QPushButton("All on", this);
  all_on->setObjectName("BtnAllOn");
  QDialogButtonBox* buttons = OkCancelButtons(this, Qt::Vertical);

  auto* side = new QVBoxLayout;
  side->addWidget(toggle);
  side->addWidget(all_off);
  side->addWidget(all_on);
  side->addStretch();
  side->addWidget(buttons);
  auto* layout = new QHBoxLayout(this);
  // The stretch factor gives extra width to the list, not to the buttons.
  layout->addWidget(LayerView, 1);
  layout->addLayout(side);

  connect(toggle, &QPushButton::clicked, this, [this] { BtnToggleClick(); });
  connect(all_off, &QPushButton::clicked, this, [this] { BtnAllOffClick(); });
  connect(all_on, &QPushButton::clicked, this, [this] { BtnAllOnClick(); });
  // A double-click toggles every selected row, not just the one clicked.
  connect(LayerView, &QTableWidget::cellDoubleClicked, this, [this] { BtnToggleClick(); });
}

void TLayersDialog::LoadLayers(const TLumen& lumen) {
  LayerView->Clear();
  loaded_states_.clear();
  const int32_t n = lumen.GetInt(kFileLayers);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t state = lumen.GetInt(kFileLayerState, {Variant(i)});
    // The state is kept as read, even if it is neither 0 nor 1; such a layer shows a blank On/Off
    // cell.
    loaded_states_.push_back(state);
    // Starts at -1, which ColourHexText writes as "FFFFFFFF".
    int32_t colour = -1;
    ToInt32(lumen.Get(kFileLayerColor, {Variant(i)}), &colour);
    // The shown number counts from 1, while the calls take the index from 0.
    LayerView->AddRow({QString::number(i + 1), QString::fromStdString(lumen.GetString(kFileLayerName, {Variant(i)})),
                       QString::number(colour), state == 0 ? "Off" : state == 1 ? "On" : ""});
  }
}

void TLayersDialog::StoreLayers(const TLumen& lumen) const {
  for (int32_t i = 0; i < LayerView->rowCount(); ++i)
    lumen.Put(kFileLayerState, Variant(int32_t{LayerView->Text(i, kOnOff) == "On" ? 1 : 0}), {Variant(i)});
  // One redraw after the loop covers all the layers.
  lumen.Call(kRedraw);
}

void TLayersDialog::CancelLayers(const TLumen& lumen) const {
  // Only the states that were read are put back: the dialog wrote nothing, and a layer whose state
  // could not be read is left alone.
  for (size_t i = 0; i < loaded_states_.size(); ++i) {
    if (loaded_states_[i] == 0 || loaded_states_[i] == 1)
      lumen.Put(kFileLayerState, Variant(loaded_states_[i]), {Variant(static_cast<int32_t>(i))});
  }
  lumen.Call(kRedraw);
}

// Any text other than "On" becomes "On", a blank one included.
void TLayersDialog::BtnToggleClick() {
  for (int row : LayerView->SelectedRows())
    LayerView->SetText(row, kOnOff, LayerView->Text(row, kOnOff) == "On" ? "Off" : "On");
}

void TLayersDialog::SetAll(const QString& state) {
  for (int row = 0; row < LayerView->rowCount(); ++row) LayerView->SetText(row, kOnOff, state);
}

}  // namespace lumen::host
