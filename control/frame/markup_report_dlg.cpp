#include "control/frame/markup_report_dlg.h"

#include "control/core/control_state.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;
const ResourceTable kMarkupReportResources{
    .dialogs = {{CMarkupReportDlg::IDD,
                 DialogTemplate("Markup Report", 0, 0, 290, 160,
                                {LText("Available Markup Report Templates", CMarkupReportDlg::IDC_TEMPLATES_LABEL, 7, 6, 150, 10),
                                 Control("", CMarkupReportDlg::IDC_TEMPLATES, WC_LISTVIEWA,
                                         LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 18,
                                         150, 70),
                                 LText("Description", CMarkupReportDlg::IDC_DESCRIPTION_LABEL, 7, 94, 150, 10),
                                 LText("Static", CMarkupReportDlg::IDC_DESCRIPTION, 7, 106, 150, 30),
                                 LText("Preview", CMarkupReportDlg::IDC_PREVIEW_LABEL, 166, 6, 100, 10),
                                 Control("", CMarkupReportDlg::IDC_PREVIEW, kPictureBoxClassName, WS_BORDER, 166, 18, 117, 118),
                                 DefPushButton("Print...", CMarkupReportDlg::IDC_PRINT, 178, 140, 50, 14),
                                 PushButton("Cancel", IDCANCEL, 233, 140, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kMarkupReportResources);

const char* const kDefaultTexts[] = {"Markup Report", "Available Markup Report Templates", "Preview", "Description",
                                     "Print...", "Cancel"};

// A sheet of the template drawn small: the drawing with numbered marks, and the table lines below
// it for the first template.
void DrawSheet(HDC dc, const RECT& sheet, bool table_below) {
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, sheet.left, sheet.top, sheet.right, sheet.bottom);
  const int w = sheet.right - sheet.left, h = sheet.bottom - sheet.top;
  const RECT drawing{sheet.left + w / 8, sheet.top + h / 10, sheet.right - w / 8,
                     sheet.top + (table_below ? h * 45 / 100 : h * 9 / 10)};
  SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  Rectangle(dc, drawing.left, drawing.top, drawing.right, drawing.bottom);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (int i = 0; i < 3; ++i) {
    const int x = drawing.left + (drawing.right - drawing.left) * (i + 1) / 4;
    const int y = drawing.top + (drawing.bottom - drawing.top) * (1 + (i % 2)) / 3;
    Ellipse(dc, x - 4, y - 4, x + 4, y + 4);
  }
  if (table_below) {
    for (int row = 0; row < 6; ++row) {
      const int y = sheet.top + h * 55 / 100 + row * h / 16;
      MoveToEx(dc, drawing.left, y, nullptr);
      LineTo(dc, drawing.right, y);
    }
  }
  SelectObject(dc, old_brush);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMarkupReportDlg, CDialog)
  ON_BN_CLICKED(CMarkupReportDlg::IDC_PRINT, &CMarkupReportDlg::OnPrint)
  ON_NOTIFY(LVN_ITEMCHANGED, CMarkupReportDlg::IDC_TEMPLATES, &CMarkupReportDlg::OnTemplateChanged)
END_MESSAGE_MAP()

CMarkupReportDlg::CMarkupReportDlg(CWnd* parent) : CDialog(IDD, parent) {}

std::string CMarkupReportDlg::Text(int number, const char* fallback) const {
  std::string text = fallback;
  if (State) State->GetTranslatedString(102, number, &text);
  return text;
}

void CMarkupReportDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_TEMPLATES, m_ctrlTemplates);
  DDX_Control(dx, IDC_PREVIEW, m_ctrlPreview);
  DDX_Text(dx, IDC_DESCRIPTION, m_strDescription);
}

BOOL CMarkupReportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const int controls[] = {0, IDC_TEMPLATES_LABEL, IDC_PREVIEW_LABEL, IDC_DESCRIPTION_LABEL, IDC_PRINT, IDCANCEL};
  std::string text;
  for (int number = 0; State && number < 6; ++number) {
    if (!State->GetTranslatedString(102, number, &text)) continue;
    if (number == 0) {
      SetWindowText(text);
    } else {
      SetDlgItemText(controls[number], text.c_str());
    }
  }
  m_nSelected = 0;
  RECT client{};
  ::GetClientRect(m_ctrlTemplates.m_hWnd, &client);
  m_ctrlTemplates.InsertColumn(0, Text(20, "Template").c_str(), LVCFMT_LEFT, client.right / 2);
  m_ctrlTemplates.InsertItem(0, Text(6, "Drawing above the table").c_str());
  m_ctrlTemplates.InsertItem(1, Text(7, "Drawing page, then table pages").c_str());
  m_ctrlTemplates.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_ctrlPreview.Draw = [this](HDC dc, const RECT& rect) { DrawPreview(dc, rect); };
  ReadSelection();
  return TRUE;
}

void CMarkupReportDlg::ReadSelection() {
  m_nSelected = m_ctrlTemplates.m_hWnd ? m_ctrlTemplates.GetNextItem(-1, LVNI_SELECTED) : -1;
  static const char* const kDescriptions[] = {
      "Each page of the drawing with its numbered markups above the table that lists them.",
      "Each page of the drawing on a sheet of its own, followed by the table of its markups."};
  m_strDescription = m_nSelected == 0 || m_nSelected == 1 ? Text(10 + m_nSelected, kDescriptions[m_nSelected])
                                                          : Text(9, "Select a report template.");
  if (m_ctrlPreview.m_hWnd) m_ctrlPreview.Invalidate();
  UpdateData(FALSE);
}

void CMarkupReportDlg::OnTemplateChanged(NMHDR*, LRESULT* result) {
  ReadSelection();
  if (result) *result = 0;
}

void CMarkupReportDlg::DrawPreview(HDC dc, const RECT& client) const {
  if (m_nSelected != 0 && m_nSelected != 1) return;
  // The pictures are 121 x 160 (first) and 112 x 160 (second), centred in the box.
  const int width = m_nSelected == 0 ? 121 : 112, height = 160;
  const int box_w = client.right - client.left, box_h = client.bottom - client.top;
  const int x = client.left + (box_w - width) / 2, y = client.top + (box_h - height) / 2;
  DrawSheet(dc, RECT{x, y, x + width, y + height}, m_nSelected == 0);
}

void CMarkupReportDlg::OnPrint() {
  ReadSelection();
  EndDialog(IDOK);
}

}  // namespace lumen::control
