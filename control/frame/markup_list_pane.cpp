// The markup list pane: its columns, the rows of every element of the active markup document, the
// rows kept current by handle, and the zoom to an element on a double click.
#include "control/frame/markup_list_pane.h"

#include <algorithm>
#include <cmath>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/frame/command_pictures.h"
#include "control/frame/pane_pictures.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "gdi/gdi.h"
#include "kernel/locale_info.h"
#include "kernel/unicode.h"
#include "oleauto/autodate.h"

namespace lumen::control {

namespace {

constexpr int kIconCount = 20;
constexpr int kMarkupReferenceWidth = 600;

// Shares of 22.
constexpr PaneColumnSpec kMarkupColumns[CMarkupListPane::kColumnCount] = {
    {59, "User", 2}, {60, "Type", 3}, {61, "Layer", 4}, {62, "Date", 2},
    {63, "Time", 2}, {64, "Text", 4}, {160, "Custom Data", 4},
};

// The first `characters` characters of a UTF-8 text, never a part of one, and "..." when there were
// more.
std::string ShortText(const std::string& text, size_t characters) {
  size_t at = 0;
  for (size_t n = 0; n < characters && at < text.size(); ++n) NextUtf8CodePoint(text, &at);
  return at >= text.size() ? text : text.substr(0, at) + "...";
}

// The kinds whose text the list shows: notes and texts, links, text measures and callouts.
bool ShowsText(int type, int subtype) {
  return type == 5 || type == 6 || (type == 4 && subtype >= 1 && subtype <= 3) || (type == 2 && subtype == 3);
}

// The picture of each icon of the element kinds, by the icon numbers the control state gives the
// kinds: freehand 2, rectangle 3, arrow 4, text 5, note 6, rounded rectangle 7, cloud 8, area 9,
// horizontal and vertical dimensions 10, ellipse 13, link 15, picture 16, symbol 17, stamp 18,
// dimension 19; the numbers no kind uses show a polyline.
const char* const kElementPictures[] = {
    "lumen-polyline", "lumen-polyline", "lumen-freehand", "lumen-rectangle-outline", "lumen-arrow-start",
    "lumen-text", "lumen-note", "lumen-rounded-rectangle-outline", "lumen-cloud-outline", "lumen-area-outline",
    "lumen-dimension-arrows", "lumen-polyline", "lumen-polyline", "lumen-ellipse-outline", "lumen-polyline",
    "insert-link", "image-x-generic", "lumen-symbols", "lumen-stamp", "lumen-dimension-arrows"};

// Element icon i on light grey, the list's transparent colour: the picture's pixels that are more
// than faintly drawn, laid on white.
static_assert(std::size(kElementPictures) == kIconCount);

void DrawElementIcon(HDC dc, int x, int i) {
  FillFramedRect(dc, x, 0, x + 16, 16, kLightGrey, kLightGrey);
  const QImage picture = PictureByName(kElementPictures[i]).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int py = 0; py < picture.height() && py < 16; ++py) {
    for (int px = 0; px < picture.width() && px < 16; ++px) {
      const QRgb c = picture.pixel(px, py);
      const int alpha = qAlpha(c);
      if (alpha < 96) continue;
      auto over_white = [alpha](int v) { return (v * alpha + 255 * (255 - alpha)) / 255; };
      SetPixelV(dc, x + px, py, RGB(over_white(qRed(c)), over_white(qGreen(c)), over_white(qBlue(c))));
    }
  }
}

}  // namespace

CControlState* CMarkupListPane::State() const { return Document ? Document->Owner : CPaneWindow::State; }

CMarkupFacade* CMarkupListPane::Facade() const {
  CControlState* state = State();
  return state ? state->Facade : nullptr;
}

int CMarkupListPane::OnCreate(LPCREATESTRUCT cs) {
  if (CPaneWindow::OnCreate(cs) == -1) return -1;
  if (List.m_hWnd) return 0;
  if (!List.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                   RECT{0, 0, 0, 0}, this, kListId)) {
    return -1;
  }
  Icons.Create(16, 16, ILC_COLOR24 | ILC_MASK, kIconCount, 10);
  AddPictureStrip(&Icons, kIconCount, 16, 16, kLightGrey, DrawElementIcon);
  List.SetImageList(&Icons, LVSIL_SMALL);
  return 0;
}

