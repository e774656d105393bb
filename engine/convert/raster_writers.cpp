/*
 * Turns packed DIBs into PNG, BMP, TIFF or JPEG files. WriteRasterFile checks every page first,
 * opens a replacement for the target, hands it to one format's writer and commits only if that
 * writer succeeded, so a failure on the way never reaches the target. PNG and BMP go through a
 * stdio stream over a duplicate descriptor, TIFF is built in memory first, and JPEG is passed on
 * in buffered parts. DibPage gives the TIFF and JPEG writers one view of the rows and colours,
 * whatever the depth and row order.
 */
#include "raster_writers.h"

#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>

#include "control/content/dib_png.h"
#include "control/content/packed_dib.h"
#include "format_name.h"
#include "kernel/file_replace.h"
#include "kernel/paths.h"

namespace lumen::engine {
namespace {

using control::PackedDibLayout;

// A page as the writers read it: rows from the top, colours of the table as red, green, blue.
class DibPage {
 public:
  // Keeps a reference, so the vector must outlive the page. The layout result is not looked at
  // here: the DIB must have passed IsWritableDib before.
  explicit DibPage(const std::vector<uint8_t>& dib) : dib_(dib) { control::ReadDibLayout(dib.data(), &layout_); }
  int width() const { return layout_.width; }
  int height() const { return layout_.rows(); }
  int bits() const { return layout_.bitCount; }
  uint32_t colors() const { return layout_.colorCount; }
  size_t stride() const { return layout_.stride; }
  const uint8_t* Row(int y) const {
    // A negative height marks rows stored from the top. Otherwise the order is reversed: with 23
    // rows, row 0 is stored row 22.
    const int stored = layout_.height < 0 ? y : height() - 1 - y;
    return dib_.data() + layout_.bitsOffset + static_cast<size_t>(stored) * layout_.stride;
  }
  // Red, green, blue of colour-table entry i (black outside the table).
  void Entry(uint32_t i, uint8_t rgb[3]) const {
    if (i >= layout_.colorCount) {
      rgb[0] = rgb[1] = rgb[2] = 0;
      return;
    }
    // Table entries are four bytes in the order blue, green, red, unused, hence the swap.
    const uint8_t* q = dib_.data() + layout_.tableOffset + size_t(i) * 4;
    rgb[0] = q[2], rgb[1] = q[1], rgb[2] = q[0];
  }
  // One row as red, green, blue triples.
  void RgbRow(int y, uint8_t* out) const {
    const uint8_t* row = Row(y);
    for (int x = 0; x < width(); ++x, out += 3) {
      if (bits() == 24) {
        out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3];
        continue;
      }
      // Pixels are packed from the high bits down. At 4 bits, x = 5 gives two pixels a byte and
      // shift 8 - 4 * 2 = 0, so the index is the low half of byte 2.
      const int per_byte = 8 / bits();
      const int shift = 8 - bits() * (x % per_byte + 1);
      Entry((row[x / per_byte] >> shift) & ((1 << bits()) - 1), out);
    }
  }
  // Dots per inch from the header's pixels per metre; 0 when it gives none.
  double Dpi(bool vertical) const {
    const uint32_t ppm = control::dib_bytes::U32(dib_.data() + (vertical ? 28 : 24));
    // Rounding brings back the whole number that the metric header lost: 11811 * 0.0254 = 299.9994
    // becomes 300, and 2835 becomes 72.
    return std::round(ppm * 0.0254);
  }

 private:
  const std::vector<uint8_t>& dib_;
  PackedDibLayout layout_;
};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A stream of its own over the replacement's descriptor, so that closing it keeps the descriptor for
// the commit.
File StreamOver(const FileReplacement& file) {
  const int fd = dup(file.fd());
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "wb");
  // Without a stream nobody else would close the duplicate descriptor.
  if (!stream) close(fd);
  return File(stream);
}

bool WritePng(const std::vector<uint8_t>& dib, const FileReplacement& file, std::string* error) {
  File stream = StreamOver(file);
  if (!stream) return false;
  if (!control::WritePackedDibPng(dib.data(), dib.size(), stream.get(), error)) return false;
  // Flushed here because a late write error would otherwise show up only in fclose, whose result
  // FileCloser drops.
  return std::fflush(stream.get()) == 0;
}

