// The frame's Print Report command: the markup report dialog, the printer dialog, and the chosen
// template printed on that printer. A printer that refuses the job is told to the user.
#include <cstring>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "control/frame/markup_report_dlg.h"
#include "control/frame/markup_report_print.h"
#include "control/view/panorel_view.h"
#include "print/winspool.h"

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

  PRINTDLGA printer{};
  printer.lStructSize = sizeof printer;
  printer.Flags = PD_RETURNDC | PD_PRINTSETUP | PD_NOPAGENUMS | PD_NOSELECTION;
  if (!PrintDlgA(&printer)) return;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(printer.hDevMode));
  HDC dc = nullptr;
  if (mode) {
    const auto* name = reinterpret_cast<const char*>(mode->dmDeviceName);
    dc = lumen::print::CreatePrinterDC(std::string(name, strnlen(name, CCHDEVICENAME)), mode);
  }
  bool printed = false;
  if (dc) {
    printed = chosen == 0 ? PrintReportDrawingAboveTable(*State, *document, dc)
                          : PrintReportDrawingThenTable(*State, *document, dc, mode);
  }
  if (mode) GlobalUnlock(printer.hDevMode);
  GlobalFree(printer.hDevMode);
  GlobalFree(printer.hDevNames);
  if (!printed) MessageBoxA(m_hWnd, kReportFailedText, State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
  if (view->m_hWnd) view->RedrawAll();
}

}  // namespace lumen::control
