// What the document view asks of the frame and the control object, which lie above this library: the
// status bar, the page status, pane refreshes on activation, opening a linked document, the host's
// OpenUrl event and the orthogonal-mode switch. The frame installs them once; until then the view
// shows nothing in a status bar, opens no linked document and hands every address to the host.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/frame.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;

// The markup dialogs of the frame and the symbol library code that the view's markup commands open.
enum class MarkupDialog {
  kEdit,             // CMarkupEditDlg: a text or callout
  kTextProperties,   // CMarkupTextPropertiesDlg: area measures and dimensions
  kProperties,       // CMarkupPropertiesDlg: every other element
  kLayers,           // CMarkupLayerDlg
  kUsers,            // CMarkupUserDlg
  kSymbolLibraries,  // CSymbolLibrariesDlg, which places the chosen symbols
  kStatusStamps,     // the custom stamp sheet with its "Status Stamps" page, under the caption given
  kConsolidateLayers,     // CConsolidateLayersDlg: other users' elements copied by user and layer
  kConsolidationOptions,  // CConsolidationOptionsDlg: what picking an element to consolidate does
};

// What the "Find Markup Entity" dialog shows and gives back: the text, Match Case, Match Word and the
// scope bits (1 markup texts, 2 note contents, 4 entity names).
struct MarkupFindSettings {
  std::string Text;
  bool MatchCase = false;
  bool MatchWord = false;
  int Scope = 7;
};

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
  // CBubble: shows the text at a screen point for `timeout_ms`, and hides it.
  std::function<void(CControlState*, CPanorelView*, const std::string& text, int x, int y, DWORD timeout_ms)>
      show_bubble;
  std::function<void(CControlState*, CPanorelView*)> hide_bubble;
  // CMainFrame::FillUnitList: the unit combo for the system (the single name for systems 0 and 3),
  // with `index` selected.
  std::function<void(CControlState*, int system, const std::string& name, int index)> fill_unit_list;
  // The finished polyline (drawing coordinates) becomes a hole of the markup element.
  std::function<void(CControlState*, CPanorelView*, int element, const std::vector<POINT>& points)> add_hole;
  // CCalibrationDlg over the first two measure points.
  std::function<void(CControlState*, CPanorelView*)> calibrate;
  // The magnifier and the overview window shown or hidden; the file information dialog.
  std::function<void(CControlState*, CPanorelView*, bool show)> show_magnifier;
  std::function<void(CControlState*, CPanorelView*, bool show)> show_birdseye;
  // The magnifier follows the cursor (its point in document units, with the view's zoom), and the
  // overview renders the view's page again after the page or its orientation changed.
  std::function<void(CControlState*, CPanorelView*, double x, double y, double zoom)> magnifier_position;
  std::function<void(CControlState*, CPanorelView*)> update_birdseye;
  std::function<void(CControlState*, CPanorelView*)> file_information;
  // Runs a markup dialog modally over the view; it applies its changes through the markup facade.
  std::function<void(CControlState*, CPanorelView*, MarkupDialog, const std::string& caption)> markup_dialog;
  // CFindMarkupDlg, starting from *settings: false after Cancel, else the user's choice in *settings.
  std::function<bool(CControlState*, CPanorelView*, MarkupFindSettings* settings)> find_markup_dialog;
  // CMainFrame::SetStatusMessage: message `number` of the translation table in the status bar.
  std::function<void(CControlState*, int number)> set_status_message;
  // CMarkupListPane::Fill with the view and its document.
  std::function<void(CControlState*, CPanorelView*, CDocumentFile*)> fill_markup_list;
  // --- Collaboration ---
  // CCreateSessionDlg: false when the user cancels; the name and password typed otherwise.
  std::function<bool(CControlState*, std::string* name, std::string* password)> ask_new_session;
  // A form request to the document server on the state's session: the reply, empty on failure.
  std::function<std::string(CControlState*, const std::string& body)> post_form;
  // CMainFrame::LeaveSession.
  std::function<void(CControlState*)> leave_session;
  // CMainFrame::ShowSessionParticipants: a session this participant made (leader) or joined begins.
  std::function<void(CControlState*, bool leader)> session_started;
  // CMainFrame::ClearParticipants and AddParticipant.
  std::function<void(CControlState*)> clear_participants;
  std::function<void(CControlState*, const std::string& name, bool leader)> add_participant;
  // Tools > Pen Table: the pen-table page alone in a sheet, on the view's document.
  std::function<void(CControlState*, CPanorelView*)> pen_table;
  // A message box with the control's caption.
  std::function<void(CControlState*, const std::string& text)> warn;
  // --- Find dialogs ---
  // CFindTextDlg, or CFindTextHistoryDlg offering the lines of `page_text` when it is given: false on
  // Cancel; the text and the two match options otherwise.
  std::function<bool(CControlState*, CPanorelView*, const std::string* page_text, std::string* text,
                     int* match_case, int* match_word)>
      find_text_dialog;
};

void SetViewServices(ViewServices services);
const ViewServices& GetViewServices();

// The status-bar panes the view writes: the main text, and the pointer's x, y and unit.
inline constexpr int kStatusPaneMain = 0, kStatusPaneX = 3, kStatusPaneY = 4, kStatusPaneUnit = 5;
// Writes `text` into a status-bar pane of the frame, when the view has one.
void ShowStatusPane(CControlState* state, int pane, const std::string& text);

}  // namespace lumen::control
