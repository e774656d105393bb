/*
 * Edits the section planes of a document in a property sheet with one page per plane, and saves
 * them to or loads them from a text file. A page keeps its plane in members: the controls are
 * exchanged with the slider and check values, the slider values are converted to positions, and
 * PassToDocument hands the plane on and redraws the view. Changes thus take effect while the sheet
 * is open. The sheet adds Reset, Load and Save buttons that work on all pages through SetPlane and
 * GetPlane. ShowSectionSheet builds the pages from the document's planes, runs the sheet and owns
 * the pages meanwhile.
 */
#include "control/view/cross_section_sheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <strings.h>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "kernel/file_replace.h"
#include "kernel/files.h"
#include "ui/common_dialogs.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

constexpr char kDefaultExtension[] = "kvc";
// Pairs of a shown text and a pattern, separated by "|" and ended by "||".
constexpr char kFileFilter[] = "Panorel Cross-Section Data Files (*.kvc)|*.kvc|All Files (*.*)|*.*||";
// The longest line the reader takes at once; a longer one is read on as the next line.
constexpr int kLineBytes = 200;
// The sliders run from 0 to 99 with a tick every 10 steps, so a position taken from a slider is at
// most 0.99.
constexpr int kSliderSteps = 99, kTickStep = 10;
// Text numbers in the sheet's section of the translations; the three buttons use 2, 3 and 4.
constexpr int kPlaneTitleText = 1, kCaptionText = 0, kFirstButtonText = 2;

// The axis letters have the ID -1 because no code addresses them. The other IDs are shared with
// the data exchange and the message map. WS_CHILD lets the sheet embed the page.
const ResourceTable kCrossSectionResources{
    .dialogs = {
        {CKvSectionClipPage::IDD,
         DialogTemplate(
             "Plane", 0, 0, 220, 120,
             {LText("0", CKvSectionClipPage::IDC_LABEL_LOW, 10, 7, 20, 8),
              RText("100%", CKvSectionClipPage::IDC_LABEL_HIGH, 130, 7, 30, 8),
              LText("X", -1, 2, 20, 8, 8),
              Control("", CKvSectionClipPage::IDC_SLIDER_X, TRACKBAR_CLASSA, TBS_AUTOTICKS | WS_TABSTOP, 10, 18, 150,
                      16),
              AutoCheckBox("Invert", CKvSectionClipPage::IDC_INVERT_X, 166, 20, 50, 10),
              LText("Y", -1, 2, 42, 8, 8),
              Control("", CKvSectionClipPage::IDC_SLIDER_Y, TRACKBAR_CLASSA, TBS_AUTOTICKS | WS_TABSTOP, 10, 40, 150,
                      16),
              AutoCheckBox("Invert", CKvSectionClipPage::IDC_INVERT_Y, 166, 42, 50, 10),
              LText("Z", -1, 2, 64, 8, 8),
              Control("", CKvSectionClipPage::IDC_SLIDER_Z, TRACKBAR_CLASSA, TBS_AUTOTICKS | WS_TABSTOP, 10, 62, 150,
                      16),
              AutoCheckBox("Invert", CKvSectionClipPage::IDC_INVERT_Z, 166, 64, 50, 10),
              AutoCheckBox("Enable &Clipping", CKvSectionClipPage::IDC_ENABLE, 10, 88, 90, 10),
              AutoCheckBox("&Show Plane", CKvSectionClipPage::IDC_SHOW, 110, 88, 90, 10)},
             WS_CHILD | WS_CAPTION | DS_SETFONT)},
    }};
LUMEN_REGISTER_RESOURCES(kCrossSectionResources);

// The fraction is cut off, not rounded: 0.255 gives 25.
int SliderOf(double position) { return static_cast<int>(position * 100); }

// The file name with the text after its last "." replaced by the extension, or ".kvc" added.
std::string WithSectionExtension(const std::string& name) {
  // A dot before the last slash belongs to a directory, so "/a.b/plan" becomes "/a.b/plan.kvc",
  // while "/a.b/plan.dgn" becomes "/a.b/plan.kvc" by replacement.
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "." + kDefaultExtension;
  return name.substr(0, dot + 1) + kDefaultExtension;
}

