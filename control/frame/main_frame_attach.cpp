// The frame's attach step: it binds the frame to the control state, sets up the local markup
// component with its event sink, shows the start-up image or the server's welcome page, makes the
// tool windows, opens the start document and relabels the user interface.
#include <chrono>

#include "com/activation.h"
#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/server_protocol.h"
#include "control/frame/tool_windows.h"
#include "control/frame/main_frame.h"
#include "control/frame/tabbed_view.h"
#include "control/markup/markup_facade.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

namespace {

// Said when the translation table has no text 42 yet (it is loaded after the attach step when only
// the default translation file exists), so the user never gets an empty message.
constexpr const char* kNoLocalMarkupComponent = "The markup component could not be created.";

// A start page that has not arrived whole by then is given up: a stalled server must not keep the
// control's window from ever being shown.
constexpr std::chrono::seconds kStartPageTimeLimit{30};

// Reads the first page of layout 0 to its end: true once it is complete.
bool LoadStartPage(CDocumentFile* document) {
  document->SetActiveLayout(0);
  const auto deadline = std::chrono::steady_clock::now() + kStartPageTimeLimit;
  for (;;) {
    const int state = document->ContinueLoading();
    if (state == 1) return true;
    // A page whose records broke off never completes.
    if (state != 0 || std::chrono::steady_clock::now() > deadline) return false;
  }
}

// An edge outside [0, limit] takes its fallback.
int OnScreen(int edge, int limit, int fallback) { return edge < 0 || edge > limit ? fallback : edge; }

}  // namespace

void CMainFrame::AdviseLocalEngineSink(IKvLocalEngine* component) {
  lumen::ComPtr<IConnectionPointContainer> container;
  if (FAILED(component->QueryInterface(IConnectionPointContainer::kIid, container.put_void()))) return;
  if (FAILED(container->FindConnectionPoint(DIID__IKvLocalEngineEvents, LocalEnginePoint.put()))) return;
  auto sink = lumen::MakeComObject<CLocalEngineSink>(State);
  if (FAILED(LocalEnginePoint->Advise(sink.get(), &LocalEngineCookie))) LocalEnginePoint.Reset();
}

bool CMainFrame::AttachLocalMarkupComponent() {
  lumen::ComPtr<IKvLocalEngine> component;
  const HRESULT hr = CoCreateInstance(CLSID_KvLocalEngine, nullptr,
                                      CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                      IID_IKvLocalEngine, component.put_void());
  if (FAILED(hr) || !component) {
    std::string text = kNoLocalMarkupComponent;
    State->GetTranslatedString(0, 42, &text);
    MessageBoxA(m_hWnd, text.c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
    return false;
  }
  // The state holds the component and releases it last; the facade only forwards to it, and the
  // component's own events reach the host through the sink.
  State->LocalEngine = component;
  if (State->Facade) State->Facade->AttachComponent(component.get());
  AdviseLocalEngineSink(component.get());
  return true;
}

void CMainFrame::AttachControlState(CControlState* state) {
  State = state;
  if (!state) return;
  state->Frame = this;
  LoadRecentFiles();
  if (state->IsapiUrl.empty() && !AttachLocalMarkupComponent()) return;
  if (state->Facade) state->Facade->SetZoomLimits(state->ScreenWidth, state->ScreenHeight);

  // The start document is opened while the control's window is still being created; the engine set-up
  // lets this open create the engine although the control's engine gate is still closed.
  state->OpeningStartDocument = 1;
  if (state->SourceUrl.empty() && state->XmlUrl.empty()) {
    if (!state->StartupImageUrl.empty()) {
      RequestStart(StartKind::kStartupImage, state->StartupImageUrl);
      ShowStartupImage(state->StartupImageUrl);
      // Read once, shown or not: a later attach does not fetch it again.
      state->StartupImageUrl.clear();
    } else if (!state->IsapiUrl.empty()) {
      RequestStart(StartKind::kWelcomeDocument, "Welcome");
      if (OpenServerSession()) ShowWelcomeDocument();
    }
  }
  for (CPaneWindow* window : std::initializer_list<CPaneWindow*>{&ParticipantsPane, &MarkupListPane, &LayerListPane, &BlockListPane,
                              &SymbolBrowserPane, &LayoutListPane, &PageListPane}) {
    window->State = state;
  }
  state->ApplyMarkupPreferences(0);

  auto& overview = state->BirdEyeRect;  // left, top, right, bottom
  overview[0] = OnScreen(overview[0], state->ScreenWidth, 0);
  overview[2] = OnScreen(overview[2], state->ScreenWidth, 300);
  overview[1] = OnScreen(overview[1], state->ScreenHeight, 0);
  overview[3] = OnScreen(overview[3], state->ScreenHeight, 200);
  CreateToolWindows(state);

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

bool CMainFrame::ShowStartDocument(HINTERNET session, const std::string& path, const char* form_body,
                                   const std::string& name) {
  auto* document = new CDocumentFile();
  document->SetOwner(State);
  if (!document->OpenContentStream(session, path, form_body, name) || !LoadStartPage(document)) {
    document->Close();
    delete document;
    return false;
  }
  if (State->StartupDocument) {
    State->StartupDocument->Close();
    delete State->StartupDocument;
  }
  State->StartupDocument = document;
  if (CWnd* tabs = FileTabsView()) tabs->Invalidate();
  return true;
}

bool CMainFrame::ShowStartupImage(const std::string& url) {
  HINTERNET session = InternetOpenA("Lumener", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return false;
  const bool shown = ShowStartDocument(session, url, nullptr, url);
  InternetCloseHandle(session);
  return shown;
}

bool CMainFrame::ShowWelcomeDocument() {
  const std::string body = GetWelcomeDocumentBody();
  return ShowStartDocument(State->ServerSession, State->ServerPath + "?FormRequest", body.c_str(), "Welcome");
}

}  // namespace lumen::control
