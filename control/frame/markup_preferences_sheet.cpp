#include "control/frame/markup_preferences_sheet.h"

#include <string>

#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "control/frame/markup_layer_dlg.h"
#include "control/frame/markup_preference_pages.h"
#include "control/frame/markup_user_dlg.h"
#include "control/frame/redline_general_page.h"
#include "control/frame/status_stamps_page.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

constexpr int kSheetSection = 74;
constexpr int kSheetCaption = 82, kGeneralTab = 84, kFileTab = 85, kAdvancedTab = 86;

void SetTab(CPropertyPage& page, CControlState* state, int number) {
  std::string title;
  if (state && state->GetTranslatedString(kSheetSection, number, &title) && !title.empty()) {
    page.m_strCaption = title;
    page.m_psp.dwFlags |= PSP_USETITLE;
  }
}

// A dialog of the view's markup, handed the control's state and the view after it is made.
template <class Dialog>
bool RunOnView(CControlState* state, CPanorelView* view) {
  Dialog dialog(view);
  dialog.State = state;
  dialog.View = view;
  dialog.DoModal();
  return true;
}

}  // namespace

void RunMarkupPreferences(CControlState* state, CWnd* owner, CPanorelView* view) {
  std::string caption = "Markup Preferences";
  if (state) state->GetTranslatedString(kSheetSection, kSheetCaption, &caption);
  CRedPrefGen general;
  CRedPrefFile file;
  CMarkupvanced advanced;
  general.State = file.State = advanced.State = state;
  SetTab(general, state, kGeneralTab);
  SetTab(file, state, kFileTab);
  SetTab(advanced, state, kAdvancedTab);
  CPropertySheet sheet(caption.c_str(), owner);
  sheet.AddPage(&general);
  sheet.AddPage(&file);
  sheet.AddPage(&advanced);
  if (sheet.DoModal() != IDOK || !state) return;
  state->ApplyMarkupPreferences(0);
  if (view && view->m_hWnd) view->RedrawAll();
}

bool RunViewMarkupDialog(CControlState* state, CPanorelView* view, int dialog, const char* caption) {
  switch (static_cast<MarkupDialog>(dialog)) {
    case MarkupDialog::kLayers: return RunOnView<CMarkupLayerDlg>(state, view);
    case MarkupDialog::kUsers: return RunOnView<CMarkupUserDlg>(state, view);
    case MarkupDialog::kStatusStamps:
      RunStatusStampsSheet(state, view, caption ? caption : "");
      return true;
    default: return false;
  }
}

void CMainFrame::OnMarkupPreferences() {
  if (!State || !State->PreferencesEnabled) return;
  RunMarkupPreferences(State, this, GetActiveDocView());
}

void CMainFrame::OnUpdateMarkupPreferences(CCmdUI* cmd) { cmd->Enable(State && State->PreferencesEnabled); }

}  // namespace lumen::control
