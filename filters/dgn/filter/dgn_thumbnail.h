// The preview picture of a V8 design file: property 17 of its SummaryInformation property set, a
// clipboard value holding a packed DIB, made into the document's "Thumbnail" raster block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "interfaces/kv_document_tree.h"
#include "storage/storage.h"

namespace lumen {

// The packed DIB of the first thumbnail property of the first section of a SummaryInformation
// stream's bytes; empty when the stream is damaged or has none. The span points into `summary`.
std::span<const uint8_t> FindThumbnailDib(const std::vector<uint8_t>& summary);

// Puts the picture on the document as "Thumbnail" (flags 2) when the storage has one that decodes
// whole; a missing, damaged or undecodable picture leaves the document without one.
void ReadThumbnail(IStorage* storage, IKvDocument* document);

}  // namespace lumen
