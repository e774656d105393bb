#include "control/frame/participants_pane.h"

#include <QToolButton>

#include "control/frame/layout_list_pane.h"
#include "ui/command_bars.h"
#include "ui/frame.h"

namespace lumen::control {

int CParticipantsPane::OnCreate(LPCREATESTRUCT cs) {
  if (CPaneWindow::OnCreate(cs) == -1) return -1;
  if (!CreatePaneList(this, &List, kListId, 0, 3, {{"Name", 7}, {"Role", 3}})) return -1;
  if (ToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, AFX_IDW_TOOLBAR)) {
    const UINT buttons[] = {kCmdCreateSession, kCmdJoinSession};
    ToolBar.SetButtons(buttons, 2);
    const char* tips[] = {"Create a New Session", "Join a Session"};
    const char* pictures[] = {"call-start", "system-switch-user"};
    for (int i = 0; i < 2; ++i) {
      if (QToolButton* button = ToolBar.ButtonWidget(i)) {
        button->setToolTip(tips[i]);
        button->setIcon(ThemeIcon(pictures[i]));
      }
    }
  }
  Place();
  rows_ = 0;
  return 0;
}

void CParticipantsPane::Place() {
  int top = 0;
  if (ToolBar.m_hWnd) {
    CRect client;
    GetClientRect(&client);
    top = ToolBar.CalcFixedLayout(FALSE, TRUE).cy;
    ToolBar.MoveWindow(0, 0, client.Width(), top, TRUE);
  }
  PlaceInset(&List, top);
  Invalidate(TRUE);
}

void CParticipantsPane::OnSize(UINT type, int cx, int cy) {
  CPaneWindow::OnSize(type, cx, cy);
  Place();
}

void CParticipantsPane::ClearParticipants() {
  if (!m_hWnd || !List.m_hWnd) return;
  List.DeleteAllItems();
  rows_ = 0;
}

void CParticipantsPane::AddParticipant(const std::string& name, bool leader) {
  if (!m_hWnd || !List.m_hWnd) return;
  const int row = List.InsertItem(rows_, name.c_str());
  List.SetItemText(row, 1, leader ? "Leader" : "Listener");
  ++rows_;
}

}  // namespace lumen::control
