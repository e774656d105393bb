// RevengeRecorder: each call is kept with a copy of its properties, in the sequence of the page (or
// master page, or the definitions before the pages) that it belongs to.
#include "revenge_drawing.h"

namespace lumen::revenge {

using librevenge::RVNGDrawingInterface;
using librevenge::RVNGPropertyList;
using librevenge::RVNGString;

namespace {

// The values live only in memory, inside recorded calls, so their order is free. A callback that
// is to be replayed needs three things: a value here, a case in Play and a LUMEN_RECORD line
// below. Document, page and master page starts and ends have no value, because they choose the
// sequence being filled rather than adding to it.
enum Kind : int {
  kSetDocumentMetaData, kDefineEmbeddedFont, kSetStyle, kStartLayer, kEndLayer, kStartEmbeddedGraphics,
  kEndEmbeddedGraphics, kOpenGroup, kCloseGroup, kDrawRectangle, kDrawEllipse, kDrawPolygon, kDrawPolyline,
  kDrawPath, kDrawGraphicObject, kDrawConnector, kStartTextObject, kEndTextObject, kStartTableObject,
  kOpenTableRow, kCloseTableRow, kOpenTableCell, kCloseTableCell, kInsertCoveredTableCell, kEndTableObject,
  kInsertTab, kInsertSpace, kInsertText, kInsertLineBreak, kInsertField, kOpenOrderedListLevel,
  kOpenUnorderedListLevel, kCloseOrderedListLevel, kCloseUnorderedListLevel, kOpenListElement,
  kCloseListElement, kDefineParagraphStyle, kOpenParagraph, kCloseParagraph, kDefineCharacterStyle, kOpenSpan,
  kCloseSpan, kOpenLink, kCloseLink,
};

}  // namespace

// Which member counts depends on the kind: insertText fills text and leaves props empty, the calls
// with properties fill props, and the bare ones leave both empty.
struct RevengeRecorder::Call {
  int kind;
  RVNGPropertyList props;
  RVNGString text;
};

// Sequences are held through unique_ptr, so their addresses stay put when pages_ or masters_
// grows; current_ relies on that.
struct RevengeRecorder::Sequence {
  RVNGPropertyList props;  // of startPage or startMasterPage
  std::vector<Call> calls;
};

namespace {

// Turns a recorded call back into the callback it came from. The kind is a plain int, so the
// compiler does not report a value without a case: such a call would be dropped silently by the
// default.
void Play(const RevengeRecorder::Call& call, RVNGDrawingInterface& p) {
  const RVNGPropertyList& a = call.props;
  switch (call.kind) {
    case kSetDocumentMetaData: p.setDocumentMetaData(a); break;
    case kDefineEmbeddedFont: p.defineEmbeddedFont(a); break;
    case kSetStyle: p.setStyle(a); break;
    case kStartLayer: p.startLayer(a); break;
    case kEndLayer: p.endLayer(); break;
    case kStartEmbeddedGraphics: p.startEmbeddedGraphics(a); break;
    case kEndEmbeddedGraphics: p.endEmbeddedGraphics(); break;
    case kOpenGroup: p.openGroup(a); break;
    case kCloseGroup: p.closeGroup(); break;
    case kDrawRectangle: p.drawRectangle(a); break;
    case kDrawEllipse: p.drawEllipse(a); break;
    case kDrawPolygon: p.drawPolygon(a); break;
    case kDrawPolyline: p.drawPolyline(a); break;
    case kDrawPath: p.drawPath(a); break;
    case kDrawGraphicObject: p.drawGraphicObject(a); break;
    case kDrawConnector: p.drawConnector(a); break;
    case kStartTextObject: p.startTextObject(a); break;
    case kEndTextObject: p.endTextObject(); break;
    case kStartTableObject: p.startTableObject(a); break;
    case kOpenTableRow: p.openTableRow(a); break;
    case kCloseTableRow: p.closeTableRow(); break;
    case kOpenTableCell: p.openTableCell(a); break;
    case kCloseTableCell: p.closeTableCell(); break;
    case kInsertCoveredTableCell: p.insertCoveredTableCell(a); break;
    case kEndTableObject: p.endTableObject(); break;
    case kInsertTab: p.insertTab(); break;
    case kInsertSpace: p.insertSpace(); break;
    case kInsertText: p.insertText(call.text); break;
    case kInsertLineBreak: p.insertLineBreak(); break;
    case kInsertField: p.insertField(a); break;
    case kOpenOrderedListLevel: p.openOrderedListLevel(a); break;
    case kOpenUnorderedListLevel: p.openUnorderedListLevel(a); break;
    case kCloseOrderedListLevel: p.closeOrderedListLevel(); break;
    case kCloseUnorderedListLevel: p.closeUnorderedListLevel(); break;
    case kOpenListElement: p.openListElement(a); break;
    case kCloseListElement: p.closeListElement(); break;
    case kDefineParagraphStyle: p.defineParagraphStyle(a); break;
    case kOpenParagraph: p.openParagraph(a); break;
    case kCloseParagraph: p.closeParagraph(); break;
    case kDefineCharacterStyle: p.defineCharacterStyle(a); break;
    case kOpenSpan: p.openSpan(a); break;
    case kCloseSpan: p.closeSpan(); break;
    case kOpenLink: p.openLink(a); break;
    case kCloseLink: p.closeLink(); break;
    default: break;
  }
}

// Plays in the order of recording, which keeps open and close calls paired and lets setStyle act
// on the shapes after it. The sequence is only read, so it can be played any number of times.
void PlayAll(const RevengeRecorder::Sequence& sequence, RVNGDrawingInterface& painter) {
  for (const RevengeRecorder::Call& call : sequence.calls) Play(call, painter);
}

}  // namespace

// current_ points at the prologue from the start, because Add and AddText use it without a null
// check and definitions may come before the first page.
RevengeRecorder::RevengeRecorder() : prologue_(std::make_unique<Sequence>()) { current_ = prologue_.get(); }
// Defined here because the header only declares Sequence, and unique_ptr needs the complete type
// to delete it.
RevengeRecorder::~RevengeRecorder() = default;

size_t RevengeRecorder::PageCount() const { return pages_.size(); }

// Page numbers start at 0. A page that does not exist, or one without the two properties, gives 0
// by 0; a width of 612 points gives 8.5 inches.
PageSize RevengeRecorder::Size(size_t page) const {
  if (page >= pages_.size()) return {};
  const RVNGPropertyList& props = pages_[page]->props;
  return {Inches(props["svg:width"]), Inches(props["svg:height"])};
}

// The shared empty list gives the reference something to refer to when the page does not exist.
// For a real page the reference stays good while further pages are recorded, but not beyond the
// recorder's life.
const RVNGPropertyList& RevengeRecorder::PageProperties(size_t page) const {
  static const RVNGPropertyList kNone;
  return page < pages_.size() ? pages_[page]->props : kNone;
}

void RevengeRecorder::Replay(size_t page, RVNGDrawingInterface& painter) const {
  if (page >= pages_.size()) return;
  const Sequence& sequence = *pages_[page];
  painter.startDocument(RVNGPropertyList());
  // The prologue also holds whatever came between or after pages, since endPage switches back to
  // it. A style defined after the first page therefore reaches that page too when it is replayed.
  PlayAll(*prologue_, painter);
  painter.startPage(sequence.props);
  if (const librevenge::RVNGProperty* name = sequence.props["librevenge:master-page-name"]) {
    // Masters are looked up at replay, not while recording, so one defined after the page that
    // names it is still found. The first with a matching name wins; with no match the page is
    // played without a master.
    for (const auto& master : masters_) {
      const librevenge::RVNGProperty* own = master->props["librevenge:master-page-name"];
      // draw:name is consulted only where the master has no librevenge:master-page-name at all,
      // not where the two names merely differ.
      if (!own) own = master->props["draw:name"];
      if (own && own->getStr() == name->getStr()) {
        PlayAll(*master, painter);
        break;
      }
    }
  }
  // The page's own calls follow the master's, so a painter that draws calls as they come puts the
  // page's content on top.
  PlayAll(sequence, painter);
  painter.endPage();
  painter.endDocument();
}

// Appends to whichever sequence is current: a page, a master page or the prologue.
void RevengeRecorder::Add(int kind, const RVNGPropertyList& props) {
  current_->calls.push_back(Call{kind, props, {}});
}
void RevengeRecorder::AddText(int kind, const RVNGString& text) {
  current_->calls.push_back(Call{kind, {}, text});
}

// Not recorded: Replay issues its own startDocument, with an empty list, for each page it plays.
void RevengeRecorder::startDocument(const RVNGPropertyList&) {}
void RevengeRecorder::endDocument() { current_ = prologue_.get(); }
// The page's number is its place in the order of startPage calls. Its properties are kept apart
// from its calls, so Size can answer without playing anything.
void RevengeRecorder::startPage(const RVNGPropertyList& props) {
  pages_.push_back(std::make_unique<Sequence>(Sequence{props, {}}));
  current_ = pages_.back().get();
}
// Without this switch, definitions given between two pages would land in the finished page and be
// missing from the others.
void RevengeRecorder::endPage() { current_ = prologue_.get(); }
// Masters go into their own list, so they do not count as pages and do not shift page numbers.
void RevengeRecorder::startMasterPage(const RVNGPropertyList& props) {
  masters_.push_back(std::make_unique<Sequence>(Sequence{props, {}}));
  current_ = masters_.back().get();
}
void RevengeRecorder::endMasterPage() { current_ = prologue_.get(); }

// Writes the override for a callback that takes a property list; the BARE form below serves those
// without arguments and records an empty list.
#define LUMEN_RECORD(method, kind) \
  void RevengeRecorder::method(const RVNGPropertyList& props) { Add(kind, props); }
#define LUMEN_RECORD_BARE(method, kind) \
  void RevengeRecorder::method() { Add(kind, RVNGPropertyList()); }

// Each line must pair a method with its own kind. A wrong pair still compiles, since Add takes an
// int, and would replay as a different call. insertText stands apart because it carries a string
// instead of properties.
LUMEN_RECORD(setDocumentMetaData, kSetDocumentMetaData)
LUMEN_RECORD(defineEmbeddedFont, kDefineEmbeddedFont)
LUMEN_RECORD(setStyle, kSetStyle)
LUMEN_RECORD(startLayer, kStartLayer)
LUMEN_RECORD_BARE(endLayer, kEndLayer)
LUMEN_RECORD(startEmbeddedGraphics, kStartEmbeddedGraphics)
LUMEN_RECORD_BARE(endEmbeddedGraphics, kEndEmbeddedGraphics)
LUMEN_RECORD(openGroup, kOpenGroup)
LUMEN_RECORD_BARE(closeGroup, kCloseGroup)
LUMEN_RECORD(drawRectangle, kDrawRectangle)
LUMEN_RECORD(drawEllipse, kDrawEllipse)
LUMEN_RECORD(drawPolygon, kDrawPolygon)
LUMEN_RECORD(drawPolyline, kDrawPolyline)
LUMEN_RECORD(drawPath, kDrawPath)
LUMEN_RECORD(drawGraphicObject, kDrawGraphicObject)
LUMEN_RECORD(drawConnector, kDrawConnector)
LUMEN_RECORD(startTextObject, kStartTextObject)
LUMEN_RECORD_BARE(endTextObject, kEndTextObject)
LUMEN_RECORD(startTableObject, kStartTableObject)
LUMEN_RECORD(openTableRow, kOpenTableRow)
LUMEN_RECORD_BARE(closeTableRow, kCloseTableRow)
LUMEN_RECORD(openTableCell, kOpenTableCell)
LUMEN_RECORD_BARE(closeTableCell, kCloseTableCell)
LUMEN_RECORD(insertCoveredTableCell, kInsertCoveredTableCell)
LUMEN_RECORD_BARE(endTableObject, kEndTableObject)
LUMEN_RECORD_BARE(insertTab, kInsertTab)
LUMEN_RECORD_BARE(insertSpace, kInsertSpace)
LUMEN_RECORD_BARE(insertLineBreak, kInsertLineBreak)
LUMEN_RECORD(insertField, kInsertField)
LUMEN_RECORD(openOrderedListLevel, kOpenOrderedListLevel)
LUMEN_RECORD(openUnorderedListLevel, kOpenUnorderedListLevel)
LUMEN_RECORD_BARE(closeOrderedListLevel, kCloseOrderedListLevel)
LUMEN_RECORD_BARE(closeUnorderedListLevel, kCloseUnorderedListLevel)
LUMEN_RECORD(openListElement, kOpenListElement)
LUMEN_RECORD_BARE(closeListElement, kCloseListElement)
LUMEN_RECORD(defineParagraphStyle, kDefineParagraphStyle)
LUMEN_RECORD(openParagraph, kOpenParagraph)
LUMEN_RECORD_BARE(closeParagraph, kCloseParagraph)
LUMEN_RECORD(defineCharacterStyle, kDefineCharacterStyle)
LUMEN_RECORD(openSpan, kOpenSpan)
LUMEN_RECORD_BARE(closeSpan, kCloseSpan)
LUMEN_RECORD(openLink, kOpenLink)
LUMEN_RECORD_BARE(closeLink, kCloseLink)

#undef LUMEN_RECORD
#undef LUMEN_RECORD_BARE

void RevengeRecorder::insertText(const RVNGString& text) { AddText(kInsertText, text); }

}  // namespace lumen::revenge
