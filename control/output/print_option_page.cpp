/*
 * Runs the main page of the print dialog, where each choice shows at once in a live preview. Most
 * handlers write the choice to State, let UpdateControls remove combinations that do not go
 * together, recompute the layout and place the preview again. LoadMembers carries State into the
 * members and controls, and OnOK brings the typed fields back. The loading_ flag silences the edit
 * handlers while the page itself fills the controls. The page also owns the preview window and
 * renews the DC of the printer chosen here.
 */
#include "control/output/print_option_page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/dialog_texts.h"
#include "control/output/print_preview_wnd.h"
#include "control/output/print_printer_choice.h"
#include "control/view/panorel_view.h"
#include "print/printer_setup_dialog.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;
using P = CPrintOptionPage;

constexpr int kPrintOptionTexts = 18;
constexpr int kMaxPosters = CControlState::kMostPosterSheets;

// The order of the radio buttons is part of the settings: DDX_Radio numbers a group from its
// WS_GROUP button, so the range buttons give Portion 0 to 3 and the scale buttons ScaleType 0 to
// 2. Moving a button changes what a stored number means.
const ResourceTable kPrintPageResources{
    .dialogs = {{P::IDD,
                 DialogTemplate(
                     "Print", 0, 0, 330, 204,
                     {GroupBox("Printer", 231, 7, 4, 165, 28), LText("", P::IDC_PRINTER_NAME, 14, 17, 130, 8),
                      PushButton("...", P::IDC_PRINTER_SETUP, 150, 14, 16, 13),
                      GroupBox("Print range", 203, 7, 35, 165, 64),
                      AutoRadioButton("&All Pages", P::IDC_ALL_PAGES, 14, 46, 150, 10, WS_GROUP | WS_TABSTOP),
                      AutoRadioButton("&Pages:", P::IDC_PAGES, 14, 59, 45, 10),
                      EditText(P::IDC_PAGE_LIST, 62, 57, 100, 12),
                      AutoRadioButton("&Whole of current Page / Image", P::IDC_CURRENT_PAGE, 14, 72, 150, 10),
                      AutoRadioButton("&Displayed Portion", P::IDC_DISPLAYED, 14, 85, 150, 10),
                      GroupBox("Scale", 202, 7, 101, 165, 54),
                      AutoRadioButton("Scaled to fit &the paper", P::IDC_FIT, 14, 112, 150, 10, WS_GROUP | WS_TABSTOP),
                      AutoRadioButton("Scaled &from:", P::IDC_SCALED_FROM, 14, 126, 60, 10),
                      AutoRadioButton("Pan / &Scale in preview", P::IDC_PAN_SCALE, 14, 140, 150, 10),
                      // After the group's last button: the label starts a group of its own.
                      EditText(P::IDC_SCALE_FROM, 76, 124, 32, 12), LText("to:", P::IDC_TO_LABEL, 112, 126, 12, 8),
                      EditText(P::IDC_SCALE_TO, 126, 124, 32, 12),
                      AutoCheckBox("C&entre the printout", P::IDC_CENTRE, 7, 159, 90, 10, WS_GROUP | WS_TABSTOP),
                      AutoCheckBox("Print &Monochrome", P::IDC_MONOCHROME, 100, 159, 72, 10),
                      AutoCheckBox("P&oster:", P::IDC_POSTER, 7, 173, 40, 10),
                      EditText(P::IDC_POSTERS_ACROSS, 48, 172, 20, 12), LText("x", 293, 71, 174, 6, 8),
                      EditText(P::IDC_POSTERS_DOWN, 79, 172, 20, 12),
                      AutoCheckBox("&Rotate", P::IDC_ROTATE, 110, 173, 60, 10),
                      LText("No. of copies:", 232, 7, 189, 52, 8), EditText(P::IDC_COPIES, 62, 187, 30, 12),
                      GroupBox("Print preview:", P::IDC_PREVIEW_GROUP, 178, 4, 145, 196),
                      LText("", P::IDC_PREVIEW_FRAME, 184, 15, 133, 180)},
                     kPropertyPageStyle)}},
};
LUMEN_REGISTER_RESOURCES(kPrintPageResources);

}  // namespace

