#include "control/frame/main_frame.h"
#include "control/output/print_sheet.h"
#include "control/view/panorel_view.h"

namespace lumen::control {

void CMainFrame::OnFilePrint() {
  CPanorelView* view = GetActiveDocView();
  if (view && view->Document) RunPrintCommand(State, view->Document, view);
}

void CMainFrame::OnUpdatePrint(CCmdUI* cmd) { cmd->Enable(GetActiveDocView() != nullptr); }

}  // namespace lumen::control