// One line holds three positions with four decimals and five flags, separated by tabs. A plane at
// X 0.25 that is enabled and shown gives 0.2500, 0.0000, 0.0000, 0, 0, 0, 1, 1. The order must
// match the sscanf in ReadCrossSectionFile.
std::string FormatPlaneLine(const CrossSectionPlane& p) {
  char line[256];
  std::snprintf(line, sizeof line, "%2.4f\t%2.4f\t%2.4f\t%d\t%d\t%d\t%d\t%d\r\n", p.PositionX, p.PositionY,
                p.PositionZ, p.InvertX, p.InvertY, p.InvertZ, p.Enable, p.Show);
  return line;
}

// Lets a unique_ptr own the FILE, so each early return of the reader closes it.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

// The whole text is built in memory first, and Commit is reached only after all of it has been
// written. A false return means that one of the three file steps failed.
bool WriteCrossSectionFile(const std::string& path, const std::vector<CrossSectionPlane>& planes) {
  std::string text = std::string(kCrossSectionHeader) + "\r\n";
  text += "Planes : " + std::to_string(planes.size()) + "\r\n";
  for (const CrossSectionPlane& plane : planes) text += FormatPlaneLine(plane);
  FileReplacement file;
  if (!file.Begin(path)) return false;
  if (!WriteAllToDescriptor(file.fd(), text.data(), text.size())) return false;
  return file.Commit();
}

// Stores at most `keep` planes. False means the file could not be opened or its first two lines
// are not as expected, and `planes` is then empty. A true return can also leave it empty, when the
// count is zero, negative or not a number.
bool ReadCrossSectionFile(const std::string& path, size_t keep, std::vector<CrossSectionPlane>* planes) {
  planes->clear();
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  char line[kLineBytes];
  // The header may stand anywhere in the first line, so text around it does no harm.
  if (!std::fgets(line, sizeof line, file.get()) || !std::strstr(line, kCrossSectionHeader)) return false;
  if (!std::fgets(line, sizeof line, file.get())) return false;
  // The colon and blanks are separators too: "Planes : 6" splits into "Planes" and "6", and so
  // does "Planes:6".
  const char* separators = "\t: \r\n";
  char* rest = nullptr;
  const char* word = strtok_r(line, separators, &rest);
  if (!word || strcasecmp(word, "Planes") != 0) return false;
  const char* number = strtok_r(nullptr, separators, &rest);
  const long count = number ? std::strtol(number, nullptr, 10) : 0;
  bool ended = false;
  for (long i = 0; i < count; ++i) {
    // Past the end of the file only the planes kept still need their zeros.
    if (ended && static_cast<size_t>(i) >= keep) break;
    // The values start at zero for each plane, so fields that sscanf cannot read stay zero: a line
    // with just two numbers gives X and Y, and Z and the flags are 0.
    float x = 0, y = 0, z = 0;
    int flags[5] = {};
    if (!ended && std::fgets(line, sizeof line, file.get())) {
      std::sscanf(line, "%f\t%f\t%f\t%d\t%d\t%d\t%d\t%d", &x, &y, &z, &flags[0], &flags[1], &flags[2], &flags[3],
                  &flags[4]);
    } else {
      // From here on no more lines are read. With a count of 6, four lines in the file and a
      // `keep` of 6, the last two planes are all zero.
      ended = true;
    }
    // Lines beyond `keep` are read but dropped, so the caller never gets more planes than it has
    // pages.
    if (static_cast<size_t>(i) < keep)
      planes->push_back({x, y, z, flags[0], flags[1], flags[2], flags[3], flags[4]});
  }
  return true;
}

// --- One plane's page ---

IMPLEMENT_DYNCREATE(CKvSectionClipPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CKvSectionClipPage, CPropertyPage)
  ON_BN_CLICKED(CKvSectionClipPage::IDC_ENABLE, &CKvSectionClipPage::OnClicked)
  ON_BN_CLICKED(CKvSectionClipPage::IDC_SHOW, &CKvSectionClipPage::OnClicked)
  ON_BN_CLICKED(CKvSectionClipPage::IDC_INVERT_X, &CKvSectionClipPage::OnClicked)
  ON_BN_CLICKED(CKvSectionClipPage::IDC_INVERT_Y, &CKvSectionClipPage::OnClicked)
  ON_BN_CLICKED(CKvSectionClipPage::IDC_INVERT_Z, &CKvSectionClipPage::OnClicked)
  ON_NOTIFY(NM_RELEASEDCAPTURE, CKvSectionClipPage::IDC_SLIDER_X, &CKvSectionClipPage::OnSliderReleased)
  ON_NOTIFY(NM_RELEASEDCAPTURE, CKvSectionClipPage::IDC_SLIDER_Y, &CKvSectionClipPage::OnSliderReleased)
  ON_NOTIFY(NM_RELEASEDCAPTURE, CKvSectionClipPage::IDC_SLIDER_Z, &CKvSectionClipPage::OnSliderReleased)
