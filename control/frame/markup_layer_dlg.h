// CMarkupLayerDlg, "Markup Layer Control": the defined markup layers with their colours, switched on
// and off at once through the markup facade; Cancel puts back what each layer showed when it opened.
#pragma once

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;
class CPanorelView;

class CMarkupLayerDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 501;
  static constexpr int IDC_LAYERS = 254, IDC_ON = 233, IDC_OFF = 238, IDC_TOGGLE = 250;

  explicit CMarkupLayerDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Set by the caller before the dialog runs; the view is repainted after each change.
  CControlState* State = nullptr;
  CPanorelView* View = nullptr;

 private:
  void OnOn() { SetSelected(1); }
  void OnOff() { SetSelected(0); }
  void OnToggle();
  void OnDoubleClick(NMHDR* header, LRESULT* result);
  LRESULT OnDrawItem(WPARAM id, LPARAM item);

  int LayerCount() const;
  bool Visible(int layer) const;
  void SetVisible(int layer, bool visible);
  // 1 or 0 to every selected layer.
  void SetSelected(int visible);
  void Refresh();
  void DrawRow(const DRAWITEMSTRUCT& item);

  CListCtrl list_;
};

}  // namespace lumen::control
