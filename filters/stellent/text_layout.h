// Paged text: a text document laid out in lines and pages with the fonts of the system, and drawn
// page by page as texts of a metafile. The renderer of the word-processing formats, each through its
// own reader of the document into a TextDocument.
#pragma once

#include <functional>

#include "page_renderer.h"
#include "text_document.h"

namespace lumen::stellent {

struct PlacedText {
  double x = 0, baseline = 0, width = 0;
  std::u16string text;
  int style = 0;  // index into the layout's styles
};

struct LaidOutLine {
  std::vector<PlacedText> pieces;
  double ascent = 0, descent = 0;
};

struct LaidOutPage {
  std::vector<LaidOutLine> lines;
};

struct TextLayout {
  std::vector<TextStyle> styles;
  std::vector<LaidOutPage> pages;
};

// Breaks the paragraphs into lines that fit between the margins and the lines into pages; a document
// without text still has one empty page.
TextLayout LayOutText(const TextDocument& document);

// Draws one page of a layout on a DC in points.
void DrawTextPage(const TextLayout& layout, size_t page, HDC dc, DrawnPage* drawn);

using TextReader = std::function<HRESULT(const std::string& path, TextDocument* document, std::string* error)>;

class TextPageRenderer final : public PageRenderer {
 public:
  explicit TextPageRenderer(TextReader reader) : reader_(std::move(reader)) {}

  HRESULT Open(const std::string& path, std::string* error) override;
  int PageCount() const override { return static_cast<int>(layout_.pages.size()); }
  HRESULT DrawPage(int index, HDC dc, DrawnPage* page, std::string* error) override;

 private:
  TextReader reader_;
  TextDocument document_;
  TextLayout layout_;
};

}  // namespace lumen::stellent
