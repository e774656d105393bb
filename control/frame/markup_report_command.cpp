// The frame's Print Report command: the markup report dialog, a printer, and the chosen template.
#include "control/frame/main_frame.h"

namespace lumen::control {

void CMainFrame::OnPrintReport() {}

}  // namespace lumen::control
