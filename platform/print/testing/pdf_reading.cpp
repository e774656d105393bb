/*
 * Runs the poppler tools pdftotext and pdfinfo on a PDF file and turns their output into words
 * with boxes, laid-out text or page sizes. Nothing is kept between calls, and output without a
 * match gives an empty list.
 */
#include "print/testing/pdf_reading.h"

#include <cmath>
#include <regex>

#include "testing/test_support.h"

namespace lumen::print::testing {

using lumen::testing::RunCommand;

std::vector<PdfWord> PdfWords(const std::string& pdf, int page) {
  const std::string xml =
      RunCommand({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"}).out;
  std::vector<PdfWord> words;
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  // The text is the last group of the match but the first member of PdfWord, hence group 5 ahead
  // of 1 to 4.
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return words;
}

std::string PdfLayoutText(const std::string& pdf, int page) {
  return RunCommand({"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"}).out;
}

std::vector<std::string> PdfPageSizes(const std::string& pdf) {
  // pdfinfo prints a size line for each page when it is given a page range.
  const std::string info = RunCommand({"pdfinfo", "-f", "1", "-l", "999", pdf}).out;
  std::vector<std::string> sizes;
  const std::regex size(R"(Page +\d+ size: +([\d.]+) x ([\d.]+) pts)");
  // Rounding makes sizes comparable as strings: 595.276 x 841.89 becomes "595x842".
  for (auto it = std::sregex_iterator(info.begin(), info.end(), size); it != std::sregex_iterator(); ++it)
    sizes.push_back(std::to_string(std::lround(std::stod((*it)[1]))) + "x" +
                    std::to_string(std::lround(std::stod((*it)[2]))));
  return sizes;
}

}  // namespace lumen::print::testing
