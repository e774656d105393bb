/*
 * Breaks a document into positioned lines on pages and paints those pages on a DC.
 * TextPageRenderer::Open reads the document and lays it out once; DrawPage then paints from the
 * stored layout without measuring again. Layouter fills one line at a time and takes its widths
 * from FontSet. Both measuring and painting refer to a style by its index in the layout's style
 * list, so that list must keep its order.
 */
#include "text_layout.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "gdi/text.h"
#include "kernel/unicode.h"

namespace lumen::stellent {
namespace {

// Text is drawn in twentieths of a point, so that neither the font sizes nor the positions are cut
// to whole points.
constexpr int kUnitsPerPoint = 20;
constexpr double kTabStop = 36;  // points
constexpr double kLineSpacing = 1.2;

const char16_t* FaceOf(FontFamily family) {
  switch (family) {
    case FontFamily::Sans: return u"Liberation Sans";
    case FontFamily::Mono: return u"Liberation Mono";
    case FontFamily::Serif: break;
  }
  return u"Liberation Serif";
}

HFONT MakeFont(const TextStyle& s) {
  // A negative height asks for the em size rather than the cell height, so 12 points become -240.
  const int height = -static_cast<int>(std::lround(s.size * kUnitsPerPoint));
  return CreateFontW(height, 0, 0, 0, s.bold ? FW_BOLD : FW_NORMAL, s.italic, s.underline, 0, DEFAULT_CHARSET, 0, 0,
                     ANTIALIASED_QUALITY, 0, reinterpret_cast<LPCWSTR>(FaceOf(s.family)));
}

// The fonts of the styles on one DC, made when first used and deleted with it.
class FontSet {
 public:
  FontSet(HDC dc, const std::vector<TextStyle>& styles) : dc_(dc), styles_(styles) {}
  ~FontSet() {
    // GDI cannot delete a font properly while it is selected, so the DC's first font goes back
    // before the others are deleted. The DC must therefore outlive this object.
    if (old_) SelectObject(dc_, old_);
    for (auto& [i, f] : fonts_) DeleteObject(f);
  }
  void Select(int style) {
    auto it = fonts_.find(style);
    if (it == fonts_.end()) it = fonts_.emplace(style, MakeFont(styles_[size_t(style)])).first;
    HGDIOBJ previous = SelectObject(dc_, it->second);
    // Only the first font replaced is the DC's own; those replaced later belong to the map.
    if (!old_) old_ = previous;
  }
  double Width(int style, std::u16string_view text) {
    if (text.empty()) return 0;
    Select(style);
    SIZE size{};
    GetTextExtentPoint32W(dc_, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &size);
    // The layout DC keeps its default mapping, where a unit is a pixel, so 240 units measured are
    // 12 points.
    return double(size.cx) / kUnitsPerPoint;
  }
  void Metrics(int style, double* ascent, double* descent) {
    Select(style);
    TEXTMETRICW m{};
    GetTextMetricsW(dc_, &m);
    *ascent = double(m.tmAscent) / kUnitsPerPoint;
    *descent = double(m.tmDescent) / kUnitsPerPoint;
  }

 private:
  HDC dc_;
  // A reference, because the layouter goes on adding styles after this object is made. The vector
  // must outlive it.
  const std::vector<TextStyle>& styles_;
  std::map<int, HFONT> fonts_;
  HGDIOBJ old_ = nullptr;
};

// Lays out paragraph after paragraph, keeping the line being filled and the page it goes on.
class Layouter {
 public:
  Layouter(const TextDocument& d, TextLayout* out, FontSet* fonts) : doc_(d), out_(out), fonts_(fonts) {
    // Leaves at least 72 points for text however large the margins are: a page 100 wide with
    // margins of 72 gets a right edge of 144, not 28.
    right_ = std::max(d.pageWidth - d.margin, d.margin + 72);
    bottom_ = std::max(d.pageHeight - d.margin, d.margin + 72);
    out_->pages.emplace_back();
    y_ = doc_.margin;
  }

