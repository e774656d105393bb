// The view's mouse modes and its mouse, wheel, key and cursor handlers: zoom window, panning (also
// with the middle button), copies of a region, the 3D trackers, overlay placement, links, the snap
// marker and the coordinate display. Every event also goes to the markup input.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/content/document_file.h"
#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/core/number_conversions.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "control/view/view_trackers.h"
#include "control/view/view_services.h"
#include "gdi/clipboard.h"
#include "gdi/metafile.h"
#include "interfaces/engine_types.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

// The status-bar panes the view writes: the main text, and the pointer's x, y and unit.
constexpr int kStatusPaneMain = 0, kStatusPaneX = 3, kStatusPaneY = 4, kStatusPaneUnit = 5;
constexpr int kLinkAddress = 0, kLinkPlace = 1, kLinkPlaceAlso = 2;
// The one-line description of the copies' metafiles.
constexpr char kMetafileDescription[] = "Lumener";

void ShowStatus(CControlState* state, int pane, const std::string& text) {
  if (const auto& show = GetViewServices().set_status_pane) show(state, pane, text);
}

// A pen, a brush and a raster operation for the life of the object.
class DrawingTools {
 public:
  DrawingTools(HDC dc, HPEN pen, HBRUSH brush, int rop)
      : dc_(dc), pen_(pen), brush_(brush), old_pen_(SelectObject(dc, pen)),
        old_brush_(SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH))),
        old_rop_(SetROP2(dc, rop)) {}
  ~DrawingTools() {
    SetROP2(dc_, old_rop_);
    SelectObject(dc_, old_brush_);
    SelectObject(dc_, old_pen_);
    if (brush_) DeleteObject(brush_);
    DeleteObject(pen_);
  }
  DrawingTools(const DrawingTools&) = delete;
  DrawingTools& operator=(const DrawingTools&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ old_pen_, old_brush_;
  int old_rop_;
};

}  // namespace

// --- Modes ---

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

BOOL CPanorelView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler_info) {
  if (IsTextSearchCommand(id)) return OnTextSearchCmdMsg(id, code, extra, handler_info);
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
  static constexpr UINT kZoomCommands[] = {kCmdZoomAll, kCmdZoomOneToOne, kCmdZoomIn, kCmdZoomOut, kCmdZoomWidth,
                                            kCmdZoomHeight};
  if (code == CN_COMMAND && std::find(std::begin(kZoomCommands), std::end(kZoomCommands), id) != std::end(kZoomCommands)) {
    // Asked whether the command has a handler (buttons without one are disabled): it has.
    if (handler_info) return TRUE;
    switch (id) {
      case kCmdZoomAll: DoZoomAll(); return TRUE;
      case kCmdZoomOneToOne: OnZoomOneToOne(); return TRUE;
      case kCmdZoomIn: OnZoomIn(); return TRUE;
      case kCmdZoomOut: OnZoomOut(); return TRUE;
      case kCmdZoomWidth: OnZoomWidth(); return TRUE;
      default: OnZoomHeight(); return TRUE;
    }
  }
  return CScrollView::OnCmdMsg(id, code, extra, handler_info);
}

// --- Drawing aids ---

