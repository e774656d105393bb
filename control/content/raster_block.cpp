#include "control/content/raster_block.h"

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "com/hresult.h"
#include "kernel/little_endian.h"

namespace lumen::control {
namespace {

using little_endian::F64;
using little_endian::I32;

// Inflates `size` bytes of zlib data into `out`. When `out` holds less than the `expected` size
// (rows beyond the raster are not kept), filling `out` is enough; otherwise the data must inflate to
// exactly the expected size.
bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t expected) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(size);
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&zs, Z_FINISH);
  size_t produced = zs.total_out;
  inflateEnd(&zs);
  if (out.size() < expected) return produced == out.size() && (rc == Z_OK || rc == Z_BUF_ERROR || rc == Z_STREAM_END);
  return rc == Z_STREAM_END && produced == expected;
}

// JPEG decoding through libjpeg. The library reports fatal errors through error_exit, which must
// not return into it; ours jumps back to the decoding call, which then ends with E_FAIL. Messages
// and warnings are dropped.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1); }
void JpegEmitMessage(j_common_ptr, int) {}
void JpegOutputMessage(j_common_ptr) {}
void JpegFormatMessage(j_common_ptr, char* buffer) { buffer[0] = '\0'; }

constexpr size_t kJpegBufferSize = 4096;

// A source manager over the record's bytes. The last byte of the data is never handed over: the
// library gets bytes 0 to size - 2 and then an end-of-image marker, which it also gets whenever it
// asks past the end.
struct JpegMemorySource {
  jpeg_source_mgr pub;
  const uint8_t* data;
  size_t size;
  size_t delivered;
  bool startOfFile;
  JOCTET* buffer;
};

void JpegInitSource(j_decompress_ptr cinfo) { reinterpret_cast<JpegMemorySource*>(cinfo->src)->startOfFile = true; }

boolean JpegFillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegMemorySource*>(cinfo->src);
  size_t limit = src->size > 0 ? src->size - 1 : 0;
  if (src->delivered < limit) {
    size_t n = std::min(kJpegBufferSize, limit - src->delivered);
    std::memcpy(src->buffer, src->data + src->delivered, n);
    src->delivered += n;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
  } else {
    if (src->startOfFile) {
      cinfo->err->msg_code = JERR_INPUT_EMPTY;
      (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = 2;
  }
  src->startOfFile = false;
  return TRUE;
}

// The callback's count is the library's own `long`.
void JpegSkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (static_cast<size_t>(count) > src->bytes_in_buffer) {
    count -= static_cast<long>(src->bytes_in_buffer);
    JpegFillInput(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

struct JpegTarget {
  uint8_t* pixels;
  size_t stride;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
};

void AttachMemorySource(jpeg_decompress_struct* cinfo, JpegMemorySource* source, const uint8_t* data, size_t size) {
  source->data = data;
  source->size = data != nullptr ? size : 0;
  source->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegBufferSize));
  source->pub.init_source = JpegInitSource;
  source->pub.fill_input_buffer = JpegFillInput;
  source->pub.skip_input_data = JpegSkipInput;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = JpegTermSource;
  cinfo->src = &source->pub;
}

// Reads the header and starts the decoder. Colour and grey images become blue, green, red pixels
// (grey in all three) in rasters of 24 and 32 bits; an 8-bit raster takes the grey levels as its
// indices. False for an empty frame, CMYK images (they have no such form) and other component counts.
bool StartJpegDecode(jpeg_decompress_struct* cinfo, int bytesPerPixel) {
  jpeg_read_header(cinfo, TRUE);
  if (cinfo->image_width == 0 || cinfo->image_height == 0) return false;
  cinfo->dct_method = JDCT_IFAST;
  cinfo->quantize_colors = FALSE;
  cinfo->dither_mode = JDITHER_NONE;
  if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK || bytesPerPixel == 0) return false;
  if (bytesPerPixel == 1) cinfo->out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(cinfo);
  return cinfo->output_components == 1 || cinfo->output_components == 3;
}

