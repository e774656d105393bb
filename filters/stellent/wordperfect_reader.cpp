#include "wordperfect_reader.h"

#include <algorithm>
#include <cmath>

#include <libwpd/libwpd.h>
#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>

#include "kernel/unicode.h"

namespace lumen::stellent {
namespace {

using librevenge::RVNGPropertyList;

// A length property in points; `fallback` when absent or not a length.
double Points(const RVNGPropertyList& list, const char* name, double fallback) {
  const librevenge::RVNGProperty* p = list[name];
  if (!p) return fallback;
  const double v = p->getDouble();
  double points = fallback;
  switch (p->getUnit()) {
    case librevenge::RVNG_INCH: points = v * 72; break;
    case librevenge::RVNG_POINT: points = v; break;
    case librevenge::RVNG_TWIP: points = v / 20; break;
    default: break;
  }
  return std::isfinite(points) ? points : fallback;
}

std::string Text(const RVNGPropertyList& list, const char* name) {
  const librevenge::RVNGProperty* p = list[name];
  return p ? std::string(p->getStr().cstr()) : std::string();
}

FontFamily FamilyOfFont(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* mono : {"courier", "mono", "letter gothic", "pica", "elite"})
    if (name.find(mono) != std::string::npos) return FontFamily::Mono;
  for (const char* sans : {"arial", "helvetica", "univers", "swiss", "sans", "verdana", "tahoma"})
    if (name.find(sans) != std::string::npos) return FontFamily::Sans;
  return FontFamily::Serif;
}

// Collects what libwpd reports. Text inside headers, footers, notes and comments (counted by
// `hidden_`) is not part of the page text.
class TextCollector final : public librevenge::RVNGTextInterface {
 public:
  explicit TextCollector(TextDocument* doc) : doc_(doc) {}

