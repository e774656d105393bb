// The frame's status bar while it works: the progress bar of a load in a pane of its own, the page
// status, and the texts of the message and coordinate panes.
#include <cstdio>

#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/frame/frame_resources.h"
#include "control/frame/main_frame.h"
#include "control/view/panorel_view.h"

namespace lumen::control {

namespace {

// The words of the page status when the translation table lacks them.
constexpr const char* kPageWord = "Page";
constexpr const char* kOfWord = "of";

// Restores a flag when the scope ends, also when a dispatched message throws.
class FlagScope {
 public:
  explicit FlagScope(bool* flag) : flag_(flag), before_(*flag) { *flag = true; }
  ~FlagScope() { *flag_ = before_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool* flag_;
  bool before_;
};

}  // namespace

void CMainFrame::BeginProgress() {
  if (!ProgressShown && StatusBar.m_hWnd) {
    if (!ProgressBar.m_hWnd &&
        !ProgressBar.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, RECT{0, 0, 0, 0}, &StatusBar, ID_INDICATOR_PROGRESS)) {
      return;
    }
    // The message pane gives room to the progress bar's pane at the end.
    UINT id = 0, style = 0;
    StatusBar.GetPaneInfo(0, id, style, SavedMessagePaneWidth);
    StatusBar.SetPaneInfo(0, id, style, 50);
    const int pane = StatusBar.AddPane(ID_INDICATOR_PROGRESS, SBPS_NOBORDERS, 150);
    StatusBar.SetPaneWindow(pane, ProgressBar.m_hWnd);
  }
  if (!ProgressBar.m_hWnd) return;
  ProgressBar.SetRange(0, 100);
  ProgressBar.SetPos(0);
  ProgressBar.SetStep(1);
  ProgressShown = true;
}

void CMainFrame::SetProgress(int percent, int32_t* abort) {
  if (!ProgressShown) return;
  ProgressBar.SetPos(percent);
  if (State && State->Control) State->Control->NotifyProgress(percent, abort);
  LetOneMessageThrough();
}

void CMainFrame::LetOneMessageThrough() {
  // One waiting message per call keeps the window painted and answering while a load runs on this
  // thread; Qt hands input and paints to the windows while the queue is looked at.
  FlagScope inside(&InsideProgressMessage);
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void CMainFrame::EndProgress() {
  if (!ProgressShown) return;
  ProgressShown = false;
  if (!StatusBar.m_hWnd) return;
  StatusBar.RemovePane(StatusBar.CommandToIndex(ID_INDICATOR_PROGRESS));
  UINT id = 0, style = 0;
  int width = 0;
  StatusBar.GetPaneInfo(0, id, style, width);
  StatusBar.SetPaneInfo(0, id, style, SavedMessagePaneWidth);
}

void CMainFrame::ShowPageStatus(int page, int count) {
  std::string page_word = kPageWord, of_word = kOfWord;
  if (State) {
    State->GetTranslatedString(0, 150, &page_word);
    State->GetTranslatedString(0, 151, &of_word);
  }
  char text[256];
  if (count == -1) {
    std::snprintf(text, sizeof text, "%s %d %s ?", page_word.c_str(), page + 1, of_word.c_str());
  } else {
    std::snprintf(text, sizeof text, "%s %d %s %d", page_word.c_str(), page + 1, of_word.c_str(), count);
  }
  if (StatusBar.m_hWnd) StatusBar.SetPaneText(StatusBar.CommandToIndex(ID_INDICATOR_PAGE), text);
}

void CMainFrame::SetStatusText(const char* text) {
  StatusText = text ? text : "";
  if (StatusBar.m_hWnd) StatusBar.SetPaneText(0, StatusText.c_str());
}

void CMainFrame::SetStatusMessage(int number, const std::string* detail) {
  std::string text = MessageText(number);
  if (detail) text += " : " + *detail;
  SetStatusText(text.c_str());
}

void CMainFrame::SetStatusPane(int pane, const std::string& text) {
  if (pane == 0) {
    SetStatusText(text.c_str());
    return;
  }
  if (pane < 3 || pane > 5) return;
  CoordinateTexts[static_cast<size_t>(pane - 3)] = text;
  if (StatusBar.m_hWnd && pane < StatusBar.GetCount()) StatusBar.SetPaneText(pane, text.c_str());
}

void CMainFrame::ShowCoordinatesOf(CPanorelView* view) {
  if (view && view->ShowCoordinatesUnderCursor()) return;
  for (int pane = 3; pane <= 5; ++pane) SetStatusPane(pane, std::string());
}

}  // namespace lumen::control
