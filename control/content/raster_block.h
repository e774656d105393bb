// A raster block of a content page: one image placed on the page. Bilevel images are kept as a list
// of black runs per row, decoded from Group 4 data; images of 4, 8, 24 and 32 bits per pixel as DIB
// rows (bottom-up, rows padded to 4 bytes) that arrive uncompressed, zlib-compressed or as JPEG data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "control/content/block_draw_params.h"
#include "control/content/content_block.h"
#include "control/content/fax_g4_decoder.h"
#include "gdi/gdi.h"
#include "kernel/global_memory.h"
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
  // Writes packed one-bit rows (first pixel in the top bit, `stride` bytes a row, the top row first)
  // into a bilevel raster as run lists: the pixels whose bit is `ink` are the black ones. Rows past
  // the raster's height are dropped. 0, or E_OUTOFMEMORY when the raster keeps no run lists.
  HRESULT WriteBilevelRows(const uint8_t* rows, size_t stride, int32_t count, int ink);
  // Decodes a JPEG image held in memory into the bitmap rows from row 0, the image's first scan line
  // into the first row in memory, each pixel as blue, green, red. 0, E_FAIL for data the library
  // cannot decode (rows written before the error stay), E_OUTOFMEMORY.
  HRESULT DecodeJpeg(const uint8_t* data, int32_t rows, size_t size);

  // Draws the block for the page drawing: bitmap rasters stretched (rotated first when the block or
  // the view is rotated, alpha-blended at 32 bits), bilevel rasters from their run lists as gray
  // images, one-bit bands or a rotated gray image, all inside the block's clip outlines and
  // following the page's flips. 0 (also when nothing is to be drawn), E_FAIL for a bitmap raster
  // without an image header, E_OUTOFMEMORY when the clip outlines cannot be mapped. Writes the
  // scale defaults (0 for 1.0, 0 for the x scale) back into the record.
  HRESULT Draw(const BlockDrawParams& params);

  // The drawing routines of bilevel rasters. Each draws source columns and rows from the first ones
  // given (rows from the top of the image, both in the orientation the page's flips give the
  // image) into a destination rectangle of the DC, at the scales of `params` (device pixels per
  // source pixel); only the part inside the DC's clip box is made. `transparent` leaves the paper
  // unpainted.
  //
  // Scale to gray: an 8-bit image whose pixels lose a step for each black source pixel of their
  // cell. 0, E_FAIL without run lists, E_INVALIDARG for a first source row at or beyond the height
  // or unusable scales, E_OUTOFMEMORY.
  HRESULT DrawRunsGray(HDC dc, int x, int y, int width, int height, int firstColumn, int firstRow, int sourceWidth,
                       int sourceHeight, bool transparent, const BlockDrawParams& params, DWORD rop = SRCCOPY);
  // One-bit bands of at most 200 rows and 51200 bytes (more rows when one source row covers more),
  // run columns in 16.16 fixed point; hands over to DrawRunsWhole when those would overflow.
  // `secondRop` is drawn after `rop` unless it is -1. 0, E_FAIL without run lists or bitmap,
  // E_INVALIDARG for a first source row beyond the height or unusable scales, E_OUTOFMEMORY.
  HRESULT DrawRunsBanded(HDC dc, int x, int y, int width, int height, int firstColumn, int firstRow,
                         int sourceWidth, int sourceHeight, bool transparent, const BlockDrawParams& params,
                         DWORD rop, DWORD secondRop);
  // The same as one bitmap (in strips only when that would be very large), run columns in doubles.
  HRESULT DrawRunsWhole(HDC dc, double x, double y, double width, double height, int firstColumn, int firstRow,
                        int sourceWidth, int sourceHeight, bool transparent, const BlockDrawParams& params,
                        DWORD rop, DWORD secondRop);
  // A new packed 8-bit DIB of width x height holding the image turned by `angle` degrees
  // (counterclockwise on the device) and scaled, index 255 the paper; `window` (left, top, right,
  // bottom in that picture, rows from the top) makes only that part of it. Movable global memory,
  // unlocked, freed by the caller; null without run lists, for a bad size or on allocation failure.
  HGLOBAL RenderRunsRotated(const BlockDrawParams& params, int width, int height, double angle, double xScale,
                            double yScale, const RECT* window = nullptr);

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
  // Drawing (raster_drawing.cpp, raster_bitmap_drawing.cpp, raster_bilevel_drawing.cpp, raster_run_bands.cpp
  // and raster_turned_runs.cpp).
  struct ClipState;
  HRESULT SelectClipOutlines(const BlockDrawParams& params, ClipState* state);
  void DrawBitmapRaster(const BlockDrawParams& params);
  void DrawBilevelRaster(const BlockDrawParams& caller, BlockDrawParams& local);
  HRESULT WalkBands(HDC dc, int x, int y, int width, int height, int firstColumn, int firstRow, bool transparent,
                    const BlockDrawParams& params, DWORD rop, DWORD secondRop, bool whole);
  template <class Fn>
  void ForEachRun(int32_t row, bool mirror, bool flip, Fn&& fn) const;
  bool ImageUsable() const;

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

// The drawing routines' helpers over packed DIBs.
//
// Fills entries 0 to 254 of a gray image's colour table for the DC: a ramp of 255 grays on DCs of
// more than 8 bits per pixel, three levels on others; dark paper turns the ramp round.
void BuildGrayPalette(HDC dc, RGBQUAD* table, bool darkPaper);
// New packed DIBs (movable global memory, unlocked, freed by the caller) of a bottom-up BI_RGB
// picture of 1 to 32 bits with a 40-byte header: mirrored left to right, or turned upside down.
// Null for any other picture or on allocation failure.
HGLOBAL MirrorDIB(const BITMAPINFOHEADER* header, const void* bits);
HGLOBAL FlipDIB(const BITMAPINFOHEADER* header, const void* bits);
// Inverts every 16-bit word of the first `byteCount` bytes.
void InvertWords(size_t byteCount, void* buffer);
// Draws a part of a DIB (source rows counted from the bottom, as for StretchDIBits) into the
// destination rectangle blended at a constant `alpha` over what is there; the part of the source
// rectangle outside the picture is left out. S_OK, E_FAIL for an unusable DIB or device,
// E_OUTOFMEMORY.
HRESULT AlphaBlendDIB(HDC dc, const BITMAPINFO* info, const void* bits, int xDest, int yDest, int destWidth,
                      int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight, BYTE alpha);

}  // namespace lumen::control