void CPanorelView::DrawRubberBand(CDC* dc, CPoint start, CPoint end) {
  const CRect rect(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                   std::max(start.y, end.y));
  DrawingTools tools(dc->m_hDC, CreatePen(PS_SOLID, 1, kRubberBandPen), CreateSolidBrush(kRubberBandBrush),
                     R2_NOTXORPEN);
  dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

void CPanorelView::DrawSnapMarker(CDC* dc, bool show, int kind, COLORREF color, int x, int y) {
  constexpr int kSize = 16, kBack = 6, kReach = 5;
  if (!snap_store_dc_) {
    snap_store_dc_ = CreateCompatibleDC(dc->m_hDC);
    snap_store_ = CreateCompatibleBitmap(dc->m_hDC, kSize, kSize);
    if (snap_store_dc_ && snap_store_) SelectObject(snap_store_dc_, snap_store_);
  }
  if (!snap_store_dc_ || !snap_store_) return;
  if (!show) {
    if (SnapMarkerDrawn) {
      BitBlt(dc->m_hDC, SnapMarkerX - kBack, SnapMarkerY - kBack, kSize, kSize, snap_store_dc_, 0, 0, SRCCOPY);
    }
    SnapMarkerDrawn = false;
    return;
  }
  SnapMarkerX = x;
  SnapMarkerY = y;
  BitBlt(snap_store_dc_, 0, 0, kSize, kSize, dc->m_hDC, x - kBack, y - kBack, SRCCOPY);
  DrawingTools tools(dc->m_hDC, CreatePen(PS_SOLID, 2, color), nullptr, R2_COPYPEN);
  const int l = x - kReach, r = x + kReach, t = y - kReach, b = y + kReach;
  switch (kind) {
    case 8: dc->Ellipse(l, t, r, b); break;
    case 2: dc->Rectangle(l, t, r, b); break;
    case 4: {
      const POINT triangle[] = {{x, t}, {r, b}, {l, b}, {x, t}};
      dc->Polyline(triangle, 4);
      break;
    }
    case 16: {
      dc->MoveTo(l, t);
      dc->LineTo(r, b);
      dc->MoveTo(l, b);
      dc->LineTo(r, t);
      break;
    }
    case 1:
    case 256: {
      const POINT hourglass[] = {{l, t}, {r, b}, {l, b}, {r, t}, {l, t}};
      dc->Polyline(hourglass, 5);
      break;
    }
    default: return;
  }
  SnapMarkerDrawn = true;
}

void CPanorelView::UpdateCoordinateDisplay(CPoint point) {
  if (!Document || !State) return;
  double x = point.x, y = point.y, z = 0;
  Document->ScreenToWorldExact(&x, &y, &z);
  int16_t precision = 2;
  std::string unit;
  Document->WorldToUnits(&x, &y, &z, &precision, &unit);
  ShowStatus(State, kStatusPaneX, State->FormatNumber(x, precision));
  ShowStatus(State, kStatusPaneY, State->FormatNumber(y, precision));
  ShowStatus(State, kStatusPaneUnit, unit);
}

// --- Links ---

bool CPanorelView::HitTestLink(CPoint point, int* index) {
  if (!Document) return false;
  int count = 0;
  Document->GetLinkCount(&count);
  if (count <= 0) return false;
  int x = point.x, y = point.y, z = 0;
  Document->ScreenToWorld(&x, &y, &z);
  for (int i = 0; i < count; ++i) {
    int page = 0;
    RECT rect{};
    if (!Document->GetLinkRect(i, &page, &rect)) continue;
    if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) {
      *index = i;
      return true;
    }
  }
  return false;
}

void CPanorelView::FollowLink(int index) {
  int kind = -1;
  Document->GetLinkType(index, &kind);
  if (kind == kLinkPlace || kind == kLinkPlaceAlso) {
    int page = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!Document->GetLinkDestination(index, &page, &x1, &y1, &x2, &y2)) return;
    GoToPage(page - 1);
    Left = x1;
    Top = y1;
    RedrawAll();
    UpdateScrollSizes();
    SyncScrollBars();
    return;
  }
  if (kind != kLinkAddress) return;
  std::string target;
  if (!Document->GetLinkTarget(index, &target) || !State) return;
  OpenLinkTarget(target, AddressNamesDocument(target));
}

void CPanorelView::UpdateLinkHover(CPoint point) {
  int index = -1;
  if (!HitTestLink(point, &index)) {
    if (OverLink) {
      ShowStatus(State, kStatusPaneMain, std::string());
      OverLink = false;
      ModeCursor = nullptr;
    }
    return;
  }
  int kind = -1;
  Document->GetLinkType(index, &kind);
  std::string text;
  if (kind == kLinkAddress) {
    Document->GetLinkTarget(index, &text);
  } else {
    int page = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (Document->GetLinkDestination(index, &page, &x1, &y1, &x2, &y2)) {
      char line[32];
      std::snprintf(line, sizeof(line), "Page %d", page);
      text = line;
    }
  }
  ShowStatus(State, kStatusPaneMain, text);
  ModeCursor = ViewCursor(kCursorLink);
  OverLink = true;
}

