// KvFilterVisio, the filter of the module Dunlin: Visio drawings, binary (compound files holding a
// "VisioDocument" stream) and XML (a stream naming VisioDocument near its start), shown page by page.
// The filter does not read the drawing itself: a drawing viewer (the class of CLSID_VisioViewer) opens
// the file and draws each page into an enhanced metafile, which becomes the page's metafile block.
// A compound file's summary properties become the document's "SummaryInformation" attribute set.
#pragma once

#include "kv_filter_object.h"
#include "viewer/visio_viewer_members.h"

namespace lumen {

inline constexpr CLSID CLSID_KvFilterVisio = MakeGuid("{EA2285FE-6503-4436-AF99-748F1B87CA04}");
inline constexpr GUID LIBID_DUNLINLib = MakeGuid("{6CAD4A26-654E-491A-B2A2-18336C4CF536}");

class KvFilterVisio final : public KvFilterObject<KvFilterVisio> {
 public:
  // The drawing area of a page in pixels, portrait; a landscape page swaps it. A page is fitted into
  // it and drawn on its own fitted paper, no wider, at the lines per inch of that fit; one whose size
  // is unknown fills the area, described at kLinesPerInch.
  static constexpr LONG kAreaWidth = 1500;
  static constexpr LONG kAreaHeight = 2200;
  static constexpr double kLinesPerInch = 200.0;

  HRESULT OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters* filters) override;
  HRESULT GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) override;

  // The stream test: "VisioDocument" within the first 199 bytes.
  HRESULT RecogniseFormat(IStream* stream, LONG* docType, std::string* format);
  void PutCreationDefaults(IKvNode*) {}
  // Loads page page_ into the node.
  HRESULT LoadNode(IKvNode* node);

 private:
  HRESULT OpenViewer(const std::string& path);
  void PutPaper(IKvNode* node, double linesPerInch, double paperWidth, double paperHeight);
  void PutSummary();
  std::string SourceName() const;

  ComPtr<IStorage> storage_;
  ComPtr<IDispatch> viewer_;
  LONG page_ = 1;
  LONG pageCount_ = 0;
};

}  // namespace lumen