// The page list and the number of copies have no change handler, as they do not alter the preview;
// OnOK reads them.
BEGIN_MESSAGE_MAP(CPrintOptionPage, CPropertyPage)
  ON_BN_CLICKED(CPrintOptionPage::IDC_ALL_PAGES, &CPrintOptionPage::OnAllPages)
  ON_BN_CLICKED(CPrintOptionPage::IDC_PAGES, &CPrintOptionPage::OnPages)
  ON_BN_CLICKED(CPrintOptionPage::IDC_CURRENT_PAGE, &CPrintOptionPage::OnCurrentPage)
  ON_BN_CLICKED(CPrintOptionPage::IDC_DISPLAYED, &CPrintOptionPage::OnDisplayed)
  ON_BN_CLICKED(CPrintOptionPage::IDC_FIT, &CPrintOptionPage::OnFit)
  ON_BN_CLICKED(CPrintOptionPage::IDC_SCALED_FROM, &CPrintOptionPage::OnScaledFrom)
  ON_BN_CLICKED(CPrintOptionPage::IDC_PAN_SCALE, &CPrintOptionPage::OnPanScale)
  ON_BN_CLICKED(CPrintOptionPage::IDC_CENTRE, &CPrintOptionPage::OnCentre)
  ON_BN_CLICKED(CPrintOptionPage::IDC_POSTER, &CPrintOptionPage::OnPoster)
  ON_BN_CLICKED(CPrintOptionPage::IDC_MONOCHROME, &CPrintOptionPage::OnMonochrome)
  ON_BN_CLICKED(CPrintOptionPage::IDC_ROTATE, &CPrintOptionPage::OnRotate)
  ON_BN_CLICKED(CPrintOptionPage::IDC_PRINTER_SETUP, &CPrintOptionPage::OnPrinterSetup)
  ON_EN_CHANGE(CPrintOptionPage::IDC_SCALE_FROM, &CPrintOptionPage::OnScaleFromChanged)
  ON_EN_CHANGE(CPrintOptionPage::IDC_SCALE_TO, &CPrintOptionPage::OnScaleToChanged)
  ON_EN_CHANGE(CPrintOptionPage::IDC_POSTERS_ACROSS, &CPrintOptionPage::OnPostersChanged)
  ON_EN_CHANGE(CPrintOptionPage::IDC_POSTERS_DOWN, &CPrintOptionPage::OnPostersChanged)
END_MESSAGE_MAP()

CPrintOptionPage::CPrintOptionPage() : CPropertyPage(IDD) {}
// The window goes first: if it outlived the object, its messages would reach freed memory.
CPrintOptionPage::~CPrintOptionPage() {
  if (preview_ && preview_->m_hWnd) preview_->DestroyWindow();
}

// Runs in both directions, to the controls for UpdateData(FALSE) and from them for
// UpdateData(TRUE). Each range check directly follows the exchange of its own field, so that a
// refusal points at that field.
void CPrintOptionPage::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_CENTRE, Centre);
  DDX_Check(dx, IDC_POSTER, Poster);
  DDX_Text(dx, IDC_PRINTER_NAME, PrinterName);
  DDX_Check(dx, IDC_MONOCHROME, Monochrome);
  DDX_Text(dx, IDC_PAGE_LIST, PageList);
  DDX_Text(dx, IDC_COPIES, Copies);
  DDX_Text(dx, IDC_SCALE_FROM, ScaleFrom);
  DDX_Text(dx, IDC_SCALE_TO, ScaleTo);
  DDX_Check(dx, IDC_ROTATE, Rotate);
  DDX_Text(dx, IDC_POSTERS_ACROSS, PostersAcross);
  DDV_MinMaxInt(dx, PostersAcross, 1, kMaxPosters);
  DDX_Text(dx, IDC_POSTERS_DOWN, PostersDown);
  DDV_MinMaxInt(dx, PostersDown, 1, kMaxPosters);
  DDX_Radio(dx, IDC_ALL_PAGES, Portion);
  DDX_Radio(dx, IDC_FIT, ScaleType);
}