END_MESSAGE_MAP()

CKvSectionClipPage::CKvSectionClipPage() : CPropertyPage(IDD) {}

// Initialised is set here already, because a page whose window has not been created yet must still
// pass its plane on when the sheet resets or loads. The slider values are derived now so that the
// first data exchange shows them.
CKvSectionClipPage::CKvSectionClipPage(int index, const CrossSectionPlane& plane, CDocumentFile* document,
                                       CPanorelView* view)
    : CPropertyPage(IDD), PlaneIndex(index), Document(document), View(view) {
  PositionX = plane.PositionX, PositionY = plane.PositionY, PositionZ = plane.PositionZ;
  InvertX = plane.InvertX, InvertY = plane.InvertY, InvertZ = plane.InvertZ;
  Enable = plane.Enable, Show = plane.Show;
  StoreSliderPositions();
  Initialised = true;
}

// Only sliders and check boxes are exchanged. The positions are not, so reading the controls has
// to be followed by TakeSliderPositions, and new positions need StoreSliderPositions before they
// are shown.
void CKvSectionClipPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Slider(dx, IDC_SLIDER_X, SliderX);
  DDX_Slider(dx, IDC_SLIDER_Y, SliderY);
  DDX_Slider(dx, IDC_SLIDER_Z, SliderZ);
  DDX_Check(dx, IDC_ENABLE, Enable);
  DDX_Check(dx, IDC_INVERT_X, InvertX);
  DDX_Check(dx, IDC_INVERT_Y, InvertY);
  DDX_Check(dx, IDC_INVERT_Z, InvertZ);
  DDX_Check(dx, IDC_SHOW, Show);
}

BOOL CKvSectionClipPage::OnInitDialog() {
  if (View && View->State) {
    // The place in this array is the text number: 0 to 2 for the invert boxes, 3 for enable and 4
    // for show.
    const int controls[] = {IDC_INVERT_X, IDC_INVERT_Y, IDC_INVERT_Z, IDC_ENABLE, IDC_SHOW};
    for (int i = 0; i < 5; ++i) {
      std::string text;
      if (View->State->GetTranslatedString(kTextSection, i, &text)) ::SetDlgItemTextA(m_hWnd, controls[i], text.c_str());
    }
  }
  Initialised = true;
  // The ranges are set before the base class call at the end, which, as in MFC, moves the member
  // values into the controls.
  for (int id : {IDC_SLIDER_X, IDC_SLIDER_Y, IDC_SLIDER_Z}) {
    SendDlgItemMessage(id, TBM_SETRANGE, TRUE, MAKELPARAM(0, kSliderSteps));
    SendDlgItemMessage(id, TBM_SETTICFREQ, kTickStep, 0);
  }
  return CPropertyPage::OnInitDialog();
}

void CKvSectionClipPage::StoreSliderPositions() {
  SliderX = SliderOf(PositionX);
  SliderY = SliderOf(PositionY);
  SliderZ = SliderOf(PositionZ);
}

// The inverse of StoreSliderPositions: slider 25 becomes 0.25. Positions given with finer digits,
// such as 0.2549 from a file, keep them until the sliders are next taken.
void CKvSectionClipPage::TakeSliderPositions() {
  PositionX = SliderX / 100.0;
  PositionY = SliderY / 100.0;
  PositionZ = SliderZ / 100.0;
}

// Moving a slider off zero turns clipping on. It never turns it off: with all sliders back at
// zero, Enable keeps its value. It looks at the slider members, so they must have been read from
// the controls before.
void CKvSectionClipPage::EnableWhenMoved() {
  if (SliderX > 0 || SliderY > 0 || SliderZ > 0) Enable = 1;
}

// The one way from a page to the document. The plane is set before the redraw so that the view
// draws the new state.
void CKvSectionClipPage::PassToDocument() {
  if (!Initialised || !Document) return;
  Document->SetClipPlane(PlaneIndex, InvertX, InvertY, InvertZ, PositionX, PositionY, PositionZ, Enable, Show);
  if (View) View->RedrawAll();
}

void CKvSectionClipPage::Apply() {
  // A page that has not been shown has no controls to read; its members are then used as they are.
  if (m_hWnd) UpdateData(TRUE);
  TakeSliderPositions();
  PassToDocument();
}

