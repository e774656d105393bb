// CMainFrame, the frame window inside the control: made by the control's document template as a child
// of the control, it holds the file tabs view, attaches the control state at window creation and opens
// the start document, and is the one place every document open goes through.
#pragma once

#include <string>
#include <vector>

#include "ui/frame.h"

namespace lumen::control {

class CControlState;
class CTabbedView;

// One document open that the host allowed (its FileOpen answer was OK).
struct OpenRequest {
  std::string path;
  int add_to_recent = 0;
  int local_file = 0;
  // Whether the engine components could have been created for this open.
  bool engine_allowed = false;
};

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();
  ~CMainFrame() override;

  // Binds the frame and the state to each other, creates the local markup component when there is no
  // server (on failure: message 42 of section 0, and the attach step ends), opens the start document
  // (the SRC document, else the XML start-up configuration, else the start-up image) and relabels the
  // user interface.
  void AttachControlState(CControlState* state);

  // Every document enters here: 1 when a document was opened. Asks the host first (FileOpen); a
  // refusal ends the open.
  int OpenDocumentFile(const std::string& path, int add_to_recent, int local_file);

  // Relabels the frame's menus from the translation table (section 39, popups numbered from 20).
  void TranslateUI();
  // Sends the idle update to the magnifier window and its children, when there is one.
  void UpdateMagnifierControls();

  void OnDestroy() override;

  CControlState* State = nullptr;
  // The file tabs view; null until the engine set-up or the first server open takes it.
  CTabbedView* TabbedView = nullptr;
  // Opens the host allowed. The document open through the engine or the server fills in what follows
  // the host's answer; until then a request is only recorded here and the open answers 0.
  std::vector<OpenRequest> OpenRequests;

  // The start documents that do not go through OpenDocumentFile: the XML start-up configuration (read
  // by the control) and the start-up image or the server's welcome document (kept outside the
  // document slots). Their readers come with the loaded document; until then the request stays here.
  enum class StartKind { kNone, kXmlConfiguration, kStartupImage, kWelcomeDocument };
  StartKind PendingStart = StartKind::kNone;
  std::string PendingStartLocation;
  bool PendingStartEngineAllowed = false;

 private:
  void RequestStart(StartKind kind, const std::string& location);
};

}  // namespace lumen::control
