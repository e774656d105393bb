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

namespace {

struct Run {
  RVNGPropertyList span;
  std::u16string text;
};
struct Paragraph {
  RVNGPropertyList props;
  std::vector<std::vector<Run>> lines;  // split by line breaks
};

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

void RevengeDcPainter::endTextObject() {
  if (!text_) return;
  std::unique_ptr<TextObject> object = std::move(text_);
  const RVNGPropertyList& box = object->props;
  // A text box's turn counts clockwise on the page (libvisio gives a dimension that reads upwards 270
  // degrees); `degrees` below is counter-clockwise, as fonts take it.
  const RVNGProperty* rotate = box["librevenge:rotate"];
  const double degrees = rotate ? -rotate->getDouble() : 0;
  const double left = X(Inches(box["svg:x"])) + Units(Inches(box["fo:padding-left"]));
  const double top = Y(Inches(box["svg:y"])) + Units(Inches(box["fo:padding-top"]));
  const double boxWidth = Units(Inches(box["svg:width"]));
  const double boxHeight = Units(Inches(box["svg:height"]));
  const double width = boxWidth - Units(Inches(box["fo:padding-left"]) + Inches(box["fo:padding-right"]));
  const double height = boxHeight - Units(Inches(box["fo:padding-top"]) + Inches(box["fo:padding-bottom"]));
  const double centreX = X(Inches(box["svg:x"])) + boxWidth / 2, centreY = Y(Inches(box["svg:y"])) + boxHeight / 2;

  struct Line {
    std::vector<Piece> pieces;
    double width = 0;
    int ascent = 0, descent = 0;
    double indent = 0;
    const RVNGPropertyList* paragraph = nullptr;
    double spaceBefore = 0;
  };
  std::vector<Line> lines;
  // Widths are measured with the font at a fine size and scaled: at a small scale the whole pixels of
  // a small font's advances would add up to lines wider than the text is, and break them early.
  const double measureScale = placement_.unitsPerInch / kMeasureUnitsPerInch;
  auto measure = [&](Piece& piece) {
    HFONT fine = MakeFont(*piece.span, kMeasureUnitsPerInch, 0);
    HGDIOBJ old = SelectObject(dc_, fine);
    SIZE size{};
    GetTextExtentPoint32W(dc_, reinterpret_cast<LPCWSTR>(piece.text.data()), static_cast<int>(piece.text.size()), &size);
    HFONT font = MakeFont(*piece.span, placement_.unitsPerInch, 0);
    SelectObject(dc_, font);
    DeleteObject(fine);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    SelectObject(dc_, old);
    DeleteObject(font);
    piece.width = size.cx * measureScale;
    piece.ascent = metrics.tmAscent;
    piece.descent = metrics.tmDescent;
  };
  for (const Paragraph& paragraph : object->paragraphs) {
    const double margins = Units(Inches(paragraph.props["fo:margin-left"]) + Inches(paragraph.props["fo:margin-right"]));
    double spaceBefore = Units(Inches(paragraph.props["fo:margin-top"]));
    for (const auto& runs : paragraph.lines) {
      std::vector<Piece> pieces = Pieces(runs);
      Line line;
      line.paragraph = &paragraph.props;
      line.spaceBefore = spaceBefore;
      line.indent = Units(Inches(paragraph.props["fo:margin-left"]));
      spaceBefore = 0;
      auto finish = [&]() {
        if (line.ascent == 0 && !runs.empty()) {
          Piece empty{&runs.front().span, u"", true};
          measure(empty);
          line.ascent = empty.ascent, line.descent = empty.descent;
        }
        lines.push_back(std::move(line));
        line = Line{};
        line.paragraph = &paragraph.props;
        line.indent = Units(Inches(paragraph.props["fo:margin-left"]));
      };
      // A word may be made of pieces of several spans; lines break only between words.
      for (size_t first = 0; first < pieces.size();) {
        size_t end = first;
        double wordWidth = 0, inkWidth = 0;
        bool blank = true;
        do {
          Piece& piece = pieces[end];
          measure(piece);
          wordWidth += piece.width;
          if (!piece.blankOnly) inkWidth = wordWidth, blank = false;
        } while (!EndsWord(pieces[end++]) && end < pieces.size());
        if (!line.pieces.empty() && !blank && width > 0 && line.width + inkWidth > width - margins + 0.5) finish();
        for (size_t i = first; i < end; ++i) {
          line.width += pieces[i].width;
          line.ascent = std::max(line.ascent, pieces[i].ascent);
          line.descent = std::max(line.descent, pieces[i].descent);
          line.pieces.push_back(std::move(pieces[i]));
        }
        first = end;
      }
      if (line.pieces.empty() && runs.empty()) {
        // An empty line keeps the height of the text around it.
        Piece empty{&object->span, u"", true};
        measure(empty);
        line.ascent = empty.ascent, line.descent = empty.descent;
      }
      finish();
    }
    if (!lines.empty()) lines.back().descent += static_cast<int>(Units(Inches(paragraph.props["fo:margin-bottom"])));
  }
  auto lineHeight = [](const Line& line) {
    const RVNGProperty* spacing = (*line.paragraph)["fo:line-height"];
    double factor = 1;
    if (spacing && spacing->getUnit() == librevenge::RVNG_PERCENT) factor = std::clamp(spacing->getDouble(), 0.1, 10.0);
    return (line.ascent + line.descent) * factor;
  };
  double total = 0;
  for (const Line& line : lines) total += line.spaceBefore + lineHeight(line);

  double y = top;
  const RVNGProperty* vertical = box["draw:textarea-vertical-align"];
  if (PropertyIs(vertical, "middle")) y = top + (height - total) / 2;
  if (PropertyIs(vertical, "bottom")) y = top + height - total;

  const double theta = -degrees * std::numbers::pi / 180;
  const double ct = std::cos(theta), st = std::sin(theta);
  SetBkMode(dc_, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(dc_, TA_BASELINE | TA_LEFT);
  for (const Line& line : lines) {
    y += line.spaceBefore;
    const double height = lineHeight(line);
    const double baseline = y + line.ascent + (height - line.ascent - line.descent) / 2;
    double visible = line.width;
    if (!line.pieces.empty() && line.pieces.back().blankOnly) visible -= line.pieces.back().width;
    const RVNGProperty* align = (*line.paragraph)["fo:text-align"];
    double x = left + line.indent;
    if (PropertyIs(align, "center")) x = left + (width - visible) / 2;
    if (PropertyIs(align, "end") || PropertyIs(align, "right")) x = left + width - visible;
    for (const Piece& piece : line.pieces) {
      if (!piece.blankOnly) {
        const double px = x - centreX, py = baseline - centreY;
        const double rx = centreX + px * ct - py * st, ry = centreY + px * st + py * ct;
        HFONT font = MakeFont(*piece.span, placement_.unitsPerInch, degrees);
        HGDIOBJ old = SelectObject(dc_, font);
        SetTextColor(dc_, ColourOf((*piece.span)["fo:color"], RGB(0, 0, 0)));
        ExtTextOutW(dc_, DeviceUnit(rx), DeviceUnit(ry), 0, nullptr,
                    reinterpret_cast<LPCWSTR>(piece.text.data()), static_cast<UINT>(piece.text.size()), nullptr);
        SelectObject(dc_, old);
        DeleteObject(font);
      }
      x += piece.width;
    }
    y += height;
  }
  SetTextAlign(dc_, oldAlign);
}

}  // namespace lumen::revenge
