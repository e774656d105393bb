/*
 * Opens a TIFF through libtiff over a COM stream and decodes one page at a time into an upright,
 * bottom-up DIB. Open counts the directories; ReadPage then selects one, checks its size before
 * any pixel memory is taken, and sends pages of one sample of one bit to the bilevel path and
 * other pages to the RGBA path. Both get their rows from ShapePicture, which also empties the
 * palette, so the bilevel path sets its palette last. The callbacks and the error handler share
 * one Io object, which has to outlive the libtiff handle.
 */
#include "tiff_pages.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fax_runs.h"
#include "picture_bounds.h"

namespace lumen::pictures {

// libtiff's view of the stream, and the first error it reported.
struct TiffPages::Io {
  ComPtr<IStream> stream;
  // Stays 0 if the stream cannot tell its size; SizeProc passes it on as it is.
  uint64_t size = 0;
  std::string error;
};

namespace {

using Io = TiffPages::Io;

Io* IoOf(thandle_t handle) { return static_cast<Io*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  ULONG got = 0;
  // A stream read takes a 32-bit count, so a larger request is cut and libtiff sees a short read.
  const ULONG want = static_cast<ULONG>(std::min<tmsize_t>(size, 0x7FFFFFFF));
  if (FAILED(IoOf(handle)->stream->Read(buffer, want, &got))) return -1;
  return static_cast<tmsize_t>(got);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  LARGE_INTEGER move{};
  // The offset arrives unsigned but is taken as signed, so that a move from the current place or
  // the end can go backwards.
  move.QuadPart = static_cast<int64_t>(offset);
  const DWORD origin = whence == SEEK_CUR ? STREAM_SEEK_CUR : whence == SEEK_END ? STREAM_SEEK_END : STREAM_SEEK_SET;
  ULARGE_INTEGER now{};
  if (FAILED(IoOf(handle)->stream->Seek(move, origin, &now))) return static_cast<toff_t>(-1);
  return now.QuadPart;
}
// Closing the libtiff handle leaves the stream alone: the ComPtr in Io holds the reference and
// releases it.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return IoOf(handle)->size; }
// Zero tells libtiff that no mapping is to be had, so it goes through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* data, const char* module, const char* format, va_list args) {
  Io* io = static_cast<Io*>(data);
  // Only the first error is kept until the text is cleared, since later ones are often mere
  // consequences of it. Text past the buffer is cut by vsnprintf.
  if (io->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    io->error = std::string(module ? module : "libtiff") + ": " + text;
  }
  // A nonzero result marks the error as handled, which keeps libtiff from passing it to its global
  // handler too.
  return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

const char* CompressionName(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return "None";
    case COMPRESSION_CCITTRLE: return "CCITT Modified Huffman";
    case COMPRESSION_CCITTFAX3: return "Group 3";
    case COMPRESSION_CCITTFAX4: return "Group 4";
    case COMPRESSION_LZW: return "LZW";
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG: return "JPEG";
    case COMPRESSION_PACKBITS: return "PackBits";
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return "Deflate";
    default: return "Other";
  }
}

// A bilevel page as libtiff stores it: rows of (width + 7) / 8 bytes, the first pixel in the top bit.
struct StoredBits {
  uint32_t width = 0, height = 0;
  size_t rowBytes = 0;
  std::vector<uint8_t> bits;
  uint32_t rowsRead = 0;  // rows before the first that could not be decoded

