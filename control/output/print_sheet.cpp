#include "control/output/print_sheet.h"

#include <string>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/output/print_job.h"
#include "control/view/panorel_view.h"

namespace lumen::control {

namespace {

constexpr int kPrintSheetTexts = 24;

std::string Translated(const CControlState* state, int number, const char* fallback) {
  std::string text;
  return state && state->GetTranslatedString(kPrintSheetTexts, number, &text) ? text : fallback;
}

SIZE ClientSize(CPanorelView* view) {
  RECT client{};
  if (view && view->m_hWnd) view->GetClientRect(&client);
  return {client.right - client.left, client.bottom - client.top};
}

}  // namespace

CPrintPropSheet::CPrintPropSheet(CControlState* state, CDocumentFile* document, CPanorelView* view, CWnd* parent)
    : CPropertySheet(Translated(state, 0, "Print").c_str(), parent) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  PrintPage.State = OptionsPage.State = WatermarkPage.State = PenTablePage.State = state;
  PrintPage.Document = PenTablePage.Document = document;
  PrintPage.View = PenTablePage.View = view;
  PrintPage.m_strCaption = Translated(state, 1, "Print");
  OptionsPage.m_strCaption = Translated(state, 2, "Options");
  WatermarkPage.m_strCaption = Translated(state, 3, "Watermark");
  PenTablePage.m_strCaption = Translated(state, 4, "Pen Table");
  AddPage(&PrintPage);
  AddPage(&OptionsPage);
  AddPage(&WatermarkPage);
  AddPage(&PenTablePage);
}

void RunPrintCommand(CControlState* state, CDocumentFile* document, CPanorelView* view) {
  if (!state || !document) return;
  const SIZE client = ClientSize(view);
  if (PrintOnHostPrinter(*state, *document, client.cx, client.cy)) return;
  const int pen_table = document->PenTableEnabled;
  {
    CPrintPropSheet sheet(state, document, view, view);
    if (sheet.DoModal() == IDOK) {
      document->SaveViewState();
      CPrintJob(*state, *document, client.cx, client.cy).PrintDocument();
      document->RestoreViewState();
    }
  }
  document->PenTableEnabled = pen_table;
  if (view && view->m_hWnd) view->RedrawAll();
}

}  // namespace lumen::control
