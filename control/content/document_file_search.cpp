// Whether a page holds searchable text, the text of a page, and finding a search text: through the
// engine's text component for engine documents, from the search texts of vector blocks and the texts
// of text blocks for content streams.
#include "control/content/content_page.h"
#include "control/content/document_file.h"
#include "control/content/text_block.h"
#include "control/content/vector_block.h"
#include "control/core/control_state.h"
#include "interfaces/engine_types.h"
#include "interfaces/text.h"
#include "oleauto/bstr.h"

using lumen::Bstr;
using lumen::control::CContentPage;
using lumen::control::CTextBlock;
using lumen::control::CVectorBlock;

namespace {

using lumen::control::IsVectorBlock;

// Loading the pages of a search or an extraction selects each of them in turn; the page the user
// looks at, and where on it, is put back afterwards.
class CurrentPageKeeper {
 public:
  explicit CurrentPageKeeper(CDocumentFile* document)
      : document_(document),
        page_(document->CurrentPage),
        rotation_(document->Rotation),
        offset_x_(document->OffsetX),
        offset_y_(document->OffsetY) {}
  ~CurrentPageKeeper() {
    if (document_->CurrentPage == page_) return;
    document_->LoadPage(page_);
    document_->Rotation = rotation_;
    document_->OffsetX = offset_x_;
    document_->OffsetY = offset_y_;
  }
  CurrentPageKeeper(const CurrentPageKeeper&) = delete;
  CurrentPageKeeper& operator=(const CurrentPageKeeper&) = delete;

 private:
  CDocumentFile* document_;
  int page_;
  int rotation_;
  double offset_x_, offset_y_;
};

// Where a search found its text: the page, and the text's box on it.
struct TextHit {
  int page = -1, left = 0, top = 0, right = 0, bottom = 0;

  // Hands the hit to the caller's places, each of which may be left out; 1.
  int HandOut(int* hit_page, int* to_left, int* to_top, int* to_right, int* to_bottom) const {
    if (hit_page) *hit_page = page;
    if (to_left) *to_left = left;
    if (to_top) *to_top = top;
    if (to_right) *to_right = right;
    if (to_bottom) *to_bottom = bottom;
    return 1;
  }
};

}  // namespace

int CDocumentFile::LoadWholePage(int page) {
  const CContentPage* object = ContentPage(CurrentLayout, page);
  if (!object || !object->IsLoaded()) LoadPageAndWait(page);
  return ContentPage(CurrentLayout, page) ? 1 : 0;
}

int CDocumentFile::IsSearchable() {
  if (OverlayWindow) return 0;
  if (UsesEngine()) {
    LONG searchable = 0;
    if (!Owner->Text || !Engine() || FAILED(Owner->Text->IsSearchable(Engine(), &searchable))) return 0;
    return searchable != 0 ? 1 : 0;
  }
  switch (DocType) {
    case lumen::kv::Vector_2D: {
      const CContentPage* page = CurrentContentPage();
      if (!page) return 0;
      for (const auto& [type, block] : page->Blocks)
        if (IsVectorBlock(type) && static_cast<const CVectorBlock&>(*block).HasText()) return 1;
      return 0;
    }
    case lumen::kv::Text:
    case lumen::kv::Spreadsheet: return 1;
    default: return 0;
  }
}

int CDocumentFile::GetPageText(int page, std::string* text) {
  if (!text) return 0;
  if (UsesEngine()) {
    Bstr extracted;
    if (!Owner->Text || !Engine() || FAILED(Owner->Text->ExtractText(Engine(), page, extracted.put()))) return 0;
    *text = extracted.Utf8();
    return 1;
  }
  if (DocType != lumen::kv::Text) {
    const CContentPage* object = ContentPage(CurrentLayout, page);
    if (!object) return E_FAIL;
    for (const auto& [type, block] : object->Blocks) {
      if (!IsVectorBlock(type)) continue;
      const auto& vector = static_cast<const CVectorBlock&>(*block);
      if (vector.HasText()) vector.ExtractText(text);
    }
    return 1;
  }
  // A text document hands out the text of the whole layout, whichever page is asked for, loaded or
  // not.
  if (CurrentLayout < 0 || static_cast<size_t>(CurrentLayout) >= Layouts.size()) return E_FAIL;
  CurrentPageKeeper keeper(this);
  const int count = Layouts[static_cast<size_t>(CurrentLayout)].PageCount;
  for (int index = 0; index < count; ++index) {
    if (!LoadWholePage(index)) return E_FAIL;
    for (const auto& [type, block] : ContentPage(CurrentLayout, index)->Blocks)
      if (type == lumen::control::kTextBlockType) static_cast<const CTextBlock&>(*block).ExtractText(*text);
  }
  text->append("\r\n");
  return 1;
}

