// The view's part of a collaboration session: creating one as its leader, sending the leader's view
// and markup, and the poll with which a listener follows the leader (and the leader keeps the
// participants list). Polls go out on the session link's own thread; the window never waits for them.
#include <cmath>

#include "control/content/document_file.h"
#include "control/content/document_services.h"
#include "control/core/collaboration_protocol.h"
#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "control/view/session_link.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

constexpr const char* kServerSilent =
    "The collaboration server does not answer. The session goes on as soon as it answers again.";

}  // namespace

void CPanorelView::OnCreateANewSession() {
  if (!State || !Document || State->SessionJoined) return;
  const ViewServices& services = GetViewServices();
  std::string name, password;
  if (!services.ask_new_session || !services.ask_new_session(State, &name, &password) || !services.post_form) return;
  const std::string document = Document->ServerFileName.empty() ? Document->Path : Document->ServerFileName;
  int32_t session = 0, user = 0;
  if (!ReadCreateSessionReply(services.post_form(State, CreateSessionBody(State->UserName, name, document, password)),
                              &session, &user))
    return;
  State->SessionID = session;
  State->SessionUserID = user;
  State->SessionName = State->UserName;
  State->SessionJoined = 1;
  Document->SessionDocument = 1;
  SessionActive = SessionLeader = 1;
  if (services.session_started) services.session_started(State, true);
  StartSessionPolling();
  SendSessionState();
}

void CPanorelView::EnableSessionPolling(bool on) {
  if (on) {
    SessionActive = 1;
    SessionLeader = 0;
    MarkupStamp = 0;
    StartSessionPolling();
    return;
  }
  if (Document) Document->SessionDocument = 0;
  StopSessionPolling();
  SessionActive = 0;
}

void CPanorelView::StartSessionPolling() {
  if (!State) return;
  if (!Session) Session = std::make_unique<SessionLink>(State->IsapiUrl);
  SessionFailures = 0;
  if (m_hWnd) SessionPollTimerId = SetTimer(kSessionPollTimer, kSessionPollInterval, nullptr);
}

void CPanorelView::StopSessionPolling() {
  if (SessionPollTimerId && m_hWnd) {
    KillTimer(kSessionPollTimer);
    KillTimer(kSessionAnswerTimer);
  }
  SessionPollTimerId = 0;
  Session.reset();
}

void CPanorelView::SendSessionState() {
  if (!LeadsSession() || !Session || !State) return;
  Session->Send(SetSessionStateBody(State->SessionID, State->SessionUserID, Page, Layout, Left, Top, ZoomFactor));
}

void CPanorelView::SendSessionMarkup(const std::string& xml) {
  if (LeadsSession() && Session && State) Session->Send(SetSessionMarkupBody(State->SessionID, xml));
}

void CPanorelView::OnSessionPollTick() {
  if (!SessionActive || !Session || !State) return;
  SessionLink::Job job;
  if (SessionLeader) {
    job.bodies = {SessionQueryBody("ListSessionUsers", State->SessionID)};
  } else {
    // A state reply that is not accepted ends the tick without asking for the markup.
    job.bodies = {SessionQueryBody("GetSessionState", State->SessionID),
                  SessionQueryBody("GetSessionMarkup", State->SessionID)};
    job.go_on = [](const SessionLink::Answers& answers) {
      return answers.back().find("OK") == std::string::npos || IsAcceptedReply(answers.back(), ":,");
    };
  }
  // A poll still out merges the tick into it.
  if (Session->Ask(std::move(job)) && m_hWnd) SetTimer(kSessionAnswerTimer, kSessionAnswerInterval, nullptr);
}

void CPanorelView::OnSessionAnswers(const std::vector<std::string>& answers) {
  if (m_hWnd) KillTimer(kSessionAnswerTimer);
  NoteSessionAnswer(!answers.empty() && !answers[0].empty());
  if (answers.empty() || !SessionActive) return;
  const ViewServices& services = GetViewServices();
  if (SessionLeader) {
    std::vector<std::string> names;
    const bool read = ReadSessionUsers(answers[0], &names);
    if (!read && names.empty()) return;
    if (services.clear_participants) services.clear_participants(State);
    // The server lists the leader among the users: this participant's own row is the leader's.
    for (const std::string& name : names)
      if (services.add_participant) services.add_participant(State, name, name == State->SessionName);
    return;
  }
  ApplySessionState(answers[0]);
  if (answers.size() > 1) ApplySessionMarkup(answers[1]);
}

void CPanorelView::ApplySessionState(const std::string& reply) {
  SessionState state;
  const bool read = ReadSessionState(reply, &state);
  if (!read && state.Participants.empty()) return;
  const ViewServices& services = GetViewServices();
  if (services.clear_participants) services.clear_participants(State);
  for (const std::string& name : state.Participants)
    if (services.add_participant) services.add_participant(State, name, false);
  if (!read || !std::isfinite(state.Zoom) || !std::isfinite(state.Left) || !std::isfinite(state.Top)) return;
  if (state.Zoom == ZoomFactor && state.Left == Left && state.Top == Top) return;
  Left = state.Left;
  Top = state.Top;
  double zoom = state.Zoom;
  LimitZoom(&zoom);
  ZoomFactor = zoom;
  UpdateScrollSizes();
  SetScrollPos(SB_HORZ, static_cast<int>(Left * ZoomFactor), TRUE);
  SetScrollPos(SB_VERT, static_cast<int>(Top * ZoomFactor), TRUE);
  RedrawAll();
}

void CPanorelView::ApplySessionMarkup(const std::string& reply) {
  uint32_t stamp = 0;
  std::string xml;
  if (!ReadSessionMarkup(reply, &stamp, &xml) || stamp == MarkupStamp || !Document || !State->Facade) return;
  // The session's own document gets the markup, whichever tab is shown now; the markup calls that
  // follow act on the shown tab's document again.
  if (FAILED(State->Facade->SelectMarkupDocumentByName(Document->DocumentKey))) return;
  State->Facade->SetMarkupXml(xml);
  const auto& current = GetDocumentServices().current_document;
  if (CDocumentFile* shown = current ? current(State) : nullptr; shown && shown != Document)
    State->Facade->SelectMarkupDocumentByName(shown->DocumentKey);
  MarkupStamp = stamp;
  Invalidate(FALSE);
}

void CPanorelView::NoteSessionAnswer(bool answered) {
  if (answered) {
    SessionFailures = 0;
    return;
  }
  if (++SessionFailures != 2) return;
  const ViewServices& services = GetViewServices();
  if (services.set_status_pane) services.set_status_pane(State, 0, kServerSilent);
  if (services.warn) services.warn(State, kServerSilent);
}

}  // namespace lumen::control
