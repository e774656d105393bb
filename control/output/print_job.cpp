/*
 * Turns a loaded document into spooler documents and sheets. PrintDocument picks the DC and loops
 * over the copies, PrintPortion chooses the pages and has them laid out, PrintPage wraps the
 * drawing of a sheet in its events and texts, and DrawPart sends 2D content or a 3D bitmap. The
 * layout travels through CControlState as origin, scales and source offsets, so PrintPage uses
 * whatever was computed last. PrintOnHostPrinter runs the job between saving and restoring the
 * view state.
 */
#include "control/output/print_job.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "control/content/dib_canvas.h"
#include "control/content/document_file.h"
#include "control/content/gl_context.h"
#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/core/drawing_routines.h"
#include "control/core/number_conversions.h"
#include "control/output/print_text.h"
#include "print/winspool.h"
#include "ui/winuser.h"

namespace lumen::control {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr size_t kDocumentNameChars = 60;
constexpr const char* kNotPrintedText = "The printer did not take the document; nothing was printed.";
// A 3D model's bitmap is made smaller when the target has more pixels than this.
constexpr double kBitmapPixels = 10'000'000.0;

std::string DocumentName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return (cut == std::string::npos ? path : path.substr(cut + 1)).substr(0, kDocumentNameChars);
}

}  // namespace

CPrintJob::CPrintJob(CControlState& state, CDocumentFile& document, int client_width, int client_height)
    : state_(state), document_(document), client_width_(client_width), client_height_(client_height) {}

// Printing is 1 for the length of the job. Failures leave the loop by break, not by return, so
// that the reset at the end is reached.
void CPrintJob::PrintDocument() {
  state_.Printing = 1;
  // A host-selected printer that could not be made leaves no DC: no print device.
  HDC dc = state_.HostPrinterName.empty() ? state_.PrintDialogDC : state_.PrinterDC;
  const std::string name = DocumentName(document_.Path);
  // Holds the result of the last copy that was ended, so a hold is asked for only when the queue
  // took that copy.
  bool taken = false;
  for (int copy = 0; copy < std::max(1, state_.Copies); ++copy) {
    // Every copy is a document of its own, complete from its first sheet to its last.
    DOCINFOA info{20, name.c_str(), nullptr, nullptr, 0};
    if (!dc || StartDocA(dc, &info) <= 0) {
      MessageBoxA(nullptr, "No Print Device", nullptr, MB_OK | MB_ICONERROR);
      break;
    }
    PrintPortion(dc);
    // After a refusal the other copies would fare alike.
    if (!(taken = EndCopy(dc))) break;
  }
  // A stopped queue took the job and holds it: the user learns why nothing comes out yet.
  if (const std::string held = taken ? lumen::print::LastJobHold() : std::string(); !held.empty())
    MessageBoxA(nullptr, held.c_str(), nullptr, MB_OK | MB_ICONWARNING);
  state_.Printing = 0;
}

bool CPrintJob::EndCopy(HDC dc) {
  if (EndDoc(dc) > 0) return true;
  const std::string why = lumen::print::LastJobRefusal();
  const std::string text = why.empty() ? std::string(kNotPrintedText) : std::string(kNotPrintedText) + "\n" + why;
  MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
  return false;
}

