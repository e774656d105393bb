// KvFilterStellent, the filter of the module Wren: word-processing, mail and PostScript documents,
// one page node a page, each page one metafile block that a page renderer of ours (page_renderer.h)
// draws. The filter takes a file only by a signature of a kind it reads (its first bytes, or the
// streams of an Outlook message) and refuses every other one; the renderer opens the file by
// its path whenever a page is asked for and none is open, so pages load in any order, and closes it
// once the last page is drawn. The texts a page holds go beside its metafile into a block of named
// text areas, where the engine's search finds them.
#pragma once

#include <memory>

#include "interfaces/kv_blocks.h"
#include "kv_filter_object.h"
#include "page_renderer.h"
#include "postscript_sniff.h"
#include "temporary_copy.h"

namespace lumen {

inline constexpr CLSID CLSID_KvFilterStellent = MakeGuid("{90997B53-7D23-4F23-9222-B944C2C88A7C}");
inline constexpr GUID LIBID_WRENLib = MakeGuid("{48E4581A-6E27-450E-A52E-15304F40B2E2}");

class KvFilterStellent final : public KvFilterObject<KvFilterStellent>, public OwnOpenAndGetNode {
 public:
  static constexpr bool kPutsTotalNodes = false;
  static constexpr LONG kDefaultPageWidth = 612, kDefaultPageHeight = 792;

  HRESULT OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters* filters) override;
  HRESULT GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) override;

 private:
  HRESULT LoadPage(IKvNode* node, LONG page);
  HRESULT OpenRenderer(std::string* error);
  void CloseRenderer();
  std::string SourcePath() const;
  HRESULT Fail(HRESULT hr, const std::string& message);

  ComPtr<IStorage> storage_;
  LONG pageWidth_ = 0, pageHeight_ = 0;
  LONG pageCount_ = 0;
  stellent::PostScriptSniff sniff_;
  stellent::DocumentKind kind_ = stellent::DocumentKind::Unsupported;
  std::unique_ptr<stellent::PageRenderer> renderer_;
  stellent::TemporaryCopy copy_;
};

}  // namespace lumen