void CKvSectionClipPage::Reset() {
  SetPlane(CrossSectionPlane{});
}

// Used by Reset and Load. The members are filled first, then the controls if the page has a
// window, and the document last. A page without a window shows the new values when it is created.
void CKvSectionClipPage::SetPlane(const CrossSectionPlane& plane) {
  PositionX = plane.PositionX, PositionY = plane.PositionY, PositionZ = plane.PositionZ;
  InvertX = plane.InvertX, InvertY = plane.InvertY, InvertZ = plane.InvertZ;
  Enable = plane.Enable, Show = plane.Show;
  StoreSliderPositions();
  if (m_hWnd) UpdateData(FALSE);
  PassToDocument();
}

CrossSectionPlane CKvSectionClipPage::GetPlane() const {
  return {PositionX, PositionY, PositionZ, InvertX, InvertY, InvertZ, Enable, Show};
}

// A click does not go through EnableWhenMoved, so the user can switch clipping off while the
// sliders are away from zero.
void CKvSectionClipPage::OnClicked() { Apply(); }

void CKvSectionClipPage::OnSliderReleased(NMHDR*, LRESULT* result) {
  UpdateData(TRUE);
  TakeSliderPositions();
  EnableWhenMoved();
  PassToDocument();
  if (result) *result = 0;
}

// Runs while a slider is being moved, so the view follows the drag; OnSliderReleased passes the
// final position.
void CKvSectionClipPage::OnHScroll(UINT, UINT, CScrollBar*) {
  UpdateData(TRUE);
  EnableWhenMoved();
  // The enable box must show the new value before Apply, which reads all controls again and would
  // otherwise set Enable back to the unchecked box.
  UpdateData(FALSE);
  Apply();
  UpdateData(FALSE);
}

// --- The sheet ---

BEGIN_MESSAGE_MAP(CKvSectionClipSheet, CPropertySheet)
  ON_COMMAND(CKvSectionClipSheet::kCmdReset, &CKvSectionClipSheet::OnResetPlanes)
  ON_COMMAND(CKvSectionClipSheet::kCmdLoad, &CKvSectionClipSheet::OnLoad)
  ON_COMMAND(CKvSectionClipSheet::kCmdSave, &CKvSectionClipSheet::OnSave)
  ON_COMMAND(IDHELP, &CKvSectionClipSheet::OnHelp)
END_MESSAGE_MAP()

CKvSectionClipSheet::CKvSectionClipSheet(const char* caption, CWnd* parent, UINT select_page)
    : CPropertySheet(caption, parent, select_page) {}

CKvSectionClipSheet::CKvSectionClipSheet(UINT caption_id, CWnd* parent, UINT select_page)
    : CPropertySheet(caption_id, parent, select_page) {}

