// What the document view asks of the frame and the control object, which lie above this library: the
// status bar, the page status, pane refreshes on activation, opening a linked document, the host's
// OpenUrl event and the orthogonal-mode switch. The frame installs them once; until then the view
// shows nothing in a status bar, opens no linked document and hands every address to the host.
#pragma once

#include <functional>
#include <string>

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;

struct ViewServices {
  // CMainFrame::SetStatusText (pane 0; an empty text gives the idle text) and the coordinate panes
  // 3, 4 and 5.
  std::function<void(CControlState*, int pane, const std::string& text)> set_status_pane;
  // CMainFrame::SetCurrentPage.
  std::function<void(CControlState*, int page, int count)> set_current_page;
  // CMainFrame::ActivateDocument: panes refreshed and FileActivate fired.
  std::function<void(CControlState*, CDocumentFile*, CPanorelView*)> activate_document;
  // CMainFrame::OpenDocumentFile for a linked address: nonzero when it was opened.
  std::function<int(CControlState*, const std::string& address)> open_document;
  // CMainFrame::ToggleOrthoMode.
  std::function<void(CControlState*)> toggle_ortho_mode;
};

void SetViewServices(ViewServices services);
const ViewServices& GetViewServices();

}  // namespace lumen::control
