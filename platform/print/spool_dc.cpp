// Printer device contexts. Every document (StartDoc to EndDoc) is drawn into a vector PDF through Qt's
// PDF writer: the PDF printer keeps that file as its output, a CUPS printer hands it to its queue as
// one job (libcups) and deletes it. CUPS turns the PDF into what the printer takes; the sheet size goes
// with the job as a custom media size, so that a landscape sheet stays landscape on PDF queues too.
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "gdi/dc.h"
#include "gdi/handle_table.h"
#include "kernel/files.h"
#include "print/printer_devices.h"

namespace lumen::print {
namespace {

std::atomic<int> g_lastJob{0};
std::mutex g_noteLock;
std::string g_lastRefusal, g_lastHold;

void NoteOutcome(std::string refusal, std::string hold) {
  std::lock_guard<std::mutex> lock(g_noteLock);
  g_lastRefusal = std::move(refusal);
  g_lastHold = std::move(hold);
}

// What the scheduler says of a queue: whether it is stopped, and the reason its keeper gave when it
// was stopped or stopped taking jobs (its state message).
struct QueueState {
  bool stopped = false;
  std::string message;
};

QueueState StateOf(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-state", "printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  QueueState state;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
    state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
    // Free text of the queue's keeper: one line, bounded.
    for (const char* p = ippGetString(a, 0, nullptr); p && *p && state.message.size() < 200; ++p)
      state.message += static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
  }
  ippDelete(response);
  return state;
}

// Why the named queue refused a job: the scheduler's answer, and the queue's reason when it has one.
std::string RefusalOf(const std::string& queue) {
  const char* answer = cupsLastErrorString();
  std::string why = answer && *answer ? answer : "The print system did not take the job.";
  const std::string reason = StateOf(queue).message;
  if (!reason.empty() && why.find(reason) == std::string::npos) why += " " + reason;
  return why;
}

// Why a job the queue took does not print now: the queue is stopped (with its reason); else empty.
std::string HoldOf(const std::string& queue) {
  const QueueState state = StateOf(queue);
  if (!state.stopped) return {};
  std::string why = "The printer \"" + queue + "\" is stopped; the document waits in its queue.";
  if (!state.message.empty()) why += " " + state.message;
  return why;
}

// The sheet a device mode asks for, in the printer's terms.
struct Sheet {
  int dpiX = 600, dpiY = 600;
  int width = 2100, length = 2970;              // tenths of a millimetre, as drawn (turned for landscape)
  int left = 0, top = 0, right = 0, bottom = 0;  // hundredths of a millimetre
};

Sheet SheetOf(const PrinterDevice& printer, const DEVMODEA& mode) {
  Sheet s;
  s.dpiX = mode.dmPrintQuality > 0 ? mode.dmPrintQuality : 600;
  s.dpiY = mode.dmYResolution > 0 ? mode.dmYResolution : s.dpiX;
  const Paper* paper = printer.FindPaper(mode.dmPaperSize);
  if ((mode.dmFields & DM_PAPERWIDTH) && (mode.dmFields & DM_PAPERLENGTH) && mode.dmPaperWidth > 0 &&
      mode.dmPaperLength > 0) {
    s.width = mode.dmPaperWidth;
    s.length = mode.dmPaperLength;
  } else if (paper || !printer.papers.empty()) {
    const Paper& p = paper ? *paper : printer.papers.front();
    s.width = p.width, s.length = p.length;
    s.left = p.left, s.top = p.top, s.right = p.right, s.bottom = p.bottom;
  }
  if (mode.dmOrientation == DMORIENT_LANDSCAPE) {
    std::swap(s.width, s.length);
    // The sheet turns a quarter anticlockwise: the left border comes to the bottom.
    const int left = s.left;
    s.left = s.top, s.top = s.right, s.right = s.bottom, s.bottom = left;
  }
  return s;
}

QPageLayout LayoutOf(const Sheet& s) {
  QPageSize size(QSizeF(s.width / 10.0, s.length / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return QPageLayout(size, QPageLayout::Portrait,
                     QMarginsF(s.left / 100.0, s.top / 100.0, s.right / 100.0, s.bottom / 100.0),
                     QPageLayout::Millimeter);
}

int Dots(int hundredthsMm, int dpi) { return int(int64_t(hundredthsMm) * dpi / 2540); }

void ApplySheet(gdi::DC* dc, const Sheet& s) {
  dc->dpiX = s.dpiX;
  dc->dpiY = s.dpiY;
  dc->physicalWidth = int(int64_t(s.width) * s.dpiX / 254);
  dc->physicalHeight = int(int64_t(s.length) * s.dpiY / 254);
  dc->offsetX = Dots(s.left, s.dpiX);
  dc->offsetY = Dots(s.top, s.dpiY);
  dc->deviceWidth = std::max(1, dc->physicalWidth - dc->offsetX - Dots(s.right, s.dpiX));
  dc->deviceHeight = std::max(1, dc->physicalHeight - dc->offsetY - Dots(s.bottom, s.dpiY));
  dc->TransformChanged();
  dc->ClipChanged();
}

// A document's name as a file name: no folders, no control characters.
std::string FileNameOf(const char* name) {
  std::string out;
  for (const char* p = name; p && *p && out.size() < 120; ++p)
    out += (*p == '/' || *p == '\\' || static_cast<unsigned char>(*p) < 0x20) ? '_' : *p;
  if (out.empty() || out == "." || out == "..") out = "Untitled";
  return out;
}

// "<folder>/<name>.pdf", or "<name> (2).pdf" and so on when that exists: created exclusively, so no
// file is ever overwritten.
std::string NewPdfFile(const std::string& folder, const std::string& name) {
  mkdir(folder.c_str(), 0700);
  for (int n = 1; n < 1000; ++n) {
    std::string path = folder + "/" + name + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".pdf";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

class SpoolRenderer final : public gdi::PageRenderer {
 public:
  SpoolRenderer(PrinterDevice printer, const DEVMODEA& mode) : printer_(std::move(printer)), mode_(mode) {}
  ~SpoolRenderer() override { EndDocument(); }

  const PrinterDevice& printer() const { return printer_; }
  const DEVMODEA& mode() const { return mode_; }
  Sheet sheet() const { return SheetOf(printer_, mode_); }

  // New settings; inside a document they take effect from the next page, at the document's resolution.
  void Reset(const DEVMODEA& mode) {
    const Sheet before = sheet();
    MergeMode(&mode_, mode);
    const Sheet after = sheet();
    if (!writer_) return;
    writer_->setPageLayout(LayoutOf(after));
    if (pages_ > 0 && (after.width != before.width || after.length != before.length)) mixed_ = true;
  }

  bool BeginDocument(const DOCINFOA* info) override {
    if (inner_) return false;
    NoteOutcome({}, {});
    const char* name = info && info->lpszDocName ? info->lpszDocName : "";
    title_ = FileNameOf(name);
    if (printer_.pdf) {
      path_ = info && info->lpszOutput && *info->lpszOutput ? info->lpszOutput : NewPdfFile(PdfPrinterFolder(), title_);
    } else {
      path_.clear();
      const int fd = CreateUniqueFile(TempFolder() + "lumen-spool-", ".pdf", 0600, &path_);
      if (fd >= 0) close(fd);
    }
    if (path_.empty()) return false;
    const Sheet s = sheet();
    auto* writer = new QPdfWriter(QString::fromStdString(path_));
    writer->setResolution(s.dpiX);
    writer->setPageLayout(LayoutOf(s));
    writer->setCreator(QStringLiteral("Lumen"));
    writer->setTitle(QString::fromUtf8(name));
    writer_ = writer;
    inner_ = gdi::MakeVectorRenderer(writer, true);
    pages_ = 0;
    mixed_ = false;
    return true;
  }

  bool BeginPage() override {
    if (!inner_ || !inner_->BeginPage()) return false;
    ++pages_;
    return true;
  }
  bool EndPage() override { return inner_ && inner_->EndPage(); }

  bool EndDocument() override {
    if (!inner_) return true;
    bool ok = inner_->EndDocument();
    inner_.reset();
    writer_ = nullptr;
    if (!printer_.pdf) {
      ok = (pages_ == 0 || Submit()) && ok;
      unlink(path_.c_str());
    } else if (pages_ == 0) {
      unlink(path_.c_str());  // a document without pages leaves no file
    }
    return ok;
  }

  void FillPolygons(const gdi::PointD* p, const int* c, int n, int mode, const gdi::BrushInfo& b,
                    const gdi::PaintAttrs& a) override {
    if (inner_) inner_->FillPolygons(p, c, n, mode, b, a);
  }
  void FillRegion(const gdi::Region& r, const gdi::BrushInfo& b, const gdi::PaintAttrs& a) override {
    if (inner_) inner_->FillRegion(r, b, a);
  }
  void StrokePolyline(const gdi::PointD* p, int n, bool closed, const gdi::PenInfo& pen,
                      const gdi::PaintAttrs& a) override {
    if (inner_) inner_->StrokePolyline(p, n, closed, pen, a);
  }
  void DrawCurve(const gdi::CurveShape& s, const gdi::PenInfo& p, const gdi::BrushInfo& b,
                 const gdi::PaintAttrs& a) override {
    if (inner_) inner_->DrawCurve(s, p, b, a);
  }
  void Blit(const gdi::BlitRequest& q) override {
    if (inner_) inner_->Blit(q);
  }
  COLORREF SetPixel(int x, int y, COLORREF c, const gdi::PaintAttrs& a) override {
    return inner_ ? inner_->SetPixel(x, y, c, a) : CLR_INVALID;
  }
  COLORREF GetPixel(int, int) override { return CLR_INVALID; }
  bool DrawGlyphRun(const gdi::GlyphRun& run) override { return inner_ && inner_->DrawGlyphRun(run); }

 private:
  bool Submit() {
    const Sheet s = sheet();
    cups_option_t* options = nullptr;
    int count = 0;
    char media[64];
    std::snprintf(media, sizeof media, "Custom.%gx%gmm", s.width / 10.0, s.length / 10.0);
    if (!mixed_) count = cupsAddOption("media", media, count, &options);
    for (const Bin& b : printer_.bins)
      if (b.code == mode_.dmDefaultSource && !b.keyword.empty())
        count = cupsAddOption("media-source", b.keyword.c_str(), count, &options);
    if (mode_.dmColor == DMCOLOR_MONOCHROME) count = cupsAddOption("print-color-mode", "monochrome", count, &options);
    if (mode_.dmCopies > 1) count = cupsAddOption("copies", std::to_string(mode_.dmCopies).c_str(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer_.name.c_str(), path_.c_str(), title_.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
      NoteOutcome(RefusalOf(printer_.name), {});
      return false;
    }
    g_lastJob = job;
    NoteOutcome({}, HoldOf(printer_.name));
    return true;
  }

  PrinterDevice printer_;
  DEVMODEA mode_;
  std::unique_ptr<gdi::PageRenderer> inner_;
  QPdfWriter* writer_ = nullptr;  // owned by inner_
  std::string path_, title_;
  int pages_ = 0;
  bool mixed_ = false;  // sheets of more than one size: the queue's own paper takes each in turn
};

}  // namespace

std::string PdfPrinterFolder() {
  if (const char* folder = std::getenv("LUMEN_PDF_FOLDER"); folder && *folder) return folder;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/PDF";
}

HDC CreatePrinterDC(const std::string& name, const DEVMODEA* mode) {
  std::optional<PrinterDevice> printer = DescribePrinter(name);
  if (!printer) return nullptr;
  DEVMODEA settings = CurrentMode(*printer);
  if (mode) MergeMode(&settings, *mode);
  auto renderer = std::make_unique<SpoolRenderer>(std::move(*printer), settings);
  const Sheet s = renderer->sheet();
  auto dc = std::make_unique<gdi::DC>(gdi::DcKind::kPrinter);
  dc->technology = DT_RASPRINTER;
  dc->bitsPixel = 24;
  ApplySheet(dc.get(), s);
  dc->SetPageRenderer(std::move(renderer));
  return gdi::AddAs<HDC>(std::move(dc));
}

int LastJobId() { return g_lastJob; }

std::string LastJobRefusal() {
  std::lock_guard<std::mutex> lock(g_noteLock);
  return g_lastRefusal;
}

std::string LastJobHold() {
  std::lock_guard<std::mutex> lock(g_noteLock);
  return g_lastHold;
}

}  // namespace lumen::print

HDC ResetDCA(HDC handle, const DEVMODEA* mode) {
  lumen::gdi::DC* dc = lumen::gdi::FindDC(handle);
  auto* spool = dc ? dynamic_cast<lumen::print::SpoolRenderer*>(dc->pageRenderer()) : nullptr;
  if (!spool || !mode || dc->pageOpen) return nullptr;
  const int dpiX = dc->dpiX, dpiY = dc->dpiY;
  spool->Reset(*mode);
  lumen::print::Sheet s = spool->sheet();
  if (dc->printing) s.dpiX = dpiX, s.dpiY = dpiY;  // a document keeps its resolution
  lumen::print::ApplySheet(dc, s);
  return handle;
}