  // Pixel 10 of a row, for example, is in byte 1, shifted down by 7 - 2 = 5.
  bool Get(uint32_t x, uint32_t y) const { return bits[y * rowBytes + x / 8] >> (7 - x % 8) & 1; }
};

// Stops at the first row that fails; rowsRead then tells the caller how many rows above it are
// good.
bool ReadStrips(TIFF* tif, StoredBits* page) {
  for (uint32_t y = 0; y < page->height; ++y) {
    if (TIFFReadScanline(tif, page->bits.data() + y * page->rowBytes, y, 0) < 0) return false;
    page->rowsRead = y + 1;
  }
  return true;
}

bool ReadTiles(TIFF* tif, StoredBits* page) {
  uint32_t tileWidth = 0, tileHeight = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
  const tmsize_t tileBytes = TIFFTileSize(tif);
  // Tiles are copied by whole bytes, so each tile column has to begin on a byte boundary, which a
  // width that is a multiple of 8 ensures. Zero sides would keep the loops below from advancing.
  if (tileWidth == 0 || tileHeight == 0 || tileWidth % 8 != 0 || tileBytes <= 0 ||
      uint64_t(tileBytes) > kMaxPictureBytes)
    return false;
  std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
  const size_t tileRowBytes = tileWidth / 8;
  for (uint32_t ty = 0; ty < page->height; ty += tileHeight) {
    for (uint32_t tx = 0; tx < page->width; tx += tileWidth) {
      if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) return false;
      // The last tile column may reach past the page. With 500 pixels a row has 63 bytes; the
      // 64-pixel tile at 448 starts at byte 56, so 7 of its 8 bytes are copied.
      const size_t bytes = std::min(tileRowBytes, page->rowBytes - tx / 8);
      for (uint32_t y = ty; y < std::min(page->height, ty + tileHeight); ++y)
        std::memcpy(page->bits.data() + y * page->rowBytes + tx / 8, tile.data() + (y - ty) * tileRowBytes, bytes);
    }
    // Rows count only once the full row of tiles across the page is in; a tile that fails leaves
    // its whole band uncounted.
    page->rowsRead = std::min(page->height, ty + tileHeight);
  }
  return true;
}

// A Group 3 page of one-dimensional lines that libtiff refused: read again, strip by strip, with our
// own decoder of Modified Huffman lines, which does not need the end-of-line codes libtiff wants.
void ReadModifiedHuffman(TIFF* tif, StoredBits* page) {
  uint32_t rowsPerStrip = page->height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
  // The attempt before this one may have left part of a row behind, so the decoder starts again
  // from cleared rows.
  std::fill(page->bits.begin(), page->bits.end(), 0);
  page->rowsRead = 0;
  const uint32_t strips = TIFFNumberOfStrips(tif);
  std::vector<uint8_t> coded;
  for (uint32_t s = 0; s < strips; ++s) {
    // Held in 64 bits because a file may give a huge rows-per-strip value, and the product would
    // wrap in 32.
    const uint64_t first = uint64_t(s) * rowsPerStrip;
    if (first >= page->height) break;
    const tmsize_t size = TIFFRawStripSize(tif, s);
    if (size <= 0 || uint64_t(size) > kMaxPictureBytes) return;
    coded.resize(static_cast<size_t>(size));
    if (TIFFReadRawStrip(tif, s, coded.data(), size) != size) return;
    // Raw strips come in the file's own bit order, while the decoder takes the top bit of each
    // byte first.
    if (fillOrder == FILLORDER_LSB2MSB) TIFFReverseBits(coded.data(), size);
    const uint32_t rows = static_cast<uint32_t>(std::min<uint64_t>(rowsPerStrip, page->height - first));
    const uint32_t decoded = DecodeModifiedHuffman(coded.data(), coded.size(), page->width, rows,
                                                   page->bits.data() + first * page->rowBytes, page->rowBytes);
    page->rowsRead = static_cast<uint32_t>(first + decoded);
    // Going on to the next strip would leave a gap, and rowsRead can only describe an unbroken run
    // of rows from the top.
    if (decoded < rows) return;
  }
}

bool IsOneDimensionalGroup3(TIFF* tif) {
  uint16_t compression = 0;
  uint32_t options = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  if (compression != COMPRESSION_CCITTFAX3) return false;
  // Asked only after the compression is known, as this tag belongs to the fax codec. Without the
  // tag the options are 0, which means one-dimensional.
  TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP3OPTIONS, &options);
  return (options & GROUP3OPT_2DENCODING) == 0;
}

// Where stored pixel (x, y) of a w x h page lands upright, for TIFF orientations 1 to 8.
void Upright(uint16_t orientation, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t* ox, uint32_t* oy) {
  // Stored pixel (0, 0) of a 4 x 3 page tagged right-top goes to (3 - 1 - 0, 0) = (2, 0), the top
  // right corner of the upright 3 x 4 page. Values outside 1 to 8 leave the pixel where it is.
  switch (orientation) {
    case ORIENTATION_TOPRIGHT: *ox = w - 1 - x, *oy = y; return;
    case ORIENTATION_BOTRIGHT: *ox = w - 1 - x, *oy = h - 1 - y; return;
    case ORIENTATION_BOTLEFT: *ox = x, *oy = h - 1 - y; return;
    case ORIENTATION_LEFTTOP: *ox = y, *oy = x; return;
    case ORIENTATION_RIGHTTOP: *ox = h - 1 - y, *oy = x; return;
    case ORIENTATION_RIGHTBOT: *ox = h - 1 - y, *oy = w - 1 - x; return;
    case ORIENTATION_LEFTBOT: *ox = y, *oy = w - 1 - x; return;
    default: *ox = x, *oy = y; return;
  }
}