  void Paragraph(const TextParagraph& p) {
    // On a page without lines the break is already met, and another would leave a blank page.
    if (p.pageBreakBefore && !out_->pages.back().lines.empty()) NewPage();
    // Set before StartLine, which reads the indent through it.
    paragraph_ = &p;
    StartLine();
    for (const TextRun& run : p.runs) {
      const int style = StyleIndex(run.style);
      size_t i = 0;
      while (i < run.text.size()) {
        const char16_t c = run.text[i];
        if (c == u'\n') {
          EndLine();
          StartLine();
          ++i;
        } else if (c == u'\t') {
          // Picks the first stop strictly beyond the current position: 40 points in moves to 72,
          // and exactly 36 also moves to 72.
          const double stops = std::floor((x_ - left_) / kTabStop) + 1;
          AddPiece(style, u"\t", left_ + stops * kTabStop - x_);
          ++i;
        } else {
          size_t j = i;
          const bool space = c == u' ';
          while (j < run.text.size() && run.text[j] != u'\n' && run.text[j] != u'\t' && (run.text[j] == u' ') == space) ++j;
          Word(style, std::u16string_view(run.text).substr(i, j - i), space);
          i = j;
        }
      }
    }
    // Runs even when the paragraph has no text, so an empty paragraph still takes up one line.
    EndLine();
    y_ += p.spaceAfter;
  }

 private:
  // Styles are only ever appended, so an index given out earlier stays valid.
  int StyleIndex(const TextStyle& s) {
    auto it = std::find(out_->styles.begin(), out_->styles.end(), s);
    if (it != out_->styles.end()) return static_cast<int>(it - out_->styles.begin());
    out_->styles.push_back(s);
    return static_cast<int>(out_->styles.size() - 1);
  }

  void StartLine() {
    line_ = LaidOutLine{};
    // Keeps at least 36 points of line width. As the right edge is at least 72 beyond the margin,
    // the upper limit is never below zero, which clamp requires.
    left_ = doc_.margin + std::clamp(paragraph_->indent, 0.0, right_ - doc_.margin - 36);
    x_ = left_;
  }

  void Word(int style, std::u16string_view text, bool space) {
    double width = fonts_->Width(style, text);
    if (space) {
      // Spaces never start a new line; they may run past the right edge, and EndLine trims them.
      if (!line_.pieces.empty()) AddPiece(style, text, width);  // spaces at a line's start are dropped
      return;
    }
    if (x_ + width > right_ && !line_.pieces.empty()) {
      EndLine();
      StartLine();
    }
    // A word longer than a whole line is cut where it overflows.
    while (x_ + width > right_ && text.size() > 1) {
      // At least one character is taken per pass, even if it does not fit, so the loop always
      // ends.
      size_t fit = 1;
      while (fit < text.size() && x_ + fonts_->Width(style, text.substr(0, fit + 1)) <= right_) ++fit;
      AddPiece(style, text.substr(0, fit), fonts_->Width(style, text.substr(0, fit)));
      EndLine();
      StartLine();
      text = text.substr(fit);
      width = fonts_->Width(style, text);
    }
    AddPiece(style, text, width);
  }

  void AddPiece(int style, std::u16string_view text, double width) {
    // Tabs stay pieces of their own: their width is a gap rather than a measured glyph, and
    // drawing skips them by comparing the text.
    if (!line_.pieces.empty() && line_.pieces.back().style == style && text != u"\t" &&
        line_.pieces.back().text != u"\t") {
      line_.pieces.back().text += text;
      line_.pieces.back().width += width;
    } else {
      line_.pieces.push_back(PlacedText{x_, 0, width, std::u16string(text), style});
    }
    double ascent = 0, descent = 0;
    fonts_->Metrics(style, &ascent, &descent);
    line_.ascent = std::max(line_.ascent, ascent);
    line_.descent = std::max(line_.descent, descent);
    x_ += width;
  }

  void EndLine() {
    // Removing trailing blanks moves x_ back to the end of the visible text, from which the
    // alignment shift is worked out.
    while (!line_.pieces.empty() && line_.pieces.back().text.find_first_not_of(u" \t") == std::u16string::npos) {
      x_ -= line_.pieces.back().width;
      line_.pieces.pop_back();
    }
    // Spaces joined to the last word do not count against the margin.
    if (!line_.pieces.empty() && line_.pieces.back().text.back() == u' ') {
      PlacedText& last = line_.pieces.back();
      // Something always remains here, since pieces of nothing but blanks were removed above.
      last.text.erase(last.text.find_last_not_of(u' ') + 1);
      x_ -= last.width;
      last.width = fonts_->Width(last.style, last.text);
      x_ += last.width;
    }
    if (line_.pieces.empty()) {
      // An empty line takes the height of the paragraph's first style, or of 12 points.
      const double size = paragraph_->runs.empty() ? 12 : paragraph_->runs.front().style.size;
      line_.ascent = size * 0.9;
      line_.descent = size * 0.3;
    }
    const double height = (line_.ascent + line_.descent) * kLineSpacing;
    // A line too tall for any page still goes on an empty one; without the second test it would
    // leave blank pages behind.
    if (y_ + height > bottom_ && !out_->pages.back().lines.empty()) NewPage();
    const double baseline = y_ + line_.ascent;
    // With the right edge at 540 and the text ending at 500, a right-aligned line moves by 40 and
    // a centred one by 20.
    const double shift = paragraph_->alignment == Alignment::Right    ? right_ - x_
                         : paragraph_->alignment == Alignment::Centre ? (right_ - x_) / 2
                                                                      : 0;
    for (PlacedText& p : line_.pieces) {
      p.baseline = baseline;
      // A line wider than the space stays at its left edge instead of moving out into the margin.
      p.x += std::max(shift, 0.0);
    }
    out_->pages.back().lines.push_back(std::move(line_));
    y_ += height;
    line_ = LaidOutLine{};
  }