bool WriteBmp(const std::vector<uint8_t>& dib, const FileReplacement& file) {
  PackedDibLayout layout;
  control::ReadDibLayout(dib.data(), &layout);
  // The 14-byte file header: total size at offset 2, start of the pixels at offset 10, the rest
  // zero. An 8-bit page with 256 colours has its pixels at 14 + 40 + 1024 = 1078. The DIB itself
  // follows unchanged.
  uint8_t header[14] = {'B', 'M'};
  control::dib_bytes::Put32(header + 2, static_cast<uint32_t>(sizeof header + dib.size()));
  control::dib_bytes::Put32(header + 10, static_cast<uint32_t>(sizeof header + layout.bitsOffset));
  File stream = StreamOver(file);
  return stream && std::fwrite(header, 1, sizeof header, stream.get()) == sizeof header &&
         std::fwrite(dib.data(), 1, dib.size(), stream.get()) == dib.size() && std::fflush(stream.get()) == 0;
}

// libtiff's messages go to the caller's error text instead of standard error.
thread_local std::string* g_tiff_error = nullptr;
// Installed for the whole process while WriteTiff runs, but the target text is per thread, so
// messages from other threads without a target are dropped. Each message replaces the one before,
// and text beyond the 512-byte buffer is cut off.
void TiffMessage(const char* module, const char* format, va_list args) {
  if (!g_tiff_error) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  *g_tiff_error = std::string(module ? module : "libtiff") + ": " + text;
}

// Sets the tags of one directory, writes its rows from the top and closes the directory, so that
// the next call starts a new page. The size and depth tags come before the first row because
// libtiff lays out its strips and encoder from them.
bool WriteTiffPage(TIFF* tiff, const DibPage& page, int index, int count) {
  const bool bilevel = page.bits() == 1;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height()));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, count > 1 ? FILETYPE_PAGE : 0);
  // Page numbers count from zero: the first of three pages is written as 0 and 3.
  TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
  if (page.Dpi(false) > 0 && page.Dpi(true) > 0) {
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.Dpi(false)));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(page.Dpi(true)));
  }
  const bool rgb = page.bits() == 24;
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(rgb ? 8 : page.bits()));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(rgb ? 3 : 1));
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
  if (bilevel) {
    // Group 4 holds bits alone: the photometric says which of them is black.
    uint8_t first[3];
    page.Entry(0, first);
    // Entry 0 counts as white when its three parts add up to more than 381: white gives 765, black
    // 0. The bits are stored unchanged, so a table of two other colours comes out as plain black
    // and white.
    const bool zero_is_white = first[0] + first[1] + first[2] > 3 * 127;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, zero_is_white ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    // The whole page is one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height()));
  } else if (rgb) {
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // libtiff derives this default from the size of a row, so width, bits and samples must be set
    // by now.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  } else {
    const size_t entries = size_t(1) << page.bits();
    std::vector<uint16_t> map(entries * 3, 0);
    for (size_t i = 0; i < entries; ++i) {
      uint8_t c[3];
      page.Entry(static_cast<uint32_t>(i), c);
      // TIFF wants all reds, then all greens, then all blues, in 16 bits. With 16 entries the
      // green of entry 3 lands at 16 + 3 = 19. Multiplying by 257 stretches the range exactly: 255
      // becomes 65535.
      for (int k = 0; k < 3; ++k) map[k * entries + i] = static_cast<uint16_t>(c[k] * 257);
    }
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  }
  // TIFF rows are padded to whole bytes only, not to four: 37 pixels at 4 bits take 19 bytes,
  // while the DIB's stride is 20.
  const size_t row_bytes = (static_cast<size_t>(page.width()) * page.bits() + 7) / 8;
  std::vector<uint8_t> row(std::max(row_bytes, page.stride()));
  for (int y = 0; y < page.height(); ++y) {
    if (rgb) {
      page.RgbRow(y, row.data());
    } else {
      // libtiff takes a writable buffer, so the page's constant row is copied first.
      std::memcpy(row.data(), page.Row(y), row_bytes);
    }
    if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
  }
  return TIFFWriteDirectory(tiff) == 1;
}

// libtiff reads back what it wrote to link the pages, which the replacement's write-only descriptor
// cannot give: the file is made in memory and written out whole.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  uint64_t at = 0;
};
tmsize_t MemoryRead(thandle_t h, void* data, tmsize_t size) {
  auto* m = static_cast<MemoryFile*>(h);
  // A position at or beyond the end reads nothing, which also keeps the subtraction from wrapping.
  const uint64_t n = m->at >= m->bytes.size() ? 0 : std::min<uint64_t>(uint64_t(size), m->bytes.size() - m->at);
  std::memcpy(data, m->bytes.data() + m->at, size_t(n));
  m->at += n;
  return tmsize_t(n);
}
tmsize_t MemoryWrite(thandle_t h, void* data, tmsize_t size) {
  auto* m = static_cast<MemoryFile*>(h);
  // Writing past the end grows the file, and resize fills any gap left by a seek with zeros.
  // Writing inside it overwrites in place, as libtiff does when it links directories.
  if (m->at + uint64_t(size) > m->bytes.size()) m->bytes.resize(size_t(m->at + uint64_t(size)));
  std::memcpy(m->bytes.data() + m->at, data, size_t(size));
  m->at += uint64_t(size);
  return size;
}
toff_t MemorySeek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(h);
  const uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes.size() : 0;
  // The position may lie beyond the end; only a write grows the file. The offset is unsigned, so a
  // negative one arrives as a huge value and the sum wraps round to the intended place.
  m->at = base + offset;
  return m->at;
}
int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
// Zero means that no mapping is available, and libtiff uses the read callback instead.
int MemoryMap(thandle_t, void**, toff_t*) { return 0; }
void MemoryUnmap(thandle_t, void*, toff_t) {}