// --- Buttons ---

CRect CPanorelView::DraggedRect() const {
  return CRect(std::min(DragStart.x, DragEnd.x), std::min(DragStart.y, DragEnd.y), std::max(DragStart.x, DragEnd.x),
               std::max(DragStart.y, DragEnd.y));
}

void CPanorelView::OnLButtonDown(UINT flags, CPoint point) {
  // The 3D trackers repaint the turning model while they run, which needs the window's DC free:
  // they run before this handler takes it for what follows the press.
  if (MouseMode == kModeRotate3D || MouseMode == kModeSpin3D) {
    TrackRotation(point);
  } else if (MouseMode == kModeSectionLine) {
    TrackSectionLine(point);
  }
  CClientDC dc(this);
  switch (MouseMode) {
    case kModeZoomWindow:
    case kModeCopyMetafile:
    case kModeCopyBitmap:
      RubberBand = true;
      CaptureMouse();
      break;
    case kModePan:
      ModeCursor = ViewCursor(kCursorGrab);
      ::SetCursor(ModeCursor);
      DragStart = point;
      CaptureMouse();
      break;
    case kModeMeasure: {
      const CPoint at = MeasurePointFor(flags, point);
      UpdateMeasure(&dc, true, false, at.x, at.y);
      break;
    }
    case kModeCalibrate: {
      const CPoint at = MeasurePointFor(flags, point);
      const bool second = MeasureUnderWay;
      UpdateMeasure(&dc, true, false, at.x, at.y);
      if (second) {
        UpdateMeasure(&dc, false, true, at.x, at.y);
        RedrawAll();
        ModeCursor = LoadCursor(nullptr, IDC_ARROW);
        MouseMode = kModeNone;
        if (const auto& calibrate = GetViewServices().calibrate) calibrate(State, this);
      }
      break;
    }
    case kModeInsertPoint:
      if (State && State->Facade) {
        int32_t handle = 0;
        State->Facade->GetSelectedHandle(&handle);
        State->Facade->InsertElementPoint(handle, InsertPointPosition, point.x, point.y);
      }
      MarkupCursor = nullptr;
      MouseMode = kModeNone;
      break;
    case kModeOverlayScale:
    case kModeOverlayMove:
      OverlayPlacementClick(point);
      break;
    case kModePickEntities:
      ConsolidatePick(point);
      break;
    case kModeEntityInfo:
      if (Document) {
        double x = point.x, y = point.y, z = 0;
        Document->ScreenToWorldExact(&x, &y, &z);
        ShowEntityInfo(x, y);
      }
      break;
    default: break;
  }
  if (RubberBand) {
    DragStart = DragEnd = point;
    DrawRubberBand(&dc, DragStart, DragEnd);
  }
  int link = -1;
  if (!OverLink) {
    if (State && State->MarkupTool == 12) ++PickCounter;
    HandleMarkupInput(&dc, -1, 1, 0, point);
  } else if (HitTestLink(point, &link)) {
    FollowLink(link);
  }
  CScrollView::OnLButtonDown(flags, point);
}

void CPanorelView::OnLButtonUp(UINT flags, CPoint point) {
  CClientDC dc(this);
  if (RubberBand) {
    DrawRubberBand(&dc, DragStart, DragEnd);
    RubberBand = false;
  }
  switch (MouseMode) {
    case kModeZoomWindow:
      ZoomWindowRelease();
      break;
    case kModePan:
      ReleaseMouse();
      ModeCursor = ViewCursor(kCursorPan);
      ::SetCursor(ModeCursor);
      break;
    case kModeCopyMetafile:
    case kModeCopyBitmap: {
      const int mode = MouseMode;
      ReleaseMouse();
      ModeCursor = nullptr;
      ::SetCursor(nullptr);
      MouseMode = kModeNone;
      if (mode == kModeCopyMetafile) {
        CopyRegionAsMetafile(&dc);
      } else {
        CopyRegionAsBitmap(&dc);
      }
      break;
    }
    default: break;
  }
  HandleMarkupInput(&dc, -1, 2, 0, point);
  CScrollView::OnLButtonUp(flags, point);
}

