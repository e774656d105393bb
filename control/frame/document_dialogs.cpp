#include "control/frame/document_dialogs.h"

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/frame/calibration_dlg.h"
#include "control/frame/document_info_dlg.h"
#include "control/frame/drawing_scale_dlg.h"
#include "control/frame/main_frame.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

void InstallDocumentDialogs(ViewServices* services) {
  services->calibrate = [](CControlState* state, CPanorelView* view) {
    if (!view || !view->Document) return;
    CCalibrationDlg dialog(view);
    dialog.State = state;
    dialog.Document = view->Document;
    dialog.View = view;
    dialog.DoModal();
    if (view->m_hWnd) view->RedrawAll();
  };
  services->file_information = [](CControlState* state, CPanorelView* view) {
    if (!view || !view->Document) return;
    CDocumentInfoDlg dialog(view);
    dialog.State = state;
    dialog.Document = view->Document;
    dialog.DoModal();
  };
}

void CMainFrame::OnDrawingScale() {
  CPanorelView* view = GetActiveDocView();
  if (!State || !view) return;
  CDrawingScaleDlg dialog(this);
  dialog.State = State;
  if (dialog.DoModal() != IDOK || dialog.m_strResult.empty()) return;
  // A scale the list already holds is not added again.
  State->AddScaleToCalibrationFile(dialog.m_strResult);
  view->OnScaleSelected(dialog.m_strResult);
  view->UpdateScaleDisplay();
}

}  // namespace lumen::control
