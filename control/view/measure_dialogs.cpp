#include "control/view/measure_dialogs.h"

#include <vector>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

constexpr int kEntryCaption = 0, kEntryPoint = 5, kEntryAngle = 6, kEntryLength = 7, kEntryUnit = 8,
              kEntryArea = 9, kEntrySquare = 10, kEntryAccumulatedDistance = 11, kEntryAccumulatedArea = 12;

const ResourceTable kMeasureDialogResources{
    .dialogs = {
        {CMeasureStatsDlg::IDD,
         DialogTemplate(
             "Measurement Statistics", 0, 0, 260, 220,
             {Control("", CMeasureStatsDlg::IDC_POINTS, WC_LISTVIEWA, LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 7, 246,
                      100),
              GroupBox("Measurement Result", 240, 7, 112, 120, 48),
              EditText(CMeasureStatsDlg::IDC_DISTANCE, 14, 124, 64, 12, ES_READONLY | WS_BORDER),
              LText("-", CMeasureStatsDlg::IDC_DISTANCE_UNIT, 82, 126, 40, 8),
              EditText(CMeasureStatsDlg::IDC_AREA, 14, 140, 64, 12, ES_READONLY | WS_BORDER),
              LText("-", CMeasureStatsDlg::IDC_AREA_UNIT, 82, 142, 40, 8),
              GroupBox("Accumulated ", 245, 133, 112, 120, 48),
              EditText(CMeasureStatsDlg::IDC_ACCUMULATED_DISTANCE, 140, 124, 64, 12, ES_READONLY | WS_BORDER),
              LText("-", 248, 208, 126, 40, 8),
              EditText(CMeasureStatsDlg::IDC_ACCUMULATED_AREA, 140, 140, 64, 12, ES_READONLY | WS_BORDER),
              LText("-", 249, 208, 142, 40, 8),
              PushButton("Clear Accumulated", CMeasureStatsDlg::IDC_CLEAR, 7, 199, 80, 14),
              PushButton("Copy", CMeasureStatsDlg::IDC_COPY, 92, 199, 50, 14),
              DefPushButton("Done", IDOK, 203, 199, 50, 14)})},
        {CMeasureUnitDlg::IDD,
         DialogTemplate("Select Measure Unit", 0, 0, 180, 120,
                        {GroupBox("Available Measure Units", -1, 7, 7, 166, 56),
                         ListBox(CMeasureUnitDlg::IDC_SYSTEMS, 14, 18, 152, 40),
                         LText("Custom Unit Name:", -1, 7, 70, 70, 8),
                         EditText(CMeasureUnitDlg::IDC_CUSTOM_NAME, 80, 68, 93, 12),
                         AutoCheckBox("&Set as Default", CMeasureUnitDlg::IDC_SET_DEFAULT, 7, 86, 80, 10),
                         DefPushButton("OK", IDOK, 69, 100, 50, 14), PushButton("Cancel", IDCANCEL, 123, 100, 50, 14)})},
    }};
LUMEN_REGISTER_RESOURCES(kMeasureDialogResources);

// The rows of the statistics: per fixed point its angle (from the third point on) and the length of
// the segment that ends there (from the second point on).
struct StatsRow {
  bool has_angle = false, has_length = false;
  double angle = 0, length = 0;
};

