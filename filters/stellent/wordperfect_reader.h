// WordPerfect documents (.wpd, .wp) through libwpd: the text interface of librevenge collected into a
// text document (paragraphs, spans with their fonts, tabs, line and page breaks, the page size).
// Headers, footers, notes and comments are left out.
#pragma once

#include <string>

#include "com/hresult.h"
#include "text_document.h"

namespace lumen::stellent {

// Whether libwpd takes the file for a WordPerfect document.
bool IsWordPerfectFile(const std::string& path);
HRESULT ReadWordPerfectFile(const std::string& path, TextDocument* document, std::string* error);

}  // namespace lumen::stellent