void CPanorelView::ZoomWindowRelease() {
  const CRect rect = DraggedRect();
  ReleaseMouse();
  if (rect.Width() < 6 || !Document) return;
  int offset_x = 0, offset_y = 0;
  GetCenteringOffsets(&offset_x, &offset_y);
  const double h = Left * ZoomFactor - offset_x, v = Top * ZoomFactor - offset_y;
  const double new_left = (rect.left + h) / ZoomFactor, new_top = (rect.top + v) / ZoomFactor;
  const int width = TruncToInt((rect.Width() + 1) / ZoomFactor);
  const int height = TruncToInt((rect.Height() + 1) / ZoomFactor);
  if (width == 0 || height == 0) return;
  CRect client;
  GetClientRect(&client);
  double zoom = std::min(static_cast<double>(client.Width()) / width, static_cast<double>(client.Height()) / height);
  LimitZoom(&zoom);
  ZoomFactor = zoom;
  Left = new_left;
  Top = new_top;
  SyncScrollBars();
  RedrawAll();
}

void CPanorelView::CopyRegionAsMetafile(CDC* window) {
  CRect rect = DraggedRect();
  int offset_x = 0, offset_y = 0;
  GetCenteringOffsets(&offset_x, &offset_y);
  rect.OffsetRect(-offset_x, -offset_y);
  HDC recorder = CreateEnhMetaFileA(window->m_hDC, nullptr, nullptr, kMetafileDescription);
  if (!recorder) return;
  CDC* target = CDC::FromHandle(recorder);
  RenderRegion(target, rect);
  HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  if (!picture) return;
  if (!OpenClipboard(m_hWnd)) {
    DeleteEnhMetaFile(picture);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_ENHMETAFILE, picture)) DeleteEnhMetaFile(picture);
  CloseClipboard();
}