std::vector<StatsRow> StatsRows(CPanorelView& view) {
  std::vector<StatsRow> rows;
  const auto& p = view.MeasurePoints;
  for (int i = 0; i < view.MeasureCount; ++i) {
    StatsRow row;
    if (i >= 2) {
      row.has_angle = true;
      row.angle = view.MeasureAngle(p[i - 2], p[i - 1], p[i]);
    }
    if (i >= 1) {
      row.has_length = true;
      row.length = view.ToMeasureDistance3D(double(p[i].x) - p[i - 1].x, double(p[i].y) - p[i - 1].y,
                                            double(p[i].z) - p[i - 1].z);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

std::string MeasureStatsText(CPanorelView& view, CDocumentFile& document, const CControlState& state) {
  std::string unit;
  int precision = 4;
  document.GetMeasureUnit(&unit, &precision);
  auto entry = [&state](int number) { return state.GetTranslatedText(CMeasureStatsDlg::kTextSection, number); };
  std::string text = entry(kEntryPoint) + "\t" + entry(kEntryAngle) + "\t" + entry(kEntryLength) + "\t" +
                     entry(kEntryUnit) + "\r\n";
  int number = 0;
  for (const StatsRow& row : StatsRows(view)) {
    text += ' ';
    text += std::to_string(++number);
    text += '\t';
    text += state.FormatNumber(row.has_angle ? row.angle : 0, 2) + "\t";
    text += (row.has_length ? state.FormatNumber(row.length, precision) : state.FormatNumber(0, 2)) + "\t";
    text += unit + "\r\n";
  }
  const std::string square_unit = entry(kEntrySquare) + " " + unit;
  text += "\r\n";
  text += entry(kEntryArea) + "\t" + state.FormatNumber(view.MeasureArea, precision) + "\t" + square_unit + "\r\n";
  text += entry(kEntryAccumulatedDistance) + "\t" + state.FormatNumber(view.AccumulatedDistance, precision) + "\t" +
          unit + "\r\n";
  text += entry(kEntryAccumulatedArea) + "\t" + state.FormatNumber(view.AccumulatedArea, precision) + "\t" +
          square_unit;
  return text;
}

// --- Measurement Statistics ---

BEGIN_MESSAGE_MAP(CMeasureStatsDlg, CDialog)
  ON_BN_CLICKED(CMeasureStatsDlg::IDC_CLEAR, &CMeasureStatsDlg::OnClearAccumulated)
  ON_BN_CLICKED(CMeasureStatsDlg::IDC_COPY, &CMeasureStatsDlg::OnCopy)
END_MESSAGE_MAP()

CMeasureStatsDlg::CMeasureStatsDlg(CPanorelView* view, CDocumentFile* document, CControlState* state)
    : CDialog(IDD, view), view_(view), document_(document), state_(state) {}

std::string CMeasureStatsDlg::Entry(int number) const {
  return state_ ? state_->GetTranslatedText(kTextSection, number) : std::string();
}

BOOL CMeasureStatsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!view_ || !document_ || !state_) return TRUE;
  const int controls[] = {-1, IDC_CLEAR, IDC_COPY, IDOK};
  for (int i = 0; i < 4; ++i) {
    std::string text;
    if (!state_->GetTranslatedString(kTextSection, kEntryCaption + i, &text)) continue;
    if (controls[i] < 0) {
      ::SetWindowTextA(m_hWnd, text.c_str());
    } else {
      ::SetDlgItemTextA(m_hWnd, controls[i], text.c_str());
    }
  }
  std::string unit;
  int precision = 4;
  document_->GetMeasureUnit(&unit, &precision);
  ::SetDlgItemTextA(m_hWnd, IDC_DISTANCE_UNIT, view_->GetMeasureUnitText().c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_AREA_UNIT, view_->GetAreaUnitText().c_str());
  double distance = 0;
  if (list_.SubclassDlgItem(IDC_POINTS, this)) {
    CRect area;
    list_.GetClientRect(&area);
    const int width = (area.Width() - GetSystemMetrics(SM_CXVSCROLL)) / 3;
    for (int c = 0; c < 3; ++c) list_.InsertColumn(c, Entry(kEntryPoint + c).c_str(), LVCFMT_LEFT, width);
    int i = 0;
    for (const StatsRow& row : StatsRows(*view_)) {
      const int item = list_.InsertItem(i, std::to_string(i + 1).c_str());
      list_.SetItemText(item, 1, row.has_angle ? state_->FormatNumber(row.angle, 2).c_str() : "-");
      list_.SetItemText(item, 2, row.has_length ? state_->FormatNumber(row.length, precision).c_str() : "-");
      distance += row.length;
      ++i;
    }
  }
  ::SetDlgItemTextA(m_hWnd, IDC_DISTANCE, state_->FormatNumber(distance, precision).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_AREA, state_->FormatNumber(view_->MeasureArea, precision).c_str());
  ShowAccumulated();
  return TRUE;
}

void CMeasureStatsDlg::ShowAccumulated() {
  if (!view_ || !document_ || !state_) return;
  int precision = 4;
  document_->GetMeasureUnit(nullptr, &precision);
  ::SetDlgItemTextA(m_hWnd, IDC_ACCUMULATED_DISTANCE, state_->FormatNumber(view_->AccumulatedDistance, precision).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_ACCUMULATED_AREA, state_->FormatNumber(view_->AccumulatedArea, precision).c_str());
}

void CMeasureStatsDlg::OnClearAccumulated() {
  if (!view_) return;
  view_->AccumulatedDistance = view_->AccumulatedArea = 0;
  ShowAccumulated();
}

void CMeasureStatsDlg::OnCopy() {
  if (view_ && document_ && state_) state_->CopyTextToClipboard(MeasureStatsText(*view_, *document_, *state_));
}

// --- Select Measure Unit ---

BEGIN_MESSAGE_MAP(CMeasureUnitDlg, CDialog)
  ON_LBN_SELCHANGE(CMeasureUnitDlg::IDC_SYSTEMS, &CMeasureUnitDlg::OnSelectionChange)
END_MESSAGE_MAP()

CMeasureUnitDlg::CMeasureUnitDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CMeasureUnitDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_LBIndex(dx, IDC_SYSTEMS, m_Selection);
  DDX_Text(dx, IDC_CUSTOM_NAME, m_CustomUnitName);
  DDX_Check(dx, IDC_SET_DEFAULT, m_SetAsDefault);
}

BOOL CMeasureUnitDlg::OnInitDialog() {
  for (const char* name : {"System", "Metric", "Imperial", "Custom"}) {
    SendDlgItemMessage(IDC_SYSTEMS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  CDialog::OnInitDialog();
  EnableCustomName();
  return TRUE;
}

void CMeasureUnitDlg::OnSelectionChange() {
  UpdateData(TRUE);
  EnableCustomName();
}

void CMeasureUnitDlg::EnableCustomName() {
  if (HWND edit = ::GetDlgItem(m_hWnd, IDC_CUSTOM_NAME)) ::EnableWindow(edit, m_Selection == 3);
}

}  // namespace lumen::control
