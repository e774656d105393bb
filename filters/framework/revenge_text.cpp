// RevengeDcPainter, texts: a text object's paragraphs and spans are gathered until it ends, then laid
// out in its box: words wrapped at the box's width, lines placed by the paragraph's alignment and the
// box's vertical alignment, and the whole turned about the box's centre by its rotation.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/unicode.h"
#include "revenge_drawing.h"
#include "revenge_style.h"

namespace lumen::revenge {

using librevenge::RVNGProperty;
using librevenge::RVNGPropertyList;

// The text a text object gathers. Named, not file-local: the painter's TextObject holds them, and a
// type of the painter that holds file-local ones is not the same type wherever this file is compiled.
namespace text_object {
struct Run {
  RVNGPropertyList span;
  std::u16string text;
};
struct Paragraph {
  RVNGPropertyList props;
  std::vector<std::vector<Run>> lines;  // split by line breaks
};
}  // namespace text_object

namespace {

using text_object::Paragraph;
using text_object::Run;

// A piece of one run that is laid out as a whole: a word with the blanks after it.
struct Piece {
  const RVNGPropertyList* span;
  std::u16string text;
  bool blankOnly;
  double width = 0;
  int ascent = 0, descent = 0;
};


}  // namespace

struct RevengeDcPainter::TextObject {
  RVNGPropertyList props;
  RVNGPropertyList span;
  std::vector<Paragraph> paragraphs;
  bool inParagraph = false;