void CopyJpegRow(const uint8_t* in, uint8_t* out, int32_t pixels, int bytesPerPixel, int components) {
  if (bytesPerPixel == 1) {
    std::memcpy(out, in, size_t(pixels));
  } else if (components == 3) {
    for (int32_t x = 0; x < pixels; ++x, in += 3, out += bytesPerPixel) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      if (bytesPerPixel == 4) out[3] = 0xFF;
    }
  } else {
    for (int32_t x = 0; x < pixels; ++x, ++in, out += bytesPerPixel) {
      out[0] = out[1] = out[2] = *in;
      if (bytesPerPixel == 4) out[3] = 0xFF;
    }
  }
}

// Kept free of objects with destructors: a fatal error leaves it (and the steps it calls) by longjmp.
HRESULT DecodeJpegRows(const JpegTarget& target, const uint8_t* data, size_t size) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager errors;
  JpegMemorySource source;
  uint8_t* volatile rowBuffer = nullptr;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&source, 0, sizeof source);
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JpegErrorExit;
  errors.pub.emit_message = JpegEmitMessage;
  errors.pub.output_message = JpegOutputMessage;
  errors.pub.format_message = JpegFormatMessage;
  if (setjmp(errors.jump) != 0) {
    std::free(rowBuffer);
    jpeg_destroy_decompress(&cinfo);
    return E_FAIL;
  }
  jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  // A progressive image keeps all its coefficients; a frame size from the data must not make that
  // a huge allocation. Beyond the bound the library fails instead.
  cinfo.mem->max_memory_to_use = static_cast<decltype(cinfo.mem->max_memory_to_use)>(CRasterBlock::kMaxPixelBytes);
  AttachMemorySource(&cinfo, &source, data, size);
  const int bytesPerPixel = target.bitsPerPixel / 8;
  if (!StartJpegDecode(&cinfo, bytesPerPixel)) {
    jpeg_destroy_decompress(&cinfo);
    return E_FAIL;
  }
  rowBuffer = static_cast<uint8_t*>(std::malloc(size_t(cinfo.output_width) * 3));
  if (rowBuffer == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return E_OUTOFMEMORY;
  }
  const int32_t pixels = static_cast<int32_t>(std::min<JDIMENSION>(cinfo.output_width, JDIMENSION(target.width)));
  while (cinfo.output_scanline < cinfo.output_height && cinfo.output_scanline < JDIMENSION(target.height)) {
    uint8_t* out = target.pixels + size_t(cinfo.output_scanline) * target.stride;
    JSAMPROW row = rowBuffer;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    CopyJpegRow(rowBuffer, out, pixels, bytesPerPixel, cinfo.output_components);
  }
  std::free(rowBuffer);
  rowBuffer = nullptr;
  // Scan lines below the raster are not read; the library is told to stop instead of finishing.
  if (cinfo.output_scanline < cinfo.output_height)
    jpeg_abort_decompress(&cinfo);
  else
    jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return S_OK;
}

}  // namespace

CRasterBlock::CRasterBlock() : CContentBlock(kRasterBlockType) {}

CRasterBlock::~CRasterBlock() = default;

void CRasterBlock::ReleaseStorage() {
  mode_ = StorageMode::None;
  width_ = height_ = bitsPerPixel_ = 0;
  header_.reset();
  pixels_.reset();
  stride_ = 0;
  pixelBytes_ = 0;
  writtenRows_ = 0;
  runLists_.clear();
  runLists_.shrink_to_fit();
  receivedRows_ = 0;
}

