/*
 * Draws one page, or one 3D model, into an offscreen 24-bit bitmap and repacks the pixels as a
 * packed DIB in memory. The document's page size sets the scale, the scale sets the bitmap's
 * sides, and the drawing call fills exactly that area. The pixels are then copied row by row
 * behind a header written byte by byte, so the result depends on neither struct layout nor the
 * bitmap's own stride.
 */
#include "page_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "control/core/format_settings.h"
#include "engine_content.h"
#include "oleauto/safearray.h"
#include "oleauto/variant.h"

namespace lumen::engine {
namespace {

void PutLE(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr size_t kInfoHeaderSize = 40;

// Bytes of one row rounded up to a multiple of four: width 1 gives (3 + 3) & ~3 = 4, width 1131
// gives 3396 for 3393 bytes of pixels.
size_t RowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t(3); }

}  // namespace

HRESULT RenderPageImage(IKvEngineDocument* document, const PageDrawOptions& options, PageImage* image) {
  if (!image) return E_POINTER;
  EngineContent* content = EngineContentOf(document);
  if (!content) return E_INVALIDARG;
  CDocumentFile& doc = content->Document();

  double width = 4, height = 3;  // a 3D model is drawn on a landscape sheet
  if (!doc.Is3DModel) {
    // The floor of 1.0 keeps a document without a page size from dividing by zero below.
    width = std::max(doc.PageWidth, 1.0);
    height = std::max(doc.PageHeight, 1.0);
  }
  // A 210 by 297 page gets scale 1600 / 297 = 5.387 and becomes 1131 by 1600. The clamp keeps the
  // short side of a very narrow page at one pixel at least.
  const double scale = kPageImageSide / std::max(width, height);
  image->width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kPageImageSide);
  image->height = std::clamp(static_cast<int>(std::lround(height * scale)), 1, kPageImageSide);

  OffscreenPicture picture(image->width, image->height, true);
  if (!picture.ok()) return E_OUTOFMEMORY;
  HDC dc = picture.dc();
  const size_t stride = picture.stride();
  std::memset(picture.bits(), 0xFF, stride * static_cast<size_t>(image->height));

  HRESULT hr = S_OK;
  if (doc.Is3DModel) {
    ModelDrawOptions model;
    model.backColor = lumen::control::kModelBackColor;
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 16);
    Variant matrix;
    double* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) {
      // The array has room for 16 doubles, so ViewMatrix must not hold more. If the array cannot
      // be made, the matrix stays empty and the model is still drawn.
      std::copy(doc.ViewMatrix.begin(), doc.ViewMatrix.end(), data);
      SafeArrayUnaccessData(array);
      matrix.vt = VT_ARRAY | VT_R8;
      matrix.parray = array;
    } else if (array) {
      SafeArrayDestroy(array);
    }
    hr = DrawEngineModel(model, dc, document, matrix, 0, 0, image->width, image->height, 0, 0, 0);
  } else {
    PageDrawOptions page = options;
    page.backColor = RGB(255, 255, 255);
    hr = DrawEnginePage(page, dc, document, 0, 0, 0, image->width, image->height, 0, 0, scale, scale);
  }
  const size_t row_bytes = RowBytes(image->width);
  // The picture is packed even when drawing failed; hr alone tells the caller. Filling with zeros
  // also sets the header fields not written below and the row padding.
  image->dib.assign(kInfoHeaderSize + row_bytes * static_cast<size_t>(image->height), 0);
  uint8_t* header = image->dib.data();
  PutLE(header, kInfoHeaderSize, 4);
  PutLE(header + 4, static_cast<uint32_t>(image->width), 4);
  PutLE(header + 8, static_cast<uint32_t>(image->height), 4);  // bottom-up rows
  PutLE(header + 12, 1, 2);
  PutLE(header + 14, 24, 2);
  PutLE(header + 20, static_cast<uint32_t>(row_bytes * static_cast<size_t>(image->height)), 4);
  PutLE(header + 24, 2835, 4);  // 72 dpi
  PutLE(header + 28, 2835, 4);
  // The bitmap is read from its first row and stored from the last one up. Only width * 3 bytes
  // are copied because the two strides may differ.
  for (int row = 0; row < image->height; ++row)
    std::memcpy(header + kInfoHeaderSize + static_cast<size_t>(image->height - 1 - row) * row_bytes,
                picture.bits() + static_cast<size_t>(row) * stride, static_cast<size_t>(image->width) * 3);
  return hr;
}

}  // namespace lumen::engine
