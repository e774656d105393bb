#include "dgn_thumbnail.h"

#include <string>

#include "dib_raster.h"
#include "oleauto/bstr.h"
#include "oleauto/variant.h"
#include "storage/property_set_format.h"
#include "storage/property_storage.h"

namespace lumen {

namespace {

// A summary stream is a few kilobytes; one far larger is not read.
constexpr uint64_t kMaxSummaryBytes = 16u << 20;
// After the value's type word: its size, the clipboard format tag and the clipboard format.
constexpr size_t kClipboardPrefixBytes = 12;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kMaxRowBytes = 1u << 20;

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The bytes of one stored row of an uncompressed picture, 0 for any other or an absurd one.
size_t UncompressedRowBytes(std::span<const uint8_t> dib) {
  if (dib.size() < kInfoHeaderBytes || ReadU32(dib.data() + 16) != 0) return 0;
  const int32_t width = static_cast<int32_t>(ReadU32(dib.data() + 4));
  const uint32_t bits = uint32_t{dib[14]} | uint32_t{dib[15]} << 8;
  if (width <= 0 || bits == 0 || bits > 32) return 0;
  const uint64_t stride = (uint64_t{bits} * uint64_t(width) + 31) / 32 * 4;
  return stride <= kMaxRowBytes ? static_cast<size_t>(stride) : 0;
}

// The block of the picture; one whose last stored row (the top one) is cut short gets that row's
// missing bytes as 0: MicroStation wrote some thumbnails a few bytes short of their own size.
ComPtr<IKvRasterBlock> PictureBlock(std::span<const uint8_t> dib) {
  ComPtr<IKvRasterBlock> block;
  std::string why;
  if (SUCCEEDED(RasterBlockFromDib(dib, &block, &why)) && block) return block;
  const size_t row = UncompressedRowBytes(dib);
  if (row == 0) return nullptr;
  // Less than a whole row may be missing.
  std::vector<uint8_t> padded(dib.begin(), dib.end());
  padded.resize(dib.size() + row - 1, 0);
  if (FAILED(RasterBlockFromDib(padded, &block, &why))) return nullptr;
  return block;
}

}  // namespace

std::span<const uint8_t> FindThumbnailDib(const std::vector<uint8_t>& summary) {
  const std::optional<propset::ParsedStream> parsed = propset::Parse(summary);
  if (!parsed || parsed->sections.empty()) return {};
  for (const propset::PropertyView& property : parsed->sections.front().properties) {
    if (property.id != PIDSI_THUMBNAIL) continue;
    if (property.size <= kClipboardPrefixBytes) return {};
    return std::span<const uint8_t>(property.data + kClipboardPrefixBytes, property.size - kClipboardPrefixBytes);
  }
  return {};
}

void ReadThumbnail(IStorage* storage, IKvDocument* document) {
  ComPtr<IStream> stream;
  if (!storage || FAILED(storage->OpenStream(u"\005SummaryInformation", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                             stream.put())))
    return;
  std::vector<uint8_t> summary;
  if (!ReadWholeStream(stream.get(), kMaxSummaryBytes, &summary)) return;
  const std::span<const uint8_t> dib = FindThumbnailDib(summary);
  if (dib.empty()) return;
  ComPtr<IKvRasterBlock> block = PictureBlock(dib);
  if (!block) return;
  Bstr key(kv::kThumbnail);
  document->PutAttribute(key.get(), Variant(static_cast<IDispatch*>(block.get())), kv::kAttributeEngine);
}

}  // namespace lumen
