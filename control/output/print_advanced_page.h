// CPrintAdvanced, the Options page of the print sheet: aspect ratio, collation, the four margins
// (never below the printer's unprintable border) and the header and footer with their fonts.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CPrintAdvanced : public CPropertyPage {
 public:
  static constexpr UINT IDD = 1564;
  static constexpr int IDC_KEEP = 527, IDC_COLLATE = 521, IDC_LEFT = 516, IDC_TOP = 517, IDC_RIGHT = 519,
                       IDC_BOTTOM = 520, IDC_HEADER_ENABLE = 502, IDC_HEADER_TEXT = 270, IDC_HEADER_FONT = 301,
                       IDC_HEADER_FONT_BUTTON = 319, IDC_HEADER_LABEL = 1519, IDC_FOOTER_ENABLE = 295,
                       IDC_FOOTER_TEXT = 272, IDC_FOOTER_FONT = 291, IDC_FOOTER_FONT_BUTTON = 289,
                       IDC_FOOTER_LABEL = 1438, IDC_MARGINS_GROUP = 202;

  CPrintAdvanced();

  CControlState* State = nullptr;

  int Keep = 0, Collate = 0, HeaderEnable = 0, FooterEnable = 0;
  std::string HeaderText, FooterText, HeaderFace, FooterFace;

  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  BOOL OnApply() override;

  // Reads the margin edit `id`: a text that is no number, or a margin below the printer's minimum,
  // becomes the minimum, shown again with two decimals; the value goes into the setting.
  void CheckMargin(int id);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void OnKeep();
  void OnCollate();
  void OnHeaderEnable();
  void OnFooterEnable();
  void OnHeaderFont();
  void OnFooterFont();
  void OnLeftKillFocus() { CheckMargin(IDC_LEFT); }
  void OnTopKillFocus() { CheckMargin(IDC_TOP); }
  void OnRightKillFocus() { CheckMargin(IDC_RIGHT); }
  void OnBottomKillFocus() { CheckMargin(IDC_BOTTOM); }
  void EnableHeaderFooter();
  double* MarginOf(int id) const;
};

}  // namespace lumen::control
