// The frame's Print Report command: the markup report dialog, the printer dialog, and the chosen
// template printed on that printer. A printer that refuses the job is told to the user.
#include <string>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "control/frame/markup_report_dlg.h"
#include "control/frame/markup_report_print.h"
#include "control/view/panorel_view.h"
#include "control/output/print_printer_choice.h"
#include "print/printer_devices.h"
#include "print/printer_setup_dialog.h"
#include "print/winspool.h"
#include "ui/common_dialogs.h"

namespace lumen::control {

namespace {
constexpr const char* kReportFailedText = "The markup report could not be printed.";
}  // namespace

void CMainFrame::OnPrintReport() {
  CPanorelView* view = GetActiveDocView();
  CDocumentFile* document = view ? view->Document : nullptr;
  if (!State || !document) return;
  CMarkupReportDlg dialog(this);
  dialog.State = State;
  if (dialog.DoModal() != IDOK) return;
  const int chosen = dialog.m_nSelected;
  if (chosen != 0 && chosen != 1) return;

  // The printer dialog File > Print shows, on the printer chosen last (or the default one).
  std::string name = State->PrinterDeviceName;
  if (name.empty() || !lumen::print::DescribePrinter(name)) {
    const std::optional<lumen::ui::PrinterDescription> fallback = lumen::ui::DefaultPrinter();
    name = fallback ? fallback->name : lumen::print::DefaultPrinterName();
  }
  DEVMODEA mode = DialogPrinterMode(*State);
  mode.dmSize = sizeof mode;
  if (!lumen::print::RunPrinterSetupDialog(m_hWnd, &name, &mode)) return;
  HDC dc = lumen::print::CreatePrinterDC(name, &mode);
  bool printed = false;
  if (dc) {
    printed = chosen == 0 ? PrintReportDrawingAboveTable(*State, *document, dc)
                          : PrintReportDrawingThenTable(*State, *document, dc, &mode);
  }
  if (!printed) {
    // A queue that refused the job says why.
    const std::string why = lumen::print::LastJobRefusal();
    const std::string text = why.empty() ? kReportFailedText : std::string(kReportFailedText) + "\n" + why;
    MessageBoxA(m_hWnd, text.c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
  }
  if (view->m_hWnd) view->RedrawAll();
}

}  // namespace lumen::control
