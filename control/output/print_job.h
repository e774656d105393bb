// The print job of a document shown in a view: which pages (all, a page list, the current page or the
// displayed portion), how many copies (each a spooler document of its own), one sheet per page or a
// poster over several sheets, 2D pages as vectors and 3D models through a bitmap, with the watermark,
// header and footer on every sheet and BeforePrint and AfterPrint around each.
#pragma once

#include "gdi/gdi.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;

class CPrintJob {
 public:
  // The view's client area sizes the displayed portion (portion 3) and the fitting of its layout.
  CPrintJob(CControlState& state, CDocumentFile& document, int client_width, int client_height);

  // Prints with the current settings on the host-selected printer DC, else on the print sheet's.
  // Without a DC that starts a document, "No Print Device" is shown and nothing is printed.
  void PrintDocument();
  // The current page on one sheet, or on HPosters x VPosters sheets.
  void PrintPage(bool poster, HDC dc);
  // The next 1-based page of the page list, or -1 at its end; restart goes back to its beginning.
  int NextPageToPrint(bool restart);
  // The next decimal number of the page list, skipping every other character; -1 at the end.
  int ReadPageNumber();

 private:
  void PrintPortion(HDC dc);
  // EndDoc; a queue that refuses the document is told to the user. True when the queue took it.
  bool EndCopy(HDC dc);
  bool GoToPage(int page);
  bool Layout();
  bool PosterWanted() const;
  // The page's part (source rectangle, scales) drawn into (x, y, w, h) of the sheet.
  void DrawPart(HDC dc, int x, int y, int w, int h, double source_x, double source_y, double scale_x, double scale_y,
                bool poster);
  void Draw3DThroughBitmap(HDC dc, int x, int y, int w, int h, double source_x, double source_y, double scale,
                           bool poster);
  void FireSheetEvent(bool after, HDC dc);

  CControlState& state_;
  CDocumentFile& document_;
  int client_width_, client_height_;
  // The page-list cursor: the character index, the last page returned, the end of the current range.
  size_t list_at_ = 0;
  int list_last_ = 0, list_end_ = 0;
};

// The bitmap a 3D model is rendered into for a target of width x height dots: the target itself, or
// both sides times 10,000,000 / (width x height) when it has more pixels than that.
SIZE PrintBitmapSize(int width, int height);

// The frame's print command for a document: with a host-selected printer it reads that printer's
// metrics, raises the margins to its border and prints at once, keeping the document's view state and
// pen-table flag as they were (a selected printer that does not exist is "No Print Device"). False
// when the host selected no printer (the print sheet, which would choose one, is not made here).
bool PrintOnHostPrinter(CControlState& state, CDocumentFile& document, int client_width, int client_height);

}  // namespace lumen::control