BOOL CPrintOptionPage::OnInitDialog() {
  // Filling the edits sends EN_CHANGE, and without this flag the handlers would write half-loaded
  // values back into State.
  loading_ = true;
  CPropertyPage::OnInitDialog();
  TranslateDialogTexts(State, m_hWnd, kPrintOptionTexts,
                       {203, 503, 504, 505, 506, 202, 511, 512, 513, 292, 293, 518, 528, 707, 213, 231, 232, 1456});
  if (State && Document) {
    int count = -1;
    Document->GetCurrentLayoutPageCount(&count);
    // A count of -1 is not known yet: such a document is not taken for a one-page one.
    if (count != -1 && count <= 1) {
      // With a single page, all pages and a page list mean nothing, so either becomes the current
      // page; the displayed portion is kept.
      if (State->Portion < 2) State->Portion = 2;
      for (int id : {IDC_ALL_PAGES, IDC_PAGES, IDC_PAGE_LIST}) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    } else if (Document->DocType == 0 || Document->DocType == 6) {
      // For these two document types the page opens on all pages, whatever State held before.
      State->Portion = 0;
    } else if (State->Portion < 2) {
      // The remaining types do not open on a range of pages, but a stored displayed portion
      // survives.
      State->Portion = 2;
    }
  }
  if (State) {
    // A printer has to be settled before the metrics are read, and the metrics before the layout
    // and the preview's shape.
    EnsureDialogPrinter(*State);
    PrinterName = State->PrinterDeviceName;
    ::SetDlgItemTextA(m_hWnd, IDC_PRINTER_NAME, PrinterName.c_str());
  }
  ReadPrinterMetrics();

  // The preview is created with an empty rectangle; PlacePreview gives it its size once the paper
  // is known.
  RECT frame{};
  preview_ = std::make_unique<CPreviewWnd>();
  preview_->Create(this, frame, IDC_PREVIEW);
  preview_->State = State;
  preview_->Document = Document;
  // The callback holds a bare pointer to this page, which is sound because the page owns the
  // preview and destroys its window.
  preview_->OnPan = [this] { OnPreviewPan(); };
  preview_->SetPanScaleMode(false);

  Layout();
  PlacePreview();
  // Comes before LoadMembers because it may correct Poster and ScaleType in State, and the members
  // should take the corrected values.
  UpdateControls();
  LoadMembers();
  loading_ = false;
  return TRUE;
}

void CPrintOptionPage::LoadMembers() {
  if (!State) return;
  Centre = State->Center;
  Poster = State->Poster;
  Monochrome = State->PrintMono;
  PageList = State->PagesToPrint;
  Copies = State->Copies;
  ScaleFrom = State->ScaleFrom;
  ScaleTo = State->ScaleTo;
  PostersAcross = State->HPosters;
  PostersDown = State->VPosters;
  Portion = State->Portion;
  ScaleType = State->ScaleType;
  // Only a rotation of exactly 90 shows as checked.
  Rotate = Document && Document->Rotation == 90;
  if (preview_) preview_->SetPanScaleMode(ScaleType == 2);
  Layout();
  // The earlier value is put back instead of false, since OnInitDialog calls this while its own
  // loading is still going on.
  const bool was_loading = loading_;
  loading_ = true;
  UpdateData(FALSE);
  loading_ = was_loading;
  UpdateControls();
  Refresh();
}

void CPrintOptionPage::ReadPrinterMetrics() {
  if (State && State->PrintDialogDC) State->ReadPrinterMetrics(State->PrintDialogDC);
}

// The view's client size feeds the layout of the displayed portion; without a view window it is 0
// x 0.
void CPrintOptionPage::Layout() {
  if (!State || !Document) return;
  RECT client{};
  if (View && View->m_hWnd) View->GetClientRect(&client);
  State->CalculatePrintLayout(Document->PrintLayoutValues(client.right - client.left, client.bottom - client.top));
}

void CPrintOptionPage::Refresh() {
  PlacePreview();
}

// Brings State and controls into agreement. Posters and hand placement work on one page only, as
// the job lays out every page anew for portions 0 and 1, so choosing either of those clears both
// settings and disables their buttons.
void CPrintOptionPage::UpdateControls() {
  if (!State || !m_hWnd) return;
  auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); };
  const bool whole_pages = State->Portion == 0 || State->Portion == 1;
  if (whole_pages) {
    Poster = State->Poster = 0;
    ::CheckDlgButton(m_hWnd, IDC_POSTER, BST_UNCHECKED);
    if (State->ScaleType == 2) {
      ScaleType = State->ScaleType = 0;
      ::CheckRadioButton(m_hWnd, IDC_FIT, IDC_PAN_SCALE, IDC_FIT);
      if (preview_) preview_->SetPanScaleMode(false);
    }
  }
  enable(IDC_PAN_SCALE, !whole_pages);
  enable(IDC_POSTER, !whole_pages);
  // The page list of a one-page document stays disabled.
  if (::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_PAGES))) enable(IDC_PAGE_LIST, State->Portion == 1);
  for (int id : {IDC_SCALE_FROM, IDC_SCALE_TO, IDC_TO_LABEL}) enable(id, State->ScaleType == 1);
  for (int id : {IDC_POSTERS_ACROSS, IDC_POSTERS_DOWN}) enable(id, State->Poster != 0);
}

