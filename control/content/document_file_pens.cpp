// The pen table of the current page: pens by position and by the number they bear, and their defaults.
#include "control/content/content_page.h"
#include "control/content/document_file.h"

using lumen::control::CContentPage;
using lumen::control::PenRecord;

namespace {

PenRecord* PenAt(CContentPage* page, int position) {
  if (!page || position < 0 || static_cast<size_t>(position) >= page->Pens.size()) return nullptr;
  return &page->Pens[static_cast<size_t>(position)];
}

}  // namespace

int CDocumentFile::GetPenCount() { return CountOnPage(&IKvEngineDocument::GetPenCount, &CContentPage::Pens); }

int CDocumentFile::GetPenInfo(int position, int* number, int* style, double* width, COLORREF* color) {
  if (OverlayWindow || !number || !style || !width || !color) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    LONG pen_number = 0, pen_style = 0, pen_color = 0;
    double pen_width = 0.0;
    if (FAILED(engine->GetPen(position, &pen_number, &pen_style, &pen_width, &pen_color))) return 0;
    *number = pen_number, *style = pen_style, *width = pen_width, *color = static_cast<COLORREF>(pen_color);
    return 1;
  }
  const PenRecord* pen = PenAt(CurrentContentPage(), position);
  if (!pen) return 0;
  *number = pen->Number, *style = pen->Style, *width = pen->Width, *color = pen->Color;
  return 1;
}

int CDocumentFile::SetPenInfo(int position, int style, double width, COLORREF color) {
  if (OverlayWindow) return 0;
  if (IKvEngineDocument* engine = Engine())
    return SUCCEEDED(engine->SetPen(position, style, width, static_cast<LONG>(color))) ? 1 : 0;
  PenRecord* pen = PenAt(CurrentContentPage(), position);
  if (!pen) return 0;
  pen->Style = style, pen->Width = width, pen->Color = color;
  return 1;
}

int CDocumentFile::SetPenAt(int number, int style, double width, COLORREF color) {
  if (OverlayWindow) return 0;
  if (IKvEngineDocument* engine = Engine())
    return SUCCEEDED(engine->SetPenAt(number, style, width, static_cast<LONG>(color))) ? 1 : 0;
  CContentPage* page = CurrentContentPage();
  if (!page) return 0;
  // A number that no pen of the page bears changes no pen.
  PenRecord* pen = PenAt(page, page->PenPosition(number));
  if (!pen) return 0;
  pen->Style = style, pen->Width = width, pen->Color = color;
  return 1;
}

void CDocumentFile::RestorePenTable() {
  if (OverlayWindow) return;
  if (IKvEngineDocument* engine = Engine()) {
    engine->RestorePenTable();
    return;
  }
  if (CContentPage* page = CurrentContentPage()) page->Pens = page->DefaultPens;
}
