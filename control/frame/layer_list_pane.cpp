// The layer list pane: the layers of the current page with colour swatches and states, the on, off,
// toggle and restore commands acting on layers found by name, and the double click.
#include "control/frame/layer_list_pane.h"

#include <algorithm>
#include <string>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/frame/command_pictures.h"
#include "control/view/panorel_view.h"
#include "gdi/gdi.h"
#include "kernel/inverse_color.h"
#include "kernel/system_colors.h"

namespace lumen::control {

namespace {

constexpr int kLayerReferenceWidth = 200;
// The longest layer name a row is read back with.
constexpr int kNameChars = 200;

// Shares of 13.
constexpr PaneColumnSpec kLayerColumns[] = {{56, "Layer", 7}, {57, "Colour", 3}, {58, "State", 3}};

struct ButtonSpec {
  UINT id;
  const char* text;
};
constexpr ButtonSpec kButtons[] = {{CLayerListPane::kLayersOn, "Layers On"},
                                   {CLayerListPane::kLayersOff, "Layers Off"},
                                   {CLayerListPane::kToggleLayers, "Toggle Layers"},
                                   {CLayerListPane::kRestoreLayers, "Restore Layers"}};
// The tooltips of the commands, by command id.
constexpr int kTooltipSection = 53;

void FrameSwatch(HDC dc, const RECT& r, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

}  // namespace

// --- The swatches ---

BOOL CLayerListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = message == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lParam) : nullptr;
  if (!header || header->code != NM_CUSTOMDRAW) return CSortListCtrl::OnChildNotify(message, wParam, lParam, result);
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
  LRESULT answer = CDRF_DODEFAULT;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) answer = CDRF_NOTIFYITEMDRAW;
  else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) answer = CDRF_NOTIFYSUBITEMDRAW;
  else if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) answer = DrawSwatch(draw);
  if (result) *result = answer;
  return TRUE;
}

LRESULT CLayerListCtrl::DrawSwatch(NMLVCUSTOMDRAW* draw) {
  if (draw->iSubItem != kColourColumn || !draw->nmcd.hdc) return CDRF_DODEFAULT;
  const int row = static_cast<int>(draw->nmcd.dwItemSpec);
  const std::string text = GetItemText(row, kColourColumn);
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || value < 0) return CDRF_DODEFAULT;
  HDC dc = draw->nmcd.hdc;
  RECT cell = draw->nmcd.rc;
  const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  const bool full_row = (GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
  const bool focused = ::GetFocus() == m_hWnd;
  const bool always = (GetStyle() & LVS_SHOWSELALWAYS) != 0;
  int background = COLOR_WINDOW;
  if (selected && full_row) {
    if (focused) background = COLOR_HIGHLIGHT;
    else if (always) background = COLOR_INACTIVEBORDER;
  }
  HBRUSH fill = CreateSolidBrush(GetSysColor(background));
  FillRect(dc, &cell, fill);
  DeleteObject(fill);

  const int width = cell.right - cell.left, height = cell.bottom - cell.top;
  RECT swatch{cell.left + width / 4, cell.top + height / 6, cell.right - width / 4, cell.bottom - height / 6};
  HBRUSH colour = CreateSolidBrush(static_cast<COLORREF>(value & 0xFFFFFF));
  FillRect(dc, &swatch, colour);
  DeleteObject(colour);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  if (selected && (focused || always)) {
    const int old = SetROP2(dc, R2_XORPEN);
    FrameSwatch(dc, swatch, window);
    SetROP2(dc, old);
  } else {
    FrameSwatch(dc, swatch, InverseColor(window));
  }
  return CDRF_SKIPDEFAULT;
}

// --- The pane ---

int CLayerListPane::OnCreate(LPCREATESTRUCT cs) {
  if (CPaneWindow::OnCreate(cs) == -1) return -1;
  if (!List.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 0, 0, 0},
                   this, kListId)) {
    return -1;
  }
  List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  if (!List.SetColumnCount(static_cast<int>(std::size(kLayerColumns)))) return -1;
  // The frame gives the state before it makes the window; a document names it too.
  CControlState* state = State ? State : Document ? Document->Owner : nullptr;
  const RECT reference{0, 0, kLayerReferenceWidth, kLayerReferenceWidth};
  for (size_t i = 0; i < std::size(kLayerColumns); ++i) {
    CSortListColumn column;
    column.title = kLayerColumns[i].fallback;
    if (state) state->GetTranslatedString(0, kLayerColumns[i].title, &column.title);
    column.widthNumerator = kLayerColumns[i].share;
    column.widthDenominator = 13;
    column.sortType = kListSortText;
    column.subItem = static_cast<int>(i);
    if (!List.AddColumn(&column, &reference)) return -1;
  }
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (!Buttons[i].Create(kButtons[i].text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 0, 0}, this,
                           kButtons[i].id)) {
      return -1;
    }
    // A bar of pictures, each telling its command in its tooltip.
    std::string tip = kButtons[i].text;
    if (state) state->GetTranslatedString(kTooltipSection, static_cast<int>(kButtons[i].id), &tip);
    lumen::ui::SetButtonPicture(Buttons[i].m_hWnd, PictureByName(CommandPictureName(kButtons[i].id)), tip);
  }
  UpdateButtons();
  PlaceChildren();
  return 0;
}