int CDocumentFile::GetPageTextBstr(int page, BSTR* text) {
  if (!text) return 0;
  if (UsesEngine()) {
    if (!Owner->Text || !Engine()) return 0;
    BSTR extracted = nullptr;
    if (FAILED(Owner->Text->ExtractText(Engine(), page, &extracted))) {
      SysFreeString(extracted);
      return 0;
    }
    *text = extracted;
    return 1;
  }
  // Both forms of a content stream's text are the same UTF-8 text; the BSTR is made from it once.
  std::string collected;
  const int result = GetPageText(page, &collected);
  if (result != 1) return result;
  *text = lumen::BstrFromUtf8(collected);
  return 1;
}

int CDocumentFile::SearchContentPage(int page, const std::string& text, int match_case, int whole_words, int* left,
                                     int* top, int* right, int* bottom) {
  const CContentPage* object = ContentPage(CurrentLayout, page);
  if (!object) return E_FAIL;
  for (const auto& [type, block] : object->Blocks) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    HRESULT found = E_FAIL;
    if (IsVectorBlock(type)) {
      const auto& vector = static_cast<const CVectorBlock&>(*block);
      if (vector.HasText()) found = vector.FindText(text, match_case != 0, whole_words != 0, &x1, &y1, &x2, &y2);
    } else if (type == lumen::control::kTextBlockType) {
      found = static_cast<const CTextBlock&>(*block).FindText(text, match_case != 0, whole_words != 0, &x1, &y1, &x2, &y2);
    }
    if (found == S_OK) {
      *left = x1, *top = y1, *right = x2, *bottom = y2;
      return 1;
    }
  }
  return 0;
}

int CDocumentFile::SearchContentPagesFrom(int first, const std::string& text, int match_case, int whole_words,
                                          int* hit_page, int* left, int* top, int* right, int* bottom) {
  if (CurrentLayout < 0 || static_cast<size_t>(CurrentLayout) >= Layouts.size()) return E_FAIL;
  CurrentPageKeeper keeper(this);
  const int count = Layouts[static_cast<size_t>(CurrentLayout)].PageCount;
  for (int index = first < 0 ? 0 : first; index < count; ++index) {
    if (!LoadWholePage(index)) return E_FAIL;
    const int found = SearchContentPage(index, text, match_case, whole_words, left, top, right, bottom);
    if (found != 0) {
      if (found == 1) *hit_page = index;
      return found;
    }
  }
  return 0;
}

int CDocumentFile::FindText(std::string text, int match_case, int whole_words, int page, int* hit_page, int* left,
                            int* top, int* right, int* bottom) {
  TextHit h;
  int result = 0;
  if (UsesEngine()) {
    if (!Owner->Text || !Engine()) return 0;
    LONG engine_hit = -1, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Bstr pattern(text);
    if (FAILED(Owner->Text->Search(Engine(), page, pattern.get(), &engine_hit, &x1, &y1, &x2, &y2))) return 0;
    h = {engine_hit, x1, y1, x2, y2};
    result = 1;
  } else if (page == -1) {
    result = SearchContentPagesFrom(0, text, match_case, whole_words, &h.page, &h.left, &h.top, &h.right, &h.bottom);
  } else {
    result = SearchContentPage(page, text, match_case, whole_words, &h.left, &h.top, &h.right, &h.bottom);
    if (result == 1) h.page = page;
  }
  last_search_ = {};
  if (result != 1) return result;
  last_search_ = {true, std::move(text), match_case, whole_words, h.page};
  return h.HandOut(hit_page, left, top, right, bottom);
}

int CDocumentFile::FindNextText(int* hit_page, int* left, int* top, int* right, int* bottom) {
  TextHit h;
  if (UsesEngine()) {
    if (!Owner->Text) return 0;
    LONG engine_hit = -1, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (FAILED(Owner->Text->SearchNext(&engine_hit, &x1, &y1, &x2, &y2))) return 0;
    h = {engine_hit, x1, y1, x2, y2};
  } else {
    if (!last_search_.Valid) return 0;
    // A block reports its first match only, so the search goes on with the next page.
    const int result = SearchContentPagesFrom(last_search_.HitPage + 1, last_search_.Text, last_search_.MatchCase,
                                              last_search_.WholeWords, &h.page, &h.left, &h.top, &h.right, &h.bottom);
    if (result != 1) {
      last_search_ = {};
      return result;
    }
    last_search_.HitPage = h.page;
  }
  return h.HandOut(hit_page, left, top, right, bottom);
}
