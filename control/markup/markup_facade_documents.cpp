// The facade's operations on whole markup documents: creating, closing and selecting them, loading
// a page's markup, drawing it on a DC, the printer or an export sink, and asking whether a document
// changed, can be saved or undone.
#include "control/content/document_file.h"
#include "control/core/number_conversions.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "control/markup/markup_manager.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

namespace {

// The two values the component reads of a document's engine document: its handle for loading, its
// view for drawing. 0 for a document without an engine document.
LONG EngineDocumentHandle(CDocumentFile* document) {
  LONG value = 0;
  if (document && document->EngineDocument) document->EngineDocument->GetDocumentHandle(&value);
  return value;
}
LONG EngineViewHandle(CDocumentFile* document) {
  LONG value = 0;
  if (document && document->EngineDocument) document->EngineDocument->GetViewHandle(&value);
  return value;
}

// A flag of the active document as 0 or 1; 0 while there is none.
int32_t ActiveDocumentFlag(const CMarkupContext& context, int32_t CMarkupManager::*flag) {
  CMarkupManager* document = context.ActiveManager();
  return document ? ZeroOrOne(document->*flag) : 0;
}

}  // namespace

HRESULT CMarkupFacade::CreateMarkupDocument(std::string_view key) {
  if (IKvLocalEngine* c = Forward(kOpCreateMarkupDocument)) return c->CreateMarkupDocument(Bstr(key).get());
  return AddDocument(key, {}, {});
}

HRESULT CMarkupFacade::CreateMarkupDocumentFile(std::string_view key, std::string_view markup_file) {
  if (IKvLocalEngine* c = Forward(kOpCreateMarkupDocumentFile))
    return c->CreateMarkupDocumentFile(Bstr(key).get(), Bstr(markup_file).get());
  return AddDocument(key, markup_file, {});
}

HRESULT CMarkupFacade::CreateMarkupDocumentWithFiles(std::string_view key, std::string_view file_list) {
  if (IKvLocalEngine* c = Forward(kOpCreateMarkupDocumentWithFiles))
    return c->CreateMarkupDocumentWithFiles(Bstr(key).get(), Bstr(file_list).get());
  return AddDocument(key, {}, file_list);
}

HRESULT CMarkupFacade::CloseMarkupDocument(std::string_view key) {
  if (IKvLocalEngine* c = Forward(kOpCloseMarkupDocument)) return c->CloseMarkupDocument(Bstr(key).get());
  Context.LastError = kMarkupNoError;
  Context.Selecting = 0;
  for (int i = 0; i < Context.DocumentCount;) {
    if (Context.Documents[i]->Key != key) {
      ++i;
      continue;
    }
    delete Context.Documents[i];
    for (int j = i; j + 1 < Context.DocumentCount; ++j) Context.Documents[j] = Context.Documents[j + 1];
    Context.Documents[--Context.DocumentCount] = nullptr;
    // The active index keeps pointing at the same document; closing the active one makes the one
    // before it active. (Lowering it for any close would switch the active document when a
    // document behind it closes.)
    if (Context.ActiveDocument > i || (Context.ActiveDocument == i && i > 0)) --Context.ActiveDocument;
    if (Context.ActiveDocument >= Context.DocumentCount) Context.ActiveDocument = 0;
  }
  return S_OK;
}

HRESULT CMarkupFacade::SelectMarkupDocumentByName(std::string_view key) {
  if (IKvLocalEngine* c = Forward(kOpSelectMarkupDocumentByName))
    return c->SelectMarkupDocumentByName(Bstr(key).get());
  Context.LastError = kMarkupNoError;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    if (Context.Documents[i]->Key != key) continue;
    MakeActive(i, true);
    return S_OK;
  }
  Context.LastError = kMarkupNameNotFound;
  return E_FAIL;
}

HRESULT CMarkupFacade::SelectMarkupDocument(std::string_view key, CDocumentFile* document) {
  if (IKvLocalEngine* c = Forward(kOpSelectMarkupDocument))
    return c->SelectMarkupDocument(Bstr(key).get(), EngineViewHandle(document));
  bool found = false;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    if (Context.Documents[i]->Key != key) continue;
    MakeActive(i, false);
    found = true;
  }
  if (!found) return E_FAIL;
  if (document) {
    Context.OriginX = TruncToInt(document->OffsetX);
    Context.OriginY = TruncToInt(document->OffsetY);
  }
  return S_OK;
}

