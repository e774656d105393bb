// What loaded documents and the markup component's event sink ask of the frame and the control
// object, which lie above this library: the frame's progress display, the password dialog, the frame's
// current document and the control's element notifications. The frame installs them once; until then
// progress goes nowhere, a password request is answered as if cancelled, there is no current document
// and element notifications only fire the control's events.
#pragma once

#include <functional>
#include <string>

#include "kernel/wintypes.h"

class CWnd;

class CDocumentFile;

namespace lumen::control {

class CControlState;

enum class ElementNotification { kNew, kDelete, kChange, kPick };

struct DocumentServices {
  // CMainFrame::SetProgress: shows the percentage and asks the host (Progress); sets *cancel to
  // nonzero when the host wants the work stopped.
  std::function<void(CControlState*, int percent, int32_t* cancel)> set_progress;
  // The "Password Protected Document" dialog, starting from *password: true with the entered text
  // in *password after OK, false after Cancel.
  std::function<bool(CControlState*, std::string* password)> ask_password;
  // The document the frame shows, or null.
  std::function<CDocumentFile*(CControlState*)> current_document;
  // CLumenCtrl::NotifyNewElement, NotifyDeleteElement, NotifyChangeElement, NotifyPickElement: the
  // result of the last two is handed back to the markup component.
  std::function<int32_t(CControlState*, ElementNotification, int32_t handle)> notify_element;
  // CMainFrame::OnPageLoaded: the page-loaded step after a view's page has arrived (page status,
  // panes, LoadComplete). `view` is the CPanorelView that showed it.
  std::function<void(CControlState*, CDocumentFile*, CWnd* view, int page)> page_loaded;
};

// Replaces the services; members left empty keep the behaviour described above.
void SetDocumentServices(DocumentServices services);
const DocumentServices& GetDocumentServices();

}  // namespace lumen::control
