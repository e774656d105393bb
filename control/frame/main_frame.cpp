#include "control/frame/main_frame.h"

#include "com/activation.h"
#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

namespace {
// Said when the translation table has no text 42 yet (it is loaded after the attach step when only
// the default translation file exists), so the user never gets an empty message.
constexpr const char* kNoLocalMarkupComponent = "The markup component could not be created.";
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

void CMainFrame::OnDestroy() {
  // The state outlives the frame; it must not keep pointing at it.
  if (State && State->Frame == this) State->Frame = nullptr;
  CFrameWnd::OnDestroy();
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
    // The state holds the component and releases it last; the facade only forwards to it. Its event
    // sink comes with the loaded document's handlers.
    state->LocalEngine = component;
    if (state->Facade) state->Facade->AttachComponent(component.get());
  }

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
  if (!state->SourceUrl.empty()) {
    OpenDocumentFile(state->SourceUrl, 0, state->SourceIsFileUrl);
  } else if (!state->XmlUrl.empty()) {
    RequestStart(StartKind::kXmlConfiguration, state->XmlUrl);
  }
  state->OpeningStartDocument = 0;

  TranslateUI();
}

void CMainFrame::RequestStart(StartKind kind, const std::string& location) {
  PendingStart = kind;
  PendingStartLocation = location;
  PendingStartEngineAllowed = State && State->EngineSetupAllowed();
}

int CMainFrame::OpenDocumentFile(const std::string& path, int add_to_recent, int local_file) {
  if (!State) return 0;
  if (State->Control && !State->Control->NotifyFileOpen(path)) return 0;
  OpenRequests.push_back({path, add_to_recent, local_file, State->EngineSetupAllowed()});
  return 0;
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

}  // namespace lumen::control
