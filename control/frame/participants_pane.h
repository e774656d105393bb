// CParticipantsPane, the window that lists the participants of the collaboration session with their
// roles, under a toolbar with the Create and Join session commands. The frame forwards its
// participant list to it; without a window both operations do nothing.
#pragma once

#include <string>

#include "control/frame/pane_window.h"
#include "ui/control_bars.h"
#include "ui/sort_list_ctrl.h"

namespace lumen::control {

class CParticipantsPane : public CPaneWindow {
 public:
  static constexpr UINT kListId = 2001;
  static constexpr UINT kCmdCreateSession = 33326;
  static constexpr UINT kCmdJoinSession = 33327;

  void ClearParticipants();
  void AddParticipant(const std::string& name, bool leader);
  int RowCount() const { return rows_; }

  CSortListCtrl List;
  CToolBar ToolBar;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void Place();
  int rows_ = 0;
};

}  // namespace lumen::control
