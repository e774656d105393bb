// A raster block of a content page: one image placed on the page. Bilevel images are kept as a list
// of black runs per row, decoded from Group 4 data; images of 4, 8, 24 and 32 bits per pixel as DIB
// rows (bottom-up, rows padded to 4 bytes) that arrive uncompressed, zlib-compressed or as JPEG data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "control/content/content_block.h"
#include "control/content/fax_g4_decoder.h"
#include "gdi/gdi.h"
#include "kernel/wintypes.h"

namespace lumen::control {

class CRasterBlock : public CContentBlock, public CFaxG4Decoder {
 public:
  static constexpr int32_t kRecordSize = 80;
  // Code of a raster data record, and the size of its header after the code: row count, compression
  // flags, stored size, uncompressed size.
  static constexpr int32_t kDataRecordCode = 17;
  static constexpr int32_t kDataHeaderSize = 16;
  // Compression flags of a data record (and the compression handed to WriteData).
  static constexpr int32_t kZlibRows = 1;
  static constexpr int32_t kGroup4 = 2;
  static constexpr int32_t kJpeg = 4;
  // Flags of the raster record: the optional values that follow it.
  static constexpr int32_t kHasTransparency = 1;
  static constexpr int32_t kHasMonoColor = 2;
  static constexpr int32_t kHasClipOutlines = 4;
  static constexpr int32_t kHasLayer = 8;
  static constexpr int32_t kMaxClipOutlines = 50;
  static constexpr int32_t kMaxClipPoints = 1 << 20;
  // Bilevel rasters at least this wide are not stored.
  static constexpr int32_t kWideBilevel = 65536;
  // Limits on what a record may ask for; larger rasters are refused as out of memory.
  static constexpr int32_t kMaxRows = 1 << 20;
  static constexpr int64_t kMaxPixelBytes = int64_t(1) << 30;
  static constexpr uint16_t kRunListEnd = 0xFFFF;

  enum class StorageMode : int32_t { None = 0, Bitmap = 1, Runs = 2, WideBilevel = 3 };

  // The 80-byte raster record (the reserved fields are not kept).
  struct RasterRecord {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;  // the low 16 bits of the record's field
    int32_t ColorCount = 0;
    int32_t X = 0;  // the image's corner on the page, page units
    int32_t Y = 0;
    double Rotation = 0;  // radians
    double XScale = 0;    // 0 stands for 1.0
    double YScale = 0;    // 0 stands for the x scale
    int32_t Flags = 0;
    double EffectiveXScale() const { return XScale == 0 ? 1.0 : XScale; }
    double EffectiveYScale() const { return YScale == 0 ? EffectiveXScale() : YScale; }
  };

  // One set of clip polygons, in page units.
  struct ClipOutline {
    int32_t FillFlag = 0;  // non-zero: alternate filling, zero: winding
    std::vector<INT> PolygonCounts;
    std::vector<POINT> Points;
    int PolyFillMode() const { return FillFlag != 0 ? ALTERNATE : WINDING; }
  };

  // The image header handed to the DIB functions: room for a full colour table.
  struct ImageHeader {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
  };

  CRasterBlock();
  ~CRasterBlock() override;

  // Reads the block header record that follows the block code in a page: the raster record, the
  // colour table (red, green, blue triples) and the optional values the flags announce, and prepares
  // the storage. E_FAIL when the record is cut short or malformed; otherwise the result of
  // PrepareStorage (the rest of the record is read either way, so the page can go on).
  HRESULT ReadHeader(ContentRecordSource& source);

  // Hands over one raster data record as the page reads it: the record code (17), then `bytes`: the
  // 16-byte data header and the stored bytes. Picks the compression from the header, inflates zlib
  // data and calls WriteData. E_INVALIDARG for another code, E_FAIL for a header that does not fit
  // the record or zlib data that does not inflate to its size (the record is dropped); S_FALSE for
  // data whose flags name no known compression (dropped).
  HRESULT AddDataRecord(int32_t code, const uint8_t* bytes, size_t length);

  // Builds the image header and the zero-filled storage of the record's mode. 0, E_INVALIDARG for a
  // negative size or an unknown bit depth, E_OUTOFMEMORY when the storage cannot be had.
  HRESULT PrepareStorage();
  // Writes one record's data: rows copied (compression 0 or 1; also 2 into a bitmap raster), Group
  // 4 lines (compression 2 into a bilevel raster) or a JPEG image (compression 4 into a bitmap
  // raster). 0, or E_OUTOFMEMORY when a bitmap raster has no storage; JPEG: DecodeJpeg's result.
  HRESULT WriteData(const uint8_t* data, int32_t rows, size_t size, int32_t compression);
  // Decodes a JPEG image held in memory into the bitmap rows from row 0, the image's first scan line
  // into the first row in memory, each pixel as blue, green, red. 0, E_FAIL for data the library
  // cannot decode (rows written before the error stay), E_OUTOFMEMORY.
  HRESULT DecodeJpeg(const uint8_t* data, int32_t rows, size_t size);

  RasterRecord Record;
  int32_t TransparencyMarker = -1;  // any other value: a bilevel raster draws with a clear background
  COLORREF MonoColor = 0xFFFFFFFFu;  // replaces the page's monochrome colour when set
  std::vector<ClipOutline> ClipOutlines;
  int32_t LayerIndex = -1;  // -1: on no layer

  StorageMode Mode() const { return mode_; }
  // Null until PrepareStorage has succeeded.
  const ImageHeader* Header() const { return header_.get(); }
  const BITMAPINFO* HeaderInfo() const { return reinterpret_cast<const BITMAPINFO*>(header_.get()); }

  // Bitmap rows: Height() x Stride() bytes, the first row in memory the bottom row of the image.
  const uint8_t* Pixels() const { return pixels_.get(); }
  size_t Stride() const { return stride_; }
  size_t PixelBytes() const { return pixelBytes_; }
  int32_t WrittenRows() const { return writtenRows_; }

  // Run lists: (first black pixel, first white pixel after it) pairs ended by kRunListEnd; null for
  // an all-white row.
  bool HasRunLists() const { return mode_ == StorageMode::Runs; }
  const uint16_t* RunList(int32_t row) const;
  int32_t ReceivedRows() const { return receivedRows_; }

 protected:
  int32_t ReadSource(uint8_t* buffer, int32_t capacity) override;
  bool PutChanges(const int32_t* positions, int32_t count) override;

 private:
  struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  void ReleaseStorage();
  HRESULT ReadClipOutlines(ContentRecordSource& source);
  HRESULT CopyRows(const uint8_t* data, int32_t rows, size_t size);

  StorageMode mode_ = StorageMode::None;
  // The record's size and depth as the storage was made for them.
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bitsPerPixel_ = 0;
  std::unique_ptr<ImageHeader> header_;
  std::unique_ptr<uint8_t, FreeBytes> pixels_;
  size_t stride_ = 0;
  size_t pixelBytes_ = 0;
  int32_t writtenRows_ = 0;
  std::vector<std::unique_ptr<uint16_t[]>> runLists_;
  int32_t receivedRows_ = 0;

  // The Group 4 data being decoded.
  const uint8_t* memorySource_ = nullptr;
  size_t memoryLeft_ = 0;
};

}  // namespace lumen::control
