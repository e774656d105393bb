// A word-processing document as the text readers give it: paragraphs of styled runs, and the page
// they are to be laid out on.
#pragma once

#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::stellent {

enum class FontFamily { Serif, Sans, Mono };
enum class Alignment { Left, Centre, Right };

struct TextStyle {
  double size = 12;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  FontFamily family = FontFamily::Serif;
  COLORREF color = 0;
  bool operator==(const TextStyle&) const = default;
};

struct TextRun {
  std::u16string text;  // may hold '\t' and '\n' (a line break inside the paragraph)
  TextStyle style;
};

struct TextParagraph {
  std::vector<TextRun> runs;
  Alignment alignment = Alignment::Left;
  double indent = 0;       // points from the left margin
  double spaceAfter = 0;   // points
  bool pageBreakBefore = false;
};

struct TextDocument {
  std::vector<TextParagraph> paragraphs;
  double pageWidth = 612, pageHeight = 792;  // points
  double margin = 72;

  // Adds text to the last paragraph (a new one when there is none), joining the last run when the
  // style is the same.
  void Append(std::u16string_view text, const TextStyle& style);
  TextParagraph& NewParagraph();
  // The whole text, a line per paragraph: what the tests compare with other readers.
  std::string PlainText() const;
};

}  // namespace lumen::stellent
