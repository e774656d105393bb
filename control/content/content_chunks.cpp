#include "control/content/content_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/little_endian.h"

namespace lumen::control {
namespace {

constexpr size_t kMaxDeflateRatio = 1032;

using little_endian::I32;

}  // namespace

HRESULT ReadContentData(const uint8_t* bytes, size_t length, ContentChunk* data) {
  if (data == nullptr) return E_POINTER;
  data->clear();
  if (bytes == nullptr || length < 8) return E_FAIL;
  const int32_t stored = I32(bytes);
  const int32_t unpacked = I32(bytes + 4);
  if (stored < 0 || unpacked < 0 || unpacked > kMaxContentDataBytes) return E_INVALIDARG;
  if (static_cast<size_t>(stored) > length - 8) return E_FAIL;
  const uint8_t* source = bytes + 8;
  try {
    if (stored == unpacked) {
      data->assign(source, source + stored);
      return S_OK;
    }
    // Deflate never unpacks more than 1032 bytes from one stored byte, so a claimed size beyond that
    // cannot come true: the buffer is held to what the stored bytes can give, not to what the record
    // claims. One byte more: a larger output shows as Z_BUF_ERROR.
    const size_t reachable = static_cast<size_t>(stored) * kMaxDeflateRatio + kMaxDeflateRatio;
    data->resize(std::min(static_cast<size_t>(unpacked), reachable) + 1);
    uLongf produced = static_cast<uLongf>(data->size());
    int result = uncompress(data->data(), &produced, source, static_cast<uLong>(stored));
    if (result != Z_OK || produced > static_cast<uLongf>(unpacked)) {
      data->clear();
      return result == Z_MEM_ERROR ? E_OUTOFMEMORY : E_FAIL;
    }
    data->resize(produced);
    return S_OK;
  } catch (const std::bad_alloc&) {
    data->clear();
    return E_OUTOFMEMORY;
  }
}

}  // namespace lumen::control
