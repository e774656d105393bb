/*
 * Runs the page on which a document's pens are edited, and the sheet that shows it. OnInitDialog
 * fills the list and boxes from the document; style, width and colour then wait in the page's
 * fields until OnChange writes them to the selected pens, while the check box acts at once. The
 * list keeps no pen data of its own: its rows are redrawn from the document. While loading_ is
 * set, the page itself is moving values between fields and controls, and width notifications are
 * ignored. The document, view and state pointers are borrowed and may be null.
 */
#include "control/output/pen_table_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/dialog_texts.h"
#include "control/core/file_routines.h"
#include "control/view/panorel_view.h"
#include "ui/common_dialogs.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;
using T = CVectorPenTablePropPage;

// The translation section for this page's own texts; the message boxes and the sheet's titles take
// theirs from section 0.
constexpr int kPenTableTexts = 23;
// Short lists: the drop-down needs no scroll bar of its own.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_TABSTOP;
// The literal's own closing NUL follows the written one, which gives the double NUL that ends a
// dialog filter.
constexpr char kFilter[] = "Pen Table Files (*.KPT)\0*.KPT\0";
// Indexed by pen style, so the order must stay that of PS_SOLID (0) to PS_DASHDOTDOT (4).
constexpr const char* kStyleNames[] = {"Solid", "Dash", "Dot", "Dash-Dot", "Dash-Dot-Dot"};

// The plain numbers are the ids of labels and group boxes. They appear again in OnInitDialog's
// translation list and in EnableControls, so a changed id must be changed there too.
const ResourceTable kPenTablePageResources{
    .dialogs = {{T::IDD,
                 DialogTemplate(
                     "Pen Table", 0, 0, 330, 204,
                     {Control("List1", T::IDC_PENS, WC_LISTVIEWA, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                              7, 7, 180, 190),
                      AutoCheckBox("Use &Pen Table", T::IDC_USE, 195, 7, 120, 10),
                      GroupBox("Pen Settings", 203, 195, 22, 128, 64),
                      LText("&Width:", 202, 202, 35, 36, 8), EditText(T::IDC_WIDTH, 240, 33, 76, 12),
                      LText("St&yle:", 292, 202, 51, 36, 8), ComboBox(T::IDC_STYLE, 240, 49, 76, 90, kDropList | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS),
                      LText("&Color:", 293, 202, 68, 36, 8), PushButton("", T::IDC_COLOUR, 240, 65, 76, 14),
                      GroupBox("Settings", 231, 195, 90, 128, 48),
                      LText("&Units:", 232, 202, 103, 36, 8), ComboBox(T::IDC_UNITS, 240, 101, 76, 50, kDropList),
                      LText("&Scale:", 1456, 202, 120, 36, 8), ComboBox(T::IDC_SCALE, 240, 118, 76, 50, kDropList),
                      PushButton("&Change", T::IDC_CHANGE, 195, 146, 62, 14),
                      PushButton("&Default", T::IDC_DEFAULT, 261, 146, 62, 14),
                      PushButton("&Load", T::IDC_LOAD, 195, 164, 62, 14),
                      PushButton("&Save", T::IDC_SAVE, 261, 164, 62, 14)},
                     kPropertyPageStyle)}},
};
LUMEN_REGISTER_RESOURCES(kPenTablePageResources);

}  // namespace

// The style, colour, units and scale controls have no handler here: their values are picked up
// when a button or OK is pressed.
BEGIN_MESSAGE_MAP(CVectorPenTablePropPage, CPropertyPage)
  ON_BN_CLICKED(CVectorPenTablePropPage::IDC_USE, &CVectorPenTablePropPage::OnUsePenTable)
  ON_EN_CHANGE(CVectorPenTablePropPage::IDC_WIDTH, &CVectorPenTablePropPage::OnWidthChange)
  ON_BN_CLICKED(CVectorPenTablePropPage::IDC_CHANGE, &CVectorPenTablePropPage::OnChange)
  ON_BN_CLICKED(CVectorPenTablePropPage::IDC_DEFAULT, &CVectorPenTablePropPage::OnDefault)
  ON_BN_CLICKED(CVectorPenTablePropPage::IDC_LOAD, &CVectorPenTablePropPage::OnLoad)
  ON_BN_CLICKED(CVectorPenTablePropPage::IDC_SAVE, &CVectorPenTablePropPage::OnSave)
  ON_NOTIFY(NM_CLICK, CVectorPenTablePropPage::IDC_PENS, &CVectorPenTablePropPage::OnListClick)
