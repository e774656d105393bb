// How the page drawing reaches the markup facade's drawing operations: drawing a page's markups over
// it (DrawMarkup), drawing them through the local markup component while printing (DrawAttached), and
// making a document's markup document current after a restored view (SelectMarkupDocument).
// CMarkupFacade does not have these operations yet; until it does, the markup engine installs them
// here once. Without them the page drawing draws no markups.
#pragma once

#include <functional>
#include <string>

#include "com/hresult.h"
#include "gdi/gdi.h"

class CDocumentFile;

namespace lumen::control {

class CMarkupFacade;

struct MarkupDrawingCalls {
  // (facade, document key, DC, document, colour, at-origin flag, x, y): with the flag set the markups
  // are drawn at the document's own origin, else shifted by (x, y).
  std::function<HRESULT(CMarkupFacade*, const std::string& key, HDC, CDocumentFile*, COLORREF, int at_origin,
                        int x, int y)>
      draw_markup;
  // The same through the local markup component with the printer's resolution (dots per inch).
  std::function<HRESULT(CMarkupFacade*, const std::string& key, HDC, CDocumentFile*, COLORREF, int at_origin,
                        int x, int y, int resolution)>
      draw_attached;
  std::function<HRESULT(CMarkupFacade*, const std::string& key, CDocumentFile*)> select_markup_document;
};

// Replaces the calls; members left empty do nothing.
void SetMarkupDrawingCalls(MarkupDrawingCalls calls);
const MarkupDrawingCalls& GetMarkupDrawingCalls();

}  // namespace lumen::control
