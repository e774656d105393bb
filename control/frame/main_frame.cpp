#include "control/frame/main_frame.h"

#include "com/activation.h"
#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/server_protocol.h"
#include "control/frame/about_dlg.h"
#include "control/frame/tabbed_view.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

namespace {
// Said when the translation table has no text 42 yet (it is loaded after the attach step when only
// the default translation file exists), so the user never gets an empty message.
constexpr const char* kNoLocalMarkupComponent = "The markup component could not be created.";
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_COMMAND(ID_APP_ABOUT, &CMainFrame::OnAbout)
  ON_COMMAND(ID_FILE_OPEN, &CMainFrame::OnFileOpen)
  ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CMainFrame::OnUpdateFileOpen)
  ON_COMMAND(ID_FILE_CLOSE, &CMainFrame::OnFileClose)
  ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, &CMainFrame::OnUpdateFileClose)
  ON_COMMAND_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CMainFrame::OnOpenRecentFile)
  ON_COMMAND_RANGE(ID_CUSTOM_BUTTON_FIRST, ID_CUSTOM_BUTTON_LAST, &CMainFrame::OnCommand4000Range)
  ON_COMMAND(ID_FILE_FORMAT_FILTER_SETTINGS, &CMainFrame::OnFileFormatFilterSettings)
  ON_COMMAND(CMainFrame::ID_COLLAB_JOIN, &CMainFrame::OnJoinASession)
  ON_UPDATE_COMMAND_UI(CMainFrame::ID_COLLAB_JOIN, &CMainFrame::OnUpdateJoinASession)
  ON_COMMAND(CMainFrame::ID_COLLAB_LEAVE, &CMainFrame::OnLeaveActiveSession)
  ON_UPDATE_COMMAND_UI(CMainFrame::ID_COLLAB_LEAVE, &CMainFrame::OnUpdateLeaveActiveSession)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() {
  for (CustomToolbar& toolbar : CustomToolbars) DeleteObject(toolbar.Strip);
}

void CMainFrame::OnDestroy() {
  if (LocalEnginePoint) LocalEnginePoint->Unadvise(LocalEngineCookie);
  LocalEnginePoint.Reset();
  // The state outlives the frame; it must not keep pointing at it.
  if (State && State->Frame == this) State->Frame = nullptr;
  CFrameWnd::OnDestroy();
}

void CMainFrame::AdviseLocalEngineSink(IKvLocalEngine* component) {
  lumen::ComPtr<IConnectionPointContainer> container;
  if (FAILED(component->QueryInterface(IConnectionPointContainer::kIid, container.put_void()))) return;
  if (FAILED(container->FindConnectionPoint(DIID__IKvLocalEngineEvents, LocalEnginePoint.put()))) return;
  auto sink = lumen::MakeComObject<CLocalEngineSink>(State);
  if (FAILED(LocalEnginePoint->Advise(sink.get(), &LocalEngineCookie))) LocalEnginePoint.Reset();
}

