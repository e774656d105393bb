#include "control/frame/markup_report_print.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "control/markup/markup_facade.h"
#include "kernel/locale_info.h"
#include "oleauto/autodate.h"
#include "print/winspool.h"

namespace lumen::control {

namespace {

// One element as a row of the table: its cells and the centre of its bounds on the page.
struct ListedElement {
  std::string user, type, layer, date, time;
  double centre_x = 0.0, centre_y = 0.0;
};

constexpr std::array<double, 6> kColumnShares = {1.0, 2.7, 2.8, 4.6, 2.1, 1.8};

std::string DateText(double stamp, bool time) {
  SYSTEMTIME when{};
  VariantTimeToSystemTime(stamp, &when);
  char text[128] = {};
  if (time) {
    GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &when, nullptr, text, sizeof text);
  } else {
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, text, sizeof text);
  }
  return text;
}

// The elements of page `page`, user by user, element by element; deleted ones are left out.
std::vector<ListedElement> ListedElements(CControlState& state, CDocumentFile& document, int page) {
  std::vector<ListedElement> listed;
  CMarkupFacade* facade = state.Facade;
  if (!facade) return listed;
  int16_t users = 0;
  facade->GetUserCount(&users);
  for (int16_t user = 0; user < users; ++user) {
    MarkupUserInfo info;
    facade->GetUserInfo(user, &info);
    int32_t count = 0;
    facade->GetElementCount(user, &count);
    for (int32_t index = 0; index < count; ++index) {
      int32_t handle = 0, deleted = 0;
      MarkupElementProperties properties;
      if (facade->GetElementByIndex(user, index, &handle, &properties) != S_OK) continue;
      facade->IsElementDeleted(handle, &deleted);
      MarkupPlacement<double> placement;
      if (deleted || facade->GetElementPlacement(handle, &placement) != S_OK) continue;
      if (document.FindPage(placement.View) != page) continue;
      ListedElement element;
      element.user = info.Name;
      int image = 0;
      state.GetMarkupTypeText(static_cast<unsigned>(properties.Type), static_cast<unsigned>(properties.SubType), &image,
                              &element.type);
      if (properties.Layer >= 0 && static_cast<size_t>(properties.Layer) < state.LayerInfo.size())
        element.layer = state.LayerInfo[static_cast<size_t>(properties.Layer)].Name;
      // Never modified: the created stamp tells when it came.
      double stamp = 0.0;
      std::string who;
      int32_t revision = 0;
      facade->GetModifiedStamp(handle, &revision, &stamp, &who);
      if (who.empty()) facade->GetCreatedStamp(handle, &stamp, &who);
      element.date = DateText(stamp, false);
      element.time = DateText(stamp, true);
      const double x1 = std::min(placement.X1, placement.X2), x2 = std::max(placement.X1, placement.X2);
      const double y1 = std::min(placement.Y1, placement.Y2), y2 = std::max(placement.Y1, placement.Y2);
      element.centre_x = x1 + (x2 - x1) / 2;
      element.centre_y = y1 + (y2 - y1) / 2;
      listed.push_back(std::move(element));
    }
  }
  return listed;
}

HFONT ReportFont(int height, int weight) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = ANSI_CHARSET;
  std::strncpy(font.lfFaceName, kReportFontFace, LF_FACESIZE - 1);
  return CreateFontIndirectA(&font);
}

// One printed report: the printer's metrics and the page and table in progress. Every printer call
// is checked; after the first refusal nothing more is printed.
class ReportPrinter {
 public:
  ReportPrinter(CControlState& state, CDocumentFile& document, HDC dc, bool picture_above)
      : state_(state), document_(document), dc_(dc), picture_above_(picture_above) {
    file_name_ = GetFileNamePart(document.Path.c_str());
  }
  ~ReportPrinter() {
    if (old_font_) SelectObject(dc_, old_font_);
    for (HFONT font : {heading_font_, table_font_, header_font_}) {
      if (font) DeleteObject(font);
    }
  }