// Orientations 5 to 8 exchange rows and columns, so callers must swap width and height, and the
// resolutions with them.
bool Transposes(uint16_t orientation) { return orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT; }

// The stored bits as DIB rows (bottom first, rows of 4-byte multiples), upright.
bool BitsToPicture(const StoredBits& page, uint16_t orientation, DibPicture* picture) {
  const bool swap = Transposes(orientation);
  const uint32_t w = swap ? page.height : page.width, h = swap ? page.width : page.height;
  if (!ShapePicture(picture, w, h, 1)) return false;
  // Nothing turns here, and both sides keep the first pixel in the top bit, so rows are copied
  // whole and only their order is reversed. Unknown orientations take this way too, in step with
  // the default in Upright.
  if (orientation <= ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT) {
    for (uint32_t y = 0; y < h; ++y)
      std::memcpy(picture->rows.data() + size_t(h - 1 - y) * picture->stride, page.bits.data() + y * page.rowBytes,
                  page.rowBytes);
    return true;
  }
  for (uint32_t y = 0; y < page.height; ++y)
    for (uint32_t x = 0; x < page.width; ++x) {
      // ShapePicture zeroed the rows, so only the ones need placing.
      if (!page.Get(x, y)) continue;
      uint32_t ox = 0, oy = 0;
      Upright(orientation, page.width, page.height, x, y, &ox, &oy);
      picture->rows[size_t(h - 1 - oy) * picture->stride + ox / 8] |= uint8_t(0x80 >> (ox % 8));
    }
  return true;
}

// The two colours of a bilevel page, by its photometric interpretation.
void BilevelPalette(TIFF* tif, uint16_t photometric, std::vector<uint32_t>* palette) {
  *palette = {0xFFFFFF, 0x000000};
  // The entries are indexed by the pixel's bit: entry 0 is the colour of a 0 bit, entry 1 that of
  // a 1 bit.
  if (photometric == PHOTOMETRIC_MINISBLACK) *palette = {0x000000, 0xFFFFFF};
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  // TIFF colour maps hold 16 bits a channel; the high byte of each is kept, and packed with blue
  // lowest as a DIB palette wants it.
  if (photometric == PHOTOMETRIC_PALETTE && TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green &&
      blue)
    for (int i = 0; i < 2; ++i)
      (*palette)[i] = uint32_t(blue[i] >> 8) | uint32_t(green[i] >> 8) << 8 | uint32_t(red[i] >> 8) << 16;
}

bool ReadBilevel(TIFF* tif, uint32_t width, uint32_t height, uint16_t orientation, uint16_t photometric,
                 DibPicture* picture, std::string* why) {
  StoredBits page;
  page.width = width;
  page.height = height;
  page.rowBytes = (size_t(width) + 7) / 8;
  const tmsize_t scanline = TIFFScanlineSize(tif);
  // TIFFReadScanline writes a full scanline of libtiff's reckoning into a row of rowBytes, so a
  // longer one would run over the next row.
  if (!TIFFIsTiled(tif) && (scanline <= 0 || size_t(scanline) > page.rowBytes)) {
    *why = "its rows are not the size its width gives";
    return false;
  }
  std::vector<uint32_t> palette;
  BilevelPalette(tif, photometric, &palette);
  const bool whiteIsOne = (palette[1] & 0xFF) > (palette[0] & 0xFF);
  // An upright page in strips goes straight into the picture's rows.
  if (orientation == ORIENTATION_TOPLEFT && !TIFFIsTiled(tif)) {
    if (!ShapePicture(picture, width, height, 1)) {
      *why = "there is no memory for its pixels";
      return false;
    }
    // After the loop y is the row that failed, or height when all were read.
    uint32_t y = 0;
    for (; y < height; ++y)
      if (TIFFReadScanline(tif, picture->rows.data() + size_t(height - 1 - y) * picture->stride, y, 0) < 0) break;
    // One good row is enough to show the page. With none, a one-dimensional Group 3 page falls
    // through to the second reading below, and any other is refused.
    if (y > 0 || !IsOneDimensionalGroup3(tif)) {
      if (y == 0) {
        *why = "its picture data cannot be decoded";
        return false;
      }
      // The zeros from ShapePicture would show as black where 1 is white, so the rows from the
      // broken one on are overwritten with ones.
      for (uint32_t rest = y; whiteIsOne && rest < height; ++rest)
        std::memset(picture->rows.data() + size_t(height - 1 - rest) * picture->stride, 0xFF, page.rowBytes);
      picture->palette = std::move(palette);
      return true;
    }
  }
  page.bits.assign(page.rowBytes * height, 0);
  const bool whole = TIFFIsTiled(tif) ? ReadTiles(tif, &page) : ReadStrips(tif, &page);
  // Our own decoder steps in only when libtiff gave no row at all; a page it read in part keeps
  // that part.
  if (!whole && page.rowsRead == 0 && IsOneDimensionalGroup3(tif)) ReadModifiedHuffman(tif, &page);
  if (page.rowsRead == 0) {
    *why = "its picture data cannot be decoded";
    return false;
  }
  // Rows after a break stay white, whichever value white has.
  if (whiteIsOne) std::fill(page.bits.begin() + page.rowsRead * page.rowBytes, page.bits.end(), 0xFF);
  // This shapes the picture anew, dropping whatever the direct reading above put there, and clears
  // its palette; hence the palette is moved in afterwards.
  if (!BitsToPicture(page, orientation, picture)) {
    *why = "there is no memory for its pixels";
    return false;
  }
  picture->palette = std::move(palette);
  return true;
}