bool WriteTiff(const std::vector<std::vector<uint8_t>>& pages, FileReplacement& file, std::string* error) {
  MemoryFile memory;
  g_tiff_error = error;
  TIFFErrorHandler old_error = TIFFSetErrorHandler(TiffMessage);
  TIFFErrorHandler old_warning = TIFFSetWarningHandler(nullptr);
  // The name is only a label for messages; all access goes through the callbacks.
  TIFF* tiff = TIFFClientOpen("output.tif", "w", &memory, MemoryRead, MemoryWrite, MemorySeek, MemoryClose, MemorySize,
                              MemoryMap, MemoryUnmap);
  bool ok = tiff != nullptr;
  const int count = static_cast<int>(pages.size());
  for (int i = 0; ok && i < count; ++i) ok = WriteTiffPage(tiff, DibPage(pages[size_t(i)]), i, count);
  // Closing can still write to the memory file and report errors, so it comes before the handlers
  // are put back and before the bytes are handed on.
  if (tiff) TIFFClose(tiff);
  TIFFSetErrorHandler(old_error);
  TIFFSetWarningHandler(old_warning);
  g_tiff_error = nullptr;
  if (!ok) return false;
  return file.Write(memory.bytes.data(), memory.bytes.size());
}

// The manager must stay the first member: libjpeg passes back a pointer to it, which JpegFail
// casts to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  std::string* error;
};
// libjpeg requires that its error exit does not return. The message is saved first, then control
// jumps to the setjmp in WriteJpeg.
[[noreturn]] void JpegFail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  if (e->error) *e->error = std::string("libjpeg: ") + text;
  std::longjmp(e->jump, 1);
}

// libjpeg's output goes through a buffer of ours straight into the replacement, which starts writing
// each part to disc while the rest is still being coded.
struct JpegDestination {
  jpeg_destination_mgr manager;
  FileReplacement* file;
  bool failed = false;
  std::vector<JOCTET> buffer = std::vector<JOCTET>(256 * 1024);
};
void JpegBufferReady(j_compress_ptr info) {
  auto* d = reinterpret_cast<JpegDestination*>(info->dest);
  d->manager.next_output_byte = d->buffer.data();
  d->manager.free_in_buffer = d->buffer.size();
}
void JpegWriteOut(j_compress_ptr info, size_t size) {
  auto* d = reinterpret_cast<JpegDestination*>(info->dest);
  // After one failed write nothing more is written, since later parts would follow a gap. The flag
  // is what WriteJpeg's row loop looks at.
  if (!d->failed && !d->file->Write(d->buffer.data(), size)) d->failed = true;
}
boolean JpegBufferFull(j_compress_ptr info) {
  // The full buffer size is written whatever free_in_buffer says, because libjpeg does not keep
  // that count up to date when it calls this. Returning TRUE lets coding go on even after a failed
  // write.
  JpegWriteOut(info, reinterpret_cast<JpegDestination*>(info->dest)->buffer.size());
  JpegBufferReady(info);
  return TRUE;
}
void JpegFinished(j_compress_ptr info) {
  auto* d = reinterpret_cast<JpegDestination*>(info->dest);
  // The last part is usually short: of 262144 bytes with 200000 still free, 62144 are written.
  JpegWriteOut(info, d->buffer.size() - d->manager.free_in_buffer);
}

