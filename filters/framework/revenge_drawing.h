// Drawings that librevenge importers (libvisio, libwpg, ...) describe, drawn on a DC of our GDI layer
// (an enhanced-metafile recording DC, a DIB, a printer page).
//   RevengeRecorder   keeps every page's calls, so that the page count and sizes are known before
//                     anything is drawn and any page can be drawn later, as often as needed;
//   RevengeDcPainter  draws the calls it is given on a DC as they come: shapes, paths, fills, line
//                     styles and dashes, shadows, texts laid out in their boxes with their fonts, and
//                     embedded pictures (PNG, JPEG, BMP, GIF, TIFF and EMF).
// A page's coordinates are inches from its top left corner, as librevenge gives them.
#pragma once

#include <librevenge/librevenge.h>

#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::revenge {

struct PageSize {
  double width = 0;  // inches
  double height = 0;
};

// Where a page lands on the DC: its top left corner in device units and the units per inch.
struct PagePlacement {
  double originX = 0;
  double originY = 0;
  double unitsPerInch = 96;
};

// The largest scale at which a page fits `target` whole, its top left corner at the target's. A page
// without a size is drawn at 96 units per inch.
PagePlacement FitPage(PageSize page, const RECT& target);

// A property's value in inches (points, twips and plain numbers converted; plain numbers are taken as
// inches, as librevenge writes them).
double Inches(const librevenge::RVNGProperty* property, double fallback = 0);

class RevengeRecorder final : public librevenge::RVNGDrawingInterface {
 public:
  RevengeRecorder();
  ~RevengeRecorder() override;

  size_t PageCount() const;
  PageSize Size(size_t page) const;
  const librevenge::RVNGPropertyList& PageProperties(size_t page) const;

  // Hands page `page` to `painter` as a document of one page: the definitions given before the
  // pages (fonts, styles, metadata), then the page with its master page's calls in front. Nothing for
  // a page that does not exist.
  void Replay(size_t page, librevenge::RVNGDrawingInterface& painter) const;

  void startDocument(const librevenge::RVNGPropertyList& props) override;
  void endDocument() override;
  void setDocumentMetaData(const librevenge::RVNGPropertyList& props) override;
  void defineEmbeddedFont(const librevenge::RVNGPropertyList& props) override;
  void startPage(const librevenge::RVNGPropertyList& props) override;
  void endPage() override;
  void startMasterPage(const librevenge::RVNGPropertyList& props) override;
  void endMasterPage() override;
  void setStyle(const librevenge::RVNGPropertyList& props) override;
  void startLayer(const librevenge::RVNGPropertyList& props) override;
  void endLayer() override;
  void startEmbeddedGraphics(const librevenge::RVNGPropertyList& props) override;
  void endEmbeddedGraphics() override;
  void openGroup(const librevenge::RVNGPropertyList& props) override;
  void closeGroup() override;
  void drawRectangle(const librevenge::RVNGPropertyList& props) override;
  void drawEllipse(const librevenge::RVNGPropertyList& props) override;
  void drawPolygon(const librevenge::RVNGPropertyList& props) override;
  void drawPolyline(const librevenge::RVNGPropertyList& props) override;
  void drawPath(const librevenge::RVNGPropertyList& props) override;
  void drawGraphicObject(const librevenge::RVNGPropertyList& props) override;
  void drawConnector(const librevenge::RVNGPropertyList& props) override;
  void startTextObject(const librevenge::RVNGPropertyList& props) override;
  void endTextObject() override;
  void startTableObject(const librevenge::RVNGPropertyList& props) override;
  void openTableRow(const librevenge::RVNGPropertyList& props) override;
  void closeTableRow() override;
  void openTableCell(const librevenge::RVNGPropertyList& props) override;
  void closeTableCell() override;
  void insertCoveredTableCell(const librevenge::RVNGPropertyList& props) override;
  void endTableObject() override;
  void insertTab() override;
  void insertSpace() override;
  void insertText(const librevenge::RVNGString& text) override;
  void insertLineBreak() override;
  void insertField(const librevenge::RVNGPropertyList& props) override;
  void openOrderedListLevel(const librevenge::RVNGPropertyList& props) override;
  void openUnorderedListLevel(const librevenge::RVNGPropertyList& props) override;
  void closeOrderedListLevel() override;
  void closeUnorderedListLevel() override;
  void openListElement(const librevenge::RVNGPropertyList& props) override;
  void closeListElement() override;
  void defineParagraphStyle(const librevenge::RVNGPropertyList& props) override;
  void openParagraph(const librevenge::RVNGPropertyList& props) override;
  void closeParagraph() override;
  void defineCharacterStyle(const librevenge::RVNGPropertyList& props) override;
  void openSpan(const librevenge::RVNGPropertyList& props) override;
  void closeSpan() override;
  void openLink(const librevenge::RVNGPropertyList& props) override;
  void closeLink() override;

