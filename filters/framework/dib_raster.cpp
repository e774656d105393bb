#include "dib_raster.h"

#include <vector>

#include "com/activation.h"
#include "gdi/surface.h"
#include "interfaces/kv_document_tree.h"
#include "oleauto/bstr.h"

namespace lumen {

namespace {

HRESULT WriteRows(IKvRasterBlock* block, const gdi::DibFormat& f, const uint8_t* bottomUp) {
  for (int r = 0; r < f.height; ++r) {
    const uint8_t* row = bottomUp + f.stride * size_t(f.height - 1 - r);
    if (HRESULT hr = block->WriteRows(5, r, 1, static_cast<LONG>(f.stride), row); FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT RasterBlockFromDib(std::span<const uint8_t> dib, ComPtr<IKvRasterBlock>* block, std::string* why) {
  *block = nullptr;
  gdi::DibFormat f;
  if (!gdi::ParseDibHeader(dib.data(), dib.size(), DIB_RGB_COLORS, nullptr, true, &f) || f.topDown) {
    *why = "the picture's header is bad or top-down";
    return E_FAIL;
  }
  const std::span<const uint8_t> pixels = dib.subspan(f.headerBytes);
  std::vector<uint8_t> expanded;
  const uint8_t* rows = pixels.data();
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    if (!gdi::DecodeRle(pixels.data(), pixels.size(), f, &expanded)) {
      *why = "the picture's run-length data is damaged";
      return E_FAIL;
    }
    rows = expanded.data();
  } else if (f.stride * size_t(f.height) > pixels.size()) {
    *why = "the picture's rows pass the end of its bytes";
    return E_FAIL;
  }
  ComPtr<IKvRasterBlock> made;
  if (FAILED(CreateInstanceByProgID(kv::kRasterBlockProgId, CLSCTX_ALL, &made)) || !made) {
    *why = "no raster block";
    return E_FAIL;
  }
  // Colour tables only for palette pictures; the words are RGBQUADs as little-endian DWORDs.
  std::vector<DWORD> palette;
  if (f.format.bpp <= 8)
    for (const RGBQUAD& q : f.format.colors)
      palette.push_back(DWORD{q.rgbBlue} | DWORD{q.rgbGreen} << 8 | DWORD{q.rgbRed} << 16);
  Bstr compression("None");
  HRESULT hr = made->BeginRaster(f.width, f.height, f.format.bpp, 0, 0, compression.get(),
                                 static_cast<LONG>(palette.size()), palette.empty() ? nullptr : palette.data());
  if (SUCCEEDED(hr)) hr = WriteRows(made.get(), f, rows);
  if (SUCCEEDED(hr)) hr = made->End();
  if (FAILED(hr)) {
    *why = "the raster block cannot be written";
    return hr;
  }
  *block = std::move(made);
  return S_OK;
}

}  // namespace lumen
