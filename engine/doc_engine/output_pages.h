// Engine-private: what a new, empty engine document collects for a conversion (the raster pages a
// raster save hands in, the markups a markup export draws into it), and the markups drawn into the
// "Kelvanto Markup Data" object of an open document before its vector save. The converter reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/unknown.h"
#include "engine/export_sink/recording_export_sink.h"

namespace lumen::engine {

// The name of the markup data object a vector save draws the page's markups into.
inline constexpr char kMarkupDataName[] = "Kelvanto Markup Data";

struct OutputPages {
  // Packed DIBs, first page first, each checked when it was added (packed_dib.h).
  std::vector<std::vector<uint8_t>> rasterPages;
  // The markups drawn into the document's markup target or markup data object.
  RecordingExportSink markups;
  bool hasMarkupData = false;
  // The page information of the document the output was made from: its original scale and the
  // page's width and height in document units (0 when not given).
  double scale = 1.0, pageWidth = 0.0, pageHeight = 0.0;
};

struct IKvOutputPages : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{3B7D9E21-6C4A-4F85-A0D3-8E1F52B7C946}");
  virtual OutputPages* Output() = 0;

 protected:
  ~IKvOutputPages() = default;
};

// The output pages behind an engine document of this engine, or null.
inline OutputPages* OutputPagesOf(IUnknown* document) {
  if (!document) return nullptr;
  ComPtr<IKvOutputPages> pages;
  if (FAILED(document->QueryInterface(IKvOutputPages::kIid, pages.put_void())) || !pages) return nullptr;
  return pages->Output();
}

}  // namespace lumen::engine
