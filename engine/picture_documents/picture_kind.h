// The kinds of picture file the engine opens itself, told by their first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumen::pictures {

enum class PictureKind { None, Tiff, Png, Jpeg, Bmp, Emf, Wmf };

// Bytes enough for every signature below.
inline constexpr size_t kPictureSignatureBytes = 64;

PictureKind KindOfPicture(const uint8_t* head, size_t size);

// "TIFF", "PNG", ... as the engine names the format; "" for None.
const char* PictureFormatName(PictureKind kind);

// Whether the kind is shown as a raster document (else as a drawing of vector records).
inline bool IsRasterKind(PictureKind kind) {
  return kind == PictureKind::Tiff || kind == PictureKind::Png || kind == PictureKind::Jpeg || kind == PictureKind::Bmp;
}

}  // namespace lumen::pictures
