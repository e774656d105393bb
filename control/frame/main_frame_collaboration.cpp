// The frame's part of a collaboration session: listing, joining and leaving sessions, the leader's
// markup after each change, and the participants list.
#include "control/content/document_file.h"
#include "control/core/collaboration_protocol.h"
#include "control/core/control_state.h"
#include "control/core/server_protocol.h"
#include "control/frame/main_frame.h"
#include "control/frame/markup_element_dialogs.h"
#include "control/frame/markup_preferences_sheet.h"
#include "control/frame/session_dialogs.h"
#include "control/markup/markup_facade.h"
#include "control/output/symbol_libraries_dlg.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

std::string CMainFrame::CollaborationRequest(const std::string& body) {
  std::string reply;
  if (!State || !OpenServerSession()) return reply;
  SendServerRequest(State->ServerSession, State->ServerPath + "?FormRequest", body, &reply);
  return reply;
}

int32_t CMainFrame::ListSessions() {
  int32_t count = 0;
  std::vector<SessionListing> sessions;
  ReadSessionList(CollaborationRequest(ListSessionsBody()), &count, &sessions);
  return count;
}

void CMainFrame::OnJoinASession() {
  if (!State || State->SessionJoined) return;
  const std::string listing = CollaborationRequest(ListSessionsBody());
  const std::vector<std::string> tokens = ReplyTokens(listing, ",");
  if (tokens.empty()) return;
  CJoinSessionDlg dialog(State, this);
  int32_t count = 0;
  if (!ReadSessionList(listing, &count, &dialog.Sessions)) {
    MessageBoxA(m_hWnd, MessageText(39).c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  if (dialog.DoModal() != IDOK) return;
  int32_t user = 0;
  std::string document;
  if (!ReadSessionJoinReply(CollaborationRequest(SessionJoinBody(dialog.m_strJoinAs, dialog.SelectedId,
                                                                 dialog.m_strPassword)),
                            &user, &document))
    return;
  // The reply names a document of the server: it is opened through the server, never as a path here.
  if (State->IsapiUrl.empty() || !IsServerDocumentName(document) || !OpenDocumentFile(document, 0, 0)) return;
  State->SessionJoined = 1;
  State->SessionID = std::atoi(dialog.SelectedId.c_str());
  State->SessionUserID = user;
  State->SessionName = dialog.m_strJoinAs;
  if (CurrentDocument) CurrentDocument->SessionDocument = 1;
  ShowSessionParticipants(false);
  if (CPanorelView* view = GetActiveDocView()) view->EnableSessionPolling(true);
}

void CMainFrame::OnUpdateJoinASession(CCmdUI* cmd) { cmd->Enable(State && !State->SessionJoined); }

void CMainFrame::OnLeaveActiveSession() {
  if (!State) return;
  const int answer = MessageBoxA(m_hWnd, MessageText(48).c_str(), State->MessageCaption.c_str(),
                                 MB_YESNO | MB_ICONQUESTION);
  if (answer == IDYES) {
    if (CurrentDocument) CloseDocumentByName(CurrentDocument->TabName.empty() ? CurrentDocument->Path
                                                                               : CurrentDocument->TabName);
  } else {
    if (CurrentDocument) CurrentDocument->SessionDocument = 0;
    if (CPanorelView* view = GetActiveDocView()) view->EnableSessionPolling(false);
  }
  LeaveSession();
}

void CMainFrame::OnUpdateLeaveActiveSession(CCmdUI* cmd) {
  cmd->Enable(State && State->SessionJoined && CurrentDocument && CurrentDocument->SessionDocument);
}

void CMainFrame::LeaveSession() {
  if (!State) return;
  CollaborationRequest(SessionLeaveBody(State->SessionName, State->SessionUserID, State->SessionID));
  State->SessionJoined = 0;
  ClearParticipants();
  PaneManager.ClosePane(ID_PANE_COLLABORATION);
}

void CMainFrame::ShowSessionParticipants(bool leader) {
  // Until the first poll answers, the list has this participant alone.
  ClearParticipants();
  if (State) AddParticipant(State->SessionName, leader);
  PaneManager.ShowPane(ID_PANE_COLLABORATION);
  // Docked beside the view, not slid out over it.
  if (PaneManager.IsPaneHidden(ID_PANE_COLLABORATION)) PaneManager.DockPane(ID_PANE_COLLABORATION);
}

void CMainFrame::SendSessionMarkup() {
  CPanorelView* view = GetActiveDocView();
  if (!view || !view->LeadsSession() || !State || !State->Facade) return;
  std::string xml;
  if (SUCCEEDED(State->Facade->GetMarkupXml(&xml)) && !xml.empty()) view->SendSessionMarkup(xml);
}

void CMainFrame::InstallSessionServices(ViewServices* services) {
  services->ask_new_session = [](CControlState* state, std::string* name, std::string* password) {
    CCreateSessionDlg dialog(state, state ? state->Frame : nullptr);
    if (dialog.DoModal() != IDOK) return false;
    *name = dialog.m_strName;
    *password = dialog.m_strPassword;
    return true;
  };
  services->post_form = [](CControlState* state, const std::string& body) {
    return state && state->Frame ? state->Frame->CollaborationRequest(body) : std::string();
  };
  services->leave_session = [](CControlState* state) {
    if (state && state->Frame) state->Frame->LeaveSession();
  };
  services->session_started = [](CControlState* state, bool leader) {
    if (state && state->Frame) state->Frame->ShowSessionParticipants(leader);
  };
  services->clear_participants = [](CControlState* state) {
    if (state && state->Frame) state->Frame->ClearParticipants();
  };
  services->add_participant = [](CControlState* state, const std::string& name, bool leader) {
    if (state && state->Frame) state->Frame->AddParticipant(name, leader);
  };
  services->warn = [](CControlState* state, const std::string& text) {
    if (state && state->Frame)
      MessageBoxA(state->Frame->m_hWnd, text.c_str(), state->MessageCaption.c_str(), MB_OK | MB_ICONWARNING);
  };
}

void CMainFrame::InstallMarkupDialogs(ViewServices* services) {
  services->markup_dialog = [](CControlState* state, CPanorelView* view, MarkupDialog dialog, const std::string& caption) {
    if (dialog == MarkupDialog::kSymbolLibraries) RunSymbolLibrariesDialog(state, view, view);
    else if (!RunMarkupElementDialog(state, view, dialog)) RunViewMarkupDialog(state, view, static_cast<int>(dialog), caption.c_str());
  };
}

void CMainFrame::ClearParticipants() {
  Participants.clear();
  ParticipantsPane.ClearParticipants();
}

void CMainFrame::AddParticipant(const std::string& name, bool leader) {
  Participants.push_back({name, leader});
  ParticipantsPane.AddParticipant(name, leader);
}

}  // namespace lumen::control