// A JPEG keeps no colour table: every depth goes in as colours.
bool WriteJpeg(const DibPage& page, FileReplacement& file, std::string* error) {
  jpeg_compress_struct info{};
  JpegError e{};
  e.error = error;
  info.err = jpeg_std_error(&e.manager);
  e.manager.error_exit = JpegFail;
  JpegDestination destination{{}, &file};
  destination.manager.init_destination = JpegBufferReady;
  destination.manager.empty_output_buffer = JpegBufferFull;
  destination.manager.term_destination = JpegFinished;
  std::vector<uint8_t> row(static_cast<size_t>(page.width()) * 3);
  // The row buffer and the destination are built before this point, so a jump back here skips no
  // destructor and both are freed on return. Because info starts zeroed, destroying it is valid
  // even if creating it was what failed.
  if (setjmp(e.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  info.dest = &destination.manager;
  info.image_width = static_cast<JDIMENSION>(page.width());
  info.image_height = static_cast<JDIMENSION>(page.height());
  info.input_components = 3;
  // 24-bit rows go in as they are stored, blue first; other depths through their colour table.
  const bool bgr = page.bits() == 24;
  info.in_color_space = bgr ? JCS_EXT_BGR : JCS_RGB;
  // The defaults depend on the input colour space, so that is set before. They also reset the
  // density, so density and quality come after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (page.Dpi(false) > 0 && page.Dpi(true) > 0) {
    info.density_unit = 1;  // dots per inch
    // The cast truncates, so half is added to round, and the clamp keeps the value within the
    // 16-bit field.
    info.X_density = static_cast<UINT16>(std::clamp(page.Dpi(false) + 0.5, 1.0, 65535.0));
    info.Y_density = static_cast<UINT16>(std::clamp(page.Dpi(true) + 0.5, 1.0, 65535.0));
  }
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < page.height() && !destination.failed; ++y) {
    JSAMPROW rows[1] = {row.data()};
    if (bgr) {
      // libjpeg only reads its input rows; the cast is needed because its row type is not const.
      rows[0] = const_cast<JSAMPLE*>(page.Row(y));
    } else {
      page.RgbRow(y, row.data());
    }
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Finishing is left out after a failed write, as libjpeg would raise an error if rows were still
  // missing. Destroying alone frees everything.
  if (!destination.failed) jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return !destination.failed;
}

}  // namespace

RasterFormat RasterFormatOf(std::string_view name) {
  // The key is compared with upper-case names only. An unknown name gives kNone, which
  // WriteRasterFile turns down.
  const std::string upper = FormatNameKey(name);
  if (upper == "PNG") return RasterFormat::kPng;
  if (upper == "BMP") return RasterFormat::kBmp;
  if (upper == "TIFF" || upper == "TIF") return RasterFormat::kTiff;
  if (upper == "JPEG" || upper == "JPG") return RasterFormat::kJpeg;
  return RasterFormat::kNone;
}

bool IsMultiPage(RasterFormat format) { return format == RasterFormat::kTiff; }

bool IsWritableDib(const std::vector<uint8_t>& dib) {
  PackedDibLayout layout;
  // The check against the buffer's size must come first, because ReadDibLayout is given only a
  // pointer.
  if (!control::CheckPackedDIB(dib.data(), dib.size()) || !control::ReadDibLayout(dib.data(), &layout)) return false;
  const int bits = layout.bitCount;
  // The writers rely on these limits: BMP copies the header as it is, and the row code divides 8
  // by the depth for everything but 24 bits. An indexed page without a table would come out black.
  return layout.headerSize == 40 && layout.compression == BI_RGB && layout.planes == 1 &&
         (bits == 1 || bits == 4 || bits == 8 || bits == 24) && (bits == 24 || layout.colorCount > 0);
}

bool WriteRasterFile(RasterFormat format, const std::vector<std::vector<uint8_t>>& pages, const std::string& path,
                     std::string* error) {
  std::string ignored;
  // From here on error is never null, so the writers can set it freely.
  if (!error) error = &ignored;
  if (format == RasterFormat::kNone) return *error = "not a raster format", false;
  if (pages.empty()) return *error = "no pages", false;
  // Every page is checked before the replacement is begun, so a bad later page also refuses a
  // format that would keep only the first.
  for (const auto& page : pages)
    if (!IsWritableDib(page)) return *error = "a page is not a 1, 4, 8 or 24-bit DIB", false;
  FileReplacement file;
  if (!file.Begin(NativePath(path))) return *error = path + ": " + std::strerror(errno), false;
  bool written = false;
  switch (format) {
    case RasterFormat::kPng: written = WritePng(pages.front(), file, error); break;
    case RasterFormat::kBmp: written = WriteBmp(pages.front(), file); break;
    case RasterFormat::kTiff: written = WriteTiff(pages, file, error); break;
    case RasterFormat::kJpeg: written = WriteJpeg(DibPage(pages.front()), file, error); break;
    case RasterFormat::kNone: break;
  }
  if (!written) {
    // A library's own message is kept. Without one the system error is used, or EIO when errno is
    // zero.
    if (error->empty()) *error = path + ": " + std::strerror(errno ? errno : EIO);
    return false;
  }
  // Only this step puts the new file in the target's place; the returns above leave without it.
  if (!file.Commit()) return *error = path + ": " + std::strerror(errno), false;
  return true;
}

}  // namespace lumen::engine