HRESULT CRasterBlock::PrepareStorage() {
  ReleaseStorage();
  const RasterRecord& r = Record;
  const int32_t bpp = r.BitsPerPixel;
  if (r.Width < 0 || r.Height < 0) return E_INVALIDARG;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return E_INVALIDARG;

  header_.reset(new (std::nothrow) ImageHeader{});
  if (!header_) return E_OUTOFMEMORY;
  BITMAPINFOHEADER& h = header_->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = r.Width;
  h.biHeight = r.Height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = BI_RGB;
  h.biClrUsed = h.biClrImportant = static_cast<DWORD>(std::clamp(r.ColorCount, 0, 256));

  if (bpp == 1) {
    if (r.Width >= kWideBilevel) {
      mode_ = StorageMode::WideBilevel;
      return S_OK;
    }
    if (r.Height > kMaxRows) {
      header_.reset();
      return E_OUTOFMEMORY;
    }
    try {
      runLists_.resize(size_t(r.Height));
    } catch (const std::bad_alloc&) {
      header_.reset();
      return E_OUTOFMEMORY;
    }
    mode_ = StorageMode::Runs;
    width_ = r.Width;
    height_ = r.Height;
    bitsPerPixel_ = bpp;
    return S_OK;
  }

  const int64_t stride = (int64_t(r.Width) * bpp + 31) / 32 * 4;
  const int64_t total = stride * r.Height;
  if (total > kMaxPixelBytes) {
    header_.reset();
    return E_OUTOFMEMORY;
  }
  pixels_.reset(static_cast<uint8_t*>(std::calloc(size_t(std::max<int64_t>(total, 1)), 1)));
  if (!pixels_) {
    header_.reset();
    return E_OUTOFMEMORY;
  }
  stride_ = size_t(stride);
  pixelBytes_ = size_t(total);
  mode_ = StorageMode::Bitmap;
  width_ = r.Width;
  height_ = r.Height;
  bitsPerPixel_ = bpp;
  return S_OK;
}

HRESULT CRasterBlock::ReadClipOutlines(ContentRecordSource& source) {
  int32_t sets = 0;
  if (!source.ReadInt32(sets) || sets < 0 || sets > kMaxClipOutlines) return E_FAIL;
  for (int32_t s = 0; s < sets; ++s) {
    ClipOutline outline;
    int32_t points = 0, polygons = 0;
    if (!source.ReadInt32(points) || !source.ReadInt32(polygons) || !source.ReadInt32(outline.FillFlag)) return E_FAIL;
    if (points < 0 || points > kMaxClipPoints || polygons < 0 || polygons > points) return E_FAIL;
    // Grown as read, so that counts larger than the stream cost nothing.
    int64_t vertices = 0;
    for (int32_t i = 0; i < polygons; ++i) {
      int32_t n = 0;
      if (!source.ReadInt32(n) || n < 0) return E_FAIL;
      vertices += n;
      outline.PolygonCounts.push_back(n);
    }
    if (vertices > points) return E_FAIL;
    for (int32_t i = 0; i < points; ++i) {
      POINT p{};
      if (!source.ReadInt32(p.x) || !source.ReadInt32(p.y)) return E_FAIL;
      outline.Points.push_back(p);
    }
    ClipOutlines.push_back(std::move(outline));
  }
  return S_OK;
}

