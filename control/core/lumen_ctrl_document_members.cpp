// The _DLumen members that describe the active document and move through its layouts, pages, layers,
// text and entities. Without an active document every getter answers its empty value and every
// setter only marks the control modified.
#include "control/content/document_file.h"
#include "control/core/lumen_ctrl.h"
#include "control/core/member_values.h"
#include "control/frame/main_frame.h"
#include "control/view/panorel_view.h"

namespace lumen::control {

namespace {

// The six values of the document's whole media box, in the order the document gives them.
std::array<double, 6> MediaBox(CDocumentFile* document) {
  // The braces set all six values to 0.0, so a missing document answers a box of zeros. The order
  // matters to the getters below: indexes 0 to 2 are X1, Y1, Z1 and indexes 3 to 5 are X2, Y2, Z2.
  std::array<double, 6> box{};
  if (document) document->GetMediaBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
  return box;
}

}  // namespace

// ValueOr takes the active document, which may be null, the field to read and the value to answer
// without a document. That last argument also fixes the type and the empty answer of the property.
int32_t CLumenCtrl::GetFileType() { return ValueOr(ActiveDocument(), &CDocumentFile::DocType, 0); }

std::string CLumenCtrl::GetFilterName() { return ValueOr(ActiveDocument(), &CDocumentFile::FilterName, std::string()); }

// The size is kept as two 32-bit halves and joined in a double, which holds whole numbers exactly
// up to 2^53. High 1 and low 5 give 4294967296 + 5 = 4294967301.
double CLumenCtrl::GetFileSize() {
  CDocumentFile* document = ActiveDocument();
  if (!document) return 0.0;
  // Both halves unsigned: a size of 2 GB or more must not turn negative.
  return static_cast<double>(static_cast<uint32_t>(document->FileSizeHigh)) * 4294967296.0 +
         static_cast<double>(static_cast<uint32_t>(document->FileSizeLow));
}

double CLumenCtrl::GetDocWidth() { return ValueOr(ActiveDocument(), &CDocumentFile::PageWidth, 0.0); }

double CLumenCtrl::GetDocHeight() { return ValueOr(ActiveDocument(), &CDocumentFile::PageHeight, 0.0); }

double CLumenCtrl::GetDocDepth() { return ValueOr(ActiveDocument(), &CDocumentFile::PageDepth, 0.0); }

// The original sizes are the page sizes times UnitScale, the factor GetDocOriginalScale answers. A
// PageWidth of 200 with a UnitScale of 0.5 gives 100, while GetDocWidth still answers 200.
double CLumenCtrl::GetOriginalDocWidth() {
  CDocumentFile* document = ActiveDocument();
  return document ? document->PageWidth * document->UnitScale : 0.0;
}

double CLumenCtrl::GetOriginalDocHeight() {
  CDocumentFile* document = ActiveDocument();
  return document ? document->PageHeight * document->UnitScale : 0.0;
}

double CLumenCtrl::GetOriginalDocDepth() {
  CDocumentFile* document = ActiveDocument();
  return document ? document->PageDepth * document->UnitScale : 0.0;
}

// This one is asked of the document by a call, not read from a field, so ValueOr does not serve
// here and null is tested by hand.
int32_t CLumenCtrl::GetSearchAble() {
  CDocumentFile* document = ActiveDocument();
  return document ? document->IsSearchable() : 0;
}

int32_t CLumenCtrl::GetDocDPI() { return ValueOr(ActiveDocument(), &CDocumentFile::Resolution, 0); }

double CLumenCtrl::GetDocOriginalScale() { return ValueOr(ActiveDocument(), &CDocumentFile::UnitScale, 0.0); }

double CLumenCtrl::GetDocOriginalTransX() { return ValueOr(ActiveDocument(), &CDocumentFile::OriginX, 0.0); }

double CLumenCtrl::GetDocOriginalTransY() { return ValueOr(ActiveDocument(), &CDocumentFile::OriginY, 0.0); }

double CLumenCtrl::GetDocOriginalTransZ() { return ValueOr(ActiveDocument(), &CDocumentFile::OriginZ, 0.0); }

std::string CLumenCtrl::GetDocCompression() {
  return ValueOr(ActiveDocument(), &CDocumentFile::PageCompression, std::string());
}

// Each of these six getters fetches the whole box again and picks one value from it. Nothing is
// cached, so the answer follows the active document from one call to the next.
double CLumenCtrl::GetMediaBoxX1() { return MediaBox(ActiveDocument())[0]; }
double CLumenCtrl::GetMediaBoxY1() { return MediaBox(ActiveDocument())[1]; }
double CLumenCtrl::GetMediaBoxZ1() { return MediaBox(ActiveDocument())[2]; }
double CLumenCtrl::GetMediaBoxX2() { return MediaBox(ActiveDocument())[3]; }
double CLumenCtrl::GetMediaBoxY2() { return MediaBox(ActiveDocument())[4]; }
double CLumenCtrl::GetMediaBoxZ2() { return MediaBox(ActiveDocument())[5]; }

// --- Layouts and pages ---

int32_t CLumenCtrl::GetLayouts() { return ValueOr(ActiveDocument(), &CDocumentFile::LayoutCount, 0); }

int32_t CLumenCtrl::GetActiveLayout() { return ValueOr(ActiveDocument(), &CDocumentFile::CurrentLayout, 0); }

// Layouts count from 0. With a LayoutCount of 3 the values 0 to 2 reach the view; -1 and 3 are
// ignored without an error, and the host sees that only by reading the property back.
void CLumenCtrl::SetActiveLayout(int32_t layout) {
  CDocumentFile* document = ActiveDocument();
  if (CPanorelView* view = ActiveView(); view && document && layout >= 0 && layout < document->LayoutCount) {
    view->SetLayout(layout);
  }
  // This stands outside the test on purpose of the common rule for setters here: the control
  // counts as modified even when the layout was not changed.
  SetModifiedFlag();
}

// The index goes to the document as it came. The name starts empty, so it stays empty without a
// document or when the document writes nothing to it.
std::string CLumenCtrl::GetLayoutName(int32_t index) {
  CDocumentFile* document = ActiveDocument();
  std::string name;
  if (document) document->GetLayoutName(index, &name);
  return name;
}

int32_t CLumenCtrl::GetLayoutPages(int32_t index) {
  CDocumentFile* document = ActiveDocument();
  int pages = 0;
  // A failed lookup answers 0 whatever it may have left in pages. Without a document the test is
  // skipped and the initial 0 is returned, so both cases look alike to the host.
  if (document && !document->GetLayoutPages(index, &pages)) return 0;
  return pages;
}

int32_t CLumenCtrl::GetActivePage() { return ValueOr(ActiveDocument(), &CDocumentFile::CurrentPage, 0); }

// Unlike SetActiveLayout this does no range check of its own: the page number reaches the view as
// the host gave it.
void CLumenCtrl::SetActivePage(int32_t page) {
  // The view finishes the page it is still loading and goes to the new one; a page that does not
  // arrive at once comes under the view's loading timer, which announces it when it is whole.
  if (ActiveDocument())
    if (CPanorelView* view = ActiveView()) view->GoToPage(page);
  SetModifiedFlag();
}

std::string CLumenCtrl::GetPageName(int32_t index) {
  CDocumentFile* document = ActiveDocument();
  std::string name;
  if (document) document->GetPageName(index, &name);
  return name;
}

// --- Layers of the document ---

int32_t CLumenCtrl::GetFileLayers() {
  CDocumentFile* document = ActiveDocument();
  return document ? document->GetLayerCount() : 0;
}

// GetLayer delivers name and colour together, so this getter and the next make the same call and
// each drops the half it does not need. A failed call answers an empty name, even if something was
// written to it.
std::string CLumenCtrl::GetFileLayerName(int32_t index) {
  CDocumentFile* document = ActiveDocument();
  std::string name;
  COLORREF color = 0;
  if (!document || !document->GetLayer(index, &name, &color)) return {};
  return name;
}

// The colour is a COLORREF with red in the lowest byte, so pure red is 255. Black is 0 too, so a 0
// does not tell a black layer from a missing document or a failed lookup.
uint32_t CLumenCtrl::GetFileLayerColor(int32_t index) {
  CDocumentFile* document = ActiveDocument();
  std::string name;
  COLORREF color = 0;
  if (!document || !document->GetLayer(index, &name, &color)) return 0;
  return color;
}

// The document's value is reduced to 0 or 1, so hosts may compare with 1: both 5 and -1 come out
// as 1. A 0 means off, but also no document or a failed lookup.
int32_t CLumenCtrl::GetFileLayerState(int32_t index) {
  CDocumentFile* document = ActiveDocument();
  int on = 0;
  if (!document || !document->GetLayerState(index, &on)) return 0;
  return on ? 1 : 0;
}

// The value is handed on as given; the reduction to 0 or 1 happens when GetFileLayerState reads it
// back.
void CLumenCtrl::SetFileLayerState(int32_t index, int32_t on) {
  if (CDocumentFile* document = ActiveDocument()) document->SetLayerState(index, on);
  SetModifiedFlag();
}

// The answer is 0 with or without a document, so it says nothing about the outcome. Unlike the
// property setters, this method leaves the modified flag alone when no document is active.
int32_t CLumenCtrl::FileLayerRestore() {
  CDocumentFile* document = ActiveDocument();
  if (!document) return 0;
  // The layers are restored before the redraw further down, so that the view paints with the
  // restored states.
  document->RestoreLayers();
  SetModifiedFlag();
  // The overview would follow here too; it does not exist yet.
  RedrawActiveView();
  return 0;
}

// --- Text ---

std::string CLumenCtrl::TextExtract(int32_t page) {
  // The text starts empty and is what the host gets when there is no document or the page yields
  // none. The page number is not checked here.
  CDocumentFile* document = ActiveDocument();
  std::string text;
  if (document) document->GetPageText(page, &text);
  return text;
}

// Searching belongs to the view, not to the document, and the options pass through unchanged.
// Without an active view the answer is 0.
int32_t CLumenCtrl::SearchText(std::string text, int32_t page, int32_t match_case, int32_t match_word) {
  CPanorelView* view = ActiveView();
  return view ? view->FindText(text, page, match_case, match_word) : 0;
}

// No text or option is passed, so what the search goes on from is kept by the view. If another
// document becomes active in between, the call goes to whatever view is active then.
int32_t CLumenCtrl::SearchNext() {
  CPanorelView* view = ActiveView();
  return view ? view->FindNext() : 0;
}

// --- Entities ---

int32_t CLumenCtrl::GetFirstEntityByLayer(int32_t mask, std::string layer) {
  // This starts a walk that GetNextEntity continues. The mask and the layer are given only here.
  CDocumentFile* document = ActiveDocument();
  return document ? document->FirstEntityByLayer(mask, layer) : 0;
}

// The call carries no position: the place in the walk is kept by the document. The active document
// must therefore stay the same from GetFirstEntityByLayer to the last call, or the next step is
// asked of another document.
int32_t CLumenCtrl::GetNextEntity() {
  CDocumentFile* document = ActiveDocument();
  return document ? document->NextEntity() : 0;
}

double CLumenCtrl::GetEntityArea(int32_t position) {
  CDocumentFile* document = ActiveDocument();
  return document ? document->EntityArea(position) : 0.0;
}

// A BSTR handed out through COM is freed by its receiver. The branch without a document therefore
// makes a BSTR of its own and does not hand out a shared constant.
BSTR CLumenCtrl::GetEntityHandle(int32_t position) {
  CDocumentFile* document = ActiveDocument();
  return document ? document->EntityHandle(position) : lumen::BstrFromUtf8("");
}

double CLumenCtrl::GetEntityPerimeter(int32_t position) {
  CDocumentFile* document = ActiveDocument();
  return document ? document->EntityPerimeter(position) : 0.0;
}

// The ownership rule of GetEntityHandle holds here too: both branches give the caller a BSTR to
// free.
BSTR CLumenCtrl::GetTextInsideEntity(int32_t position, std::string layer) {
  CDocumentFile* document = ActiveDocument();
  return document ? document->TextInsideEntity(position, layer) : lumen::BstrFromUtf8("");
}

}  // namespace lumen::control