END_MESSAGE_MAP()

CVectorPenTablePropPage::CVectorPenTablePropPage() : CPropertyPage(IDD) {}

std::string CVectorPenTablePropPage::Translated(int section, int number, const char* fallback) const {
  std::string text;
  return State && State->GetTranslatedString(section, number, &text) ? text : fallback;
}

// Runs in both directions. The controls are attached first because the colour exchange further
// down works on the picker. Width is not exchanged, only its text; OnWidthChange keeps the number
// in step.
void CVectorPenTablePropPage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_PENS, list_);
  DDX_Control(dx, IDC_STYLE, styles_);
  DDX_Control(dx, IDC_COLOUR, picker_);
  DDX_Check(dx, IDC_USE, UsePenTable);
  DDX_CBIndex(dx, IDC_SCALE, ScaleIndex);
  DDX_CBIndex(dx, IDC_UNITS, UnitsIndex);
  DDX_CBIndex(dx, IDC_STYLE, StyleIndex);
  DDX_Text(dx, IDC_WIDTH, WidthText);
  // The picker's automatic colour stands for the pen's default colour, -1.
  COLORREF picked = Colour == COLORREF(-1) ? kColourPickerDefault : Colour;
  DDX_ColourPicker(dx, IDC_COLOUR, picked);
  if (dx->m_bSaveAndValidate) Colour = picked == kColourPickerDefault ? COLORREF(-1) : picked;
}

BOOL CVectorPenTablePropPage::OnInitDialog() {
  loading_ = true;
  // The base call runs the first data exchange, which attaches list_, styles_ and picker_ to their
  // windows; the lines below depend on that.
  CPropertyPage::OnInitDialog();
  TranslateDialogTexts(State, m_hWnd, kPenTableTexts, {388, 203, 202, 292, 293, 231, 232, 1456, 381, 382, 459, 460});
  picker_.SetDefaultText(Translated(kPenTableTexts, 20, "Default").c_str());
  Colour = COLORREF(-1);
  list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  list_.InsertColumn(0, Translated(kPenTableTexts, 21, "Pen").c_str(), LVCFMT_LEFT, 50);
  list_.InsertColumn(1, Translated(kPenTableTexts, 22, "Width").c_str(), LVCFMT_LEFT, 50);
  list_.InsertColumn(2, Translated(kPenTableTexts, 23, "Style").c_str(), LVCFMT_LEFT, 60);
  list_.InsertColumn(3, Translated(kPenTableTexts, 24, "Color").c_str(), LVCFMT_LEFT, 65);
  DefaultText = Translated(kPenTableTexts, 31, "Default");
  PenCount = Document ? Document->GetPenCount() : 0;
  // Adds the rows with a provisional number; RepaintList later fills all four columns from the
  // document.
  for (int i = 0; i < std::min(PenCount, kMaxPens); ++i) list_.InsertItem(i, std::to_string(i + 1).c_str());
  // Item n stands for style n - 1, so item 0 is the default style, -1. The strings are never
  // shown, because CLineStyleCombo draws each entry from its index.
  for (const char* entry : {"-1", "0", "1", "2", "3", "4"}) styles_.AddString(entry);
  StyleIndex = 0;
  CComboBox units, scale;
  units.m_hWnd = ::GetDlgItem(m_hWnd, IDC_UNITS);
  scale.m_hWnd = ::GetDlgItem(m_hWnd, IDC_SCALE);
  units.AddString(Translated(kPenTableTexts, 25, "Millimetres").c_str());
  units.AddString(Translated(kPenTableTexts, 26, "Inches").c_str());
  scale.AddString(Translated(kPenTableTexts, 27, "Not scaled").c_str());
  scale.AddString(Translated(kPenTableTexts, 28, "Scaled").c_str());
  // These two objects only borrowed the windows, so the handles are cleared before their
  // destructors run.
  units.m_hWnd = scale.m_hWnd = nullptr;
  // The list order is the reverse of the stored flag: item 0, millimetres, is PenTableUnit 1 and
  // item 1, inches, is PenTableUnit 0. StoreUnitsAndScale applies the same mapping backwards.
  UnitsIndex = Document && Document->PenTableUnit == 0 ? 1 : 0;
  ScaleIndex = Document && Document->PenTableScaled ? 1 : 0;
  WidthText = "-1";
  Width = -1.0;
  UsePenTable = Document ? Document->PenTableEnabled : 0;
  // Comes after the boxes are filled, since an index can be selected only once its entry exists.
  UpdateData(FALSE);
  RepaintList();
  EnableControls(UsePenTable != 0);
  loading_ = false;
  return TRUE;
}

