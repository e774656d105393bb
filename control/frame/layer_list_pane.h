// CLayerListPane, the window of the layer list docking pane: the drawing layers of the active
// document's current page with their colour and on/off state, switched on, off or round from the
// pane's buttons or by a double click, or given back the states they were loaded with. Rows stand for
// their layers by name, so sorting never changes what a command acts on.
#pragma once

#include <array>

#include "control/frame/pane_window.h"
#include "ui/sort_list_ctrl.h"

namespace lumen::control {

// The report list whose colour column shows each layer's colour as a swatch.
class CLayerListCtrl : public CSortListCtrl {
 public:
  static constexpr int kColourColumn = 1;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  LRESULT DrawSwatch(NMLVCUSTOMDRAW* draw);
};

class CLayerListPane : public CPaneWindow {
 public:
  static constexpr UINT kListId = 2001;
  static constexpr UINT kLayersOn = 32847, kLayersOff = 32848, kToggleLayers = 32849, kRestoreLayers = 32850;
  static constexpr int kButtonHeight = 24;

  // Lists the layers of the document's current page; every call refills, force is not used.
  void Fill(CPanorelView* view, CDocumentFile* document, int force) override;
  void Clear() override;
  // The commands of the pane's buttons; a command with no row to act on does nothing.
  void OnLayerCommand(UINT id);
  // Whether the command's button is enabled: while the list has a row.
  bool IsCommandEnabled(UINT id) const;

  CLayerListCtrl List;
  std::array<CButton, 4> Buttons;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void AddRows();
  void PlaceChildren();
  void UpdateButtons();
  // On (1), off (0) or round (-1) for the selected rows, or every row when none is selected.
  void SwitchLayers(int state);
  std::string StateText(int on) const;
};

}  // namespace lumen::control