void CPanorelView::CopyRegionAsBitmap(CDC* window) {
  const CRect rect = DraggedRect();
  if (rect.IsRectEmpty()) return;
  HDC memory = CreateCompatibleDC(window->m_hDC);
  HBITMAP bitmap = CreateCompatibleBitmap(window->m_hDC, rect.Width(), rect.Height());
  if (!memory || !bitmap) {
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, rect.Width(), rect.Height(), window->m_hDC, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  if (!OpenClipboard(m_hWnd)) {
    DeleteObject(bitmap);
    return;
  }
  EmptyClipboard();
  // The clipboard owns the bitmap from here on.
  if (!SetClipboardData(CF_BITMAP, bitmap)) DeleteObject(bitmap);
  CloseClipboard();
}

void CPanorelView::OnLButtonDblClk(UINT flags, CPoint point) {
  if (State && State->MarkupOneSelected) {
    // The element edit command belongs to the markup element commands.
    PostMessage(WM_COMMAND, 32814, 0);
    return;
  }
  if (MouseMode == kModeMeasure) {
    CClientDC dc(this);
    EndMeasurement(&dc, false, MeasurePointFor(flags, point));
  } else if (State && State->MarkupCreating) {
    CClientDC dc(this);
    HandleMarkupInput(&dc, -1, 3, 0, point);
  }
  CScrollView::OnLButtonDblClk(flags, point);
}

void CPanorelView::OnRButtonDown(UINT flags, CPoint point) {
  CClientDC dc(this);
  if (MouseMode == kModeMeasure) {
    EndMeasurement(&dc, false, MeasurePointFor(flags, point));
  } else if (State && !State->MarkupOneSelected && State->MarkupTool == 0) {
    if (State->EnableContextMenu) ShowContextMenu(point);
  } else if (State) {
    if (!State->MarkupCreating && !State->MarkupOneSelected && !State->MarkupManySelected) {
      if (State->MarkupTool == 12) {
        char text[64];
        std::snprintf(text, sizeof(text), "Total number of elements: %d", PickCounter);
        MessageBox(text, State->MessageCaption.c_str(), MB_OK);
      }
      EndMarkupTool();
    }
    HandleMarkupInput(&dc, -1, 0, 1, point);
  }
  CScrollView::OnRButtonDown(flags, point);
}

void CPanorelView::ShowContextMenu(CPoint point) {
  constexpr UINT kContextMenu = 246;
  constexpr int kMenuSection = 40;
  CMenu menu;
  // The menu is the frame's resource, in whichever module holds the frame; without a frame's
  // menu resources there is no context menu to show.
  if (!menu.LoadMenu(kContextMenu) && !menu.Attach(::LoadMenuA(nullptr, MAKEINTRESOURCE(kContextMenu)))) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  State->TranslateMenu(popup->m_hMenu, kMenuSection, 0);
  ClientToScreen(&point);
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CPanorelView::OnRButtonUp(UINT flags, CPoint point) {
  CClientDC dc(this);
  HandleMarkupInput(&dc, -1, 0, 2, point);
  CScrollView::OnRButtonUp(flags, point);
}

void CPanorelView::OnMButtonDown(UINT flags, CPoint point) {
  SavedMode = MouseMode;
  SavedModeCursor = ModeCursor;
  MouseMode = kModeMiddlePan;
  ModeCursor = ViewCursor(kCursorGrab);
  ::SetCursor(ModeCursor);
  DragStart = point;
  CaptureMouse();
  CScrollView::OnMButtonDown(flags, point);
}

void CPanorelView::OnMButtonUp(UINT flags, CPoint point) {
  if (MouseMode == kModeMiddlePan) {
    MouseMode = SavedMode;
    ModeCursor = SavedModeCursor;
    ::SetCursor(ModeCursor ? ModeCursor : LoadCursor(nullptr, IDC_ARROW));
    ReleaseMouse();
  }
  CScrollView::OnMButtonUp(flags, point);
}

// --- Movement ---

void CPanorelView::PanTo(CPoint point) {
  CRect client;
  GetClientRect(&client);
  const int scroll_w = TruncToInt(ExtentWidth * ZoomFactor), scroll_h = TruncToInt(ExtentHeight * ZoomFactor);
  int h = TruncToInt(Left * ZoomFactor) + (DragStart.x - point.x);
  int v = TruncToInt(Top * ZoomFactor) + (DragStart.y - point.y);
  if (h + client.Width() >= scroll_w) h = scroll_w - client.Width();
  if (h < 0) h = 0;
  if (v + client.Height() >= scroll_h) v = scroll_h - client.Height();
  if (v < 0) v = 0;
  SetScrollPos(SB_HORZ, h);
  SetScrollPos(SB_VERT, v);
  Left = h / ZoomFactor;
  Top = v / ZoomFactor;
  DragStart = point;
  RedrawAll();
}

void CPanorelView::UpdateSnap(CPoint point) {
  SnapFound = false;
  if (!State || !Document || !State->EnableSnap) return;
  const int type = Document->DocType;
  if (type != lumen::kv::Vector_2D && type != lumen::kv::Vector_3D && type != lumen::kv::Text) return;
  int16_t tool = 0;
  if (State->Facade) State->Facade->GetType(&tool);
  const bool measuring = MouseMode == kModeMeasure || MouseMode == kModeCalibrate;
  if (!measuring && !(MouseMode != kModeMarkupCommand && MarkupToolSnaps(tool))) return;
  CClientDC dc(this);
  DrawSnapMarker(&dc, false, 0, 0, 0, 0);
  const int kinds = (State->SnapNearest ? 1 : 0) | (State->SnapEnd ? 2 : 0) | (State->SnapMiddle ? 4 : 0) |
                    (State->SnapCenter ? 8 : 0);
  if (!kinds && !Document->Is3DModel) return;
  double x = point.x, y = point.y, z = 0;
  if (!Document->Is3DModel) Document->ScreenToWorldExact(&x, &y, &z);
  const int found = Document->SnapPoint(kinds, State->SnapTolerance, &x, &y, &z);
  if (!found) return;
  Document->WorldToScreenExact(&x, &y, &z);
  SnapFound = true;
  SnappedX = x;
  SnappedY = y;
  SnapKind = found;
}

void CPanorelView::OnMouseMove(UINT flags, CPoint point) {
  LastMousePosition = point;
  if ((MouseMode == kModePan && (flags & MK_LBUTTON)) || MouseMode == kModeMiddlePan) PanTo(point);
  UpdateSnap(point);
  CClientDC dc(this);
  if (OverlayRubberLine) {
    // The page image takes the last line away; the new one goes over it.
    OverlayLineEnd = point;
    Invalidate(FALSE);
    UpdateWindow();
    DrawPlacementLine(&dc, OverlayLineStart.x, OverlayLineStart.y, OverlayLineEnd.x, OverlayLineEnd.y);
  }
  UpdateCoordinateDisplay(point);
  if (State && State->MagnifierEnable && ZoomFactor > 0) {
    if (const auto& follow = GetViewServices().magnifier_position) {
      const CPoint scroll = GetScrollPosition();
      follow(State, this, (scroll.x + point.x) / ZoomFactor, (scroll.y + point.y) / ZoomFactor, ZoomFactor);
    }
  }
  if (MeasureUnderWay && (MouseMode == kModeMeasure || MouseMode == kModeCalibrate)) {
    const CPoint at = MeasurePointFor(flags, point);
    UpdateMeasure(&dc, false, false, at.x, at.y);
  }
  if (RubberBand) {
    DrawRubberBand(&dc, DragStart, DragEnd);
    DragEnd = point;
    DrawRubberBand(&dc, DragStart, DragEnd);
  }
  HandleMarkupInput(&dc, -1, 0, 0, point);
  if (SnapFound && State) {
    DrawSnapMarker(&dc, true, SnapKind, State->SnapColor, TruncToInt(SnappedX), TruncToInt(SnappedY));
  }
  UpdateLinkHover(point);
  CScrollView::OnMouseMove(flags, point);
}

// --- Overlay placement ---

void CPanorelView::OverlayPlacementClick(CPoint point) {
  if (!Document || OverlayIndex < 0 || OverlayIndex >= CDocumentFile::kMaxOverlayEntries) return;
  CDocumentFile::OverlayEntry& entry = Document->OverlayEntries[OverlayIndex];
  int x = point.x, y = point.y, z = 0;
  Document->ScreenToWorld(&x, &y, &z);
  auto finish = [&] {
    ComputeOverlayLayout();
    RedrawAll();
    ModeCursor = LoadCursor(nullptr, IDC_ARROW);
    OverlayRubberLine = false;
    MouseMode = kModeNone;
    // The overlay dialog comes back for the next step.
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_COMMAND, 32830, 0);
  };
  if (!OverlayFirstPoint) {
    OverlayFirstPoint = true;
    OverlayPointX = x;
    OverlayPointY = y;
    OverlayRubberLine = MouseMode == kModeOverlayScale;
    OverlayLineStart = OverlayLineEnd = point;
    return;
  }
  if (MouseMode == kModeOverlayMove) {
    entry.OffsetX += x - OverlayPointX;
    entry.OffsetY += y - OverlayPointY;
    finish();
    return;
  }
  const double length = std::hypot(double(x) - OverlayPointX, double(y) - OverlayPointY);
  OverlayFirstPoint = false;
  OverlayRubberLine = false;
  if (!OverlayReferenceMeasured) {
    OverlayReferenceLength = length;
    OverlayReferenceMeasured = true;
    RedrawAll();
    return;
  }
  OverlayNewLength = length;
  // A new line of no length gives no scale.
  if (OverlayNewLength > 0) {
    entry.Scale *= std::fabs(OverlayReferenceLength / OverlayNewLength);
    entry.OffsetX = entry.OffsetY = 0;
  }
  finish();
}

// --- Wheel, keys, cursor ---

BOOL CPanorelView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  ScreenToClient(&point);
  CRect client;
  GetClientRect(&client);
  const bool over_client = client.PtInRect(point) != FALSE;
  if (!Document) return TRUE;
  if (!IsPageDocument() || (flags & MK_CONTROL)) {
    if (delta <= 0) {
      ZoomByFactor(false, kZoomStep, nullptr);
    } else {
      ZoomByFactor(true, kZoomStep, over_client ? &point : nullptr);
    }
    return TRUE;
  }
  WheelOnPage(flags, delta, point, over_client);
  // The view has moved itself; the base class's line scroll would move it twice.
  return TRUE;
}

