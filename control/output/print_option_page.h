// CPrintOptionPage, the Print page of the print sheet: the printer, the print portion, the scaling,
// centring, poster tiling, monochrome printing, rotation and copies, with a live print preview that is
// laid out again after every change. The page edits the control state's print settings in place.
#pragma once

#include <memory>
#include <string>

#include "ui/dialog.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;
class CPreviewWnd;

class CPrintOptionPage : public CPropertyPage {
 public:
  static constexpr UINT IDD = 525;
  static constexpr int IDC_PRINTER_NAME = 264, IDC_PRINTER_SETUP = 211, IDC_ALL_PAGES = 503, IDC_PAGES = 504,
                       IDC_CURRENT_PAGE = 505, IDC_DISPLAYED = 506, IDC_PAGE_LIST = 510, IDC_FIT = 511,
                       IDC_SCALED_FROM = 512, IDC_PAN_SCALE = 513, IDC_SCALE_FROM = 515, IDC_SCALE_TO = 514,
                       IDC_TO_LABEL = 292, IDC_CENTRE = 518, IDC_POSTER = 528, IDC_POSTERS_ACROSS = 529,
                       IDC_POSTERS_DOWN = 530, IDC_MONOCHROME = 707, IDC_ROTATE = 213, IDC_COPIES = 260,
                       IDC_PREVIEW_FRAME = 267, IDC_PREVIEW_GROUP = 1456, IDC_PREVIEW = 268;

  CPrintOptionPage();
  ~CPrintOptionPage() override;

  CControlState* State = nullptr;
  CDocumentFile* Document = nullptr;
  CPanorelView* View = nullptr;

  // The members the controls exchange.
  int Centre = 0, Poster = 0, Monochrome = 0, Rotate = 0, Portion = 0, ScaleType = 0;
  int Copies = 1, PostersAcross = 1, PostersDown = 1;
  double ScaleFrom = 1.0, ScaleTo = 1.0;
  std::string PageList, PrinterName;

  CPreviewWnd* Preview() const { return preview_.get(); }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnSetActive() override;
  void OnOK() override;

  // Reads the printer metrics of the chosen printer and raises the margins to its border.
  void ReadPrinterMetrics();
  void UpdateControls();
  void PlacePreview();
  // The preview's drag moved the image: centring is switched off.
  void OnPreviewPan();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void OnPortion(int portion);
  void OnAllPages() { OnPortion(0); }
  void OnPages() { OnPortion(1); }
  void OnCurrentPage() { OnPortion(2); }
  void OnDisplayed() { OnPortion(3); }
  void OnScaleType(int type);
  void OnFit() { OnScaleType(0); }
  void OnScaledFrom() { OnScaleType(1); }
  void OnPanScale() { OnScaleType(2); }
  void OnCentre();
  void OnPoster();
  void OnMonochrome();
  void OnRotate();
  void OnScaleFromChanged();
  void OnScaleToChanged();
  void OnPostersChanged();
  void OnPrinterSetup();
  // The printer of the state's print-dialog record, made the chosen one when there is none yet.
  void ChooseDefaultPrinter();
  void Layout();
  void Refresh();
  // The number in an edit, or false when it holds none.
  bool ReadNumber(int id, double* value) const;
  void LoadMembers();

  std::unique_ptr<CPreviewWnd> preview_;
  bool loading_ = false;
};

}  // namespace lumen::control
