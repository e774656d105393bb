/*
 * Tells a picture's kind from its first bytes alone. KindOfPicture tries fixed signatures first,
 * then the BMP, EMF and WMF checks, which read header fields as well; the first match wins, and
 * bytes that match nothing give None.
 */
#include "picture_kind.h"

#include <cstring>

#include "kernel/little_endian.h"

namespace lumen::pictures {
namespace {

using little_endian::U16;
using little_endian::U32;

// The length is passed because some signatures hold zero bytes, where a string length would stop
// early.
bool Starts(const uint8_t* head, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(head, signature, length) == 0;
}

bool IsBmp(const uint8_t* head, size_t size) {
  if (size < 30 || head[0] != 'B' || head[1] != 'M') return false;
  // The info header's size is one of the known ones, and its planes are 1.
  const uint32_t header = U32(head + 14);
  if (header != 12 && header != 40 && header != 52 && header != 56 && header != 64 && header != 108 && header != 124)
    return false;
  // A 12-byte header stores its sides in 16 bits, so planes lie at 14 + 8 = 22; the others use 32
  // bits, giving 14 + 12 = 26.
  return U16(head + (header == 12 ? 22 : 26)) == 1;
}

bool IsWmf(const uint8_t* head, size_t size) {
  if (size >= 4 && U32(head) == 0x9AC6CDD7u) return true;
  // A METAHEADER: in memory or on disc, nine words long, version 1 or 3.
  return size >= 18 && (U16(head) == 1 || U16(head) == 2) && U16(head + 2) == 9 &&
         (U16(head + 4) == 0x0100 || U16(head + 4) == 0x0300);
}

}  // namespace

PictureKind KindOfPicture(const uint8_t* head, size_t size) {
  // '*' is 42, classic TIFF, and '+' is 43, BigTIFF, each in both byte orders.
  if (Starts(head, size, "II*\0", 4) || Starts(head, size, "MM\0*", 4) || Starts(head, size, "II+\0", 4) ||
      Starts(head, size, "MM\0+", 4))
    return PictureKind::Tiff;
  if (Starts(head, size, "\x89PNG\r\n\x1a\n", 8)) return PictureKind::Png;
  if (Starts(head, size, "\xFF\xD8\xFF", 3)) return PictureKind::Jpeg;
  if (IsBmp(head, size)) return PictureKind::Bmp;
  if (size >= 44 && U32(head) == 1 && U32(head + 40) == 0x464D4520u) return PictureKind::Emf;
  if (IsWmf(head, size)) return PictureKind::Wmf;
  return PictureKind::None;
}

const char* PictureFormatName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Tiff: return "TIFF";
    case PictureKind::Png: return "PNG";
    case PictureKind::Jpeg: return "JPEG";
    case PictureKind::Bmp: return "BMP";
    case PictureKind::Emf: return "EMF";
    case PictureKind::Wmf: return "WMF";
    case PictureKind::None: break;
  }
  return "";
}

}  // namespace lumen::pictures
