// The pages of a TIFF file read through libtiff from a stream: one picture a directory, any
// compression libtiff decodes (uncompressed, PackBits, LZW, Deflate, JPEG, CCITT Group 3 and 4), in
// strips or tiles, turned upright as its orientation says. Bilevel pages stay one bit a pixel; every
// other page becomes 24-bit rows.
#pragma once

#include <memory>
#include <string>

#include "com/unknown.h"
#include "dib_raster.h"
#include "storage/storage.h"

struct tiff;

namespace lumen::pictures {

// What a page says of itself besides its pixels.
struct PageFacts {
  double resolutionX = 0, resolutionY = 0;  // dots per inch, 0 when the file gives none
  std::string compression;                  // "None", "Group 4", "LZW", ...
};

class TiffPages {
 public:
  TiffPages();
  ~TiffPages();
  TiffPages(const TiffPages&) = delete;
  TiffPages& operator=(const TiffPages&) = delete;

  // Reads the file's header and counts its pages (at most kMaxPictureFrames). False, with the reason
  // in *why, when the stream is no TIFF file libtiff opens or it has no page.
  bool Open(IStream* stream, std::string* why);
  int PageCount() const { return pages_; }

  // Page `index` (from 0), rows bottom first as DIBs keep them. False, with the reason in *why, for a
  // page of a size or kind that cannot be shown, or whose data yields no row at all; a page whose
  // data breaks off keeps the rows before the break and is white below.
  bool ReadPage(int index, DibPicture* picture, PageFacts* facts, std::string* why);

  // The stream as libtiff reads it.
  struct Io;

 private:
  std::unique_ptr<Io> io_;
  tiff* tif_ = nullptr;
  int pages_ = 0;
};

}  // namespace lumen::pictures
