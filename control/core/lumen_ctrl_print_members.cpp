// The _DLumen members of printing: the print settings of the control state (which the print code
// reads), the pen table of the active document's current page, and the preview image that lays the
// current page out on the printer's sheet and writes it as a PNG file.
//
// Printing goes through the print command: at once on the printer the host selected (SelectPrinter).
// The print property sheet, which would let the user choose otherwise, does not exist yet, so without
// a selected printer nothing is printed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "control/content/dib_png.h"
#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/lumen_ctrl.h"
#include "control/core/member_values.h"
#include "control/frame/main_frame.h"
#include "control/output/print_job.h"
#include "control/output/print_sheet.h"
#include "control/view/panorel_view.h"
#include "kernel/files.h"
#include "kernel/global_memory.h"
#include "ui/common_dialogs.h"

namespace lumen::control {

namespace {

// Widths cross the interface in millimetres when the document keeps them in inches (unit flag 0).
constexpr double kMillimetresPerInch = 25.4;
// The preview's size when the host gives none.
constexpr int32_t kDefaultPreviewWidth = 210, kDefaultPreviewHeight = 297;

int32_t OneOrZero(int32_t value) { return value ? 1 : 0; }

// The pen at `index` of the current page; false when there is none.
struct Pen {
  int number = 0, style = 0;
  double width = 0.0;
  COLORREF color = 0;
};
bool ReadPen(CDocumentFile* document, int32_t index, Pen* pen) {
  return document && document->GetPenInfo(index, &pen->number, &pen->style, &pen->width, &pen->color);
}

double WidthFactor(const CDocumentFile& document) {
  return document.PenTableUnit == 0 ? kMillimetresPerInch : 1.0;
}

}  // namespace

// --- Print settings ---

int32_t CLumenCtrl::GetPrintMonochrome() { return State.PrintMono; }
void CLumenCtrl::SetPrintMonochrome(int32_t on) {
  State.PrintMono = on;
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetPrintCopies() { return State.Copies; }
void CLumenCtrl::SetPrintCopies(int32_t copies) {
  State.Copies = copies;
  SetModifiedFlag();
}

uint32_t CLumenCtrl::GetPrintMonochromeColor() { return static_cast<uint32_t>(State.PrintColor); }
void CLumenCtrl::SetPrintMonochromeColor(uint32_t color) {
  State.PrintColor = static_cast<int>(TranslateHostColor(color));
  SetModifiedFlag();
}

double CLumenCtrl::GetPrintTopMargin() { return State.PrMargT; }
void CLumenCtrl::SetPrintTopMargin(double margin) {
  State.PrMargT = margin;
  SetModifiedFlag();
}

double CLumenCtrl::GetPrintBottomMargin() { return State.PrMargB; }
void CLumenCtrl::SetPrintBottomMargin(double margin) {
  State.PrMargB = margin;
  SetModifiedFlag();
}

double CLumenCtrl::GetPrintLeftMargin() { return State.PrMargL; }
void CLumenCtrl::SetPrintLeftMargin(double margin) {
  State.PrMargL = margin;
  SetModifiedFlag();
}

double CLumenCtrl::GetPrintRightMargin() { return State.PrMargR; }
void CLumenCtrl::SetPrintRightMargin(double margin) {
  State.PrMargR = margin;
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetPrintPortion() { return State.Portion; }
void CLumenCtrl::SetPrintPortion(int32_t portion) {
  if (portion < 0 || portion > 3) return;
  State.Portion = portion;
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetPrintScaleType() { return State.ScaleType; }
void CLumenCtrl::SetPrintScaleType(int32_t type) {
  State.ScaleType = type;
  SetModifiedFlag();
}

double CLumenCtrl::GetPrintScaleTo() { return State.ScaleTo; }
void CLumenCtrl::SetPrintScaleTo(double to) {
  State.ScaleTo = to;
  SetModifiedFlag();
}

double CLumenCtrl::GetPrintScaleFrom() { return State.ScaleFrom; }
void CLumenCtrl::SetPrintScaleFrom(double from) {
  State.ScaleFrom = from;
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetPrintCenter() { return State.Center; }
void CLumenCtrl::SetPrintCenter(int32_t on) {
  State.Center = on;
  SetModifiedFlag();
}

// --- Header, footer and watermark ---

int32_t CLumenCtrl::GetHeaderEnable() { return State.EnableHeader; }
void CLumenCtrl::SetHeaderEnable(int32_t on) {
  State.EnableHeader = OneOrZero(on);
  SetModifiedFlag();
}

std::string CLumenCtrl::GetHeaderText() { return State.HeaderText; }
void CLumenCtrl::SetHeaderText(std::string text) {
  State.HeaderText = std::move(text);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetFooterEnable() { return State.EnableFooter; }
void CLumenCtrl::SetFooterEnable(int32_t on) {
  State.EnableFooter = OneOrZero(on);
  SetModifiedFlag();
}

std::string CLumenCtrl::GetFooterText() { return State.FooterText; }
void CLumenCtrl::SetFooterText(std::string text) {
  State.FooterText = std::move(text);
  SetModifiedFlag();
}

std::string CLumenCtrl::GetWatermarkText() { return State.WatermarkText; }
void CLumenCtrl::SetWatermarkText(std::string text) {
  State.WatermarkText = std::move(text);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetWatermarkEnable() { return State.EnableWaterMark; }
void CLumenCtrl::SetWatermarkEnable(int32_t on) {
  State.EnableWaterMark = OneOrZero(on);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetWatermarkOnTop() { return OneOrZero(State.WaterMarkType); }
void CLumenCtrl::SetWatermarkOnTop(int32_t on) {
  State.WaterMarkType = OneOrZero(on);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetWatermarkOrientation() { return State.WatermarkRotation; }
void CLumenCtrl::SetWatermarkOrientation(int32_t rotation) {
  State.WatermarkRotation = rotation;
  SetModifiedFlag();
}

uint32_t CLumenCtrl::GetWatermarkColor() { return State.WaterMarkColor; }
void CLumenCtrl::SetWatermarkColor(uint32_t color) {
  State.WaterMarkColor = TranslateHostColor(color);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetWatermarkVerticalPosition() { return State.WatermarkPosition; }
void CLumenCtrl::SetWatermarkVerticalPosition(int32_t position) {
  State.WatermarkPosition = position;
  SetModifiedFlag();
}

// --- Printing ---

int32_t CLumenCtrl::PrintDocument() {
  RunPrintCommand();
  return 0;
}

void CLumenCtrl::RunPrintCommand() {
  CDocumentFile* document = ActiveDocument();
  if (!document) return;
  // The frame's File > Print: the host's printer at once, else the print sheet.
  lumen::control::RunPrintCommand(&State, document, ActiveView());
}

int16_t CLumenCtrl::PrintLocalDocument(std::string file_name) {
  CMainFrame* frame = Frame();
  if (!frame || !State.Frame) return 0;
  // A file the user has open already is printed from its tab as it is shown, and stays open: only a
  // document this call opened is loaded here and closed again.
  const bool was_open = frame->FindOpenDocument(file_name) != nullptr;
  // In single-document mode too the file opens beside the user's document rather than in its place.
  const int single_doc = State.SingleDoc;
  if (State.DocumentCount > 0) State.SingleDoc = 0;
  const int opened_file = frame->OpenDocumentFile(file_name, 0, 1);
  State.SingleDoc = single_doc;
  if (!opened_file) return 0;
  // Bounded: a page that never completes must not hold the host's thread for ever.
  CDocumentFile* opened = was_open ? nullptr : State.GetLastDocument();
  if (opened) opened->LoadPageAndWait(0);
  RunPrintCommand();
  // The job has ended when the command returns, so the document is closed at once rather than by a
  // posted File Close.
  if (opened) frame->OnFileClose();
  return 0;
}

// --- Pen table of the current page ---

int32_t CLumenCtrl::GetPenTablePens() {
  CDocumentFile* document = ActiveDocument();
  return document ? document->GetPenCount() : 0;
}

int32_t CLumenCtrl::GetPenTableScaled() {
  CDocumentFile* document = ActiveDocument();
  return document && document->PenTableScaled ? 1 : 0;
}

void CLumenCtrl::SetPenTableScaled(int32_t on) {
  CDocumentFile* document = ActiveDocument();
  if (!document) return;
  document->PenTableScaled = OneOrZero(on);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetPenTableEnable() {
  CDocumentFile* document = ActiveDocument();
  return document && document->PenTableEnabled ? 1 : 0;
}

void CLumenCtrl::SetPenTableEnable(int32_t on) {
  if (CDocumentFile* document = ActiveDocument()) document->PenTableEnabled = OneOrZero(on);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetPenTableUnit() { return ValueOr(ActiveDocument(), &CDocumentFile::PenTableUnit, 0); }

void CLumenCtrl::SetPenTableUnit(int32_t unit) {
  if (CDocumentFile* document = ActiveDocument()) document->PenTableUnit = unit;
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetPenNumber(int32_t index) {
  Pen pen;
  return ReadPen(ActiveDocument(), index, &pen) ? pen.number : 0;
}

double CLumenCtrl::GetPenWidth(int32_t index) {
  CDocumentFile* document = ActiveDocument();
  Pen pen;
  return ReadPen(document, index, &pen) ? pen.width * WidthFactor(*document) : 0.0;
}

void CLumenCtrl::SetPenWidth(int32_t index, double width) {
  CDocumentFile* document = ActiveDocument();
  Pen pen;
  if (ReadPen(document, index, &pen)) document->SetPenInfo(index, pen.style, width / WidthFactor(*document), pen.color);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetPenStyle(int32_t index) {
  Pen pen;
  return ReadPen(ActiveDocument(), index, &pen) ? pen.style : 0;
}

void CLumenCtrl::SetPenStyle(int32_t index, int32_t style) {
  CDocumentFile* document = ActiveDocument();
  Pen pen;
  if (ReadPen(document, index, &pen)) document->SetPenInfo(index, style, pen.width, pen.color);
  SetModifiedFlag();
}

uint32_t CLumenCtrl::GetPenColor(int32_t index) {
  Pen pen;
  return ReadPen(ActiveDocument(), index, &pen) ? pen.color : 0;
}

void CLumenCtrl::SetPenColor(int32_t index, uint32_t color) {
  const COLORREF rgb = TranslateHostColor(color);
  CDocumentFile* document = ActiveDocument();
  Pen pen;
  if (ReadPen(document, index, &pen)) document->SetPenInfo(index, pen.style, pen.width, rgb);
  SetModifiedFlag();
}

int32_t CLumenCtrl::SetPenInfo(int32_t index, int32_t style, double width, uint32_t color) {
  const COLORREF rgb = TranslateHostColor(color);
  if (CDocumentFile* document = ActiveDocument()) document->SetPenInfo(index, style, width / WidthFactor(*document), rgb);
  return 0;
}

int32_t CLumenCtrl::PenTableRestore() {
  if (CDocumentFile* document = ActiveDocument()) document->RestorePenTable();
  return 0;
}

// --- Preview image ---

HDC CLumenCtrl::PreviewPrinterDC() {
  if (State.PrinterDC) return State.PrinterDC;
  if (!State.PrintDevMode) {
    // The default printer's settings, without a dialog; kept for every later preview.
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgA(&dialog)) return nullptr;
    State.PrintDevMode = dialog.hDevMode;
    State.PrintDevNames = dialog.hDevNames;
    if (const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(State.PrintDevMode))) {
      State.PrintDialogDC = CreatePrinterDCFromDevMode(mode);
      const auto* name = reinterpret_cast<const char*>(mode->dmDeviceName);
      State.PrinterDeviceName.assign(name, strnlen(name, CCHDEVICENAME));
      GlobalUnlock(State.PrintDevMode);
    }
  }
  return State.PrintDialogDC;
}

std::string CLumenCtrl::SavePreviewPNG(int32_t width, int32_t height) {
  CDocumentFile* document = ActiveDocument();
  if (!document) return {};
  if (width == 0 || height == 0) {
    width = kDefaultPreviewWidth;
    height = kDefaultPreviewHeight;
  }
  HDC printer = PreviewPrinterDC();
  if (!printer || !State.ReadPrinterMetrics(printer)) return {};
  RECT client{};
  if (CPanorelView* view = ActiveView()) view->GetClientRect(&client);
  if (!State.CalculatePrintLayout(document->PrintLayoutValues(client.right - client.left, client.bottom - client.top)))
    return {};

  HGLOBAL picture = nullptr;
  document->RenderPreview(width, height, &picture);
  if (!picture) return {};
  // A name of our own making, created exclusively: nobody else can have made or linked it first.
  std::string path;
  const int fd = lumen::CreateUniqueFile(lumen::TempFolder() + "kvc", ".png", 0644, &path);
  std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!file && fd >= 0) close(fd);
  bool written = false;
  if (file) {
    const void* bits = GlobalLock(picture);
    // libpng's problems end the preview; a scripted call shows no message box for them.
    written = bits && WritePackedDibPng(bits, GlobalSize(picture), file, nullptr);
    GlobalUnlock(picture);
    written = std::fclose(file) == 0 && written;
  }
  GlobalFree(picture);
  if (!written) {
    if (!path.empty()) unlink(path.c_str());
    return {};
  }
  return path;
}

}  // namespace lumen::control