void CPrintJob::PrintPortion(HDC dc) {
  // Starts at 0, so without a page count portions 0 and 1 print nothing.
  int count = 0;
  document_.GetCurrentLayoutPageCount(&count);
  // Portions 0 and 1 move the document through its pages and come back to this one afterwards.
  const int remembered = document_.CurrentPage;
  switch (state_.Portion) {
    case 0:
      for (int page = 0; page < count; ++page)
        if (GoToPage(page)) {
          Layout();
          PrintPage(false, dc);
        }
      GoToPage(remembered);
      break;
    case 1:
      // The list holds 1-based numbers, GoToPage takes 0-based ones. Numbers past the last page
      // are skipped: with 5 pages, the list 2,9,4 prints 2 and 4.
      for (int n = NextPageToPrint(true); n != -1; n = NextPageToPrint(false))
        if (n <= count && GoToPage(n - 1)) {
          Layout();
          PrintPage(false, dc);
        }
      GoToPage(remembered);
      break;
    case 2:
      // A placement panned and scaled by hand in the preview is what prints; any other is laid out anew.
      if (state_.ScaleType != 2) Layout();
      PrintPage(PosterWanted(), dc);
      break;
    default:
      // The layout computed last: a placement made by hand in the print preview stays.
      PrintPage(PosterWanted(), dc);
      break;
  }
}

// True only when the document ends up on the 0-based page asked for; the loops in PrintPortion
// leave out a page that gives false.
bool CPrintJob::GoToPage(int page) {
  if (page == document_.CurrentPage && document_.IsPageLoaded(page) == 1) return true;
  // Bounded: a page that stops arriving is printed as far as it came rather than holding the job.
  document_.LoadPageAndWait(page);
  return document_.CurrentPage == page;
}

bool CPrintJob::Layout() {
  return state_.CalculatePrintLayout(document_.PrintLayoutValues(client_width_, client_height_));
}

// A poster of 1 x 1 counts as an ordinary single sheet.
bool CPrintJob::PosterWanted() const { return state_.Poster && (state_.HPosters > 1 || state_.VPosters > 1); }

// Leaves the cursor on the first character after the digits, where NextPageToPrint looks for a
// dash.
int CPrintJob::ReadPageNumber() {
  const std::string& list = state_.PagesToPrint;
  while (list_at_ < list.size() && (list[list_at_] < '0' || list[list_at_] > '9')) ++list_at_;
  if (list_at_ >= list.size()) return -1;
  int64_t number = 0;
  while (list_at_ < list.size() && list[list_at_] >= '0' && list[list_at_] <= '9') {
    // Capped after each digit, so a long run of digits stays at INT32_MAX; the 64-bit product
    // before the cap cannot overflow.
    number = std::min<int64_t>(number * 10 + (list[list_at_] - '0'), INT32_MAX);
    ++list_at_;
  }
  return int(number);
}

// For 4-5,1 the first call reads 4, sees the dash and stores 5 as the range end. The second call
// only steps list_last_ to 5 without reading. The third finds the range used up and reads 1, and
// the fourth returns -1.
int CPrintJob::NextPageToPrint(bool restart) {
  if (restart) list_at_ = 0, list_last_ = 0, list_end_ = 0;
  if (list_last_ < list_end_) return ++list_last_;
  int number = ReadPageNumber();
  if (number == -1) return -1;
  number = std::max(number, 1);
  // An item without a range of its own ends any range before it ("4-5,1" prints 4, 5, 1).
  list_end_ = 0;
  const std::string& list = state_.PagesToPrint;
  while (list_at_ < list.size() && list[list_at_] == ' ') ++list_at_;
  if (list_at_ < list.size() && list[list_at_] == '-') {
    int end = ReadPageNumber();
    if (end == 0) end = 1;
    int count = 0;
    document_.GetCurrentLayoutPageCount(&count);
    // A range that does not rise is dropped: 5-3 gives page 5 alone, with the 3 already consumed.
    // The end is cut to the page count, so 4-900 in a 6-page document gives 4, 5 and 6.
    if (end != -1 && end > number) list_end_ = std::min(end, count);
  }
  list_last_ = number;
  return number;
}

void CPrintJob::FireSheetEvent(bool after, HDC dc) {
  if (!state_.Control) return;
  // Windows handles carry 32 significant bits, so the narrowed value still names the same DC.
  const auto handle = int32_t(reinterpret_cast<intptr_t>(dc));
  if (after)
    state_.Control->FireAfterPrint(handle, document_.CurrentLayout, document_.CurrentPage, state_.PrintPageWidth,
                                   state_.PrintPageHeight);
  else
    state_.Control->FireBeforePrint(handle, document_.CurrentLayout, document_.CurrentPage, state_.PrintPageWidth,
                                    state_.PrintPageHeight);
}