// Shapes the preview like the paper and centres it in the frame. In a frame of 260 x 360, paper of
// 2100 x 2970 gives a height of 360, a width of 254 and a shift of 3 to the right; the same paper
// turned sideways gives 260 x 183, moved down by 88.
void CPrintOptionPage::PlacePreview() {
  if (!preview_ || !preview_->m_hWnd || !State) return;
  // The frame control's rectangle comes in screen coordinates and is mapped to the page's own,
  // which MoveWindow needs for a child window.
  RECT frame{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_PREVIEW_FRAME), &frame);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
  ::InflateRect(&frame, -2, -2);
  // The full sheet is the printable area plus the unprintable border, counted once for each side.
  // A poster then multiplies it by the number of sheets.
  double paper_w = 2.0 * State->PrinterOffsetX + State->PrintPageWidth;
  double paper_h = 2.0 * State->PrinterOffsetY + State->PrintPageHeight;
  if (State->Poster) {
    paper_w *= std::max(1, State->HPosters);
    paper_h *= std::max(1, State->VPosters);
  }
  const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
  int x = frame.left, y = frame.top, w = frame_w, h = frame_h;
  if (paper_w > 0 && paper_h > 0) {
    if (paper_h >= paper_w) {
      w = int(frame_h * paper_w / paper_h);
      x += (frame_w - w) / 2;
    } else {
      h = int(frame_w * paper_h / paper_w);
      y += (frame_h - h) / 2;
    }
  }
  // Rounding can bring a side of very long paper down to 0, so each side is kept at one pixel or
  // more.
  preview_->MoveWindow(x, y, std::max(1, w), std::max(1, h));
  preview_->ShowWindow(SW_SHOW);
  preview_->Invalidate(FALSE);
}

// Panning by hand ends centring. The layout is left alone here, since computing it again would
// discard the position just chosen.
void CPrintOptionPage::OnPreviewPan() {
  if (!State || !State->Center) return;
  State->Center = Centre = 0;
  ::CheckDlgButton(m_hWnd, IDC_CENTRE, BST_UNCHECKED);
}

void CPrintOptionPage::OnPortion(int portion) {
  if (!State) return;
  Portion = State->Portion = portion;
  // Must come before Layout: switching from a poster to all pages first clears Poster, and the
  // layout then sees single sheets.
  UpdateControls();
  Layout();
  Refresh();
}

void CPrintOptionPage::OnScaleType(int type) {
  if (!State) return;
  ScaleType = State->ScaleType = type;
  if (preview_) preview_->SetPanScaleMode(type == 2);
  UpdateControls();
  // Pan and scale start from the layout shown: it is not computed again.
  if (type != 2) Layout();
  Refresh();
}

void CPrintOptionPage::OnCentre() {
  if (!State) return;
  Centre = State->Center = ::IsDlgButtonChecked(m_hWnd, IDC_CENTRE) == BST_CHECKED;
  Layout();
  Refresh();
}

void CPrintOptionPage::OnPoster() {
  if (!State) return;
  Poster = State->Poster = ::IsDlgButtonChecked(m_hWnd, IDC_POSTER) == BST_CHECKED;
  // Enables or disables the two sheet counts along with the check box.
  UpdateControls();
  Layout();
  Refresh();
}

// Colour has no effect on the placement, so only the preview is refreshed.
void CPrintOptionPage::OnMonochrome() {
  if (!State) return;
  Monochrome = State->PrintMono = ::IsDlgButtonChecked(m_hWnd, IDC_MONOCHROME) == BST_CHECKED;
  Refresh();
}