void CMainFrame::AttachControlState(CControlState* state) {
  State = state;
  if (!state) return;
  state->Frame = this;

  if (state->IsapiUrl.empty()) {
    lumen::ComPtr<IKvLocalEngine> component;
    HRESULT hr = CoCreateInstance(CLSID_KvLocalEngine, nullptr,
                                  CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                  IID_IKvLocalEngine, component.put_void());
    if (FAILED(hr) || !component) {
      std::string text = kNoLocalMarkupComponent;
      state->GetTranslatedString(0, 42, &text);
      MessageBoxA(m_hWnd, text.c_str(), state->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
      return;
    }
    // The state holds the component and releases it last; the facade only forwards to it, and the
    // component's own events reach the host through the sink.
    state->LocalEngine = component;
    if (state->Facade) state->Facade->AttachComponent(component.get());
    AdviseLocalEngineSink(component.get());
  }
  if (state->Facade) state->Facade->SetZoomLimits(state->ZoomInLimit, state->ZoomOutLimit);

  // The start document is opened while the control's window is still being created; the engine set-up
  // lets this open create the engine although the control's engine gate is still closed.
  state->OpeningStartDocument = 1;
  if (state->SourceUrl.empty() && state->XmlUrl.empty()) {
    if (!state->StartupImageUrl.empty()) {
      RequestStart(StartKind::kStartupImage, state->StartupImageUrl);
      state->StartupImageUrl.clear();
    } else if (!state->IsapiUrl.empty()) {
      RequestStart(StartKind::kWelcomeDocument, "Welcome");
    }
  }
  state->ApplyMarkupPreferences(0);
  if (!state->SourceUrl.empty()) {
    OpenDocumentFile(state->SourceUrl, 0, state->SourceIsFileUrl);
  } else if (!state->XmlUrl.empty()) {
    RequestStart(StartKind::kXmlConfiguration, state->XmlUrl);
    if (state->Services.load_xml_configuration) state->Services.load_xml_configuration(state);
  }
  state->OpeningStartDocument = 0;

  TranslateUI();
}

void CMainFrame::RequestStart(StartKind kind, const std::string& location) {
  PendingStart = kind;
  PendingStartLocation = location;
  PendingStartEngineAllowed = State && State->EngineSetupAllowed();
}

void CMainFrame::TranslateUI() {
  if (!State || !m_hWnd) return;
  if (HMENU menu = ::GetMenu(m_hWnd)) {
    State->TranslateMenu(menu, 39, 20);
    ::DrawMenuBar(m_hWnd);
  }
}

void CMainFrame::UpdateMagnifierControls() {
  // The magnifier tool window comes with the frame's tool windows; without one there is nothing to
  // update.
}

int CMainFrame::OpenServerSession() {
  if (!State) return 0;
  if (State->ServerSession) return 1;
  ServerConnection server;
  server.IsapiUrl = State->IsapiUrl;
  if (!lumen::control::OpenServerSession(server)) return 0;
  State->ServerName = server.ServerName;
  State->ServerPath = server.ServerPath;
  State->ServerSecure = server.ServerSecure;
  State->ServerPort = server.ServerPort;
  // The state keeps the session from now on and closes it when it goes.
  State->ServerSession = server.ServerSession;
  server.ServerSession = nullptr;
  return 1;
}

void CMainFrame::SendServerRequest(HINTERNET internet, const std::string& object, const std::string& body,
                                   std::string* reply) {
  if (!reply) return;
  reply->clear();
  if (!State || !internet) return;
  ServerConnection server;
  server.ServerName = State->ServerName;
  server.ServerPort = State->ServerPort;
  server.ServerSecure = State->ServerSecure;
  lumen::control::SendServerRequest(server, internet, object, body, reply);
}

CPanorelView* CMainFrame::GetActiveDocView() const { return TabbedView ? TabbedView->GetActiveView() : nullptr; }

void CMainFrame::RedrawActiveView() {
  if (CPanorelView* view = GetActiveDocView()) view->RedrawAll();
}

int CMainFrame::OverlayDocuments(int compare) {
  // The overlay window that lays the documents over each other comes with the document view's
  // overlay support; until then the request is kept.
  if (State && GetActiveDocView()) OverlayRequests.push_back({State->OverlayCount, compare});
  return 0;
}

void CMainFrame::SelectGUI(int theme) {
  if (theme == 0 || theme == 1) Theme = theme;
  if (m_hWnd) Invalidate();
}

void CMainFrame::OnMarkupElementAdded(int32_t) { SendSessionMarkup(); }
void CMainFrame::OnMarkupElementChanged(int32_t) { SendSessionMarkup(); }
void CMainFrame::OnMarkupElementDeleted(int32_t) { SendSessionMarkup(); }
int32_t CMainFrame::OnMarkupElementPicked(int32_t) { return 0; }

void CMainFrame::OnAbout() {
  if (!State) return;
  // So that the box can show the local engine.
  if (State->IsapiUrl.empty()) SetupEngine();
  CAboutDlg about(this);
  about.State = State;
  about.DoModal();
}

}  // namespace lumen::control