  void setDocumentMetaData(const RVNGPropertyList&) override {}
  void startDocument(const RVNGPropertyList&) override {}
  void endDocument() override {}
  void definePageStyle(const RVNGPropertyList&) override {}
  void defineEmbeddedFont(const RVNGPropertyList&) override {}
  void openPageSpan(const RVNGPropertyList& p) override {
    if (pageSpans_++ > 0) return;  // the first page's size serves all
    doc_->pageWidth = std::clamp(Points(p, "fo:page-width", 612), 144.0, 14400.0);
    doc_->pageHeight = std::clamp(Points(p, "fo:page-height", 792), 144.0, 14400.0);
    doc_->margin = std::clamp(Points(p, "fo:margin-left", 72), 0.0, std::min(doc_->pageWidth, doc_->pageHeight) / 4);
  }
  void closePageSpan() override {}
  void openHeader(const RVNGPropertyList&) override { ++hidden_; }
  void closeHeader() override { --hidden_; }
  void openFooter(const RVNGPropertyList&) override { ++hidden_; }
  void closeFooter() override { --hidden_; }
  void defineParagraphStyle(const RVNGPropertyList&) override {}
  void openParagraph(const RVNGPropertyList& p) override {
    if (hidden_) return;
    TextParagraph& paragraph = doc_->NewParagraph();
    const std::string align = Text(p, "fo:text-align");
    paragraph.alignment = align == "center" ? Alignment::Centre : align == "end" || align == "right" ? Alignment::Right
                                                                                                     : Alignment::Left;
    paragraph.indent = std::clamp(Points(p, "fo:margin-left", 0), 0.0, 400.0);
    paragraph.spaceAfter = std::clamp(Points(p, "fo:margin-bottom", 0), 0.0, 200.0);
    paragraph.pageBreakBefore = Text(p, "fo:break-before") == "page";
  }
  void closeParagraph() override {}
  void defineCharacterStyle(const RVNGPropertyList&) override {}
  void openSpan(const RVNGPropertyList& p) override {
    style_ = TextStyle{};
    style_.size = std::clamp(Points(p, "fo:font-size", 12), 1.0, 1638.0);
    style_.bold = Text(p, "fo:font-weight") == "bold";
    style_.italic = Text(p, "fo:font-style") == "italic";
    const std::string underline = Text(p, "style:text-underline-type");
    style_.underline = !underline.empty() && underline != "none";
    style_.family = FamilyOfFont(Text(p, "style:font-name"));
  }
  void closeSpan() override { style_ = TextStyle{}; }
  void openLink(const RVNGPropertyList&) override {}
  void closeLink() override {}
  void defineSectionStyle(const RVNGPropertyList&) override {}
  void openSection(const RVNGPropertyList&) override {}
  void closeSection() override {}
  void insertTab() override { Add(u"\t"); }
  void insertSpace() override { Add(u" "); }
  void insertText(const librevenge::RVNGString& text) override { Add(Utf8ToUtf16(text.cstr())); }
  void insertLineBreak() override { Add(u"\n"); }
  void insertField(const RVNGPropertyList&) override {}
  void openOrderedListLevel(const RVNGPropertyList&) override {}
  void openUnorderedListLevel(const RVNGPropertyList&) override {}
  void closeOrderedListLevel() override {}
  void closeUnorderedListLevel() override {}
  void openListElement(const RVNGPropertyList& p) override { openParagraph(p); }
  void closeListElement() override {}
  void openFootnote(const RVNGPropertyList&) override { ++hidden_; }
  void closeFootnote() override { --hidden_; }
  void openEndnote(const RVNGPropertyList&) override { ++hidden_; }
  void closeEndnote() override { --hidden_; }
  void openComment(const RVNGPropertyList&) override { ++hidden_; }
  void closeComment() override { --hidden_; }
  void openTextBox(const RVNGPropertyList&) override {}
  void closeTextBox() override {}
  void openTable(const RVNGPropertyList&) override {}
  void openTableRow(const RVNGPropertyList&) override {}
  void closeTableRow() override {}
  void openTableCell(const RVNGPropertyList&) override {}
  void closeTableCell() override {}
  void insertCoveredTableCell(const RVNGPropertyList&) override {}
  void closeTable() override {}
  void openFrame(const RVNGPropertyList&) override {}
  void closeFrame() override {}
  void insertBinaryObject(const RVNGPropertyList&) override {}
  void insertEquation(const RVNGPropertyList&) override {}
  void openGroup(const RVNGPropertyList&) override {}
  void closeGroup() override {}
  void defineGraphicStyle(const RVNGPropertyList&) override {}
  void drawRectangle(const RVNGPropertyList&) override {}
  void drawEllipse(const RVNGPropertyList&) override {}
  void drawPolygon(const RVNGPropertyList&) override {}
  void drawPolyline(const RVNGPropertyList&) override {}
  void drawPath(const RVNGPropertyList&) override {}
  void drawConnector(const RVNGPropertyList&) override {}

 private:
  void Add(std::u16string_view text) {
    if (hidden_ || text.empty()) return;
    doc_->Append(text, style_);
  }

  TextDocument* doc_;
  TextStyle style_;
  int hidden_ = 0;
  int pageSpans_ = 0;
};

}  // namespace

bool IsWordPerfectFile(const std::string& path) {
  librevenge::RVNGFileStream input(path.c_str());
  return libwpd::WPDocument::isFileFormatSupported(&input) == libwpd::WPD_CONFIDENCE_EXCELLENT;
}

HRESULT ReadWordPerfectFile(const std::string& path, TextDocument* document, std::string* error) {
  librevenge::RVNGFileStream input(path.c_str());
  const libwpd::WPDConfidence confidence = libwpd::WPDocument::isFileFormatSupported(&input);
  if (confidence == libwpd::WPD_CONFIDENCE_SUPPORTED_ENCRYPTION) {
    *error = "The WordPerfect document is protected by a password.";
    return E_FAIL;
  }
  if (confidence != libwpd::WPD_CONFIDENCE_EXCELLENT) {
    *error = "The file is not a WordPerfect document that this system reads.";
    return E_FAIL;
  }
  TextCollector collector(document);
  const libwpd::WPDResult result = libwpd::WPDocument::parse(&input, &collector, nullptr);
  if (result != libwpd::WPD_OK) {
    *error = "The WordPerfect document could not be read (libwpd error " + std::to_string(int(result)) + ").";
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace lumen::stellent
