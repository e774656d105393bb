#include "control/frame/drawing_scale_dlg.h"

#include "control/core/control_state.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;
const ResourceTable kDrawingScaleResources{
    .dialogs = {{CDrawingScaleDlg::IDD,
                 DialogTemplate("Drawing Scale", 0, 0, 186, 150,
                                {GroupBox("Drawing Scale", CDrawingScaleDlg::IDC_GROUP, 7, 4, 118, 139),
                                 LText("Predefined Scales:", CDrawingScaleDlg::IDC_PREDEFINED, 14, 16, 100, 10),
                                 ListBox(CDrawingScaleDlg::IDC_SCALES, 14, 28, 104, 80),
                                 LText("Custom Scale:", CDrawingScaleDlg::IDC_CUSTOM_LABEL, 14, 112, 100, 10),
                                 EditText(CDrawingScaleDlg::IDC_CUSTOM, 14, 124, 104, 12),
                                 DefPushButton("OK", IDOK, 130, 8, 50, 14),
                                 PushButton("Cancel", IDCANCEL, 130, 26, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kDrawingScaleResources);

}  // namespace

BEGIN_MESSAGE_MAP(CDrawingScaleDlg, CDialog)
  ON_LBN_SELCHANGE(CDrawingScaleDlg::IDC_SCALES, &CDrawingScaleDlg::OnSelectionChanged)
END_MESSAGE_MAP()

CDrawingScaleDlg::CDrawingScaleDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CDrawingScaleDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_CUSTOM, m_ctrlCustom);
  DDX_Control(dx, IDC_SCALES, m_ctrlScales);
  DDX_Text(dx, IDC_CUSTOM, m_strCustom);
}

BOOL CDrawingScaleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::string name;
  for (int i = 0; State && i < State->GetScaleCount(); ++i) {
    if (State->GetScaleName(i, &name)) m_ctrlScales.AddString(name.c_str());
  }
  m_ctrlScales.AddString(kCustom);
  m_ctrlCustom.EnableWindow(FALSE);
  return TRUE;
}

bool CDrawingScaleDlg::CustomSelected() const {
  const int selected = m_ctrlScales.GetCurSel();
  return selected >= 0 && selected == m_ctrlScales.GetCount() - 1;
}

void CDrawingScaleDlg::OnSelectionChanged() { m_ctrlCustom.EnableWindow(CustomSelected()); }

void CDrawingScaleDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  const int selected = m_ctrlScales.GetCurSel();
  if (CustomSelected()) {
    m_strResult = m_strCustom;
  } else if (selected >= 0) {
    m_ctrlScales.GetText(selected, m_strResult);
  } else {
    m_strResult.clear();
  }
  EndDialog(IDOK);
}

}  // namespace lumen::control
