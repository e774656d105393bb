/*
 * Holds no pending edits: buttons and double clicks write visibility straight to the facade, and
 * the owner-drawn list asks the facade again whenever a row is painted. Refresh ties the two
 * together by repainting the view and invalidating the list. The values found at opening are kept
 * in the control state's layer records, from which OnCancel restores them. State has to be set
 * before the dialog runs, because OnInitDialog fills the rows from it.
 */
#include "control/frame/markup_layer_dlg.h"

#include <algorithm>
#include <string>

#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "gdi/text.h"
#include "kernel/system_colors.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

constexpr int kMarkupLayerTexts = 12;
// A COLORREF is laid out as 0x00BBGGRR, so this is blue 128 with no red or green: a dark blue.
constexpr COLORREF kSelectedBack = 0x800000;

const ResourceTable kLayerDialogResources{
    .dialogs = {{CMarkupLayerDlg::IDD,
                 DialogTemplate("Markup Layer Control", 0, 0, 260, 190,
                                {Control("", CMarkupLayerDlg::IDC_LAYERS, WC_LISTVIEWA,
                                         LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                                         7, 7, 190, 176),
                                 PushButton("O&n", CMarkupLayerDlg::IDC_ON, 203, 7, 50, 14),
                                 PushButton("O&ff", CMarkupLayerDlg::IDC_OFF, 203, 25, 50, 14),
                                 PushButton("&Toggle", CMarkupLayerDlg::IDC_TOGGLE, 203, 43, 50, 14),
                                 DefPushButton("&Ok", IDOK, 203, 151, 50, 14),
                                 PushButton("&Cancel", IDCANCEL, 203, 169, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kLayerDialogResources);

void DrawTextAt(HDC dc, int x, int y, const std::string& text) {
  TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

BEGIN_MESSAGE_MAP(CMarkupLayerDlg, CDialog)
  ON_BN_CLICKED(CMarkupLayerDlg::IDC_ON, &CMarkupLayerDlg::OnOn)
  ON_BN_CLICKED(CMarkupLayerDlg::IDC_OFF, &CMarkupLayerDlg::OnOff)
  ON_BN_CLICKED(CMarkupLayerDlg::IDC_TOGGLE, &CMarkupLayerDlg::OnToggle)
  ON_NOTIFY(NM_DBLCLK, CMarkupLayerDlg::IDC_LAYERS, &CMarkupLayerDlg::OnDoubleClick)
  ON_MESSAGE(WM_DRAWITEM, &CMarkupLayerDlg::OnDrawItem)
END_MESSAGE_MAP()

CMarkupLayerDlg::CMarkupLayerDlg(CWnd* parent) : CDialog(IDD, parent) {}

// Bounds every index into LayerInfo by both the stated count and the records present: a count of 8
// with 5 records gives 5, a negative count 0. Without a State it is 0, so loops over the layers do
// not run and need no null test of their own.
int CMarkupLayerDlg::LayerCount() const {
  if (!State) return 0;
  return std::clamp(State->MarkupLayerCount, 0, static_cast<int>(State->LayerInfo.size()));
}

// The value starts at 0, so a layer reads as hidden when there is no facade.
bool CMarkupLayerDlg::Visible(int layer) const {
  int32_t visible = 0;
  if (State && State->Facade) State->Facade->GetLayerVisible(static_cast<int16_t>(layer), &visible);
  return visible != 0;
}

void CMarkupLayerDlg::SetVisible(int layer, bool visible) {
  if (State && State->Facade) State->Facade->SetLayerVisible(static_cast<int16_t>(layer), visible ? 1 : 0);
}

BOOL CMarkupLayerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::string text;
  if (State && State->GetTranslatedString(kMarkupLayerTexts, 0, &text)) ::SetWindowTextA(m_hWnd, text.c_str());
  // The order matters: button i takes text i + 1 of the section, from 1 for On to 5 for Cancel.
  // Text 0 is the window title.
  const int buttons[] = {IDC_ON, IDC_OFF, IDC_TOGGLE, IDOK, IDCANCEL};
  for (int i = 0; i < 5; ++i)
    if (State && State->GetTranslatedString(kMarkupLayerTexts, i + 1, &text)) ::SetDlgItemTextA(m_hWnd, buttons[i], text.c_str());
  if (!list_.SubclassDlgItem(IDC_LAYERS, this)) return TRUE;
  list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  const char* headings[] = {"Layer", "Color", "State"};
  const int widths[] = {200, 100, 60};
  for (int c = 0; c < 3; ++c) {
    // The English heading goes in first because the result of the lookup is not tested.
    std::string heading = headings[c];
    if (State) State->GetTranslatedString(kMarkupLayerTexts, 10 + c, &heading);
    list_.InsertColumn(c, heading.c_str(), LVCFMT_LEFT, widths[c]);
  }
  for (int i = 0; i < LayerCount(); ++i) {
    CMarkupLayerInfo& record = State->LayerInfo[static_cast<size_t>(i)];
    // Recorded before the user can change anything. Row i is inserted for layer i, so the other
    // methods use a row's index directly as its layer number.
    record.SavedVisible = Visible(i) ? 1 : 0;
    list_.InsertItem(i, record.Name.c_str());
  }
  return TRUE;
}

void CMarkupLayerDlg::SetSelected(int visible) {
  POSITION at = list_.GetFirstSelectedItemPosition();
  while (at) SetVisible(list_.GetNextSelectedItem(at), visible != 0);
  Refresh();
}

void CMarkupLayerDlg::OnToggle() {
  POSITION at = list_.GetFirstSelectedItemPosition();
  while (at) {
    const int layer = list_.GetNextSelectedItem(at);
    // Each layer flips by its own state, so with one selected layer on and another off, the two
    // swap.
    SetVisible(layer, !Visible(layer));
  }
  Refresh();
}

void CMarkupLayerDlg::OnDoubleClick(NMHDR*, LRESULT* result) {
  // Takes just the first selected row, whereas OnToggle walks the whole selection.
  POSITION at = list_.GetFirstSelectedItemPosition();
  if (at) {
    const int layer = list_.GetNextSelectedItem(at);
    SetVisible(layer, !Visible(layer));
    Refresh();
  }
  if (result) *result = 0;
}

void CMarkupLayerDlg::Refresh() {
  if (View && View->m_hWnd) View->RedrawAll();
  if (list_.m_hWnd) list_.Invalidate();
}

// Nothing is left to store here, since each change reached the facade when it was made.
void CMarkupLayerDlg::OnOK() { EndDialog(IDOK); }

void CMarkupLayerDlg::OnCancel() {
  for (int i = 0; i < LayerCount(); ++i) SetVisible(i, State->LayerInfo[static_cast<size_t>(i)].SavedVisible != 0);
  if (View && View->m_hWnd) View->RedrawAll();
  EndDialog(IDCANCEL);
}

LRESULT CMarkupLayerDlg::OnDrawItem(WPARAM id, LPARAM item) {
  auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(item);
  // The list view has LVS_OWNERDRAWFIXED, so its rows are painted through this message; FALSE
  // leaves other controls' items undrawn by this handler.
  if (static_cast<int>(id) != IDC_LAYERS || !draw || draw->CtlType != ODT_LISTVIEW) return FALSE;
  DrawRow(*draw);
  return TRUE;
}

// A row: the name, the layer's colour framed in black, and the word for what the facade shows.
void CMarkupLayerDlg::DrawRow(const DRAWITEMSTRUCT& item) {
  const int count = LayerCount();
  const int layer = static_cast<int>(item.itemID);
  if (layer < 0 || layer >= count) return;
  // Painting also updates the records: with each row drawn, the flags of all layers are cleared
  // and then set to 1 for the rows selected now.
  for (int i = 0; i < count; ++i) State->LayerInfo[static_cast<size_t>(i)].DialogFlag = 0;
  POSITION at = list_.GetFirstSelectedItemPosition();
  while (at) {
    const int selected = list_.GetNextSelectedItem(at);
    if (selected >= 0 && selected < count) State->LayerInfo[static_cast<size_t>(selected)].DialogFlag = 1;
  }
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  HBRUSH back = CreateSolidBrush(selected ? kSelectedBack : GetSysColor(COLOR_WINDOW));
  FillRect(dc, &item.rcItem, back);
  // The brushes are made anew for each row, so each must be deleted after use or GDI handles would
  // pile up with repainting.
  DeleteObject(back);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
  const CMarkupLayerInfo& record = State->LayerInfo[static_cast<size_t>(layer)];
  DrawTextAt(dc, item.rcItem.left + 5, item.rcItem.top, record.Name);
  CRect swatch;
  if (list_.GetSubItemRect(layer, 1, LVIR_BOUNDS, swatch)) {
    // Leaves 5 pixels at the sides and 2 above and below, so the row's background, including the
    // selection colour, shows around the swatch.
    swatch.DeflateRect(5, 2);
    HBRUSH colour = CreateSolidBrush(record.Color);
    FillRect(dc, &swatch, colour);
    DeleteObject(colour);
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &swatch, frame);
    DeleteObject(frame);
  }
  CRect state;
  if (list_.GetSubItemRect(layer, 2, LVIR_BOUNDS, state)) {
    // Read from the facade and not from SavedVisible, which still holds the state at opening.
    const bool visible = Visible(layer);
    std::string word = visible ? "On" : "Off";
    State->GetTranslatedString(0, visible ? 10 : 11, &word);
    DrawTextAt(dc, state.left + 5, item.rcItem.top, word);
  }
}

}  // namespace lumen::control
