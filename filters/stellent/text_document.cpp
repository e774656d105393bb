/*
 * Collects text into paragraphs front to back, merging neighbouring runs of equal style, and
 * flattens them to UTF-8.
 */
#include "text_document.h"

#include "kernel/unicode.h"

namespace lumen::stellent {

// The reference holds only until another paragraph is added, as the vector may then move its
// elements.
TextParagraph& TextDocument::NewParagraph() { return paragraphs.emplace_back(); }

void TextDocument::Append(std::u16string_view text, const TextStyle& style) {
  if (text.empty()) return;
  if (paragraphs.empty()) NewParagraph();
  std::vector<TextRun>& runs = paragraphs.back().runs;
  if (!runs.empty() && runs.back().style == style)
    runs.back().text += text;
  else
    runs.push_back(TextRun{std::u16string(text), style});
}

std::string TextDocument::PlainText() const {
  std::string out;
  for (const TextParagraph& p : paragraphs) {
    for (const TextRun& r : p.runs) out += Utf16ToUtf8(r.text);
    out += '\n';
  }
  return out;
}

}  // namespace lumen::stellent
