/*
 * Finds the "Preview" stream under the root, reads it whole, cuts out the counted picture and
 * stores it on the document as a raster-block attribute. Each failing step returns before
 * PutAttribute.
 */
#include "preview.h"

#include <span>
#include <vector>

#include "dib_raster.h"
#include "kernel/unicode.h"
#include "oleauto/bstr.h"
#include "oleauto/variant.h"
#include "storage_access.h"

namespace lumen::solidworks {

HRESULT AttachPreview(IStorage* root, IKvDocument* document, std::string* why) {
  ComPtr<IStream> stream;
  if (!root || FAILED(root->OpenStream(u"Preview", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put()))) {
    *why = "no \"Preview\" stream";
    return E_FAIL;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeStream(stream.get(), suStorageAccess_c::kMaxStreamBytes, &bytes) || bytes.size() < 4) {
    *why = "the \"Preview\" stream cannot be read";
    return E_FAIL;
  }
  // The count is little-endian: bytes 10 27 00 00 give 10000, so the stream must hold at least
  // 10004 bytes. The size test above keeps the subtraction below from wrapping.
  const uint32_t length = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  if (length > bytes.size() - 4) {
    *why = "the \"Preview\" picture of " + std::to_string(length) + " bytes passes the end of its stream";
    return E_FAIL;
  }
  ComPtr<IKvRasterBlock> block;
  // Bytes after the counted picture are ignored.
  if (HRESULT hr = RasterBlockFromDib(std::span<const uint8_t>(bytes).subspan(4, length), &block, why); FAILED(hr))
    return hr;
  Bstr key(kv::kThumbnail);
  return document->PutAttribute(key.get(), Variant(static_cast<IDispatch*>(block.get())), kv::kAttributeEngine);
}

}  // namespace lumen::solidworks