HRESULT CRasterBlock::ReadHeader(ContentRecordSource& source) {
  uint8_t raw[kRecordSize];
  if (!source.ReadBytes(raw, sizeof raw)) return E_FAIL;
  Record.Width = I32(raw + 0);
  Record.Height = I32(raw + 4);
  Record.BitsPerPixel = I32(raw + 8) & 0xFFFF;
  Record.ColorCount = I32(raw + 12);
  Record.X = I32(raw + 40);
  Record.Y = I32(raw + 44);
  Record.Rotation = F64(raw + 48);
  Record.XScale = F64(raw + 56);
  Record.YScale = F64(raw + 64);
  Record.Flags = I32(raw + 76);
  TransparencyMarker = -1;
  MonoColor = 0xFFFFFFFFu;
  ClipOutlines.clear();
  LayerIndex = -1;
  // The table holds 256 entries; a larger count means the stream is not a raster record.
  if (Record.ColorCount < 0 || Record.ColorCount > 256) {
    ReleaseStorage();
    return E_FAIL;
  }

  HRESULT storage = PrepareStorage();
  for (int32_t i = 0; i < Record.ColorCount; ++i) {
    uint8_t rgb[3];
    if (!source.ReadBytes(rgb, 3)) return E_FAIL;
    if (header_) header_->bmiColors[i] = RGBQUAD{rgb[2], rgb[1], rgb[0], 0};
  }
  if ((Record.Flags & kHasTransparency) && !source.ReadInt32(TransparencyMarker)) return E_FAIL;
  if (Record.Flags & kHasMonoColor) {
    int32_t color = 0;
    if (!source.ReadInt32(color)) return E_FAIL;
    MonoColor = static_cast<COLORREF>(color);
  }
  if (Record.Flags & kHasClipOutlines) {
    HRESULT hr = ReadClipOutlines(source);
    if (FAILED(hr)) return hr;
  }
  if ((Record.Flags & kHasLayer) && !source.ReadInt32(LayerIndex)) return E_FAIL;
  return storage;
}

