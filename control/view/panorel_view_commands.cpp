// The view's mouse modes and the routing of commands: to the markup input and the facade, to the view
// services, to the 3D trackers, or to the view itself.
#include <algorithm>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "gdi/metafile.h"
#include "ui/resources.h"

namespace lumen::control {

// The cursors are resources of this library, found among every registered table.
HCURSOR CPanorelView::ViewCursor(UINT id) const { return lumen::ui::LoadCursorResource(nullptr, MAKEINTRESOURCEA(id)); }

int CPanorelView::SetMouseActionType(int main_type, int, int) {
  static constexpr int kModes[] = {kModeNone, kModeZoomWindow, kModePan,  kModeMeasure,   kModeCopyMetafile,
                                   kModeCopyBitmap, kModeRotate3D, kModeSectionLine, kModeSpin3D, kModeCalibrate};
  ResetMouseMode();
  if (main_type >= 0 && main_type < static_cast<int>(std::size(kModes))) MouseMode = kModes[main_type];
  return 0;
}

void CPanorelView::ResetMouseMode() {
  EndMarkupTool();
  MouseMode = kModeNone;
  ModeCursor = nullptr;
  MarkupCursor = nullptr;
  NoteTool = false;
  SpinArmed = false;
}

void CPanorelView::ToggleMouseMode(int mode, UINT cursor) {
  if (MouseMode == mode) {
    MouseMode = kModeNone;
    ModeCursor = nullptr;
    return;
  }
  ResetMouseMode();
  MouseMode = mode;
  ModeCursor = cursor ? ViewCursor(cursor) : nullptr;
}

void CPanorelView::CaptureMouse() {
  if (Captured || !m_hWnd) return;
  SetCapture();
  Captured = true;
}

void CPanorelView::ReleaseMouse() {
  if (!Captured) return;
  ::ReleaseCapture();
  Captured = false;
}

void CPanorelView::StartOverlayPlacement(int kind, int overlay_index) {
  ResetMouseMode();
  OverlayIndex = overlay_index;
  OverlayFirstPoint = OverlayReferenceMeasured = OverlayRubberLine = false;
  ModeCursor = LoadCursor(nullptr, IDC_CROSS);
  if (kind == 1) MouseMode = kModeOverlayMove;
  if (kind == 2) MouseMode = kModeOverlayScale;
}

// Commands of the markup component, the 3D tools, the markup search and page navigation.
std::optional<BOOL> CPanorelView::RouteComponentCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler_info) {
  if (IsMarkupToolCommand(id) || IsMarkupElementCommand(id)) {
    if (handler_info) return TRUE;
    const bool tool = IsMarkupToolCommand(id);
    if (code == CN_COMMAND) return tool ? OnMarkupToolCommand(id) : OnMarkupElementCommand(id);
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      auto* cmd = static_cast<CCmdUI*>(extra);
      return tool ? OnMarkupToolUpdate(id, cmd) : OnMarkupElementUpdate(id, cmd);
    }
  }
  if (IsView3DCommand(id) || IsMarkupSearchCommand(id)) {
    if (handler_info) return TRUE;
    const bool tools = IsView3DCommand(id);
    if (code == CN_COMMAND) return tools ? OnView3DCommand(id) : OnMarkupSearchCommand(id);
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      auto* cmd = static_cast<CCmdUI*>(extra);
      return tools ? OnView3DUpdate(id, cmd) : OnMarkupSearchUpdate(id, cmd);
    }
  }
  if (IsNavigationCommand(id)) {
    if (handler_info) return TRUE;
    if (code == CN_COMMAND && OnNavigationCommand(id)) return TRUE;
    if (code == CN_UPDATE_COMMAND_UI && extra && OnNavigationUpdate(id, static_cast<CCmdUI*>(extra))) return TRUE;
  }
  return std::nullopt;
}