void CPanorelView::WheelOnPage(UINT flags, short delta, CPoint, bool) {
  CRect client;
  GetClientRect(&client);
  int count = -1;
  Document->GetCurrentLayoutPageCount(&count);
  const DWORD style = GetStyle();
  const double visible_h = client.Height() / ZoomFactor;
  if (flags & MK_SHIFT) {
    if (!(style & WS_HSCROLL)) return;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL};
    GetScrollInfo(SB_HORZ, &info);
    const double w = ExtentWidth * ZoomFactor;
    const double range = double(info.nMax) - info.nMin + 1;
    if (w - client.Width() <= 0) return;
    const int position = TruncToInt(info.nPos - (range * (w + 1) * delta / 1800) / (w - client.Width()));
    Left = std::max(0.0, position / ZoomFactor);
    if (Left + client.Width() / ZoomFactor > ExtentWidth) Left = ExtentWidth - client.Width() / ZoomFactor;
  } else if (!(style & WS_VSCROLL)) {
    if (ExtentHeight > visible_h) return;
    if (delta <= 0 && Page < count - 1) {
      GoToPage(Page + 1);
    } else if (delta > 0 && Page > 0) {
      GoToPage(Page - 1);
    }
    Top = 0;
  } else {
    Top -= (ExtentHeight * ZoomFactor / 10) * (delta / 120);
    if (delta > 0 && Top < 0) {
      if (Page == 0) {
        Top = 0;
      } else {
        GoToPage(Page - 1);
        Top = ExtentHeight - visible_h;
      }
    } else if (delta <= 0 && TruncToInt(Top) > TruncToInt(ExtentHeight - visible_h) && Page < count - 1) {
      GoToPage(Page + 1);
      Top = 0;
    }
  }
  UpdateScrollSizes();
  SyncScrollBars();
  UpdateScrollSizes();
  RedrawAll();
}

void CPanorelView::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (vk == VK_ESCAPE && MouseMode == kModeMeasure) {
    CClientDC dc(this);
    EndMeasurement(&dc, true, LastMousePosition);
  } else if (vk == VK_F8) {
    if (const auto& toggle = GetViewServices().toggle_ortho_mode) {
      toggle(State);
    } else if (State) {
      State->EnableOrtho = State->EnableOrtho ? 0 : 1;
    }
  }
  CScrollView::OnKeyDown(vk, repeat, flags);
}

void CPanorelView::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
  CClientDC dc(this);
  HandleMarkupInput(&dc, static_cast<int>(vk), 0, 0, LastMousePosition);
  CScrollView::OnKeyUp(vk, repeat, flags);
}

BOOL CPanorelView::OnSetCursor(CWnd* wnd, UINT hit_test, UINT message) {
  if (hit_test == HTCLIENT) {
    if (ModeCursor) {
      ::SetCursor(ModeCursor);
      return TRUE;
    }
    if (MarkupCursor) {
      ::SetCursor(MarkupCursor);
      return TRUE;
    }
  }
  return CScrollView::OnSetCursor(wnd, hit_test, message);
}

}  // namespace lumen::control