HRESULT CRasterBlock::AddDataRecord(int32_t code, const uint8_t* bytes, size_t length) {
  if (code != kDataRecordCode) return E_INVALIDARG;
  if (bytes == nullptr || length < size_t(kDataHeaderSize)) return E_FAIL;
  const int32_t rows = I32(bytes);
  const int32_t flags = I32(bytes + 4);
  const int32_t stored = I32(bytes + 8);
  const int32_t uncompressed = I32(bytes + 12);
  if (stored < 0 || uncompressed < 0 || size_t(stored) > length - kDataHeaderSize) return E_FAIL;
  const uint8_t* data = bytes + kDataHeaderSize;

  if (stored == uncompressed) return WriteData(data, rows, size_t(stored), 0);
  if (flags & kZlibRows) {
    // Only a bitmap raster keeps zlib rows; there is no need to inflate what would be dropped, nor
    // more than the rows left in the raster.
    if (mode_ != StorageMode::Bitmap) return WriteData(nullptr, rows, 0, kZlibRows);
    size_t room = pixelBytes_ - size_t(writtenRows_) * stride_;
    size_t keep = std::min(size_t(uncompressed), room);
    std::vector<uint8_t> rowsData;
    try {
      rowsData.resize(keep);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (keep > 0 && !Inflate(data, size_t(stored), rowsData, size_t(uncompressed))) return E_FAIL;
    return WriteData(rowsData.data(), rows, rowsData.size(), kZlibRows);
  }
  if (flags & kJpeg) return WriteData(data, rows, size_t(stored), kJpeg);
  if (flags & kGroup4) return WriteData(data, rows, size_t(stored), kGroup4);
  return S_FALSE;
}

HRESULT CRasterBlock::CopyRows(const uint8_t* data, int32_t rows, size_t size) {
  // Rows beyond the raster are dropped; a record shorter than its rows leaves the rest of them as
  // they were.
  const int32_t take = std::clamp(rows, 0, height_ - writtenRows_);
  const size_t bytes = std::min(size_t(take) * stride_, data != nullptr ? size : 0);
  if (bytes > 0) std::memcpy(pixels_.get() + size_t(writtenRows_) * stride_, data, bytes);
  writtenRows_ += take;
  return S_OK;
}

HRESULT CRasterBlock::WriteData(const uint8_t* data, int32_t rows, size_t size, int32_t compression) {
  switch (mode_) {
    case StorageMode::Bitmap:
      if (compression == kJpeg) return DecodeJpeg(data, rows, size);
      return CopyRows(data, rows, size);
    case StorageMode::Runs: {
      if (compression != kGroup4) return S_OK;
      // Each record is a Group 4 block of its own, its first reference line white, its lines going
      // on where the last record's ended.
      const int32_t lines = std::min(rows, height_ - receivedRows_);
      if (lines <= 0 || data == nullptr) return S_OK;
      memorySource_ = data;
      memoryLeft_ = size;
      try {
        Decode(width_, lines, Delivery::Changes);
      } catch (const std::exception&) {
        // A decoding error ends this record; the rows received so far stay.
      }
      memorySource_ = nullptr;
      memoryLeft_ = 0;
      return S_OK;
    }
    case StorageMode::WideBilevel:
      return S_OK;
    case StorageMode::None:
      break;
  }
  return E_OUTOFMEMORY;
}

HRESULT CRasterBlock::WriteBilevelRows(const uint8_t* rows, size_t stride, int32_t count, int ink) {
  if (mode_ != StorageMode::Runs) return E_OUTOFMEMORY;
  std::vector<int32_t> changes;
  for (int32_t y = 0; y < count && receivedRows_ < height_; ++y) {
    const uint8_t* row = rows + size_t(y) * stride;
    changes.clear();
    // Bytes of one colour that goes on are passed whole; the others bit by bit.
    int previous = 0;
    const int32_t whole_bytes = width_ / 8;
    const uint64_t paper_word = ink ? 0 : ~uint64_t(0);
    for (int32_t i = 0; i < whole_bytes; ++i) {
      // Eight bytes of paper at a time while the run is white.
      while (!previous && i + 8 <= whole_bytes) {
        uint64_t word;
        std::memcpy(&word, row + i, 8);
        if (word != paper_word) break;
        i += 8;
      }
      if (i >= whole_bytes) break;
      const uint8_t black = ink ? row[i] : uint8_t(~row[i]);
      if (black == (previous ? 0xFF : 0x00)) continue;
      for (int bit = 0; bit < 8; ++bit) {
        const int b = black >> (7 - bit) & 1;
        if (b != previous) changes.push_back(i * 8 + bit);
        previous = b;
      }
    }
    for (int32_t x = whole_bytes * 8; x < width_; ++x) {
      const int b = (row[x >> 3] >> (7 - (x & 7)) & 1) == ink;
      if (b != previous) changes.push_back(x);
      previous = b;
    }
    if (previous) changes.push_back(width_);
    if (!PutChanges(changes.data(), static_cast<int32_t>(changes.size()))) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CRasterBlock::DecodeJpeg(const uint8_t* data, int32_t, size_t size) {
  if (mode_ != StorageMode::Bitmap) return E_OUTOFMEMORY;
  JpegTarget target{pixels_.get(), stride_, width_, height_, bitsPerPixel_};
  return DecodeJpegRows(target, data, size);
}

int32_t CRasterBlock::ReadSource(uint8_t* buffer, int32_t capacity) {
  size_t n = std::min(memoryLeft_, size_t(std::max(capacity, 0)));
  if (n > 0) std::memcpy(buffer, memorySource_, n);
  memorySource_ += n;
  memoryLeft_ -= n;
  return static_cast<int32_t>(n);
}

bool CRasterBlock::PutChanges(const int32_t* positions, int32_t count) {
  if (receivedRows_ >= height_) return false;
  // Pairs of (black start, white start): the width that closes a line ending in white is dropped.
  const int32_t values = count & ~1;
  if (mode_ == StorageMode::Runs && values > 0) {
    uint16_t* list = new (std::nothrow) uint16_t[size_t(values) + 1];
    if (list == nullptr) return false;
    for (int32_t i = 0; i < values; ++i) list[i] = static_cast<uint16_t>(positions[i]);
    list[values] = kRunListEnd;
    runLists_[size_t(receivedRows_)].reset(list);
  }
  ++receivedRows_;
  return true;
}

const uint16_t* CRasterBlock::RunList(int32_t row) const {
  if (mode_ != StorageMode::Runs || row < 0 || size_t(row) >= runLists_.size()) return nullptr;
  return runLists_[size_t(row)].get();
}

}  // namespace lumen::control