  bool ok() const { return ok_; }
  std::string Text(int number) const { return state_.GetTranslatedText(74, number); }

  bool StartDocument() {
    const std::string name = Text(68);
    DOCINFOA info{sizeof(DOCINFOA), name.c_str(), nullptr, nullptr, 0};
    return Check(StartDocA(dc_, &info) > 0);
  }
  bool EndDocument() { return Check(EndDoc(dc_) > 0); }
  void Abort() { AbortDoc(dc_); }

  // Reads the printer's metrics and makes the fonts for them.
  void ReadMetrics() {
    offset_x_ = GetDeviceCaps(dc_, PHYSICALOFFSETX);
    const int offset_y = GetDeviceCaps(dc_, PHYSICALOFFSETY);
    horz_ = GetDeviceCaps(dc_, HORZRES);
    vert_ = GetDeviceCaps(dc_, VERTRES);
    dpi_x_ = GetDeviceCaps(dc_, LOGPIXELSX);
    dpi_y_ = GetDeviceCaps(dc_, LOGPIXELSY);
    left_ = dpi_x_;
    top_ = dpi_y_ - offset_y;
    heading_y_ = top_ - static_cast<int>(dpi_y_ * 0.4);
    area_width_ = horz_ - 2 * left_;
    area_height_ = picture_above_ ? vert_ * 36 / 100 : vert_ - 2 * top_;
    table_left_ = left_ - offset_x_;
    table_width_ = horz_ - 2 * table_left_;
    MakeFonts();
  }

  // The picture's scale and corner for the current page.
  void PlacePicture(double page_width, double page_height) {
    page_width_ = page_width;
    page_height_ = page_height;
    scale_ = page_width > 0 && page_height > 0 ? std::min(area_width_ / page_width, area_height_ / page_height) : 0.0;
    x0_ = (horz_ - static_cast<int>(page_width * scale_)) / 2;
    y0_ = top_;
  }

  bool BeginPage() { return Check(StartPage(dc_) > 0); }
  bool FinishPage() {
    if (rows_on_page_ > 0) DrawVerticalLines();
    rows_on_page_ = 0;
    return Check(EndPage(dc_) > 0);
  }

  void Heading(const std::string& text) {
    SelectObject(dc_, heading_font_);
    Centred(text, heading_y_);
  }
  void Caption(int y) {
    SelectObject(dc_, heading_font_);
    Centred(Text(61), y);
  }
  void Picture() {
    if (document_.Is3DModel || scale_ <= 0) return;
    state_.Printing = 1;
    document_.Draw(dc_, 0xFFFFFF, 0, 0, x0_, y0_, static_cast<int>(page_width_ * scale_),
                   static_cast<int>(page_height_ * scale_), 0.0, 0.0, scale_, scale_);
    state_.Printing = 0;
  }
  int PictureBottom() const { return top_ + static_cast<int>(area_height_); }
  int HeadingY() const { return heading_y_; }
  int Top() const { return top_; }
  int CaptionGap() const { return static_cast<int>(dpi_y_ * 0.4); }

  // Selects the table font and measures the line height by the caption.
  int LineHeight() {
    SelectObject(dc_, table_font_);
    const std::string caption = Text(61);
    SIZE size{};
    GetTextExtentPoint32A(dc_, caption.empty() ? " " : caption.c_str(), std::max<int>(1, static_cast<int>(caption.size())), &size);
    cy_ = size.cy;
    return cy_;
  }

  void Number(int number, const ListedElement& element) {
    SelectObject(dc_, table_font_);
    const std::string text = std::to_string(number);
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    const int x = static_cast<int>(element.centre_x * scale_ + x0_ - size.cx / 2.0);
    const int y = static_cast<int>(scale_ * element.centre_y + y0_ - size.cy / 2.0);
    TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
  }