// Any other page through libtiff's RGBA interface, in the order it is stored (the interface is told
// the page is stored top-left, so that it turns nothing), then turned upright here as for bilevel
// pages; what is transparent lies on white.
bool ReadColour(TIFF* tif, uint32_t width, uint32_t height, uint16_t orientation, DibPicture* picture,
                std::string* why) {
  char message[1024] = "";
  TIFFRGBAImage image;
  // The 0 asks libtiff to carry on past damaged data and do what it can. Once Begin has succeeded,
  // each way out has to call TIFFRGBAImageEnd.
  if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 0, message)) {
    *why = std::string("its kind of picture cannot be shown: ") + message;
    return false;
  }
  std::vector<uint32_t> rgba;
  // The buffer takes 4 bytes a pixel, so this limit is tighter than the 24-bit one in ReadPage:
  // 16384 x 10000 pixels pass there with 491,520,000 bytes but need 655,360,000 here.
  if (uint64_t(width) * height * 4 > kMaxPictureBytes) {
    TIFFRGBAImageEnd(&image);
    *why = "it is too large to show";
    return false;
  }
  try {
    rgba.resize(size_t(width) * height);
  } catch (const std::bad_alloc&) {
    TIFFRGBAImageEnd(&image);
    *why = "there is no memory for its pixels";
    return false;
  }
  // These go between Begin, which fills in the file's own orientation, and Get, which acts on it.
  image.orientation = ORIENTATION_TOPLEFT;
  image.req_orientation = ORIENTATION_TOPLEFT;
  const int whole = TIFFRGBAImageGet(&image, rgba.data(), width, height);
  TIFFRGBAImageEnd(&image);
  if (!whole) {
    *why = "its picture data cannot be decoded";
    return false;
  }
  const bool swap = Transposes(orientation);
  const uint32_t w = swap ? height : width, h = swap ? width : height;
  if (!ShapePicture(picture, w, h, 24)) {
    *why = "there is no memory for its pixels";
    return false;
  }
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t ox = 0, oy = 0;
      Upright(orientation, width, height, x, y, &ox, &oy);
      const uint32_t p = rgba[size_t(y) * width + x];
      const uint32_t alpha = TIFFGetA(p);
      auto over_white = [&](uint32_t c) { return uint8_t((c * alpha + 255 * (255 - alpha)) / 255); };
      // DIB rows run from the bottom up, and a 24-bit pixel is stored blue, green, red.
      uint8_t* out = picture->rows.data() + size_t(h - 1 - oy) * picture->stride + size_t(ox) * 3;
      out[0] = over_white(TIFFGetB(p));
      out[1] = over_white(TIFFGetG(p));
      out[2] = over_white(TIFFGetR(p));
    }
  return true;
}

}  // namespace

