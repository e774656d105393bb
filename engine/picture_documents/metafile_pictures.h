// Enhanced metafiles and Windows metafiles as pages: an enhanced metafile is checked record by
// record before it is shown, and a Windows metafile is played once into an enhanced one, so that
// both reach the page as the same kind of picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "interfaces/kv_blocks.h"

namespace lumen::pictures {

// An enhanced metafile ready for a metafile block: its bits, the picture's frame in the reference
// device's pixels (which is the page) and that device's pixels per inch.
struct MetafilePage {
  std::vector<uint8_t> bits;
  KvBounds frame{0, 0, 0, 0};
  double pixelsPerInchX = 96, pixelsPerInchY = 96;
};

// False, with the reason in *why, for a header that is not an enhanced metafile's, a record whose
// size or text passes the record or the file, or a picture of no area.
bool ReadEnhancedMetafile(std::span<const uint8_t> bytes, MetafilePage* page, std::string* why);

// A Windows metafile, with or without a placeable header, played into an enhanced metafile. False,
// with the reason in *why, for bytes that are not one, or one that says nothing of its size.
bool ReadWindowsMetafile(std::span<const uint8_t> bytes, MetafilePage* page, std::string* why);

}  // namespace lumen::pictures
