// The services through which the loaded documents and their views reach the frame of their state,
// installed once per process when the library loads.
#include <mutex>
#include <string>
#include <vector>

#include "control/content/document_file.h"
#include "control/content/document_services.h"
#include "control/core/control_state.h"
#include "control/frame/document_dialogs.h"
#include "control/frame/find_dialogs.h"
#include "control/frame/main_frame.h"
#include "control/frame/password_dlg.h"
#include "control/frame/tool_windows.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

// The loaded documents reach the frame of their state through these, once per process.
void InstallDocumentServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    DocumentServices services = GetDocumentServices();
    services.set_progress = [](CControlState* state, int percent, int32_t* cancel) {
      int32_t abort = 0;
      if (state && state->Frame) state->Frame->SetProgress(percent, &abort);
      if (cancel) *cancel = abort;
    };
    services.ask_password = [](CControlState* state, std::string* password) {
      CPasswordDlg dialog(state, state ? state->Frame : nullptr);
      if (password) dialog.m_strPassword = *password;
      if (dialog.DoModal() != IDOK) return false;
      if (password) *password = dialog.m_strPassword;
      return true;
    };
    services.current_document = [](CControlState* state) -> CDocumentFile* {
      return state && state->Frame ? state->Frame->CurrentDocument : nullptr;
    };
    services.page_loaded = [](CControlState* state, CDocumentFile* document, CWnd* view, int page) {
      if (state && state->Frame) state->Frame->OnPageLoaded(document, dynamic_cast<CPanorelView*>(view), page);
    };
    SetDocumentServices(std::move(services));
    ViewServices view_services;
    view_services.set_status_pane = [](CControlState* state, int pane, const std::string& text) {
      if (!state || !state->Frame) return;
      state->Frame->SetStatusPane(pane, text);
    };
    view_services.set_status_message = [](CControlState* state, int number) {
      if (state && state->Frame) state->Frame->SetStatusMessage(number);
    };
    view_services.set_current_page = [](CControlState* state, int page, int count) {
      if (state && state->Frame) state->Frame->SetCurrentPage(page, count);
    };
    view_services.activate_document = [](CControlState* state, CDocumentFile* document, CPanorelView* view) {
      if (state && state->Frame) state->Frame->ActivateDocument(document, view);
    };
    view_services.open_document = [](CControlState* state, const std::string& address) {
      return state && state->Frame ? state->Frame->OpenDocumentFile(address, 0, 0) : 0;
    };
    view_services.toggle_ortho_mode = [](CControlState* state) {
      if (state && state->Frame) state->Frame->ToggleOrthoMode();
    };
    view_services.add_hole = [](CControlState* state, CPanorelView* view, int element, const std::vector<POINT>& points) {
      if (state && state->Frame && view) state->Frame->AddHoleToElement(view, element, points);
    };
    view_services.fill_markup_list = [](CControlState* state, CPanorelView*, CDocumentFile*) {
      if (state && state->Frame) state->Frame->MarkupListPane.Refresh();
    };
    CMainFrame::InstallSessionServices(&view_services);
    CMainFrame::InstallMarkupDialogs(&view_services);
    InstallToolWindowServices(&view_services);
    CMainFrame::InstallPrintServices(&view_services);
    InstallDocumentDialogs(&view_services);
    CMainFrame::InstallCommandBarServices(&view_services);
    InstallFindDialogs(&view_services);
    SetViewServices(std::move(view_services));
  });
}

[[maybe_unused]] const bool kServicesInstalled = (InstallDocumentServices(), true);

}  // namespace

}  // namespace lumen::control
