// CStatusStamps, the "Status Stamps" page: the standard stamps and a custom one, the options they are
// drawn with, and Insert Stamp, which places the picture the stamp builder makes at the centre of the
// view as a markup element. The options are kept when the sheet closes with OK.
#pragma once

#include <string>

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;
class CPanorelView;

class CStatusStamps : public CPropertyPage {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 242;
  static constexpr int IDC_STAMPS = 715, IDC_DATE = 720, IDC_TIME = 221, IDC_UPPER = 722, IDC_USER = 1415;
  static constexpr int IDC_BACKGROUND = 281, IDC_CUSTOM = 334, IDC_INSERT = 716;
  // The row of the custom text stamp.
  static constexpr int kCustomRow = 6;

  CStatusStamps();

  void SetContext(CControlState* state, CPanorelView* view);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  // The stamp flags of the options: user name 1, date 2, time 4, upper case 8, background 16.
  int StampFlags() const;

  int m_bDate = 0, m_bTime = 0, m_bUpper = 0, m_bUser = 0, m_bBackground = 0;
  std::string m_strCustom;

 private:
  void OnInsertStamp();
  void OnSelectionChanged(NMHDR* header, LRESULT* result);
  void EnableCustomText();

  CControlState* state_ = nullptr;
  CPanorelView* view_ = nullptr;
  CImageList pictures_;
  CListCtrl list_;
};

// The custom stamp sheet: the page alone, under `caption`, without Apply.
void RunStatusStampsSheet(CControlState* state, CPanorelView* view, const std::string& caption);

}  // namespace lumen::control