  void TableStart(int top) {
    table_top_ = top;
    row_y_ = top;
    header_pending_ = true;
    HorizontalLine(top);
  }
  // Whether the row would pass the bottom limit.
  bool RowFits() const {
    const int row = RowHeight();
    return row_y_ + static_cast<int>(0.1 * cy_) + 2 * row <= vert_ - top_;
  }
  void Row(int number, const ListedElement& element) {
    if (header_pending_) {
      SelectObject(dc_, header_font_);
      Cells({Text(62), Text(63), Text(64), Text(65), Text(66), Text(73)});
      SelectObject(dc_, table_font_);
      header_pending_ = false;
    }
    Cells({std::to_string(number), element.user, element.type, element.layer, element.date, element.time});
    ++rows_on_page_;
  }

  const std::string& FileName() const { return file_name_; }

 private:
  bool Check(bool done) {
    ok_ = ok_ && done;
    return ok_;
  }
  int RowHeight() const { return static_cast<int>(1.2 * cy_); }
  void MakeFonts() {
    if (old_font_) SelectObject(dc_, old_font_);
    for (HFONT* font : {&heading_font_, &table_font_, &header_font_}) {
      if (*font) DeleteObject(*font);
    }
    heading_font_ = ReportFont(-(dpi_y_ * 11 / 72), 700);
    table_font_ = ReportFont(-(dpi_y_ * 10 / 72), 0);
    header_font_ = ReportFont(-(dpi_y_ * 10 / 72), 700);
    old_font_ = static_cast<HFONT>(SelectObject(dc_, table_font_));
    SetTextAlign(dc_, TA_LEFT | TA_TOP);
    SetBkMode(dc_, TRANSPARENT);
  }
  void Centred(const std::string& text, int y) {
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    TextOutA(dc_, (horz_ - size.cx) / 2, y, text.c_str(), static_cast<int>(text.size()));
  }
  void HorizontalLine(int y) {
    MoveToEx(dc_, table_left_, y, nullptr);
    LineTo(dc_, table_left_ + table_width_, y);
  }
  void Cells(const std::array<std::string, 6>& cells) {
    double x = table_left_ + 10;
    for (size_t i = 0; i < cells.size(); ++i) {
      TextOutA(dc_, static_cast<int>(x), row_y_ + static_cast<int>(0.1 * cy_), cells[i].c_str(),
               static_cast<int>(cells[i].size()));
      x += table_width_ * kColumnShares[i] / 15.0;
    }
    row_y_ += RowHeight();
    HorizontalLine(row_y_);
  }
  void DrawVerticalLines() {
    double x = table_left_;
    for (size_t n = 0; n <= kColumnShares.size(); ++n) {
      const int at = n == kColumnShares.size() ? table_left_ + table_width_ : static_cast<int>(x);
      MoveToEx(dc_, at, table_top_, nullptr);
      LineTo(dc_, at, row_y_);
      if (n < kColumnShares.size()) x += table_width_ * kColumnShares[n] / 15.0;
    }
  }

  CControlState& state_;
  CDocumentFile& document_;
  HDC dc_;
  bool picture_above_;
  bool ok_ = true;
  std::string file_name_;
  HFONT heading_font_ = nullptr, table_font_ = nullptr, header_font_ = nullptr, old_font_ = nullptr;
  int offset_x_ = 0, horz_ = 0, vert_ = 0, dpi_x_ = 0, dpi_y_ = 0;
  int left_ = 0, top_ = 0, heading_y_ = 0, table_left_ = 0, table_width_ = 0;
  double area_width_ = 0, area_height_ = 0;
  double page_width_ = 0, page_height_ = 0, scale_ = 0;
  int x0_ = 0, y0_ = 0;
  int cy_ = 0, table_top_ = 0, row_y_ = 0, rows_on_page_ = 0;
  bool header_pending_ = true;
};

