// A small reader of Rich Text Format: the text of the body with its paragraphs, tabs and line breaks,
// bold, italic, underline, font sizes, font families and colours, and the ANSI code page and Unicode
// escapes of its characters. Tables, pictures, fields' instructions, headers and footers and every
// other destination are skipped.
#pragma once

#include <string_view>

#include "text_document.h"

namespace lumen::stellent {

// Whether the bytes start as an RTF document does ("{\rtf").
bool LooksLikeRtf(std::string_view head);

// Reads the document; false (with *error) when it does not start as RTF. Groups nested deeper than
// kMaxRtfDepth are read as text of the deepest level kept.
inline constexpr int kMaxRtfDepth = 256;
bool ReadRtf(std::string_view bytes, TextDocument* document, std::string* error);

}  // namespace lumen::stellent
