// Bitmaps from .bmp files. Every size and offset in the file is checked against the file itself
// before a byte of it is used.
#include <cstring>
#include <fstream>
#include <vector>

#include "gdi/dc.h"
#include "gdi/dib.h"
#include "kernel/little_endian.h"

using namespace lumen::gdi;

namespace {

// Reads the whole file into memory, lays a Surface over its pixel rows, converts those into a new
// DIB section or device bitmap, and rescales that if the caller asked for another size. LoadImageA
// screens the arguments and LoadBmp does the rest. Run-length data is first unpacked into a second
// buffer. Both buffers are locals of LoadBmp and must stay alive while the Surface over them is
// read.
constexpr size_t kFileHeader = 14;

// Opening at the end lets tellg give the size before memory is taken. The limit leaves 1 MiB
// beyond the largest bitmap for headers and colours. An empty file succeeds with an empty vector,
// which LoadBmp's length check then turns down.
bool ReadFile(const char* path, std::vector<uint8_t>* out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0 || uint64_t(size) > kMaxBitmapBytes + (1u << 20)) return false;
  out->resize(size_t(size));
  in.seekg(0);
  return size == 0 || bool(in.read(reinterpret_cast<char*>(out->data()), size));
}

using lumen::little_endian::U32;

HBITMAP Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Scales a bitmap to width x height by sampling, for LoadImage with an explicit size.
HBITMAP Resized(HBITMAP source, int width, int height) {
  BitmapObj* src = FindAs<BitmapObj>(source, OBJ_BITMAP);
  HBITMAP target;
  if (src->dib) {
    DibFormat f;
    f.width = width;
    f.height = height;
    f.topDown = src->topDown;
    f.format = src->format;
    f.compression = src->header.biCompression;
    // DIB rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    f.stride = (size_t(width) * f.format.bpp + 31) / 32 * 4;
    target = NewDibSection(f, &src->header);
  } else {
    BitmapObj* b = MakeDeviceBitmap(width, height, src->format.bpp);
    target = b ? static_cast<HBITMAP>(b->handle()) : nullptr;
  }
  if (!target) return nullptr;
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, target);
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, 0, 0, width, height, from, 0, 0, src->width, src->height, SRCCOPY);
  // Both bitmaps must leave their DCs here, because LoadBmp deletes the source next and hands the
  // target to the caller.
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  return target;
}

HBITMAP LoadBmp(const char* path, int cx, int cy, UINT flags) {
  std::vector<uint8_t> file;
  if (!ReadFile(path, &file)) return Fail(ERROR_FILE_NOT_FOUND);
  // The 26 bytes required here also cover the reads at offsets 10 and 14 below.
  if (file.size() < kFileHeader + 12 || file[0] != 'B' || file[1] != 'M') return Fail(ERROR_INVALID_DATA);
  uint32_t offBits = U32(&file[10]);
  DibFormat f;
  if (!ParseDibHeader(file.data() + kFileHeader, file.size() - kFileHeader, DIB_RGB_COLORS, nullptr, true, &f))
    return Fail(ERROR_INVALID_DATA);
  uint32_t headerSize = U32(&file[kFileHeader]);
  // An offset of zero means that the pixels follow directly after the headers.
  size_t pixels = offBits ? offBits : kFileHeader + f.headerBytes;
  // The upper bound also keeps the subtraction on the next line from wrapping.
  if (pixels < kFileHeader + headerSize || pixels > file.size()) return Fail(ERROR_INVALID_DATA);
  size_t available = file.size() - pixels;
  std::vector<uint8_t> decoded;
  const uint8_t* rows = file.data() + pixels;
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    // The stated size counts only if it is nonzero and fits: 500 stated with 300 bytes left
    // decodes 300.
    size_t size = f.imageSize && f.imageSize <= available ? f.imageSize : available;
    if (!DecodeRle(rows, size, f, &decoded)) return Fail(ERROR_INVALID_DATA);
    rows = decoded.data();
    f.compression = BI_RGB;
  } else if (f.stride * size_t(f.height) > available) {
    return Fail(ERROR_INVALID_DATA);  // truncated pixel rows
  }
  Surface in = SurfaceOverDib(f, rows);
  HBITMAP result;
  // LR_MONOCHROME wins when both flags are given.
  if ((flags & LR_CREATEDIBSECTION) && !(flags & LR_MONOCHROME)) {
    result = NewDibSection(f, nullptr);
    if (!result) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    BitmapObj* b = FindAs<BitmapObj>(result, OBJ_BITMAP);
    Surface out = b->MakeSurface();
    ConvertPixels(in, 0, 0, out, 0, 0, f.width, f.height);
  } else {
    BitmapObj* b = MakeDeviceBitmap(f.width, f.height, (flags & LR_MONOCHROME) ? 1 : 32);
    if (!b) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    result = static_cast<HBITMAP>(b->handle());
    ConvertPixels(in, 0, 0, b->MakeSurface(), 0, 0, f.width, f.height);
  }
  if (cx > 0 && cy > 0 && (cx != f.width || cy != f.height) && !(flags & LR_DEFAULTSIZE)) {
    HBITMAP scaled = Resized(result, cx, cy);
    // The unscaled bitmap goes whether or not scaling worked, so a failure leaves no handle
    // behind.
    DeleteObject(result);
    if (!scaled) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    result = scaled;
  }
  return result;
}

}  // namespace

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height, UINT flags) {
  if (type != IMAGE_BITMAP || !name) return Fail(ERROR_INVALID_PARAMETER);
  if (!(flags & LR_LOADFROMFILE)) return Fail(ERROR_NOT_SUPPORTED);  // resources are the resource layer's
  if (width < 0 || height < 0) return Fail(ERROR_INVALID_PARAMETER);
  return LoadBmp(name, width, height, flags);
}