  struct Call;
  struct Sequence;

 private:
  void Add(int kind, const librevenge::RVNGPropertyList& props);
  void AddText(int kind, const librevenge::RVNGString& text);

  std::unique_ptr<Sequence> prologue_;
  std::vector<std::unique_ptr<Sequence>> pages_;
  std::vector<std::unique_ptr<Sequence>> masters_;
  Sequence* current_ = nullptr;
};

class RevengeDcPainter final : public librevenge::RVNGDrawingInterface {
 public:
  // Each page is fitted into `target` (FitPage).
  RevengeDcPainter(HDC dc, const RECT& target);
  // Each page is drawn with this placement.
  RevengeDcPainter(HDC dc, const PagePlacement& placement);
  ~RevengeDcPainter() override;

  // Pages begun so far.
  int Pages() const { return pages_; }

  void startDocument(const librevenge::RVNGPropertyList&) override {}
  void endDocument() override {}
  void setDocumentMetaData(const librevenge::RVNGPropertyList&) override {}
  void defineEmbeddedFont(const librevenge::RVNGPropertyList&) override {}
  void startPage(const librevenge::RVNGPropertyList& props) override;
  void endPage() override {}
  void startMasterPage(const librevenge::RVNGPropertyList&) override {}
  void endMasterPage() override {}
  void setStyle(const librevenge::RVNGPropertyList& props) override;
  void startLayer(const librevenge::RVNGPropertyList&) override {}
  void endLayer() override {}
  void startEmbeddedGraphics(const librevenge::RVNGPropertyList&) override {}
  void endEmbeddedGraphics() override {}
  void openGroup(const librevenge::RVNGPropertyList&) override {}
  void closeGroup() override {}
  void drawRectangle(const librevenge::RVNGPropertyList& props) override;
  void drawEllipse(const librevenge::RVNGPropertyList& props) override;
  void drawPolygon(const librevenge::RVNGPropertyList& props) override;
  void drawPolyline(const librevenge::RVNGPropertyList& props) override;
  void drawPath(const librevenge::RVNGPropertyList& props) override;
  void drawGraphicObject(const librevenge::RVNGPropertyList& props) override;
  void drawConnector(const librevenge::RVNGPropertyList& props) override;
  void startTextObject(const librevenge::RVNGPropertyList& props) override;
  void endTextObject() override;
  void startTableObject(const librevenge::RVNGPropertyList&) override {}
  void openTableRow(const librevenge::RVNGPropertyList&) override {}
  void closeTableRow() override {}
  void openTableCell(const librevenge::RVNGPropertyList&) override {}
  void closeTableCell() override {}
  void insertCoveredTableCell(const librevenge::RVNGPropertyList&) override {}
  void endTableObject() override {}
  void insertTab() override;
  void insertSpace() override;
  void insertText(const librevenge::RVNGString& text) override;
  void insertLineBreak() override;
  void insertField(const librevenge::RVNGPropertyList&) override {}
  void openOrderedListLevel(const librevenge::RVNGPropertyList&) override {}
  void openUnorderedListLevel(const librevenge::RVNGPropertyList&) override {}
  void closeOrderedListLevel() override {}
  void closeUnorderedListLevel() override {}
  void openListElement(const librevenge::RVNGPropertyList& props) override;
  void closeListElement() override;
  void defineParagraphStyle(const librevenge::RVNGPropertyList&) override {}
  void openParagraph(const librevenge::RVNGPropertyList& props) override;
  void closeParagraph() override;
  void defineCharacterStyle(const librevenge::RVNGPropertyList&) override {}
  void openSpan(const librevenge::RVNGPropertyList& props) override;
  void closeSpan() override;
  void openLink(const librevenge::RVNGPropertyList&) override {}
  void closeLink() override {}

  struct TextObject;
  struct Figure;

 private:
  // A polygon (closed and filled) or polyline of svg:points.
  void DrawPoints(const librevenge::RVNGPropertyList& props, bool closed);
  void DrawFigures(const std::vector<Figure>& figures, const librevenge::RVNGPropertyList& props, bool fill);
  void StrokeAndFill(const std::vector<Figure>& figures, const librevenge::RVNGPropertyList& style, bool fill,
                     double dx, double dy, bool shadow);
  double X(double inches) const { return placement_.originX + inches * placement_.unitsPerInch; }
  double Y(double inches) const { return placement_.originY + inches * placement_.unitsPerInch; }
  double Units(double inches) const { return inches * placement_.unitsPerInch; }

  HDC dc_;
  bool fit_;
  RECT target_{};
  PagePlacement placement_;
  librevenge::RVNGPropertyList style_;
  std::unique_ptr<TextObject> text_;
  int pages_ = 0;
};

}  // namespace lumen::revenge