void CMarkupListPane::OnSize(UINT type, int cx, int cy) {
  CPaneWindow::OnSize(type, cx, cy);
  if (List.m_hWnd) List.MoveWindow(0, 0, cx, cy);
}

bool CMarkupListPane::MakeColumns() {
  List.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
  if (!List.SetColumnCount(kColumnCount)) return false;
  const RECT reference{0, 0, kMarkupReferenceWidth, kMarkupReferenceWidth};
  for (int i = 0; i < kColumnCount; ++i) {
    CSortListColumn column;
    column.title = kMarkupColumns[i].fallback;
    if (CControlState* state = State()) state->GetTranslatedString(0, kMarkupColumns[i].title, &column.title);
    column.widthNumerator = kMarkupColumns[i].share;
    column.widthDenominator = 22;
    column.sortType = kListSortText;
    column.subItem = i;
    if (!List.AddColumn(&column, &reference)) return false;
  }
  return true;
}

void CMarkupListPane::Fill(CPanorelView* view, CDocumentFile* document, int force) {
  if (!List.m_hWnd) return;
  if (!document) {
    Clear();
    return;
  }
  CPaneWindow::Fill(view, document, force);
  if (!ColumnsMade) ColumnsMade = MakeColumns();
  List.DeleteAllItems();
  AddRows();
  FitDateAndTime();
}

void CMarkupListPane::FitDateAndTime() {
  if (List.GetItemCount() == 0) return;
  // The date and the time show whole; a column never gets narrower than its share.
  for (int column : {kDateColumn, kTimeColumn}) {
    const int share = List.GetColumnWidth(column);
    List.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    if (List.GetColumnWidth(column) < share) List.SetColumnWidth(column, share);
  }
}

void CMarkupListPane::Clear() {
  if (List.m_hWnd && !ColumnsMade) ColumnsMade = MakeColumns();
  if (List.m_hWnd) List.DeleteAllItems();
  // The document may be on its way out: a later refresh must not reach it.
  CPaneWindow::Clear();
}

void CMarkupListPane::Refresh() {
  if (Document) Fill(View, Document, 0);
}

void CMarkupListPane::AddRows() {
  CMarkupFacade* facade = Facade();
  if (!facade) return;
  int16_t users = 0;
  if (FAILED(facade->GetUserCount(&users))) return;
  for (int16_t user = 0; user < users; ++user) {
    MarkupUserInfo info;
    facade->GetUserInfo(user, &info);
    int32_t count = 0;
    if (FAILED(facade->GetElementCount(user, &count))) continue;
    for (int32_t index = 0; index < count; ++index) AddElementRow(user, index, info.Name);
  }
}

void CMarkupListPane::AddElementRow(int16_t user, int32_t index, const std::string& user_name) {
  CMarkupFacade* facade = Facade();
  int32_t handle = 0;
  MarkupElementProperties properties;
  if (FAILED(facade->GetElementByIndex(user, index, &handle, &properties))) return;
  int32_t deleted = 0;
  facade->IsElementDeleted(handle, &deleted);
  if (deleted) return;
  int image = 0;
  std::string type_name;
  if (CControlState* state = State()) state->GetMarkupTypeText(properties.Type, properties.SubType, &image, &type_name);
  std::string date, time;
  ElementStamp(handle, &date, &time);

  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = List.GetItemCount();
  item.pszText = const_cast<char*>(user_name.c_str());
  item.iImage = image;
  item.lParam = handle;
  const int row = List.InsertItem(&item);
  if (row < 0) return;
  List.SetItemText(row, 1, type_name.c_str());
  List.SetItemText(row, 2, LayerName(properties.Layer).c_str());
  List.SetItemText(row, 3, date.c_str());
  List.SetItemText(row, 4, time.c_str());
  List.SetItemText(row, 5, ElementText(handle, properties.Type, properties.SubType, user, index).c_str());
  std::string custom;
  if (SUCCEEDED(facade->GetElementCustomData(handle, &custom)) && !custom.empty())
    List.SetItemText(row, 6, custom.c_str());
}