void CPrintOptionPage::OnRotate() {
  Rotate = ::IsDlgButtonChecked(m_hWnd, IDC_ROTATE) == BST_CHECKED;
  // The rotation belongs to the document and not to State, so it is set even when State is
  // missing.
  if (Document) Document->Rotation = Rotate ? 90 : 0;
  Layout();
  Refresh();
}

bool CPrintOptionPage::ReadNumber(int id, double* value) const {
  char text[64] = {};
  ::GetDlgItemTextA(m_hWnd, id, text, sizeof text);
  char* end = nullptr;
  // Reads a leading number and ignores what follows, so 1.5x gives 1.5. Empty text, abc or inf
  // returns false and leaves *value as it was.
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// While the field is empty or holds no number, the last good scale stays in force and the preview
// does not move.
void CPrintOptionPage::OnScaleFromChanged() {
  if (loading_ || !State || !ReadNumber(IDC_SCALE_FROM, &ScaleFrom)) return;
  State->ScaleFrom = ScaleFrom;
  Layout();
  Refresh();
}

void CPrintOptionPage::OnScaleToChanged() {
  if (loading_ || !State || !ReadNumber(IDC_SCALE_TO, &ScaleTo)) return;
  State->ScaleTo = ScaleTo;
  Layout();
  Refresh();
}

void CPrintOptionPage::OnPostersChanged() {
  if (loading_ || !State) return;
  // Starting from the current counts means that a field without a number keeps its old value.
  double across = State->HPosters, down = State->VPosters;
  ReadNumber(IDC_POSTERS_ACROSS, &across);
  ReadNumber(IDC_POSTERS_DOWN, &down);
  // Counts outside 1 to 99 are refused by the page's validation; the job never sees them.
  State->HPosters = int(std::clamp(across, 1.0, double(kMaxPosters)));
  // The limit is applied while the value is still a double, because converting a huge one such as
  // 1e12 to int would be undefined. A count of 2.7 becomes 2.
  State->VPosters = int(std::clamp(down, 1.0, double(kMaxPosters)));
  Layout();
  Refresh();
}

void CPrintOptionPage::OnPrinterSetup() {
  if (!State) return;
  std::string name = State->PrinterDeviceName;
  // Taken while the old DC still exists; the dialog then edits this copy and the copied name.
  DEVMODEA mode = DialogPrinterMode(*State);
  if (State->PrintDialogDC) DeleteDC(State->PrintDialogDC);
  // Cleared at once, so code that runs while the dialog is open finds no DC instead of a deleted
  // handle.
  State->PrintDialogDC = nullptr;
  const bool confirmed = lumen::print::RunPrinterSetupDialog(m_hWnd, &name, &mode);
  // Runs after a cancel too, because the old DC is gone and a new one is needed for the same
  // printer. If the named printer cannot be opened, EnsureDialogPrinter is called as the fallback.
  if (!ChooseDialogPrinter(*State, name, confirmed ? &mode : nullptr)) EnsureDialogPrinter(*State);
  ReadPrinterMetrics();
  PrinterName = State->PrinterDeviceName;
  ::SetDlgItemTextA(m_hWnd, IDC_PRINTER_NAME, PrinterName.c_str());
  Layout();
  PlacePreview();
  LoadMembers();
}

// The settings may have changed while another page was in front, so the check box, the layout and
// the preview are brought up to date with State.
BOOL CPrintOptionPage::OnSetActive() {
  if (!CPropertyPage::OnSetActive()) return FALSE;
  if (State) {
    Centre = State->Center;
    ::CheckDlgButton(m_hWnd, IDC_CENTRE, Centre ? BST_CHECKED : BST_UNCHECKED);
  }
  Layout();
  PlacePreview();
  return TRUE;
}

// Most choices are already in State through their handlers; the copies and the page list arrive
// only here. The counts are limited again, so State gets at least one copy and poster counts
// within range whatever the fields held.
void CPrintOptionPage::OnOK() {
  if (!State) return;
  if (m_hWnd) {
    loading_ = true;
    UpdateData(TRUE);
    loading_ = false;
  }
  State->Copies = std::max(1, Copies);
  State->PrintMono = Monochrome;
  State->PagesToPrint = PageList;
  State->HPosters = std::clamp(PostersAcross, 1, kMaxPosters);
  State->VPosters = std::clamp(PostersDown, 1, kMaxPosters);
}

}  // namespace lumen::control