void CPrintJob::PrintPage(bool poster, HDC dc) {
  const PrintTextArea area = PrinterTextArea(state_);
  const PrintTextValues values = document_.PrintTexts();
  const int image_width = TruncToInt(state_.SourceWidth * state_.PrintScaleX);
  const int image_height = TruncToInt(state_.SourceHeight * state_.PrintScaleY);
  const int dest_x = state_.PrintOriginX, dest_y = state_.PrintOriginY;
  // The order decides what covers what: a WaterMarkType of 0 puts the watermark under the drawing,
  // any other value over it, and header and footer come last. Both events fire between StartPage
  // and EndPage, while the sheet is open for drawing.
  auto sheet = [&](auto&& draw) {
    if (StartPage(dc) <= 0) return;  // the sheet is skipped, without events
    FireSheetEvent(false, dc);
    if (!state_.WaterMarkType) PrintWatermark(dc, state_, values, area);
    draw();
    if (state_.WaterMarkType) PrintWatermark(dc, state_, values, area);
    PrintHeaderFooter(dc, state_, values, area);
    FireSheetEvent(true, dc);
    EndPage(dc);
  };
  if (!poster) {
    sheet([&] {
      DrawPart(dc, dest_x, dest_y, image_width, image_height, state_.SourceOffsetX, state_.SourceOffsetY,
               state_.PrintScaleX, state_.PrintScaleY, false);
    });
    return;
  }
  // The limited counts are written back into the state, so later readers see the values that were
  // printed.
  state_.HPosters = std::clamp(state_.HPosters, 1, CControlState::kMostPosterSheets);
  state_.VPosters = std::clamp(state_.VPosters, 1, CControlState::kMostPosterSheets);
  const int64_t sheet_w = state_.PrintPageWidth, sheet_h = state_.PrintPageHeight;
  for (int row = 0; row < state_.VPosters; ++row)
    for (int column = 0; column < state_.HPosters; ++column) {
      // Sheets are windows onto one large surface. With sheets 2000 wide and an image 3000 wide at
      // 100, column 0 covers 0 to 2000 and gets x_off 100 and w 1900; column 1 covers 2000 to 4000
      // and gets x_off 0 and w 1100. The two widths add up to the 3000.
      const int64_t left = column * sheet_w, top = row * sheet_h, right = left + sheet_w, bottom = top + sheet_h;
      // Sheets the image does not reach are not printed at all.
      if (!(dest_y < bottom && dest_y + image_height > top && dest_x < right && dest_x + image_width > left)) continue;
      const int64_t x_off = dest_x >= left ? dest_x - left : 0, y_off = dest_y >= top ? dest_y - top : 0;
      const int64_t w = dest_x + image_width <= right ? dest_x + image_width - left - x_off : sheet_w - x_off;
      const int64_t h = dest_y + image_height <= bottom ? dest_y + image_height - top - y_off : sheet_h - y_off;
      // A part narrower than one drawing unit still shows that unit: never a source of no size.
      const int source_w = std::max(1, TruncToInt(w / state_.PrintScaleX));
      const int source_h = std::max(1, TruncToInt(h / state_.PrintScaleY));
      // The source starts as far into the image as the earlier sheets have covered: in column 1 of
      // that example, 1900 dots divided by the scale.
      const double source_x = state_.SourceOffsetX + TruncToInt((left + x_off - dest_x) / state_.PrintScaleX);
      const double source_y = state_.SourceOffsetY + TruncToInt((top + y_off - dest_y) / state_.PrintScaleY);
      sheet([&] {
        // The scale is taken anew from the whole-numbered source size, so the part fills its w and
        // h exactly: 1100 dots at scale 3 give 366 units, drawn at 1100 / 366, about 3.005.
        DrawPart(dc, int(x_off), int(y_off), int(w), int(h), source_x, source_y, double(w) / source_w,
                 double(h) / source_h, true);
      });
    }
}

