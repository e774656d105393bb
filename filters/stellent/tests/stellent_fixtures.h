// Documents the tests of the document filter read, made by the tools that make such files (groff,
// gnuplot) or built byte by byte where no tool writes the format, and what independent programs
// (Ghostscript, wpd2text, unrtf, msgconvert) make of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "metafile_test_util.h"
#include "testing/test_support.h"

namespace lumen::stellent::testing {

using lumen::gdi::test::Picture;

// A man page of several pages, set by groff -Tps; empty when groff is missing.
std::string GroffManPage(const lumen::testing::TempDir& dir);
// A plot as EPS, written by gnuplot; empty when gnuplot is missing.
std::string GnuplotEps(const lumen::testing::TempDir& dir);
// Ghostscript's own picture of a page (from 1) at 200 dpi; nothing when gs is missing or fails.
std::optional<Picture> GhostscriptPage(const std::string& file, int page, bool eps);
// The pages a PostScript file has, as Ghostscript counts them; -1 when it cannot tell.
int GhostscriptPageCount(const std::string& file);

// A WordPerfect 5.1 document of `text` (the format's own codes included).
std::vector<uint8_t> WordPerfect51(const std::string& text);
// A WordPerfect 1.0 graphic of one filled rectangle: the page and the rectangle in 1/1200 inch.
std::vector<uint8_t> RectangleWpg(uint16_t pageWidth, uint16_t pageHeight, int16_t x, int16_t y, int16_t width,
                                  int16_t height);
// A compound file of these streams (name, bytes) and empty storages in its root storage.
void WriteCompoundFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& streams,
                       const std::vector<std::string>& storages = {});
// An Outlook message from Ada Lovelace to Charles Babbage, subject "Quarterly drawings ü", a body of
// two lines, its time and code page in the property table.
void WriteOutlookMessage(const std::string& path);
// The words (runs of ASCII letters and digits) of a text, in order: what two readers that agree on
// the text but not on white space, line ends or the characters they cannot show have in common.
std::vector<std::string> Words(const std::string& text);

// Runs a program; its standard output, or nothing when it is missing or fails.
std::optional<std::string> OutputOf(const std::vector<std::string>& argv);

// Our metafile of a page played the size of a reference picture, on white.
Picture PlayPage(const std::vector<uint8_t>& emf, int width, int height);

}  // namespace lumen::stellent::testing