  void NewPage() {
    out_->pages.emplace_back();
    y_ = doc_.margin;
  }

  const TextDocument& doc_;
  TextLayout* out_;
  FontSet* fonts_;
  const TextParagraph* paragraph_ = nullptr;
  LaidOutLine line_;
  double left_ = 0, right_ = 0, bottom_ = 0, x_ = 0, y_ = 0;
};

}  // namespace

TextLayout LayOutText(const TextDocument& document) {
  TextLayout layout;
  HDC dc = CreateCompatibleDC(nullptr);
  {
    // The block ends the font set before DeleteDC, as its destructor still uses the DC.
    FontSet fonts(dc, layout.styles);
    Layouter layouter(document, &layout, &fonts);
    for (const TextParagraph& p : document.paragraphs) layouter.Paragraph(p);
  }
  DeleteDC(dc);
  return layout;
}

void DrawTextPage(const TextLayout& layout, size_t page, HDC dc, DrawnPage* drawn) {
  if (page >= layout.pages.size()) return;
  const int saved = SaveDC(dc);
  // The mode comes first, because GDI ignores extents set under a fixed mapping mode. Twenty
  // logical units then make one device unit, so a point is one device unit.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, kUnitsPerPoint, kUnitsPerPoint, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  {
    FontSet fonts(dc, layout.styles);
    for (const LaidOutLine& line : layout.pages[page].lines) {
      // Gathers the whole line, tabs included, so that it is reported as one text with one box
      // although it is painted piece by piece.
      std::u16string text;
      double left = 0, right = 0, baseline = 0;
      for (const PlacedText& p : line.pieces) {
        if (text.empty()) left = p.x;
        right = p.x + p.width;
        baseline = p.baseline;
        text += p.text;
        if (p.text == u"\t") continue;
        fonts.Select(p.style);
        SetTextColor(dc, layout.styles[size_t(p.style)].color);
        ExtTextOutW(dc, static_cast<int>(std::lround(p.x * kUnitsPerPoint)),
                    static_cast<int>(std::lround(p.baseline * kUnitsPerPoint)), 0, nullptr,
                    reinterpret_cast<LPCWSTR>(p.text.data()), static_cast<UINT>(p.text.size()), nullptr);
      }
      if (!text.empty())
        drawn->texts.push_back(
            PageText{Utf16ToUtf8(text), left, baseline - line.ascent, right, baseline + line.descent});
    }
  }
  RestoreDC(dc, saved);
}

HRESULT TextPageRenderer::Open(const std::string& path, std::string* error) {
  document_ = TextDocument{};
  if (HRESULT hr = reader_(path, &document_, error); FAILED(hr)) return hr;
  // Needs the finished document, since line and page breaks depend on its page size and margin.
  layout_ = LayOutText(document_);
  return S_OK;
}

HRESULT TextPageRenderer::DrawPage(int index, HDC dc, DrawnPage* page, std::string* error) {
  // The index counts from 0 but the message from 1: index 3 of a three-page document is reported
  // as page 4.
  if (index < 0 || index >= PageCount()) {
    *error = "The document has " + std::to_string(PageCount()) + " pages, not " + std::to_string(index + 1) + ".";
    return E_INVALIDARG;
  }
  page->width = document_.pageWidth;
  page->height = document_.pageHeight;
  // The paper goes down before the text, which is drawn with a transparent background over it.
  DrawPaper(dc, page->width, page->height);
  DrawTextPage(layout_, static_cast<size_t>(index), dc, page);
  return S_OK;
}

}  // namespace lumen::stellent
