// The section planes sheet of a 3D model: one page per clip plane, whose sliders and check boxes go
// to the document at once, so that the model is redrawn cut while the sheet is open, and the
// cross-section file, a small text file that keeps every plane of the sheet.
#pragma once

#include <string>
#include <vector>

#include "ui/common_controls.h"
#include "ui/dialog.h"

class CDocumentFile;

namespace lumen::control {

class CPanorelView;

// One clip plane as the sheet edits it: fractions 0 to 0.99 of the model's box along each axis,
// each from the box's far end when inverted, and whether the plane cuts and is drawn.
struct CrossSectionPlane {
  double PositionX = 0, PositionY = 0, PositionZ = 0;
  int InvertX = 0, InvertY = 0, InvertZ = 0;
  int Enable = 0, Show = 0;
};

inline constexpr char kCrossSectionHeader[] = "Panorel R5 Cross-Section Data";

// Writes the header, "Planes : n" and one line per plane, each line ended by CR LF. False when the
// file cannot be written; an existing file is replaced only by a whole new one.
bool WriteCrossSectionFile(const std::string& path, const std::vector<CrossSectionPlane>& planes);
// Reads a cross-section file: false (and nothing in *planes) when it cannot be opened, its first
// line lacks the header or its second line is no "Planes" line. Otherwise *planes holds one entry per
// plane the file counts, at most `keep` of them: the values of its line, zeros for what does not
// scan and for lines the file lacks. The positions are read as single-precision numbers.
bool ReadCrossSectionFile(const std::string& path, size_t keep, std::vector<CrossSectionPlane>* planes);

class CKvSectionClipPage : public CPropertyPage {
  DECLARE_DYNCREATE(CKvSectionClipPage)
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 604;
  static constexpr int IDC_SLIDER_X = 1391, IDC_SLIDER_Y = 1102, IDC_SLIDER_Z = 1103, IDC_LABEL_LOW = 1392,
                       IDC_LABEL_HIGH = 1393, IDC_ENABLE = 1394, IDC_INVERT_X = 1395, IDC_INVERT_Y = 1396,
                       IDC_INVERT_Z = 1397, IDC_SHOW = 1399;
  // The texts of the invert, enable and show boxes.
  static constexpr int kTextSection = 21;

  CKvSectionClipPage();
  CKvSectionClipPage(int index, const CrossSectionPlane& plane, CDocumentFile* document, CPanorelView* view);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // Takes the controls back, the positions from the sliders, and hands the plane to the document.
  void Apply();
  // Every value 0, and the empty plane to the document.
  void Reset();
  void SetPlane(const CrossSectionPlane& plane);
  CrossSectionPlane GetPlane() const;

  void OnClicked();
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnSliderReleased(NMHDR* header, LRESULT* result);

  int PlaneIndex = 0;
  CDocumentFile* Document = nullptr;
  CPanorelView* View = nullptr;
  double PositionX = 0, PositionY = 0, PositionZ = 0;
  int SliderX = 0, SliderY = 0, SliderZ = 0;
  int InvertX = 0, InvertY = 0, InvertZ = 0, Enable = 0, Show = 0;
  bool Initialised = false;

 private:
  void TakeSliderPositions();
  // Moving a slider off 0 turns the plane's clipping on.
  void EnableWhenMoved();
  void StoreSliderPositions();
  void PassToDocument();
};

class CKvSectionClipSheet : public CPropertySheet {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kCmdReset = 32944, kCmdLoad = 32945, kCmdSave = 32946;
  // The caption, the page titles and the texts of the three buttons.
  static constexpr int kTextSection = 22;

  explicit CKvSectionClipSheet(const char* caption, CWnd* parent = nullptr, UINT select_page = 0);
  explicit CKvSectionClipSheet(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0);

  BOOL OnInitDialog() override;
  void OnResetPlanes();
  void OnLoad();
  void OnSave();
  void OnHelp() {}
  CKvSectionClipPage* Plane(int index) const { return static_cast<CKvSectionClipPage*>(GetPage(index)); }
  // The name the save dialog proposes: the document's name with the extension "kvc".
  std::string ProposedFileName() const;

  CDocumentFile* Document = nullptr;

 private:
  CButton buttons_[3];
};

// The document's section command: clipping on, the sheet with one page per plane of the document,
// and, after OK, every page's plane handed to the document once more.
void ShowSectionSheet(CDocumentFile& document, CPanorelView* view);

}  // namespace lumen::control
