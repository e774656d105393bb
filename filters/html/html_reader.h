// The HTML recognition of the HTML filter: the tag table and the test that scans the start of a
// stream for tags.
#pragma once

#include <string_view>

#include "storage/storage.h"

namespace lumen::html {

// The code of a tag name (the text up to its first white space), letters compared without regard to
// case; -1 when the table does not hold it. Title 1, head 54, body 56, html 58.
int TagCode(std::string_view text);

// Scans at most the first 1024 bytes: HTML when a title, head, body or html tag is met, or at least
// five other known tags, before a control character other than CR, LF or TAB. `size` is the size of
// the stream; the scan reads from the stream's current position.
bool IsHtml(IStream* stream, uint64_t size);

}  // namespace lumen::html
