// The frame's overlay commands: an overlay window made from the open documents (for the control's
// CreateOverlay and CompareFiles and the start-up configuration's overlays) and File > Overlay...
// with the Overlay and Compare dialog.
#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "control/frame/main_frame.h"
#include "control/frame/overlay_compare_dlg.h"
#include "control/frame/tabbed_view.h"
#include "control/view/overlay_window.h"
#include "control/view/panorel_view.h"

namespace lumen::control {

namespace {

// The tab picture of overlay windows.
constexpr int kOverlayTabKind = 1;

int SlotOf(const CControlState& state, const CDocumentFile* document) {
  for (int i = 0; document && i < state.DocumentCount; ++i)
    if (state.DocumentSlots[i] == document) return i;
  return -1;
}

}  // namespace

CPanorelView* CMainFrame::OverlayWindowView(bool* created) {
  if (created) *created = false;
  CPanorelView* active = GetActiveDocView();
  if (!State || !active) return nullptr;
  if (active->Document && active->Document->OverlayWindow) return active;
  if (!TabbedView) return nullptr;
  CDocumentFile* window = NewOverlayWindow(State);
  if (!window) return nullptr;
  CPanorelView* view = TabbedView->AddView(GetFileNamePart(window->Path.c_str()), kOverlayTabKind);
  if (!view) {
    State->RemoveDocument(window);
    return nullptr;
  }
  view->SetControlState(State);
  view->SetDocument(window);
  ActivateDocument(window, view);
  if (created) *created = true;
  return view;
}

void CMainFrame::FillOverlay(CPanorelView* view, int background_slot, const std::vector<int>& overlay_slots,
                             int compare) {
  FillOverlayWindow(view->Document, background_slot, overlay_slots, compare);
  view->ComputeOverlayLayout();
  view->DoZoomAll();
}

int CMainFrame::OverlayDocuments(int compare) {
  if (!State) return 0;
  CPanorelView* view = OverlayWindowView(nullptr);
  if (!view) return 0;
  std::vector<int> overlays;
  for (int i = 0; i < State->OverlayCount; ++i) overlays.push_back(i + 1);
  FillOverlay(view, 0, overlays, compare);
  return 0;
}

int CMainFrame::CompareFiles(const std::string& first, const std::string& second) {
  if (!State || !OpenDocumentFile(first, 0, 1)) return 0;
  CDocumentFile* background = FindOpenDocument(first);
  if (!OpenDocumentFile(second, 0, 1)) return 0;
  CDocumentFile* overlay = FindOpenDocument(second);
  State->OverlayCount = 1;
  // The two documents compared are the ones just opened, whichever slots they took (other
  // documents may be open before them).
  const int background_slot = SlotOf(*State, background), overlay_slot = SlotOf(*State, overlay);
  if (background_slot < 0 || overlay_slot < 0) return 0;
  CPanorelView* view = OverlayWindowView(nullptr);
  if (!view) return 0;
  FillOverlay(view, background_slot, {overlay_slot}, 1);
  return 0;
}

void CMainFrame::RefreshOverlayWindows() {
  for (int i = 0; TabbedView && i < TabbedView->GetTabCount(); ++i) {
    CPanorelView* view = TabbedView->GetView(i);
    if (!view || !view->Document || !view->Document->OverlayWindow) continue;
    view->ComputeOverlayLayout();
    view->RedrawAll();
  }
}

void CMainFrame::OnUpdateOverlay(CCmdUI* cmd) {
  if (cmd) cmd->Enable(State && State->DocumentCount > 1);
}

void CMainFrame::OnOverlay() {
  if (!State || !GetActiveDocView()) return;
  bool created = false;
  CPanorelView* view = OverlayWindowView(&created);
  if (!view) return;
  COverlayCompareDlg dialog(this);
  dialog.State = State;
  dialog.Document = view->Document;
  dialog.View = view;
  if (dialog.DoModal() == IDOK) {
    const int entry = dialog.SelectedEntry();
    if (dialog.Placement != COverlayCompareDlg::kPlaceNone && entry >= 0) view->StartOverlayPlacement(dialog.Placement, entry);
    return;
  }
  if (!created) return;
  CDocumentFile* window = view->Document;
  int tab = -1;
  if (FindDocumentView(window, &tab)) TabbedView->RemoveTab(tab);
  ReleaseDocument(window);
  CPanorelView* shown = GetActiveDocView();
  ActivateDocument(shown ? shown->Document : nullptr, shown);
}

}  // namespace lumen::control