void CLayerListPane::PlaceChildren() {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width() / static_cast<int>(Buttons.size());
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (Buttons[i].m_hWnd) Buttons[i].MoveWindow(static_cast<int>(i) * width, 0, width, kButtonHeight);
  }
  PlaceInset(&List, kButtonHeight);
}

void CLayerListPane::OnSize(UINT type, int cx, int cy) {
  CPaneWindow::OnSize(type, cx, cy);
  PlaceChildren();
  Invalidate();
}

std::string CLayerListPane::StateText(int on) const {
  std::string text = on ? "On" : "Off";
  if (CControlState* state = Document ? Document->Owner : nullptr) state->GetTranslatedString(0, on ? 10 : 11, &text);
  return text;
}

void CLayerListPane::Fill(CPanorelView* view, CDocumentFile* document, int force) {
  if (!List.m_hWnd) return;
  List.DeleteAllItems();
  if (!document) {
    Clear();
    return;
  }
  CPaneWindow::Fill(view, document, force);
  AddRows();
}

void CLayerListPane::Clear() {
  CPaneWindow::Clear();
  if (List.m_hWnd) List.DeleteAllItems();
  UpdateButtons();
}

void CLayerListPane::AddRows() {
  const int count = Document->GetLayerCount();
  for (int i = 0; i < count; ++i) {
    std::string name;
    COLORREF colour = 0;
    if (!Document->GetLayer(i, &name, &colour)) continue;
    int on = 0;
    Document->GetLayerState(i, &on);
    const int row = List.InsertItem(List.GetItemCount(), name.c_str());
    if (row < 0) continue;
    List.SetItemText(row, 1, std::to_string(static_cast<int32_t>(colour)).c_str());
    List.SetItemText(row, 2, StateText(on).c_str());
  }
  UpdateButtons();
}

bool CLayerListPane::IsCommandEnabled(UINT) const { return List.m_hWnd && List.GetItemCount() > 0; }

void CLayerListPane::UpdateButtons() {
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (Buttons[i].m_hWnd) Buttons[i].EnableWindow(IsCommandEnabled(kButtons[i].id));
  }
}

void CLayerListPane::SwitchLayers(int state) {
  if (!View || !Document) return;
  const bool selection = List.GetSelectedCount() > 0;
  const int count = List.GetItemCount();
  for (int row = 0; row < count; ++row) {
    if (selection && !(List.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    std::string name = List.GetItemText(row, 0);
    if (name.size() > kNameChars) name.resize(kNameChars);
    const int layer = Document->FindLayer(name);
    if (layer < 0) continue;
    int on = 0;
    Document->GetLayerState(layer, &on);
    const int now = state < 0 ? !on : state;
    Document->SetLayerState(layer, now);
    List.SetItemText(row, 2, StateText(now).c_str());
  }
  View->RedrawAll();
}

void CLayerListPane::OnLayerCommand(UINT id) {
  if (!IsCommandEnabled(id)) return;
  switch (id) {
    case kLayersOn: SwitchLayers(1); break;
    case kLayersOff: SwitchLayers(0); break;
    case kToggleLayers: SwitchLayers(-1); break;
    case kRestoreLayers:
      if (!View || !Document) return;
      Document->RestoreLayers();
      List.DeleteAllItems();
      AddRows();
      View->RedrawAll();
      break;
    default: break;
  }
}

BOOL CLayerListPane::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id >= kLayersOn && id <= kRestoreLayers) {
    OnLayerCommand(id);
    return TRUE;
  }
  return CPaneWindow::OnCommand(wParam, lParam);
}

BOOL CLayerListPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->idFrom == kListId && header->code == NM_DBLCLK) {
    if (View && Document && List.GetSelectedCount() > 0) SwitchLayers(-1);
    if (result) *result = 0;
    return TRUE;
  }
  return CPaneWindow::OnNotify(wParam, lParam, result);
}

}  // namespace lumen::control
