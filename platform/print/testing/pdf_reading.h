// What poppler-utils read from a printed PDF file, for the tests that check printed pages: the words
// of a page with their boxes (pdftotext -bbox), a page's text in its layout (pdftotext -layout) and
// every page's size (pdfinfo).
#pragma once

#include <string>
#include <vector>

namespace lumen::print::testing {

struct PdfWord {
  std::string text;
  double x_min, y_min, x_max, y_max;  // points from the top left corner
  double x() const { return (x_min + x_max) / 2; }
  double y() const { return (y_min + y_max) / 2; }
};

// The words of page `page` (1-based).
std::vector<PdfWord> PdfWords(const std::string& pdf, int page);
std::string PdfLayoutText(const std::string& pdf, int page);
// "W x H" in whole points, as "595x842", for every page.
std::vector<std::string> PdfPageSizes(const std::string& pdf);

}  // namespace lumen::print::testing