BOOL CKvSectionClipSheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  HWND ok = ::GetDlgItem(m_hWnd, IDOK), cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  // The new buttons take their size, row and spacing from OK and Cancel, so without these two the
  // sheet stays as it is.
  if (!ok || !cancel) return TRUE;
  CRect ok_rect, cancel_rect;
  ::GetWindowRect(ok, &ok_rect);
  ::GetWindowRect(cancel, &cancel_rect);
  // Window rectangles are in screen coordinates, but the buttons are created and moved in the
  // sheet's client coordinates.
  ScreenToClient(&ok_rect);
  ScreenToClient(&cancel_rect);
  // The distance between the left edges of OK and Cancel includes the gap. With OK at 100, Cancel
  // at 181 and the page area starting at 7, the new buttons stand at 7, 88 and 169.
  const int step = cancel_rect.left - ok_rect.left;
  const CControlState* state = nullptr;
  // The sheet has no state of its own and borrows that of the first page's view; without one the
  // built-in texts are used.
  if (CKvSectionClipPage* first = GetPageCount() > 0 ? Plane(0) : nullptr; first && first->View)
    state = first->View->State;
  static constexpr const char* kDefaultTexts[] = {"&Reset", "&Load...", "Sa&ve..."};
  static constexpr UINT kCommands[] = {kCmdReset, kCmdLoad, kCmdSave};
  // The added buttons are given the sheet's own font, because a new window does not take it over
  // by itself.
  const LRESULT font = SendMessage(WM_GETFONT);
  int x = PageRect().left;
  for (int i = 0; i < 3; ++i) {
    std::string text = kDefaultTexts[i];
    if (state) state->GetTranslatedString(kTextSection, kFirstButtonText + i, &text);
    const CRect place(x, ok_rect.top, x + ok_rect.Width(), ok_rect.bottom);
    if (buttons_[i].Create(text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, place, this,
                           kCommands[i]))
      buttons_[i].SendMessage(WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    x += step;
  }
  // Every change is in force at once, so there is nothing to cancel: OK alone closes the sheet.
  ::ShowWindow(cancel, SW_HIDE);
  ::SetWindowPos(ok, nullptr, cancel_rect.left, cancel_rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return TRUE;
}

// Each page passes its own plane on, whether or not it has been opened.
void CKvSectionClipSheet::OnResetPlanes() {
  for (int i = 0; i < GetPageCount(); ++i) Plane(i)->Reset();
}

std::string CKvSectionClipSheet::ProposedFileName() const {
  return Document ? WithSectionExtension(Document->Path) : std::string();
}

void CKvSectionClipSheet::OnSave() {
  const std::string proposed = ProposedFileName();
  CFileDialog dialog(FALSE, kDefaultExtension, proposed.empty() ? nullptr : proposed.c_str(),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter, this);
  if (dialog.DoModal() != IDOK) return;
  std::vector<CrossSectionPlane> planes;
  // The planes come from the members of the pages, so pages never opened are saved too, in page
  // order.
  for (int i = 0; i < GetPageCount(); ++i) planes.push_back(Plane(i)->GetPlane());
  WriteCrossSectionFile(dialog.GetPathName(), planes);
}

void CKvSectionClipSheet::OnLoad() {
  CFileDialog dialog(TRUE, kDefaultExtension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter, this);
  if (dialog.DoModal() != IDOK) return;
  std::vector<CrossSectionPlane> planes;
  // A file that cannot be read leaves all planes as they were.
  if (!ReadCrossSectionFile(dialog.GetPathName(), static_cast<size_t>(GetPageCount()), &planes)) return;
  // There are never more planes than pages here, as the page count was the limit for reading. A
  // file with fewer changes just the first pages: with a count of 2, the third page keeps its
  // plane.
  for (size_t i = 0; i < planes.size(); ++i) Plane(static_cast<int>(i))->SetPlane(planes[i]);
}

// Clipping is switched on before the sheet opens, so that changes show at once, and it stays on
// however the sheet is closed.
void ShowSectionSheet(CDocumentFile& document, CPanorelView* view) {
  document.SetClipping(1);
  if (view) view->ReleaseMouse();
  // Without a view the translations come from the document's owner; if that is null too, the
  // fallback texts are used.
  CControlState* state = view ? view->State : document.Owner;
  auto text = [state](int number, const char* fallback) {
    std::string value = fallback;
    if (state) state->GetTranslatedString(CKvSectionClipSheet::kTextSection, number, &value);
    return value;
  };
  const std::string caption = text(kCaptionText, "Section Planes");
  CKvSectionClipSheet sheet(caption.c_str(), view);
  // Leaves out the Apply button, as the pages pass changes on by themselves.
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.Document = &document;
  // The sheet gets plain pointers, so this vector must keep the pages alive until DoModal has
  // returned and their planes have been read. Holding them by unique_ptr keeps their addresses
  // fixed while the vector grows.
  std::vector<std::unique_ptr<CKvSectionClipPage>> pages;
  const std::string title = text(kPlaneTitleText, "Plane");
  for (int i = 0; i < kSectionPlaneCount; ++i) {
    const SectionPlane& p = document.ClipPlanes[static_cast<size_t>(i)];
    CrossSectionPlane plane{p.PositionX, p.PositionY, p.PositionZ, p.ReverseX, p.ReverseY,
                            p.ReverseZ,  p.Enabled,   p.Shown};
    pages.push_back(std::make_unique<CKvSectionClipPage>(i, plane, &document, view));
    // Pages are numbered from 1 in the title, planes from 0 in the document: "Plane 1" is plane 0.
    pages.back()->m_strCaption = title + " " + std::to_string(i + 1);
    sheet.AddPage(pages.back().get());
  }
  // Closing in another way skips the last pass below but takes nothing back: changes already
  // passed on stay in the document.
  if (sheet.DoModal() != IDOK) return;
  // GetPlane reads members, not controls, so it works although the windows are gone by now.
  for (const auto& page : pages) {
    const CrossSectionPlane p = page->GetPlane();
    document.SetClipPlane(page->PlaneIndex, p.InvertX, p.InvertY, p.InvertZ, p.PositionX, p.PositionY, p.PositionZ,
                          p.Enable, p.Show);
  }
}

}  // namespace lumen::control
