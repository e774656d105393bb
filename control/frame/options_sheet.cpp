// The frame's Tools > Options command: the Options sheet over the control state and, with an active
// document view, the settings of its document's format.
#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "control/frame/options_format_page.h"
#include "control/frame/options_general_page.h"
#include "control/view/panorel_view.h"

namespace lumen::control {

void CMainFrame::OnOptions() {
  if (!State) return;
  std::string caption = "Options";
  State->GetTranslatedString(15, 0, &caption);
  CPropertySheet sheet(caption.c_str(), this);
  COptionsGeneral general;
  general.State = State;
  std::string general_title = "General";
  State->GetTranslatedString(15, 1, &general_title);
  general.m_psp.dwFlags |= PSP_USETITLE;
  general.m_psp.pszTitle = general_title.c_str();
  sheet.AddPage(&general);

  CPanorelView* view = GetActiveDocView();
  CDocumentFile* document = view ? view->Document : nullptr;
  COptionsFormat format;
  if (document && document->FormatSettings) {
    format.State = State;
    format.Settings = document->FormatSettings;
    format.Model = document->Is3DModel != 0;
    format.m_psp.dwFlags |= PSP_USETITLE;
    format.m_psp.pszTitle = document->FormatName.c_str();
    sheet.AddPage(&format);
  }
  if (sheet.DoModal() == IDOK && view) view->ApplyOptions();
}

}  // namespace lumen::control