bool ShapePicture(DibPicture* picture, uint32_t width, uint32_t height, uint32_t bitCount) {
  picture->rows.clear();
  // Checked again here because a turned page has other row padding than the stored size that
  // ReadPage checked.
  if (!PictureSizeAllowed(width, height, bitCount)) return false;
  const uint64_t stride = DibStride(width, bitCount);
  try {
    picture->rows.assign(size_t(stride * height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Set only once the memory is there; after a failure the picture has no rows, and its other
  // fields are not to be relied on.
  picture->width = static_cast<int32_t>(width);
  picture->height = static_cast<int32_t>(height);
  picture->bitCount = static_cast<int32_t>(bitCount);
  picture->stride = size_t(stride);
  picture->palette.clear();
  return true;
}

// libtiff holds the address of this object as its stream handle and error data, so it is kept on
// the heap, where it stays put.
TiffPages::TiffPages() : io_(std::make_unique<Io>()) {}

TiffPages::~TiffPages() {
  // Closed in the destructor's body, while io_ still exists for the callbacks.
  if (tif_) TIFFClose(tif_);
}

bool TiffPages::Open(IStream* stream, std::string* why) {
  if (!stream) return false;
  io_->stream = ComPtr<IStream>(stream);
  STATSTG stat{};
  // STATFLAG_NONAME spares the stream from returning a name that would have to be freed.
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) io_->size = stat.cbSize.QuadPart;
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, io_.get());
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  // No single buffer of libtiff's may pass what a page of ours may hold.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPictureBytes));
  // "m": the stream is read, never mapped.
  tif_ = TIFFClientOpenExt("picture", "rm", io_.get(), ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                           UnmapProc, options);
  TIFFOpenOptionsFree(options);
  if (!tif_) {
    *why = io_->error.empty() ? "it is not a TIFF file" : io_->error;
    return false;
  }
  // A successful open has already read the first directory. Each further one adds a page, until a
  // read fails or the frame limit is reached.
  pages_ = 1;
  while (pages_ < int(kMaxPictureFrames) && TIFFReadDirectory(tif_)) ++pages_;
  // A damaged later directory ends the count with an error, yet the pages before it can still be
  // shown.
  io_->error.clear();
  return true;
}

bool TiffPages::ReadPage(int index, DibPicture* picture, PageFacts* facts, std::string* why) {
  // An error left by one page must not turn up in the message for another.
  io_->error.clear();
  if (!tif_ || index < 0 || index >= pages_ || !TIFFSetDirectory(tif_, static_cast<tdir_t>(index))) {
    *why = "page " + std::to_string(index + 1) + " cannot be read";
    return false;
  }
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, orientation = ORIENTATION_TOPLEFT, compression = COMPRESSION_NONE, unit = RESUNIT_INCH;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &photometric);
  const bool bilevel = bits == 1 && samples == 1;
  // A missing width or height tag leaves 0, which is refused here like a side above 1,048,576.
  // Pages that are not bilevel are measured at the 24 bits they will be decoded to.
  if (!PictureSizeAllowed(width, height, bilevel ? 1 : 24)) {
    *why = "page " + std::to_string(index + 1) + " is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, a size this viewer does not open";
    return false;
  }
  float x_resolution = 0, y_resolution = 0;
  TIFFGetField(tif_, TIFFTAG_XRESOLUTION, &x_resolution);
  TIFFGetField(tif_, TIFFTAG_YRESOLUTION, &y_resolution);
  // 100 pixels per centimetre become 254 per inch. A file without an absolute unit gets 0, as do
  // values that are missing, not positive or absurdly large.
  const double per_inch = unit == RESUNIT_CENTIMETER ? 2.54 : unit == RESUNIT_INCH ? 1.0 : 0.0;
  facts->resolutionX = x_resolution > 0 && x_resolution < 1e6 ? x_resolution * per_inch : 0;
  facts->resolutionY = y_resolution > 0 && y_resolution < 1e6 ? y_resolution * per_inch : 0;
  facts->compression = CompressionName(compression);
  // The tags describe the stored axes, which change places when the page is turned on its side.
  if (Transposes(orientation)) std::swap(facts->resolutionX, facts->resolutionY);

  std::string reason;
  const bool read = bilevel ? ReadBilevel(tif_, width, height, orientation, photometric, picture, &reason)
                            : ReadColour(tif_, width, height, orientation, picture, &reason);
  // The reader's own reason comes first, with libtiff's first error for this page in brackets if
  // there was one.
  if (!read) {
    *why = "page " + std::to_string(index + 1) + ": " + (io_->error.empty() ? reason : reason + " (" + io_->error + ")");
    return false;
  }
  return true;
}

}  // namespace lumen::pictures
