#include "control/frame/status_stamps_page.h"

#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/markup/status_stamp.h"
#include "control/view/panorel_view.h"
#include "gdi/text.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

constexpr int kStatusStampsTexts = 85;
constexpr int kPictureSize = 48;
constexpr int kStampSize = 200;
constexpr COLORREF kTransparent = RGB(192, 192, 192);
// The selection tool and the view command that picks it.
constexpr int kSelectionTool = 10;
constexpr UINT kCommandSelectionTool = 32794;

struct StampRow {
  const char* text;
  int32_t code;
  COLORREF ink;
};
constexpr StampRow kStamps[] = {
    {"Approved", 1, RGB(0, 128, 0)}, {"Rejected", 2, RGB(200, 0, 0)},  {"Reviewed", 3, RGB(0, 0, 200)},
    {"Revised", 4, RGB(128, 0, 128)}, {"Draft", 5, RGB(96, 96, 96)},    {"Received", 6, RGB(0, 112, 160)},
    {"Custom Text", 4096, RGB(200, 100, 0)},
};

const ResourceTable kStampPageResources{
    .dialogs = {{CStatusStamps::IDD,
                 DialogTemplate("Status Stamps", 0, 0, 260, 200,
                                {LText("Standard Status Stamps", 203, 7, 7, 120, 8),
                                 Control("", CStatusStamps::IDC_STAMPS, WC_LISTVIEWA,
                                         LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 18,
                                         130, 175),
                                 GroupBox("Stamp Options", 202, 143, 7, 110, 120),
                                 AutoCheckBox("Include &User Name", CStatusStamps::IDC_USER, 150, 20, 98, 10),
                                 AutoCheckBox("Upper &Case", CStatusStamps::IDC_UPPER, 150, 34, 98, 10),
                                 AutoCheckBox("Include &Date", CStatusStamps::IDC_DATE, 150, 48, 98, 10),
                                 AutoCheckBox("Fill &Background", CStatusStamps::IDC_BACKGROUND, 150, 62, 98, 10),
                                 AutoCheckBox("Include &Time", CStatusStamps::IDC_TIME, 150, 76, 98, 10),
                                 LText("Custom Text:", 292, 150, 92, 98, 8),
                                 EditText(CStatusStamps::IDC_CUSTOM, 150, 104, 98, 12),
                                 PushButton("&Insert Stamp", CStatusStamps::IDC_INSERT, 143, 135, 110, 16)})}},
};
LUMEN_REGISTER_RESOURCES(kStampPageResources);

// A small picture of a stamp: its word in a frame of its ink, on the colour that the image list takes
// for transparent.
HBITMAP StampPicture(const StampRow& row) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateBitmap(kPictureSize, kPictureSize, 1, 32, nullptr);
  HGDIOBJ old_bitmap = SelectObject(dc, picture);
  const RECT all{0, 0, kPictureSize, kPictureSize};
  HBRUSH back = CreateSolidBrush(kTransparent);
  FillRect(dc, &all, back);
  DeleteObject(back);
  HPEN pen = CreatePen(PS_SOLID, 3, row.ink);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  RoundRect(dc, 3, 10, kPictureSize - 3, kPictureSize - 10, 8, 8);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  // The whole word, in the largest size up to 13 pixels that fits inside the frame.
  RECT inside{5, 10, kPictureSize - 5, kPictureSize - 10};
  const std::string word = row.text;
  HFONT font = nullptr;
  HGDIOBJ old_font = nullptr;
  for (int height = 13; height >= 6; --height) {
    if (font) {
      SelectObject(dc, old_font);
      DeleteObject(font);
    }
    font = CreateFontA(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Liberation Sans");
    old_font = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, word.c_str(), static_cast<int>(word.size()), &extent);
    if (extent.cx <= inside.right - inside.left) break;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, row.ink);
  DrawTextA(dc, word.c_str(), static_cast<int>(word.size()), &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old_font);
  DeleteObject(font);
  SelectObject(dc, old_bitmap);
  DeleteDC(dc);
  return picture;
}

}  // namespace

BEGIN_MESSAGE_MAP(CStatusStamps, CPropertyPage)
  ON_BN_CLICKED(CStatusStamps::IDC_INSERT, &CStatusStamps::OnInsertStamp)
  ON_NOTIFY(LVN_ITEMCHANGED, CStatusStamps::IDC_STAMPS, &CStatusStamps::OnSelectionChanged)
END_MESSAGE_MAP()

CStatusStamps::CStatusStamps() : CPropertyPage(IDD) {}

