#include "control/frame/tool_windows.h"

#include <memory>

#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

constexpr DWORD kToolWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

struct ToolWindowSpec {
  const char* name;   // what tests and tools find the window by
  const char* title;  // the English title, until the translation table names it
  int number;         // its title's text in section 0
};
constexpr ToolWindowSpec kOverview{"lumen-overview", "Overview", 80};
constexpr ToolWindowSpec kMagnifier{"lumen-magnifier", "Magnifier", 81};

// A hidden tool window owned by the frame at the screen rectangle the preferences keep.
bool MakeToolWindow(CWnd* window, CControlState* state, const ToolWindowSpec& spec, const std::array<int, 4>& r) {
  std::string text = spec.title;
  state->GetTranslatedString(0, spec.number, &text);
  const int width = r[2] - r[0] > 0 ? r[2] - r[0] : 200, height = r[3] - r[1] > 0 ? r[3] - r[1] : 200;
  if (!window->CreateEx(WS_EX_TOOLWINDOW, nullptr, text.c_str(), kToolWindowStyle, r[0], r[1], width, height,
                        state->Frame->m_hWnd, nullptr)) {
    return false;
  }
  lumen::ui::SetWindowName(window->m_hWnd, spec.name);
  return true;
}

void ShowToolWindow(CWnd* window, bool show) {
  if (!window->m_hWnd) return;
  window->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

}  // namespace

std::array<int, 4> ScreenRectOf(const CWnd& window) {
  CRect r;
  window.GetWindowRect(&r);
  return {r.left, r.top, r.right, r.bottom};
}

void CreateToolWindows(CControlState* state) {
  if (!state || !state->Frame || !state->Frame->m_hWnd) return;
  if (!state->ToolWindows) state->ToolWindows = std::make_shared<CToolWindows>();
  CToolWindows& tools = *state->ToolWindows;
  if (!tools.Birdseye.m_hWnd && MakeToolWindow(&tools.Birdseye, state, kOverview, state->BirdEyeRect)) {
    tools.Birdseye.Init(state);
  }
  if (!tools.Magnifier.m_hWnd && MakeToolWindow(&tools.Magnifier, state, kMagnifier, state->MagnifierRect)) {
    tools.Magnifier.SetControlState(state);
  }
}

void TranslateToolWindows(CControlState* state) {
  CToolWindows* tools = ToolWindowsOf(state);
  if (!tools) return;
  const std::pair<CWnd*, int> windows[] = {{&tools->Birdseye, kOverview.number}, {&tools->Magnifier, kMagnifier.number}};
  for (const auto& [window, number] : windows) {
    std::string text;
    if (window->m_hWnd && state->GetTranslatedString(0, number, &text)) window->SetWindowText(text.c_str());
  }
}

CToolWindows* ToolWindowsOf(CControlState* state) { return state ? state->ToolWindows.get() : nullptr; }

void ShowDocumentInToolWindows(CControlState* state, CDocumentFile* document, CPanorelView* view) {
  CToolWindows* tools = ToolWindowsOf(state);
  if (!tools) return;
  tools->Birdseye.SetDocument(document, view);
  tools->Magnifier.SetDocument(document, view);
}

void ForgetDocumentInToolWindows(CControlState* state, CDocumentFile* document) {
  CToolWindows* tools = ToolWindowsOf(state);
  if (!tools || !document) return;
  if (tools->Birdseye.Document() == document) tools->Birdseye.SetDocument(nullptr, nullptr);
  if (tools->Magnifier.Preview.Document == document) tools->Magnifier.SetDocument(nullptr, nullptr);
}

void InstallToolWindowServices(ViewServices* services) {
  services->show_birdseye = [](CControlState* state, CPanorelView* view, bool show) {
    CToolWindows* tools = ToolWindowsOf(state);
    if (!tools) return;
    ShowToolWindow(&tools->Birdseye, show);
    // Hidden, it does not render; shown, it renders the view's page.
    if (show && view) tools->Birdseye.SetDocument(view->Document, view);
  };
  services->show_magnifier = [](CControlState* state, CPanorelView* view, bool show) {
    CToolWindows* tools = ToolWindowsOf(state);
    if (!tools) return;
    if (show && view) tools->Magnifier.SetDocument(view->Document, view);
    ShowToolWindow(&tools->Magnifier, show);
  };
  services->magnifier_position = [](CControlState* state, CPanorelView* view, double x, double y, double zoom) {
    CToolWindows* tools = ToolWindowsOf(state);
    if (tools && view && tools->Magnifier.IsWindowVisible()) tools->Magnifier.SetPosition(x, y, zoom, view->Document);
  };
  services->update_birdseye = [](CControlState* state, CPanorelView* view) {
    CToolWindows* tools = ToolWindowsOf(state);
    if (!tools || !tools->Birdseye.m_hWnd) return;
    // The shown flag decides (the automation property sets it without the view's command).
    const bool show = state->BirdseyeEnable != 0;
    if (show != (tools->Birdseye.IsWindowVisible() != FALSE)) ShowToolWindow(&tools->Birdseye, show);
    if (show && view) tools->Birdseye.SetDocument(view->Document, view);
  };
  services->show_bubble = [](CControlState* state, CPanorelView*, const std::string& text, int x, int y,
                             DWORD timeout_ms) {
    CToolWindows* tools = ToolWindowsOf(state);
    if (!tools) return;
    if (!tools->Bubble.IsCreated() && !tools->Bubble.Create()) return;
    tools->Bubble.Show(x, y, text, static_cast<int>(timeout_ms));
  };
  services->hide_bubble = [](CControlState* state, CPanorelView*) {
    if (CToolWindows* tools = ToolWindowsOf(state)) tools->Bubble.Hide();
  };
}

}  // namespace lumen::control
