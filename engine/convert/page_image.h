// Page pictures written as image files: the current page of an engine document drawn into a 24-bit
// picture (2D pages through the block renderers, 3D models through OpenGL), for the raster writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/engine_document.h"
#include "page_drawing.h"

namespace lumen::engine {

// A 24-bit picture as a packed DIB: a BITMAPINFOHEADER, then the rows bottom-up, each padded to four
// bytes of blue, green, red triples.
struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dib;
};

// The longest side of a page picture.
inline constexpr int kPageImageSide = 1600;

// Draws the current page (or the model under the document's view matrix) fitted into a picture whose
// longer side is kPageImageSide, on white. E_INVALIDARG for a document that is not ours.
HRESULT RenderPageImage(IKvEngineDocument* document, const PageDrawOptions& options, PageImage* image);

}  // namespace lumen::engine
