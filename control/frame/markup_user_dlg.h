// CMarkupUserDlg, "Markup User Control": the users of the active markup document, whose markup is
// switched on and off at once, and removed when the user may delete users. OK purges the users marked
// for deletion from the markup files; Cancel puts back every user as the dialog found it.
#pragma once

#include <string>
#include <vector>

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;
class CPanorelView;

class CMarkupUserDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 500;
  static constexpr int IDC_USERS = 226, IDC_FILE = 244, IDC_CREATED = 221;
  static constexpr int IDC_DELETE = 229, IDC_ON = 233, IDC_OFF = 238, IDC_TOGGLE = 250;

  explicit CMarkupUserDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;

  // Set by the view before the dialog runs.
  CPanorelView* View = nullptr;
  CControlState* State = nullptr;
  // The selected user's markup file and when it was made.
  std::string m_strFile, m_strCreated;

 private:
  void OnOn() { SetSelected(1); }
  void OnOff() { SetSelected(0); }
  void OnToggle();
  void OnDelete();
  void OnClick(NMHDR* header, LRESULT* result);
  void OnDoubleClick(NMHDR* header, LRESULT* result);

  int UserOfRow(int row) const { return static_cast<int>(list_.GetItemData(row)); }
  bool Visible(int user) const;
  void SetVisible(int row, bool visible);
  void SetSelected(int visible);
  void ShowInfo();
  void Redraw();

  CListCtrl list_;
  int16_t users_ = 0;
  std::vector<int32_t> opened_visible_;
  bool deleted_ = false;
};

}  // namespace lumen::control
