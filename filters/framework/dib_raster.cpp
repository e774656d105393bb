/*
 * Turns a packed bitmap into an engine raster block in two stages. The bytes are first checked and
 * expanded into a DibPicture, and only then is a block created and filled, so bad input never
 * reaches the engine. Rows stay bottom-up in the picture and are turned over as they are written.
 */
#include "dib_raster.h"

#include <vector>

#include "com/activation.h"
#include "gdi/surface.h"
#include "interfaces/kv_document_tree.h"
#include "oleauto/bstr.h"

namespace lumen {

namespace {

HRESULT WriteRows(IKvRasterBlock* block, const DibPicture& p) {
  for (int32_t r = 0; r < p.height; ++r) {
    // Row r of the block is stored row height - 1 - r: in a picture 3 rows high, block row 0 comes
    // from stored row 2.
    const uint8_t* row = p.rows.data() + p.stride * size_t(p.height - 1 - r);
    if (HRESULT hr = block->WriteRows(5, r, 1, static_cast<LONG>(p.stride), row); FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT PutDibPicture(IKvRasterBlock* block, const DibPicture& picture, LONG resolutionX, LONG resolutionY,
                      const std::string& compression) {
  Bstr name(compression);
  const std::vector<uint32_t>& palette = picture.palette;
  HRESULT hr = block->BeginRaster(picture.width, picture.height, picture.bitCount, resolutionX, resolutionY, name.get(),
                                  static_cast<LONG>(palette.size()), palette.empty() ? nullptr : palette.data());
  if (SUCCEEDED(hr)) hr = WriteRows(block, picture);
  // End is called only after a successful begin and all rows; the first failure is returned as it
  // is.
  if (SUCCEEDED(hr)) hr = block->End();
  return hr;
}

bool ExpandDib(std::span<const uint8_t> dib, DibPicture* picture, std::string* why) {
  gdi::DibFormat f;
  // Top-down pictures are refused because WriteRows turns the rows over without asking which way
  // they run.
  if (!gdi::ParseDibHeader(dib.data(), dib.size(), DIB_RGB_COLORS, nullptr, true, &f) || f.topDown) {
    *why = "the picture's header is bad or top-down";
    return false;
  }
  const std::span<const uint8_t> pixels = dib.subspan(f.headerBytes);
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    if (!gdi::DecodeRle(pixels.data(), pixels.size(), f, &picture->rows)) {
      *why = "the picture's run-length data is damaged";
      return false;
    }
  } else if (f.stride * size_t(f.height) > pixels.size()) {
    *why = "the picture's rows pass the end of its bytes";
    return false;
  } else {
    // Bytes after the last row are ignored.
    picture->rows.assign(pixels.begin(), pixels.begin() + f.stride * size_t(f.height));
  }
  picture->width = f.width;
  picture->height = f.height;
  picture->bitCount = f.format.bpp;
  picture->stride = f.stride;
  picture->palette.clear();
  // Blue goes in the lowest byte and the reserved byte is dropped: red 0x11, green 0x22, blue 0x33
  // become 0x00112233.
  if (f.format.bpp <= 8)
    for (const RGBQUAD& q : f.format.colors)
      picture->palette.push_back(uint32_t{q.rgbBlue} | uint32_t{q.rgbGreen} << 8 | uint32_t{q.rgbRed} << 16);
  return true;
}

HRESULT RasterBlockFromDib(std::span<const uint8_t> dib, ComPtr<IKvRasterBlock>* block, std::string* why) {
  *block = nullptr;
  DibPicture picture;
  if (!ExpandDib(dib, &picture, why)) return E_FAIL;
  ComPtr<IKvRasterBlock> made;
  if (FAILED(CreateInstanceByProgID(kv::kRasterBlockProgId, CLSCTX_ALL, &made)) || !made) {
    *why = "no raster block";
    return E_FAIL;
  }
  HRESULT hr = PutDibPicture(made.get(), picture, 0, 0, "None");
  if (FAILED(hr)) {
    *why = "the raster block cannot be written";
    return hr;
  }
  *block = std::move(made);
  return S_OK;
}

}  // namespace lumen
