#include "page_image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine_content.h"
#include "kernel/paths.h"
#include "oleauto/safearray.h"
#include "oleauto/variant.h"

namespace lumen::engine {
namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

void PutLE(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

HRESULT RenderPageImage(IKvEngineDocument* document, const PageDrawOptions& options, PageImage* image) {
  if (!image) return E_POINTER;
  EngineContent* content = EngineContentOf(document);
  if (!content) return E_INVALIDARG;
  CDocumentFile& doc = content->Document();

  double width = 4, height = 3;  // a 3D model is drawn on a landscape sheet
  if (!doc.Is3DModel) {
    width = std::max(doc.PageWidth, 1.0);
    height = std::max(doc.PageHeight, 1.0);
  }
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
    model.backColor = RGB(255, 255, 255);
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 16);
    Variant matrix;
    double* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) {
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
  image->bgr.resize(static_cast<size_t>(image->width) * 3 * static_cast<size_t>(image->height));
  for (int row = 0; row < image->height; ++row)
    std::memcpy(image->bgr.data() + static_cast<size_t>(row) * image->width * 3,
                picture.bits() + static_cast<size_t>(row) * stride, static_cast<size_t>(image->width) * 3);
  return hr;
}

bool WritePng(const PageImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  File file(std::fopen(NativePath(path).c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* source = image.bgr.data() + static_cast<size_t>(y) * image.width * 3;
    for (int x = 0; x < image.width; ++x) {
      row[x * 3] = source[x * 3 + 2];
      row[x * 3 + 1] = source[x * 3 + 1];
      row[x * 3 + 2] = source[x * 3];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file.get()) == 0;
}

bool WriteBmp(const PageImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  const uint32_t stride = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint64_t pixels = uint64_t(stride) * static_cast<uint32_t>(image.height);
  if (pixels > 0x7FFFFFFF - 54) return false;
  uint8_t header[54] = {'B', 'M'};
  PutLE(header + 2, static_cast<uint32_t>(54 + pixels), 4);
  PutLE(header + 10, 54, 4);
  PutLE(header + 14, 40, 4);
  PutLE(header + 18, static_cast<uint32_t>(image.width), 4);
  PutLE(header + 22, static_cast<uint32_t>(image.height), 4);  // bottom-up rows
  PutLE(header + 26, 1, 2);
  PutLE(header + 28, 24, 2);
  PutLE(header + 34, static_cast<uint32_t>(pixels), 4);
  PutLE(header + 38, 2835, 4);  // 72 dpi
  PutLE(header + 42, 2835, 4);
  File file(std::fopen(NativePath(path).c_str(), "wb"));
  if (!file || std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) return false;
  std::vector<uint8_t> row(stride, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    std::memcpy(row.data(), image.bgr.data() + static_cast<size_t>(y) * image.width * 3, static_cast<size_t>(image.width) * 3);
    if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) return false;
  }
  return std::fflush(file.get()) == 0;
}

}  // namespace lumen::engine