void CStatusStamps::SetContext(CControlState* state, CPanorelView* view) {
  state_ = state;
  view_ = view;
}

void CStatusStamps::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, IDC_DATE, m_bDate);
  DDX_Check(dx, IDC_TIME, m_bTime);
  DDX_Check(dx, IDC_UPPER, m_bUpper);
  DDX_Check(dx, IDC_USER, m_bUser);
  DDX_Check(dx, IDC_BACKGROUND, m_bBackground);
  DDX_Text(dx, IDC_CUSTOM, m_strCustom);
}

BOOL CStatusStamps::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const int controls[] = {203, 202, IDC_USER, IDC_UPPER, IDC_DATE, IDC_BACKGROUND, IDC_TIME, 292, IDC_INSERT};
  std::string text;
  for (int i = 0; i < 9; ++i)
    if (state_ && state_->GetTranslatedString(kStatusStampsTexts, i, &text)) ::SetDlgItemTextA(m_hWnd, controls[i], text.c_str());
  pictures_.Create(kPictureSize, kPictureSize, ILC_COLOR24 | ILC_MASK, 0, 0);
  for (const StampRow& row : kStamps) {
    HBITMAP picture = StampPicture(row);
    pictures_.Add(picture, kTransparent);
    DeleteObject(picture);
  }
  if (state_) {
    m_bDate = state_->StampDate, m_bTime = state_->StampTime, m_bUpper = state_->StampCase;
    m_bUser = state_->StampUser, m_bBackground = state_->StampBackground;
    m_strCustom = state_->StampCustom;
  }
  if (list_.SubclassDlgItem(IDC_STAMPS, this)) {
    list_.SetImageList(&pictures_, LVSIL_NORMAL);
    for (int i = 0; i < static_cast<int>(std::size(kStamps)); ++i) {
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_IMAGE;
      item.iItem = i;
      item.pszText = const_cast<char*>(kStamps[i].text);
      item.iImage = i;
      list_.InsertItem(&item);
    }
    list_.SetSelectionMark(0);
  }
  EnableCustomText();
  UpdateData(FALSE);
  return TRUE;
}

int CStatusStamps::StampFlags() const {
  return (m_bUser ? 1 : 0) | (m_bDate ? 2 : 0) | (m_bTime ? 4 : 0) | (m_bUpper ? 8 : 0) | (m_bBackground ? 16 : 0);
}

void CStatusStamps::EnableCustomText() {
  const int selected = list_.m_hWnd ? list_.GetNextItem(-1, LVNI_SELECTED) : -1;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CUSTOM), selected == kCustomRow);
}

void CStatusStamps::OnSelectionChanged(NMHDR*, LRESULT* result) {
  EnableCustomText();
  if (result) *result = 0;
}

void CStatusStamps::OnInsertStamp() {
  UpdateData(TRUE);
  const int row = list_.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || row >= static_cast<int>(std::size(kStamps)) || !state_ || !state_->Facade) return;
  CStatusStamp stamp;
  HENHMETAFILE metafile = nullptr;
  if (FAILED(stamp.Build(&metafile, state_->UserName, kStamps[row].code, StampFlags(), m_strCustom)) || !metafile) return;
  CRect client;
  if (view_ && view_->m_hWnd) view_->GetClientRect(&client);
  const int left = client.Width() / 2 + client.left - kStampSize / 2;
  const int top = client.Height() / 2 + client.top - kStampSize / 2;
  int32_t handle = 0;
  if (SUCCEEDED(state_->Facade->AddStampElement(left, top, kStampSize, metafile, stamp.GetText(), &handle))) {
    if (view_ && view_->m_hWnd) {
      if (state_->MarkupTool != kSelectionTool) view_->SendMessage(WM_COMMAND, kCommandSelectionTool, 0);
      view_->RedrawAll();
    }
  }
  DeleteEnhMetaFile(metafile);
}

void CStatusStamps::OnOK() {
  UpdateData(TRUE);
  if (state_) {
    state_->StampDate = m_bDate, state_->StampTime = m_bTime, state_->StampCase = m_bUpper;
    state_->StampUser = m_bUser, state_->StampBackground = m_bBackground;
    state_->StampCustom = m_strCustom;
  }
  CPropertyPage::OnOK();
}

void RunStatusStampsSheet(CControlState* state, CPanorelView* view, const std::string& caption) {
  CStatusStamps page;
  page.SetContext(state, view);
  CPropertySheet sheet(caption.c_str(), view);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&page);
  sheet.DoModal();
}

}  // namespace lumen::control