  std::vector<Run>& Line() {
    if (!inParagraph) {
      paragraphs.emplace_back();
      paragraphs.back().lines.emplace_back();
      inParagraph = true;
    }
    return paragraphs.back().lines.back();
  }
  void Add(std::u16string text) {
    std::vector<Run>& line = Line();
    if (!line.empty() && line.back().span.getPropString() == span.getPropString())
      line.back().text += text;
    else
      line.push_back(Run{span, std::move(text)});
  }
};

namespace {

// The scale texts are measured at: 20 units a point.
constexpr double kMeasureUnitsPerInch = 1440;

// A font for a span at `unitsPerInch`, turned by `degrees` counter-clockwise.
HFONT MakeFont(const RVNGPropertyList& span, double unitsPerInch, double degrees) {
  LOGFONTW font{};
  const RVNGProperty* size = span["fo:font-size"];
  font.lfHeight = -std::clamp(DeviceUnit((size ? Inches(size) : 12.0 / 72) * unitsPerInch), 1, 100000);
  font.lfEscapement = font.lfOrientation = DeviceUnit(std::fmod(degrees, 360.0) * 10);
  const RVNGProperty* weight = span["fo:font-weight"];
  font.lfWeight = PropertyIs(weight, "bold") ? FW_BOLD : weight && weight->getInt() > 0 ? weight->getInt() : FW_NORMAL;
  font.lfItalic = PropertyIs(span["fo:font-style"], "italic") || PropertyIs(span["fo:font-style"], "oblique");
  const RVNGProperty* underline = span["style:text-underline-type"];
  font.lfUnderline = underline && !PropertyIs(underline, "none");
  const RVNGProperty* strike = span["style:text-line-through-type"];
  font.lfStrikeOut = strike && !PropertyIs(strike, "none");
  font.lfCharSet = DEFAULT_CHARSET;
  const RVNGProperty* face = span["style:font-name"];
  const std::u16string name = Utf8ToUtf16(face ? face->getStr().cstr() : "Arial");
  std::copy_n(name.begin(), std::min<size_t>(name.size(), LF_FACESIZE - 1), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

bool EndsWord(const Piece& piece) { return !piece.text.empty() && piece.text.back() == u' '; }

std::vector<Piece> Pieces(const std::vector<Run>& runs) {
  std::vector<Piece> pieces;
  for (const Run& run : runs) {
    size_t i = 0;
    while (i < run.text.size()) {
      size_t j = i;
      while (j < run.text.size() && run.text[j] != u' ') ++j;
      while (j < run.text.size() && run.text[j] == u' ') ++j;
      std::u16string word = run.text.substr(i, j - i);
      const bool blank = word.find_first_not_of(u' ') == std::u16string::npos;
      pieces.push_back(Piece{&run.span, std::move(word), blank});
      i = j;
    }
  }
  return pieces;
}

}  // namespace

RevengeDcPainter::RevengeDcPainter(HDC dc, const RECT& target) : dc_(dc), fit_(true), target_(target) {}
RevengeDcPainter::RevengeDcPainter(HDC dc, const PagePlacement& placement)
    : dc_(dc), fit_(false), placement_(placement) {}
RevengeDcPainter::~RevengeDcPainter() = default;

void RevengeDcPainter::startTextObject(const RVNGPropertyList& props) {
  text_ = std::make_unique<TextObject>();
  text_->props = props;
}

void RevengeDcPainter::openParagraph(const RVNGPropertyList& props) {
  if (!text_) return;
  text_->paragraphs.push_back(Paragraph{props, {{}}});
  text_->inParagraph = true;
}
void RevengeDcPainter::closeParagraph() {
  if (text_) text_->inParagraph = false;
}
void RevengeDcPainter::openListElement(const RVNGPropertyList& props) { openParagraph(props); }
void RevengeDcPainter::closeListElement() { closeParagraph(); }
void RevengeDcPainter::openSpan(const RVNGPropertyList& props) {
  if (text_) text_->span = props;
}
void RevengeDcPainter::closeSpan() {
  if (text_) text_->span.clear();
}
void RevengeDcPainter::insertText(const librevenge::RVNGString& text) {
  if (text_) text_->Add(Utf8ToUtf16(text.cstr()));
}
void RevengeDcPainter::insertSpace() {
  if (text_) text_->Add(u" ");
}
void RevengeDcPainter::insertTab() {
  if (text_) text_->Add(u"    ");
}
void RevengeDcPainter::insertLineBreak() {
  if (text_) {
    text_->Line();
    text_->paragraphs.back().lines.emplace_back();
  }
}

namespace {

// One laid-out line of a text box: its pieces, their width and the font heights it takes.
struct TextLine {
  std::vector<Piece> pieces;
  double width = 0;
  int ascent = 0, descent = 0;
  double indent = 0;
  const RVNGPropertyList* paragraph = nullptr;
  double spaceBefore = 0;
};

// The box a text object is laid out in, in the DC's units: the inside of its padding, its centre
// (which the text turns about) and the turn.
struct TextBox {
  double left = 0, top = 0, width = 0, height = 0;
  double centreX = 0, centreY = 0;
  double degrees = 0;  // counter-clockwise, as fonts take it
};

// The width, ascent and descent of a piece in its span's font. The width is measured with the font at a
// fine size and scaled: at a small scale the whole pixels of a small font's advances would add up to
// lines wider than the text is, and break them early.
void MeasurePiece(HDC dc, double unitsPerInch, Piece& piece) {
  HFONT fine = MakeFont(*piece.span, kMeasureUnitsPerInch, 0);
  HGDIOBJ old = SelectObject(dc, fine);
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(piece.text.data()), static_cast<int>(piece.text.size()), &size);
  HFONT font = MakeFont(*piece.span, unitsPerInch, 0);
  SelectObject(dc, font);
  DeleteObject(fine);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteObject(font);
  piece.width = size.cx * (unitsPerInch / kMeasureUnitsPerInch);
  piece.ascent = metrics.tmAscent;
  piece.descent = metrics.tmDescent;
}

// Breaks the paragraphs of a text object into lines of the box's width.
class TextLineBreaker {
 public:
  TextLineBreaker(HDC dc, double unitsPerInch, double width) : dc_(dc), unitsPerInch_(unitsPerInch), width_(width) {}

  std::vector<TextLine> Break(const RevengeDcPainter::TextObject& object) {
    for (const Paragraph& paragraph : object.paragraphs) {
      double spaceBefore = Inches(paragraph.props["fo:margin-top"]) * unitsPerInch_;
      for (const std::vector<Run>& runs : paragraph.lines) {
        BreakLine(paragraph, runs, spaceBefore, object.span);
        spaceBefore = 0;
      }
      if (!lines_.empty())
        lines_.back().descent += static_cast<int>(Inches(paragraph.props["fo:margin-bottom"]) * unitsPerInch_);
    }
    return std::move(lines_);
  }

 private:
  TextLine Begin(const Paragraph& paragraph) const {
    TextLine line;
    line.paragraph = &paragraph.props;
    line.indent = Inches(paragraph.props["fo:margin-left"]) * unitsPerInch_;
    return line;
  }

  // An empty line keeps the height of the font of `span`.
  void TakeHeightOf(const RVNGPropertyList* span, TextLine& line) {
    Piece empty{span, u"", true};
    MeasurePiece(dc_, unitsPerInch_, empty);
    line.ascent = empty.ascent, line.descent = empty.descent;
  }

  void Finish(const Paragraph& paragraph, const std::vector<Run>& runs, TextLine& line) {
    if (line.ascent == 0 && !runs.empty()) TakeHeightOf(&runs.front().span, line);
    lines_.push_back(std::move(line));
    line = Begin(paragraph);
  }

  // One line of a paragraph (up to a line break), wrapped where its words pass the box's width.
  void BreakLine(const Paragraph& paragraph, const std::vector<Run>& runs, double spaceBefore,
                 const RVNGPropertyList& objectSpan) {
    const double margins =
        (Inches(paragraph.props["fo:margin-left"]) + Inches(paragraph.props["fo:margin-right"])) * unitsPerInch_;
    std::vector<Piece> pieces = Pieces(runs);
    TextLine line = Begin(paragraph);
    line.spaceBefore = spaceBefore;
    // A word may be made of pieces of several spans; lines break only between words.
    for (size_t first = 0; first < pieces.size();) {
      size_t end = first;
      double wordWidth = 0, inkWidth = 0;
      bool blank = true;
      do {
        Piece& piece = pieces[end];
        MeasurePiece(dc_, unitsPerInch_, piece);
        wordWidth += piece.width;
        if (!piece.blankOnly) inkWidth = wordWidth, blank = false;
      } while (!EndsWord(pieces[end++]) && end < pieces.size());
      if (!line.pieces.empty() && !blank && width_ > 0 && line.width + inkWidth > width_ - margins + 0.5)
        Finish(paragraph, runs, line);
      for (size_t i = first; i < end; ++i) {
        line.width += pieces[i].width;
        line.ascent = std::max(line.ascent, pieces[i].ascent);
        line.descent = std::max(line.descent, pieces[i].descent);
        line.pieces.push_back(std::move(pieces[i]));
      }
      first = end;
    }
    // An empty line keeps the height of the text around it.
    if (line.pieces.empty() && runs.empty()) TakeHeightOf(&objectSpan, line);
    Finish(paragraph, runs, line);
  }

  HDC dc_;
  double unitsPerInch_, width_;
  std::vector<TextLine> lines_;
};

double TextLineHeight(const TextLine& line) {
  const RVNGProperty* spacing = (*line.paragraph)["fo:line-height"];
  double factor = 1;
  if (spacing && spacing->getUnit() == librevenge::RVNG_PERCENT) factor = std::clamp(spacing->getDouble(), 0.1, 10.0);
  return (line.ascent + line.descent) * factor;
}

// Draws a line's pieces from `x` on `baseline`, turned about the box's centre.
void DrawTextLine(HDC dc, double unitsPerInch, const TextBox& box, const TextLine& line, double x, double baseline) {
  const double theta = -box.degrees * std::numbers::pi / 180;
  const double ct = std::cos(theta), st = std::sin(theta);
  for (const Piece& piece : line.pieces) {
    if (!piece.blankOnly) {
      const double px = x - box.centreX, py = baseline - box.centreY;
      const double rx = box.centreX + px * ct - py * st, ry = box.centreY + px * st + py * ct;
      HFONT font = MakeFont(*piece.span, unitsPerInch, box.degrees);
      HGDIOBJ old = SelectObject(dc, font);
      SetTextColor(dc, ColourOf((*piece.span)["fo:color"], RGB(0, 0, 0)));
      ExtTextOutW(dc, DeviceUnit(rx), DeviceUnit(ry), 0, nullptr, reinterpret_cast<LPCWSTR>(piece.text.data()),
                  static_cast<UINT>(piece.text.size()), nullptr);
      SelectObject(dc, old);
      DeleteObject(font);
    }
    x += piece.width;
  }
}

// Places the lines in the box by the paragraphs' alignment and the box's vertical alignment.
void DrawTextLines(HDC dc, double unitsPerInch, const TextBox& box, const RVNGPropertyList& props,
                   const std::vector<TextLine>& lines) {
  double total = 0;
  for (const TextLine& line : lines) total += line.spaceBefore + TextLineHeight(line);
  double y = box.top;
  const RVNGProperty* vertical = props["draw:textarea-vertical-align"];
  if (PropertyIs(vertical, "middle")) y = box.top + (box.height - total) / 2;
  if (PropertyIs(vertical, "bottom")) y = box.top + box.height - total;
  SetBkMode(dc, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  for (const TextLine& line : lines) {
    y += line.spaceBefore;
    const double height = TextLineHeight(line);
    const double baseline = y + line.ascent + (height - line.ascent - line.descent) / 2;
    double visible = line.width;
    if (!line.pieces.empty() && line.pieces.back().blankOnly) visible -= line.pieces.back().width;
    const RVNGProperty* align = (*line.paragraph)["fo:text-align"];
    double x = box.left + line.indent;
    if (PropertyIs(align, "center")) x = box.left + (box.width - visible) / 2;
    if (PropertyIs(align, "end") || PropertyIs(align, "right")) x = box.left + box.width - visible;
    DrawTextLine(dc, unitsPerInch, box, line, x, baseline);
    y += height;
  }
  SetTextAlign(dc, oldAlign);
}

}  // namespace

void RevengeDcPainter::endTextObject() {
  if (!text_) return;
  std::unique_ptr<TextObject> object = std::move(text_);
  const RVNGPropertyList& props = object->props;
  TextBox box;
  // A text box's turn counts clockwise on the page (libvisio gives a dimension that reads upwards 270
  // degrees); fonts take it counter-clockwise.
  const RVNGProperty* rotate = props["librevenge:rotate"];
  box.degrees = rotate ? -rotate->getDouble() : 0;
  box.left = X(Inches(props["svg:x"])) + Units(Inches(props["fo:padding-left"]));
  box.top = Y(Inches(props["svg:y"])) + Units(Inches(props["fo:padding-top"]));
  const double boxWidth = Units(Inches(props["svg:width"]));
  const double boxHeight = Units(Inches(props["svg:height"]));
  box.width = boxWidth - Units(Inches(props["fo:padding-left"]) + Inches(props["fo:padding-right"]));
  box.height = boxHeight - Units(Inches(props["fo:padding-top"]) + Inches(props["fo:padding-bottom"]));
  box.centreX = X(Inches(props["svg:x"])) + boxWidth / 2;
  box.centreY = Y(Inches(props["svg:y"])) + boxHeight / 2;
  const std::vector<TextLine> lines = TextLineBreaker(dc_, placement_.unitsPerInch, box.width).Break(*object);
  DrawTextLines(dc_, placement_.unitsPerInch, box, props, lines);
}

}  // namespace lumen::revenge