// Puts the fields back into the controls each time the page is shown, with loading_ set so that
// the rewritten width text does not count as typing.
BOOL CVectorPenTablePropPage::OnSetActive() {
  if (!CPropertyPage::OnSetActive()) return FALSE;
  loading_ = true;
  UpdateData(FALSE);
  loading_ = false;
  return TRUE;
}

// The check box and the pen list are left out: the box must stay usable to turn the table on
// again, and the pens can still be looked at while it is off.
void CVectorPenTablePropPage::EnableControls(bool on) {
  for (int id : {203, 202, 292, 293, 231, 232, 1456, IDC_UNITS, IDC_SCALE, IDC_STYLE, IDC_COLOUR, IDC_WIDTH, IDC_CHANGE,
                 IDC_DEFAULT, IDC_LOAD, IDC_SAVE})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), on);
}

// A row the document has no pen for gives four empty strings. A style outside 0 to 4 and a colour
// of -1 show as DefaultText; style 2 shows as "Dot".
std::array<std::string, 4> CVectorPenTablePropPage::RowTexts(int row) {
  std::array<std::string, 4> texts;
  int number = 0, style = -1;
  double width = -1;
  COLORREF colour = COLORREF(-1);
  if (!Document || !Document->GetPenInfo(row, &number, &style, &width, &colour)) return texts;
  texts[0] = std::to_string(number);
  texts[1] = State ? State->FormatNumber(width, 2) : std::to_string(width);
  texts[2] = style < 0 || style > 4 ? DefaultText : kStyleNames[style];
  if (colour == COLORREF(-1)) {
    texts[3] = DefaultText;
  } else {
    char hex[16];
    // A COLORREF holds red in its lowest byte, so the parts are taken out one by one: RGB(255,
    // 128, 0) gives "#FF8000".
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    texts[3] = hex;
  }
  return texts;
}

// The list is owner-drawn, so Windows sends the draw message to its parent and it is handed back
// here. The page does the drawing because it has the document.
BOOL CVectorPenTablePropPage::CPenList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (message != WM_DRAWITEM || !item || item->CtlType != ODT_LISTVIEW || !page_)
    return CListCtrl::OnChildNotify(message, wParam, lParam, result);
  page_->DrawPenRow(*item);
  if (result) *result = TRUE;
  return TRUE;
}

// A pen's row: its number and width as text, its style as a line of that style and its colour as a
// swatch framed in black; the default style and colour are named.
void CVectorPenTablePropPage::DrawPenRow(const DRAWITEMSTRUCT& item) {
  const int row = static_cast<int>(item.itemID);
  int number = 0, style = -1;
  double width = -1;
  COLORREF colour = COLORREF(-1);
  if (!Document || !Document->GetPenInfo(row, &number, &style, &width, &colour)) return;
  const std::array<std::string, 4> texts = RowTexts(row);
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(dc, &item.rcItem, back);
  DeleteObject(back);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  CRect cell;
  // The lambda overwrites the shared `cell`, so code after a call must fetch its own rectangle, as
  // the style and colour columns do.
  auto text = [&](int column) {
    if (list_.GetSubItemRect(row, column, LVIR_BOUNDS, cell))
      TextOutA(dc, cell.left + 4, cell.top, texts[size_t(column)].c_str(), static_cast<int>(texts[size_t(column)].size()));
  };
  text(0);
  text(1);
  const bool default_style = style < 0 || style > 4;
  if (default_style) {
    text(2);
  } else if (list_.GetSubItemRect(row, 2, LVIR_BOUNDS, cell)) {
    cell.DeflateRect(2, 1);
    // DrawItem takes a combo index, hence style + 1. Both flags are false, so the line stands on
    // the window colour even in a selected row, with the highlight left around the shrunken cell.
    CLineStyleCombo::DrawItem(dc, style + 1, cell, false, false);
  }
  if (colour == COLORREF(-1)) {
    text(3);
    return;
  }
  if (!list_.GetSubItemRect(row, 3, LVIR_BOUNDS, cell)) return;
  cell.DeflateRect(4, 2);
  HBRUSH fill = CreateSolidBrush(colour), frame = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &cell, fill);
  FrameRect(dc, &cell, frame);
  DeleteObject(fill);
  DeleteObject(frame);
}

