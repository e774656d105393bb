// The 3D tools of a model's view: turning and spinning it with the mouse, the default view, the
// wire frame and hidden-line renderings, clipping by the section planes with their faces, the
// section line, the section planes sheet and the flip of the first plane.
#include "control/content/document_file.h"
#include "control/view/cross_section_sheet.h"
#include "control/view/panorel_view.h"
#include "control/view/view_trackers.h"

namespace lumen::control {

bool CPanorelView::IsView3DCommand(UINT id) {
  static constexpr UINT kCommands[] = {kCmdRotate3D,   kCmdReset3D,      kCmdWireframe,    kCmdHiddenLine,
                                       kCmdClipping,   kCmdSectionFaces, kCmdSectionLine,  kCmdSectionSheet,
                                       kCmdFlipSection, kCmdSpin3D};
  for (UINT c : kCommands) {
    if (c == id) return true;
  }
  return false;
}

bool CPanorelView::OnView3DCommand(UINT id) {
  if (id == kCmdRotate3D) {
    ToggleMouseMode(kModeRotate3D, kCursorRotate);
    return true;
  }
  if (id == kCmdSectionLine) {
    ToggleMouseMode(kModeSectionLine, kCursorSection);
    return true;
  }
  if (id == kCmdSpin3D) {
    ToggleMouseMode(kModeSpin3D, kCursorSpin);
    // Choosing the tool again ends the spin, as choosing any other mode does.
    if (MouseMode != kModeSpin3D) SpinArmed = false;
    return true;
  }
  if (!Document || !Document->Is3DModel) return true;
  switch (id) {
    case kCmdReset3D:
      Document->Reset3DView();
      UpdateExtent();
      UpdateScrollSizes();
      DoZoomAll();
      break;
    case kCmdWireframe:
      Document->HiddenLine = 0;
      Document->Wireframe = Document->Wireframe ? 0 : 1;
      break;
    case kCmdHiddenLine:
      Document->Wireframe = 0;
      Document->HiddenLine = Document->HiddenLine ? 0 : 1;
      break;
    case kCmdClipping: Document->SetClipping(Document->SectionState ? 0 : 1); break;
    case kCmdSectionFaces: Document->SetSectionFaces(Document->SectionFaces ? 0 : 1); break;
    case kCmdSectionSheet: ShowSectionSheet(*Document, this); break;
    case kCmdFlipSection: Document->FlipSectionPlane(); break;
    default: return false;
  }
  RedrawAll();
  return true;
}

bool CPanorelView::OnView3DUpdate(UINT id, CCmdUI* cmd) {
  CDocumentFile* d = Document && Document->Is3DModel ? Document : nullptr;
  cmd->Enable(d != nullptr);
  switch (id) {
    case kCmdRotate3D: cmd->SetCheck(MouseMode == kModeRotate3D); break;
    case kCmdSectionLine: cmd->SetCheck(MouseMode == kModeSectionLine); break;
    case kCmdSpin3D: cmd->SetCheck(MouseMode == kModeSpin3D); break;
    case kCmdWireframe: cmd->SetCheck(d && d->Wireframe); break;
    case kCmdHiddenLine: cmd->SetCheck(d && d->HiddenLine); break;
    case kCmdClipping: cmd->SetCheck(d && d->SectionState); break;
    case kCmdSectionFaces: cmd->SetCheck(d && d->SectionFaces); break;
    case kCmdFlipSection: cmd->Enable(d && d->HasSectionPlane()); break;
    default: break;
  }
  return true;
}

void CPanorelView::Rotate3D(int dx, int dy) {
  if (!Document) return;
  // Ctrl turns about x alone, Alt about y alone, Shift about z alone; without a key the vertical
  // movement turns about x and the horizontal one about y.
  if (GetKeyState(VK_CONTROL) < 0) {
    SpinDeltaX = dy, SpinDeltaY = 0, SpinDeltaZ = 0;
  } else if (GetKeyState(VK_MENU) < 0) {
    SpinDeltaX = 0, SpinDeltaY = dx, SpinDeltaZ = 0;
  } else if (GetKeyState(VK_SHIFT) < 0) {
    SpinDeltaX = 0, SpinDeltaY = 0, SpinDeltaZ = dy;
  } else {
    SpinDeltaX = dy, SpinDeltaY = dx, SpinDeltaZ = 0;
  }
  Document->SetViewRotation(SpinDeltaX / 2.0, SpinDeltaY / 2.0, SpinDeltaZ / 2.0, 0);
  UpdateExtent();
  UpdateScrollSizes();
  RedrawAll();
  UpdateWindow();
}

void CPanorelView::OnSpinTick() {
  if (!SpinArmed || !ViewActive || !Document) return;
  Document->SetViewRotation(SpinDeltaX / 2.0, SpinDeltaY / 2.0, SpinDeltaZ / 2.0, 0);
  RedrawAll();
}

void CPanorelView::TrackRotation(CPoint point) {
  CMarkupTracker tracker(this);
  tracker.TrackRubberBand(this, point, TRUE);
  // Any movement arms the spin, a purely horizontal or vertical one too (its rectangle has no
  // area, but the model turned); a click alone leaves it as it was.
  if (MouseMode == kModeSpin3D && tracker.Moved()) {
    SpinArmed = true;
    if (!SpinTimerRunning && m_hWnd) {
      SetTimer(kSpinTimer, kSpinInterval, nullptr);
      SpinTimerRunning = true;
    }
  }
}

void CPanorelView::TrackSectionLine(CPoint point) {
  CSectionLineTracker tracker;
  if (tracker.TrackRubberBand(this, point, TRUE) && Document) {
    const CRect& r = tracker.LastRect();
    Document->SectionAtPoint(r.left, r.top, r.right, r.bottom, r.left, r.top);
    RedrawAll();
  }
  MouseMode = kModeNone;
  ModeCursor = nullptr;
}

}  // namespace lumen::control