// What both templates share: the job around the pages, and the page that was current loaded again.
template <class PrintPage>
bool PrintReport(CControlState& state, CDocumentFile& document, HDC dc, bool picture_above, PrintPage print_page) {
  int current = 0, count = 0;
  document.GetCurrentPage(&current);
  document.GetCurrentLayoutPageCount(&count);
  bool ok = false;
  {
    ReportPrinter printer(state, document, dc, picture_above);
    if (printer.StartDocument()) {
      for (int page = 0; page < count && printer.ok(); ++page) print_page(printer, page);
      if (printer.ok()) {
        printer.EndDocument();
      } else {
        printer.Abort();
      }
    }
    ok = printer.ok();
  }
  DeleteDC(dc);
  document.LoadPageAndWait(current);
  return ok;
}

void LoadPage(CDocumentFile& document, int page, ReportPrinter& printer) {
  document.LoadPageAndWait(page);
  double width = 0, height = 0;
  document.GetPageWidth(&width);
  document.GetPageHeight(&height);
  printer.PlacePicture(width, height);
}

}  // namespace

bool PrintReportDrawingAboveTable(CControlState& state, CDocumentFile& document, HDC dc) {
  return PrintReport(state, document, dc, true, [&](ReportPrinter& printer, int page) {
    printer.ReadMetrics();
    LoadPage(document, page, printer);
    const std::vector<ListedElement> listed = ListedElements(state, document, page);
    if (!printer.BeginPage()) return;
    printer.Heading(printer.FileName() + " " + printer.Text(60));
    printer.Picture();
    const int caption_y = printer.PictureBottom() + printer.CaptionGap();
    printer.Caption(caption_y);
    const int cy = printer.LineHeight();
    printer.TableStart(caption_y + 2 * cy);
    int number = 0;
    for (const ListedElement& element : listed) {
      if (!printer.RowFits()) {
        if (!printer.FinishPage() || !printer.BeginPage()) return;
        printer.Heading(printer.FileName() + " " + printer.Text(61) + " " + printer.Text(83));
        printer.Picture();
        printer.LineHeight();
        printer.TableStart(caption_y + 2 * cy);
      }
      ++number;
      printer.Number(number, element);
      printer.Row(number, element);
    }
    printer.FinishPage();
  });
}

bool PrintReportDrawingThenTable(CControlState& state, CDocumentFile& document, HDC dc, DEVMODEA* mode) {
  return PrintReport(state, document, dc, false, [&](ReportPrinter& printer, int page) {
    double width = 0, height = 0;
    document.LoadPageAndWait(page);
    document.GetPageWidth(&width);
    document.GetPageHeight(&height);
    if (width > height && mode) {
      mode->dmOrientation = DMORIENT_LANDSCAPE;
      mode->dmFields |= DM_ORIENTATION;
      ResetDCA(dc, mode);
    }
    printer.ReadMetrics();
    printer.PlacePicture(width, height);
    const std::vector<ListedElement> listed = ListedElements(state, document, page);
    // The drawing page.
    if (!printer.BeginPage()) return;
    printer.Heading(printer.FileName() + " " + printer.Text(60));
    printer.Picture();
    printer.LineHeight();
    for (size_t i = 0; i < listed.size(); ++i) printer.Number(static_cast<int>(i + 1), listed[i]);
    if (!printer.FinishPage()) return;
    // The table pages, portrait whatever the drawing page was.
    if (mode) {
      mode->dmOrientation = DMORIENT_PORTRAIT;
      mode->dmFields |= DM_ORIENTATION;
      ResetDCA(dc, mode);
    }
    printer.ReadMetrics();
    if (!printer.BeginPage()) return;
    printer.Heading(printer.FileName() + " " + printer.Text(60));
    printer.Caption(printer.Top());
    const int cy = printer.LineHeight();
    printer.TableStart(printer.Top() + 2 * cy);
    int number = 0;
    for (const ListedElement& element : listed) {
      if (!printer.RowFits()) {
        if (!printer.FinishPage() || !printer.BeginPage()) return;
        printer.Heading(printer.FileName() + " " + printer.Text(60) + " " + printer.Text(83));
        printer.LineHeight();
        printer.TableStart(printer.Top() + 2 * cy);
      }
      ++number;
      printer.Row(number, element);
    }
    printer.FinishPage();
  });
}

}  // namespace lumen::control