// Updates texts in place instead of rebuilding the rows, so the user's selection survives.
void CVectorPenTablePropPage::RepaintList() {
  if (!list_.m_hWnd) return;
  for (int row = 0; row < std::min(PenCount, kMaxPens); ++row) {
    const std::array<std::string, 4> texts = RowTexts(row);
    for (int column = 0; column < 4; ++column) list_.SetItemText(row, column, texts[size_t(column)].c_str());
  }
}

// Clears all flags first, so rows chosen earlier do not linger. The item count is part of the
// bound because the list may hold fewer rows than the document has pens.
void CVectorPenTablePropPage::ReadSelection() {
  Selected.fill(0);
  if (!list_.m_hWnd) return;
  for (int row = 0; row < std::min({PenCount, kMaxPens, list_.GetItemCount()}); ++row)
    Selected[size_t(row)] = (list_.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void CVectorPenTablePropPage::Redraw() {
  if (View && View->m_hWnd) View->RedrawAll();
}

// Writes the flag to the document without waiting for OK; SaveVectorDocument reads the same flag
// when it exports.
void CVectorPenTablePropPage::OnUsePenTable() {
  UsePenTable = ::IsDlgButtonChecked(m_hWnd, IDC_USE) == BST_CHECKED;
  if (Document) Document->PenTableEnabled = UsePenTable;
  EnableControls(UsePenTable != 0);
  Redraw();
}

// The one place where typed text becomes Width. The loading_ test matters because writing the edit
// box from code also raises EN_CHANGE.
void CVectorPenTablePropPage::OnWidthChange() {
  if (loading_ || !State) return;
  char text[128] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_WIDTH, text, sizeof text);
  WidthText = text;
  // Text that is no number, such as "abc", counts as -1, the value the page starts with.
  if (!State->ParseNumber(WidthText, &Width, 1)) Width = -1.0;
}

// Reads the two boxes directly, so it does not depend on an earlier UpdateData. The choice goes to
// the document and is copied to the state as well.
void CVectorPenTablePropPage::StoreUnitsAndScale() {
  UnitsIndex = int(::SendDlgItemMessageA(m_hWnd, IDC_UNITS, CB_GETCURSEL, 0, 0));
  ScaleIndex = int(::SendDlgItemMessageA(m_hWnd, IDC_SCALE, CB_GETCURSEL, 0, 0));
  if (!Document) return;
  Document->PenTableUnit = UnitsIndex == 0 ? 1 : 0;
  Document->PenTableScaled = ScaleIndex != 0 ? 1 : 0;
  if (State) {
    State->PenTableMM = Document->PenTableUnit;
    State->PenTableScaled = Document->PenTableScaled;
  }
}

void CVectorPenTablePropPage::OnChange() {
  loading_ = true;
  // Fetches StyleIndex and Colour from the controls; Width is already current from OnWidthChange.
  UpdateData(TRUE);
  loading_ = false;
  StoreUnitsAndScale();
  ReadSelection();
  // Each selected pen gets the same style, width and colour, all three together. Item 3 in the
  // style box is stored as style 2. With no row selected, only units and scale have changed.
  if (Document)
    for (int row = 0; row < std::min(PenCount, kMaxPens); ++row)
      if (Selected[size_t(row)]) Document->SetPenInfo(row, StyleIndex - 1, Width, Colour);
  RepaintList();
  Redraw();
}

// Restores the whole table whatever is selected, and leaves the values in the edit boxes as they
// are.
void CVectorPenTablePropPage::OnDefault() {
  if (Document) Document->RestorePenTable();
  RepaintList();
  Redraw();
}

std::string CVectorPenTablePropPage::AskFile(bool save) {
  std::string proposed;
  if (Document) {
    proposed = GetFileNamePart(Document->Path.c_str());
    const size_t dot = proposed.find_last_of('.');
    // The dot is kept and the rest replaced: "plan.v2.dwg" proposes "plan.v2.kpt", and "plan"
    // proposes "plan.kpt".
    proposed = (dot == std::string::npos ? proposed + "." : proposed.substr(0, dot + 1)) + "kpt";
  }
  std::vector<char> path(MAX_PATH, '\0');
  // Copies at most MAX_PATH - 1 characters into a zeroed buffer, so a long name is cut but still
  // ends in a NUL.
  std::strncpy(path.data(), proposed.c_str(), MAX_PATH - 1);
  const std::string title = Translated(kPenTableTexts, save ? 30 : 29, save ? "Save Pen Table" : "Load Pen Table");
  const std::string folder = State ? State->PenTablePath : std::string();
  // The structure holds bare pointers, so path, title and folder are locals that live until the
  // dialog returns.
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path.data();
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
  // A save may go to a new file: only the open dialog insists that the file exists.
  if (save) {
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    return GetSaveFileNameA(&ofn) ? std::string(path.data()) : std::string();
  }
  ofn.Flags |= OFN_FILEMUSTEXIST;
  return GetOpenFileNameA(&ofn) ? std::string(path.data()) : std::string();
}

void CVectorPenTablePropPage::OnLoad() {
  const std::string file = AskFile(false);
  if (file.empty() || !Document) return;
  loading_ = true;
  UpdateData(TRUE);
  loading_ = false;
  // Units and scale reach the document before the file is read, and stay there even if loading
  // fails.
  StoreUnitsAndScale();
  if (!Document->LoadPenTable(file)) {
    ::MessageBoxA(m_hWnd, Translated(0, 96, "The pen table could not be loaded.").c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The path is remembered only after a successful load; OnSave does likewise.
  if (State) State->PenTablePath = file;
  RepaintList();
  Redraw();
}

// Saves the table the document holds: style, width and colour still waiting in the boxes are not
// in it until Change is pressed.
void CVectorPenTablePropPage::OnSave() {
  const std::string file = AskFile(true);
  if (file.empty() || !Document) return;
  if (!Document->SavePenTable(file)) {
    ::MessageBoxA(m_hWnd, Translated(0, 97, "The pen table could not be saved.").c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (State) State->PenTablePath = file;
}

void CVectorPenTablePropPage::OnListClick(NMHDR*, LRESULT* result) {
  ReadSelection();
  RepaintList();
  // Zero lets the list carry on with its normal handling of the click.
  if (result) *result = 0;
}

void CVectorPenTablePropPage::OnOK() {
  // Without a window there are no controls to read. OK stores units and scale, but leaves the pens
  // alone: pen edits take effect through Change.
  if (m_hWnd) {
    loading_ = true;
    UpdateData(TRUE);
    loading_ = false;
    StoreUnitsAndScale();
  }
  CPropertyPage::OnOK();
}

// The pointers are set before DoModal because OnInitDialog already reads them. The page is
// declared before the sheet and so outlives it. As the handlers write straight to the document,
// Cancel does not take back what they changed.
void RunPenTableSheet(CControlState* state, CDocumentFile* document, CPanorelView* view) {
  auto text = [state](int number, const char* fallback) {
    std::string t;
    return state && state->GetTranslatedString(0, number, &t) ? t : std::string(fallback);
  };
  CVectorPenTablePropPage page;
  page.Document = document;
  page.View = view;
  page.State = state;
  page.m_strCaption = text(53, "Pen Table");
  CPropertySheet sheet(text(52, "Pen Table").c_str(), view);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&page);
  sheet.DoModal();
}

}  // namespace lumen::control