HRESULT CMarkupFacade::LoadMarkup(std::string_view key, std::string_view layout, CDocumentFile* document,
                                  int32_t page) {
  if (IKvLocalEngine* c = Forward(kOpLoadMarkup))
    return c->LoadMarkup(Bstr(key).get(), Bstr(layout).get(), EngineDocumentHandle(document));
  Context.LastError = kMarkupNoError;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    CMarkupManager* markup = Context.Documents[i];
    if (markup->Key != key) continue;
    MakeActive(i, true);
    markup->LayoutName.assign(layout);
    if (document) markup->FilterName = document->FilterName;
    markup->LoadMarkup(document, page);
  }
  return Context.LastError != kMarkupNoError ? E_FAIL : S_OK;
}

HRESULT CMarkupFacade::DrawMarkup(std::string_view key, HDC dc, CDocumentFile* document, COLORREF background,
                                  int32_t background_flag, int32_t x, int32_t y) {
  if (IKvLocalEngine* c = Forward(kOpDrawMarkup)) {
    c->DrawMarkup(Bstr(key).get(), dc, background, background_flag, x, y, EngineViewHandle(document));
    return S_OK;
  }
  Context.OriginX = background_flag ? 0 : x;
  Context.OriginY = background_flag ? 0 : y;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    if (Context.Documents[i]->Key != key) continue;
    MakeActive(i, true);
    Context.Documents[i]->Draw(dc, background, background_flag);
  }
  return S_OK;
}

HRESULT CMarkupFacade::DrawAttached(std::string_view key, HDC dc, CDocumentFile*, COLORREF background,
                                    int32_t background_flag, int32_t x, int32_t y, int32_t printer_value) {
  if (IKvLocalEngine* c = Forward(kOpDrawAttached))
    return c->DrawMarkup(Bstr(key).get(), dc, background, background_flag, x, y, printer_value);
  return S_OK;
}

HRESULT CMarkupFacade::DrawToExport(IUnknown* sink) {
  if (IKvLocalEngine* c = Forward(kOpDrawToExport)) {
    c->DrawToExport(sink);
    return S_OK;
  }
  Context.LastError = kMarkupNoError;
  if (CMarkupManager* document = Context.ActiveManager()) document->DrawToSinkAll(sink);
  return Context.LastError != kMarkupNoError ? E_FAIL : S_OK;
}

HRESULT CMarkupFacade::DrawPointMarker(HDC dc, int32_t show, int16_t shape, COLORREF color, int32_t x, int32_t y) {
  if (IKvLocalEngine* c = Forward(kOpDrawPointMarker)) return c->DrawPointMarker(dc, show, shape, color, x, y);
  if (CMarkupManager* document = Context.ActiveManager()) document->DrawSnapMark(dc, show, shape, color, x, y);
  return S_OK;
}

HRESULT CMarkupFacade::IsChanged(int32_t* changed) {
  return GetForwarded(Forward(kOpIsChanged), &IKvLocalEngine::IsChanged, changed,
                      ActiveDocumentFlag(Context, &CMarkupManager::Changed), true);
}

HRESULT CMarkupFacade::CanSave(int32_t* can_save) {
  return GetForwarded(Forward(kOpCanSave), &IKvLocalEngine::CanSave, can_save,
                      ActiveDocumentFlag(Context, &CMarkupManager::HasElements), true);
}

HRESULT CMarkupFacade::CanUndo(int32_t* can_undo) {
  return GetForwarded(Forward(kOpCanUndo), &IKvLocalEngine::CanUndo, can_undo,
                      ActiveDocumentFlag(Context, &CMarkupManager::UndoAvailable), true);
}

HRESULT CMarkupFacade::Undo() {
  if (IKvLocalEngine* c = Forward(kOpUndo)) return c->Undo();
  if (CMarkupManager* document = Context.ActiveManager()) document->Undo();
  return S_OK;
}

HRESULT CMarkupFacade::EndEdit() {
  if (IKvLocalEngine* c = Forward(kOpEndEdit)) return c->EndEdit();
  if (CMarkupManager* document = Context.ActiveManager()) document->EndEdit();
  return S_OK;
}

}  // namespace lumen::control