std::string CMarkupListPane::ElementText(int32_t handle, int type, int subtype, int16_t user, int32_t index) const {
  CMarkupFacade* facade = Facade();
  std::string text;
  if (ShowsText(type, subtype)) {
    if (FAILED(facade->GetElementText(handle, &text))) text.clear();
    text = ShortText(text, kShownTextCharacters);
  } else if (type == 7 && subtype == 2 && user >= 0) {
    // The stamp text, through the text command that names an element by user and index.
    if (FAILED(facade->ExecuteStringCommand("5;" + std::to_string(user) + ";" + std::to_string(index), &text)))
      text.clear();
  }
  int32_t has_link = 0;
  if (text.empty() && SUCCEEDED(facade->HasHyperlink(handle, &has_link)) && has_link) {
    if (FAILED(facade->GetElementHyperlink(handle, &text))) text.clear();
  }
  return text;
}

void CMarkupListPane::ElementStamp(int32_t handle, std::string* date, std::string* time) const {
  CMarkupFacade* facade = Facade();
  int32_t revision = 0;
  double stamp = 0.0;
  std::string name;
  facade->GetModifiedStamp(handle, &revision, &stamp, &name);
  if (name.empty()) facade->GetCreatedStamp(handle, &stamp, &name);
  SYSTEMTIME system{};
  if (!VariantTimeToSystemTime(stamp, &system)) return;
  char buffer[200] = {};
  if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &system, nullptr, buffer, sizeof buffer) > 0) *date = buffer;
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &system, nullptr, buffer, sizeof buffer) > 0)
    *time = buffer;
}

std::string CMarkupListPane::LayerName(int layer) const {
  std::string name;
  if (CControlState* state = State()) state->GetMarkupLayerName(layer, &name);
  return name;
}

int CMarkupListPane::FindElementRow(int32_t handle) const {
  if (!List.m_hWnd) return -1;
  const int count = List.GetItemCount();
  for (int row = 0; row < count; ++row) {
    if (static_cast<int32_t>(List.GetItemData(row)) == handle) return row;
  }
  return -1;
}

void CMarkupListPane::UpdateElement(int32_t handle) {
  const int row = FindElementRow(handle);
  CMarkupFacade* facade = Facade();
  if (row < 0 || !facade) return;
  MarkupElementProperties properties;
  if (FAILED(facade->GetElementProperties(handle, &properties))) return;
  // A text that became empty is shown empty: the row never keeps a text the element no longer has.
  List.SetItemText(row, 5, ElementText(handle, properties.Type, properties.SubType, -1, -1).c_str());
  std::string date, time;
  ElementStamp(handle, &date, &time);
  List.SetItemText(row, 3, date.c_str());
  List.SetItemText(row, 4, time.c_str());
  List.SetItemText(row, 2, LayerName(properties.Layer).c_str());
}

void CMarkupListPane::SelectElement(int32_t handle) {
  if (!List.m_hWnd) return;
  const int found = FindElementRow(handle);
  const int count = List.GetItemCount();
  for (int row = 0; row < count; ++row) List.SetItemState(row, row == found ? LVIS_SELECTED : 0, LVIS_SELECTED);
  if (found >= 0) List.EnsureVisible(found, FALSE);
}

// The view zooms to the element on its page; the element is selected there.
void CMarkupListPane::ZoomToSelectedElement() {
  const int row = List.GetNextItem(-1, LVNI_SELECTED);
  CMarkupFacade* facade = Facade();
  if (row < 0 || !View || !facade) return;
  const auto handle = static_cast<int32_t>(List.GetItemData(row));
  View->ZoomToMarkupElement(handle);
  facade->SelectElement(handle);
}

BOOL CMarkupListPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->idFrom == kListId && header->code == NM_DBLCLK) {
    ZoomToSelectedElement();
    if (result) *result = 0;
    return TRUE;
  }
  return CPaneWindow::OnNotify(wParam, lParam, result);
}

}  // namespace lumen::control