// The commands that toggle a mouse mode, checked while their mode is on.
std::optional<BOOL> CPanorelView::RouteMouseModeCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler_info) {
  struct ModeCommand {
    UINT id;
    int mode;
    UINT cursor;
  };
  static constexpr ModeCommand kModeCommands[] = {
      {kCmdZoomWindow, kModeZoomWindow, kCursorZoomWindow}, {kCmdPan, kModePan, kCursorPan},
      {kCmdMeasure, kModeMeasure, kCursorMeasure},          {kCmdCalibrate, kModeCalibrate, kCursorMeasure},
      {kCmdCopyMetafile, kModeCopyMetafile, kCursorCopy},   {kCmdCopyBitmap, kModeCopyBitmap, kCursorCopy},
      {kCmdEntityInfo, kModeEntityInfo, kCursorEntity},
  };
  for (const ModeCommand& c : kModeCommands) {
    if (c.id != id) continue;
    if (handler_info) return TRUE;
    if (code == CN_COMMAND) {
      ToggleMouseMode(c.mode, c.cursor);
      return TRUE;
    }
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      static_cast<CCmdUI*>(extra)->SetCheck(MouseMode == c.mode);
      return TRUE;
    }
  }
  return std::nullopt;
}

// The view's own commands: a collaboration session, the pen table, saving and exporting.
std::optional<BOOL> CPanorelView::RouteViewCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler_info) {
  if (id == kCmdCreateSession) {
    if (handler_info) return TRUE;
    if (code == CN_COMMAND) OnCreateANewSession();
    if (code == CN_UPDATE_COMMAND_UI && extra) static_cast<CCmdUI*>(extra)->Enable(State && !State->SessionJoined);
    return TRUE;
  }
  if (id == kCmdPenTable) {
    if (handler_info) return TRUE;
    const auto& open = GetViewServices().pen_table;
    if (code == CN_COMMAND && open) open(State, this);
    if (code == CN_UPDATE_COMMAND_UI && extra)
      static_cast<CCmdUI*>(extra)->Enable(open && Document && Document->GetPenCount() > 0);
    return TRUE;
  }
  if (IsExportCommand(id)) {
    if (handler_info) return TRUE;
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      OnUpdateExportCommand(id, static_cast<CCmdUI*>(extra));
      return TRUE;
    }
    if (code == CN_COMMAND) {
      if (id == kCmdSaveAs) OnSaveAs();
      else if (id == kCmdMarkupExport) OnExport();
      else OnCopyWholeDrawingMetafileFormat();
      return TRUE;
    }
  }
  return std::nullopt;
}

// The zoom commands, which have no update handler of their own.
std::optional<BOOL> CPanorelView::RouteZoomCommand(UINT id, int code, AFX_CMDHANDLERINFO* handler_info) {
  if (code != CN_COMMAND) return std::nullopt;
  // Asked whether the command has a handler (buttons without one are disabled): it has.
  switch (id) {
    case kCmdZoomAll: if (!handler_info) DoZoomAll(); return TRUE;
    case kCmdZoomOneToOne: if (!handler_info) OnZoomOneToOne(); return TRUE;
    case kCmdZoomIn: if (!handler_info) OnZoomIn(); return TRUE;
    case kCmdZoomOut: if (!handler_info) OnZoomOut(); return TRUE;
    case kCmdZoomWidth: if (!handler_info) OnZoomWidth(); return TRUE;
    case kCmdZoomHeight: if (!handler_info) OnZoomHeight(); return TRUE;
    default: return std::nullopt;
  }
}

BOOL CPanorelView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler_info) {
  if (IsTextSearchCommand(id)) return OnTextSearchCmdMsg(id, code, extra, handler_info);
  if (auto routed = RouteComponentCommand(id, code, extra, handler_info)) return *routed;
  if (auto routed = RouteMouseModeCommand(id, code, extra, handler_info)) return *routed;
  if (auto routed = RouteViewCommand(id, code, extra, handler_info)) return *routed;
  if (auto routed = RouteZoomCommand(id, code, handler_info)) return *routed;
  return CScrollView::OnCmdMsg(id, code, extra, handler_info);
}

}  // namespace lumen::control
