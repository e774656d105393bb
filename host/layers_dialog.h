// TLayersDialog: the host's dialog that switches the active document's layers on and off. The main
// form fills it from the control, shows it and writes the states back (LoadLayers, StoreLayers,
// CancelLayers); the dialog itself only edits its rows.
#pragma once

#include <QDialog>

#include <vector>

#include "host/lumen_wrapper.h"
#include "host/report_list.h"

namespace lumen::host {

class TLayersDialog : public QDialog {
 public:
  enum Column { kNumber, kName, kColor, kOnOff };

  explicit TLayersDialog(QWidget* parent = nullptr);

  // The list from the control's layers; the states are remembered for a Cancel.
  void LoadLayers(const TLumen& lumen);
  // After OK: each row's state to the layer of its position, 1 for "On" and 0 for anything else, then
  // a redraw.
  void StoreLayers(const TLumen& lumen) const;
  // After Cancel: the states the layers had when the dialog was filled, then a redraw.
  void CancelLayers(const TLumen& lumen) const;

  ReportList* LayerView;

  void BtnToggleClick();
  void BtnAllOffClick() { SetAll("Off"); }
  void BtnAllOnClick() { SetAll("On"); }

 private:
  void SetAll(const QString& state);
  std::vector<int32_t> loaded_states_;
};

}  // namespace lumen::host
