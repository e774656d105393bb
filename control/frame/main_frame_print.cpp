#include "control/frame/main_frame.h"
#include "control/output/print_sheet.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

void CMainFrame::OnFilePrint() {
  CPanorelView* view = GetActiveDocView();
  if (view && view->Document) RunPrintCommand(State, view->Document, view);
}

void CMainFrame::OnUpdatePrint(CCmdUI* cmd) { cmd->Enable(GetActiveDocView() != nullptr); }

void CMainFrame::InstallPrintServices(ViewServices* services) {
  services->pen_table = [](CControlState* state, CPanorelView* view) {
    if (view && view->Document) RunPenTableSheet(state, view->Document, view);
  };
}

}  // namespace lumen::control