void CPrintJob::DrawPart(HDC dc, int x, int y, int w, int h, double source_x, double source_y, double scale_x,
                         double scale_y, bool poster) {
  if (document_.Is3DModel) {
    Draw3DThroughBitmap(dc, x, y, w, h, source_x, source_y, scale_x, poster);
    if (poster) document_.PrintMarkups(dc, 0.0, 0.0, kWhite);
    return;
  }
  document_.Draw(dc, kWhite, state_.PrintMono, state_.PrintColor, x, y, w, h, source_x, source_y, scale_x, scale_y);
  document_.PrintMarkups(dc, 0.0, 0.0, kWhite);
}

// The area is computed in double because width times height can exceed an int. A target of 5000 x
// 4000 has 20,000,000 dots, so f is 0.5 and the bitmap is 2500 x 2000. A very thin target keeps at
// least one pixel per side.
SIZE PrintBitmapSize(int width, int height) {
  const double area = double(width) * height;
  const double f = area > kBitmapPixels ? kBitmapPixels / area : 1.0;
  return {std::max(1, TruncToInt(width * f)), std::max(1, TruncToInt(height * f))};
}

void CPrintJob::Draw3DThroughBitmap(HDC dc, int x, int y, int w, int h, double source_x, double source_y,
                                    double scale, bool poster) {
  if (w <= 0 || h <= 0) return;
  const SIZE size = PrintBitmapSize(w, h);
  // How much smaller the bitmap is than the target; the drawing scale is multiplied by it so that
  // the model keeps its extent once StretchBlt enlarges the bitmap.
  const double f = double(size.cx) / w;
  CDibCanvas canvas(size.cx, size.cy, 24);
  if (!canvas.dc()) return;
  if (document_.UsesEngine()) {
    // The engine's 3D printer draws the model into the bitmap's DC itself.
    DrawFilledRect(canvas.dc(), kWhite, 0, 0, canvas.width(), canvas.height());
    document_.Draw3D(canvas.dc(), kWhite, 0, 0, canvas.width(), canvas.height(), source_x, source_y, 100, 0,
                     canvas.height());
  } else if (HGLRC gl = CreatePrintGLContext(canvas.dc(), canvas.width(), canvas.height())) {
    if (poster)
      DrawFilledRect(canvas.dc(), kWhite, 0, 0, canvas.width(), canvas.height());
    else
      DrawGLBackground(0, kWhite, canvas.width(), canvas.height());
    document_.DrawContent3D(kWhite, 0, 0, canvas.width(), canvas.height(), source_x, source_y, scale * f, 0);
    // The context is released from the thread before it is deleted, and both happen while the
    // canvas whose DC it draws on still exists.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(gl);
  }
  StretchBlt(dc, x, y, w, h, canvas.dc(), 0, 0, canvas.width(), canvas.height(), SRCCOPY);
}

// True means that the host had selected a printer and the command was dealt with here, even if the
// job itself failed.
bool PrintOnHostPrinter(CControlState& state, CDocumentFile& document, int client_width, int client_height) {
  if (state.HostPrinterName.empty()) return false;
  const int pen_table = document.PenTableEnabled;
  // Saved before the job, which can change the current page; the pen-table flag is kept separately
  // and put back first.
  document.SaveViewState();
  // The metrics have to be read before the job, whose layouts and sheet sizes depend on them.
  // Without a DC the job still runs, to show its message.
  if (state.PrinterDC) state.ReadPrinterMetrics(state.PrinterDC);
  CPrintJob(state, document, client_width, client_height).PrintDocument();
  document.PenTableEnabled = pen_table;
  document.RestoreViewState();
  return true;
}

}  // namespace lumen::control
