/*
 * Turns a metafile's bytes into a MetafilePage: enhanced metafile bits, a frame in pixels and the
 * pixels per inch. An enhanced metafile is checked record by record and its bits are copied
 * unchanged, with the frame worked out from its header. A Windows metafile is played into a newly
 * recorded enhanced one at 96 pixels per inch, so callers deal with a single format. On failure
 * both readers give the reason in *why and leave *page untouched.
 */
#include "metafile_pictures.h"

#include <algorithm>
#include <cmath>

#include "gdi/dc.h"
#include "gdi/emf_format.h"
#include "gdi/metafile.h"
#include "kernel/little_endian.h"

namespace lumen::pictures {
namespace {

using gdi::ByteReader;

constexpr uint16_t kMetaSetWindowOrg = 0x020B;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr size_t kPlaceableHeader = 22;
constexpr size_t kMetaHeader = 18;

// Whether the strings and spacing of a text record (its EMRTEXT at `text`) lie inside it.
bool TextFits(ByteReader& record, size_t text, bool wide) {
  // Offsets in the EMRTEXT count from the start of the record, not from `text`. They are held in
  // 64 bits so that the sums below cannot wrap for huge counts.
  const uint64_t chars = record.U32(text + 8), at = record.U32(text + 12), dx = record.U32(text + 36);
  const uint32_t options = record.U32(text + 16);
  if (!record.ok()) return false;
  if (chars == 0) return true;
  // Ten wide characters at offset 76 need a record of at least 96 bytes.
  if (at + chars * (wide ? 2 : 1) > record.size()) return false;
  const uint64_t spacing = options & 0x2000 ? 8 : 4;  // ETO_PDY gives x and y for each character
  // An offset of 0 means the record has no spacing array.
  return dx == 0 || dx + chars * spacing <= record.size();
}

// The offset of the first record that is not whole, or the size when every one is.
size_t FirstDamagedRecord(const uint8_t* data, size_t size) {
  ByteReader all(data, size);
  size_t at = 0;
  while (at + 8 <= size) {
    const uint32_t type = all.U32(at), length = all.U32(at + 4);
    // The minimum of 8 also guarantees that the loop moves on. Comparing with size - at avoids a
    // sum that could overflow, as at is never past size.
    if (length < 8 || length % 4 || length > size - at) return at;
    ByteReader record(data + at, length);
    bool whole = true;
    if (type == EMR_EXTTEXTOUTA || type == EMR_EXTTEXTOUTW) whole = TextFits(record, 36, type == EMR_EXTTEXTOUTW);
    if (type == EMR_POLYTEXTOUTA || type == EMR_POLYTEXTOUTW) {
      const uint32_t strings = record.U32(36);
      // The count comes from the file, so the array of 40-byte entries must fit in the record
      // before the loop trusts it.
      whole = record.HasArray(40, strings, 40);
      for (uint32_t i = 0; whole && i < strings; ++i) whole = TextFits(record, 40 + 40 * size_t(i), type == EMR_POLYTEXTOUTW);
    }
    if (!whole) return at;
    // Whatever follows the end record is not examined.
    if (type == EMR_EOF) return size;
    at += length;
  }
  return size;
}

// Widened before subtracting, since the difference of two 32-bit coordinates can overflow.
bool HasArea(const RECT& r) { return int64_t(r.right) - r.left > 0 && int64_t(r.bottom) - r.top > 0; }

}  // namespace

bool ReadEnhancedMetafile(std::span<const uint8_t> bytes, MetafilePage* page, std::string* why) {
  gdi::EmfHeader header;
  if (!gdi::ParseEmfHeader(bytes.data(), bytes.size(), &header)) {
    *why = "it is not an enhanced metafile, or it is cut short";
    return false;
  }
  // Both this scan and the copy at the end rely on header.bytes being no more than bytes.size().
  const size_t damaged = FirstDamagedRecord(bytes.data(), header.bytes);
  if (damaged < header.bytes) {
    *why = "its record at byte " + std::to_string(damaged) + " is damaged";
    return false;
  }
  // The frame is in 0.01 mm; the page is in the reference device's pixels.
  const double per_mm_x = header.millimeters.cx > 0 && header.device.cx > 0 ? double(header.device.cx) / header.millimeters.cx : 96 / 25.4;
  // A device of 1024 pixels over 256 mm gives 4 pixels per mm, or 101.6 per inch. Sizes that are
  // missing or not positive fall back to 96 per inch.
  const double per_mm_y = header.millimeters.cy > 0 && header.device.cy > 0 ? double(header.device.cy) / header.millimeters.cy : 96 / 25.4;
  // A frame that does not hold the bounds gives way to them, as it does at playback.
  RECT frame = header.bounds;
  if (gdi::EmfFramePlacesPicture(header, per_mm_x / 100, per_mm_y / 100)) {
    auto pixels = [](double v, double per_mm) {
      // At 4 pixels per mm a frame edge of 2540 is 25.4 mm, or 101.6 pixels, and becomes 102. The
      // clamp keeps the conversion to LONG defined, and the difference of two such edges still
      // fits in 32 bits.
      return static_cast<LONG>(std::clamp(std::floor(v / 100.0 * per_mm + 0.5), -1e9, 1e9));
    };
    const RECT& f = header.frame;
    frame = {pixels(f.left, per_mm_x), pixels(f.top, per_mm_y), pixels(f.right, per_mm_x), pixels(f.bottom, per_mm_y)};
  }
  // Rounding can close up a tiny frame: 0.1 mm at 4 pixels per mm is 0.4 and becomes 0. The bounds
  // then take its place.
  if (!HasArea(frame)) frame = header.bounds;
  if (!HasArea(frame)) {
    *why = "its picture has no area";
    return false;
  }
  page->bits.assign(bytes.begin(), bytes.begin() + header.bytes);
  page->frame = {frame.left, frame.top, frame.right, frame.bottom};
  page->pixelsPerInchX = per_mm_x * 25.4;
  page->pixelsPerInchY = per_mm_y * 25.4;
  return true;
}

bool ReadWindowsMetafile(std::span<const uint8_t> bytes, MetafilePage* page, std::string* why) {
  // The picture's size: the placeable header's box and units per inch, else the window the
  // metafile sets for itself.
  RECT window{0, 0, 0, 0};
  double units_per_inch = 0;
  size_t records = 0;
  if (bytes.size() >= kPlaceableHeader && little_endian::U32(bytes.data()) == PLACEABLE_METAFILE_KEY) {
    auto i16 = [&](size_t o) { return int16_t(little_endian::U16(bytes.data() + o)); };
    window = {i16(6), i16(8), i16(10), i16(12)};
    units_per_inch = little_endian::U16(bytes.data() + 14);
    records = kPlaceableHeader;
  }
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(std::min<size_t>(bytes.size(), 0xFFFFFFFFu)), bytes.data());
  if (!metafile) {
    *why = "it is not a Windows metafile";
    return false;
  }
  // Reached without a placeable header, or with one whose box is empty.
  if (!HasArea(window)) {
    POINT origin{0, 0};
    SIZE extent{0, 0};
    ByteReader rd(bytes.data(), bytes.size());
    for (size_t at = records + kMetaHeader; at + 6 <= bytes.size();) {
      // Record sizes count 16-bit words; doubling in 64 bits cannot wrap. Six bytes, the size and
      // the function, are the least a record can have, and function 0 ends the metafile.
      const uint64_t length = uint64_t(rd.U32(at)) * 2;
      const uint16_t function = rd.U16(at + 4);
      if (length < 6 || length > bytes.size() - at || function == 0) break;
      // Parameters are stored last first, so y lies at offset 6 and x at 8. The scan goes on after
      // a match, so the last origin and extent win.
      if (function == kMetaSetWindowOrg && length >= 10) origin = {rd.I16(at + 8), rd.I16(at + 6)};
      if (function == kMetaSetWindowExt && length >= 10) extent = {rd.I16(at + 8), rd.I16(at + 6)};
      at += size_t(length);
    }
    window = {origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy};
    // The box was unusable, so its units are dropped too and the window counts as pixels.
    units_per_inch = 0;
  }
  if (!HasArea(window)) {
    DeleteMetaFile(metafile);
    *why = "it says nothing of its picture's size";
    return false;
  }
  // Placeable pictures get their size in inches; others a pixel a unit.
  const double scale = units_per_inch > 0 ? 96.0 / units_per_inch : 1.0;
  // A box 8640 units wide at 1440 units per inch is 6 inches, or 576 pixels. The minimum of 1
  // keeps a tiny box from rounding to an empty viewport.
  const LONG width = std::max<LONG>(1, LONG(std::lround((window.right - window.left) * scale)));
  const LONG height = std::max<LONG>(1, LONG(std::lround((window.bottom - window.top) * scale)));
  // CreateEnhMetaFile takes its frame in 0.01 mm: 576 pixels at 96 per inch are 15240, or 152.4
  // mm.
  const RECT frame_mm{0, 0, LONG(std::lround(width * 2540.0 / 96)), LONG(std::lround(height * 2540.0 / 96))};
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, &frame_mm, nullptr);
  if (!dc) {
    DeleteMetaFile(metafile);
    *why = "no metafile could be recorded";
    return false;
  }
  // Must precede the extents, which GDI ignores in the fixed mapping modes. The window then maps
  // onto a viewport of width by height pixels from 0, 0.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, window.left, window.top, nullptr);
  SetWindowExtEx(dc, window.right - window.left, window.bottom - window.top, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, width, height, nullptr);
  PlayMetaFile(dc, metafile);
  // Playback has put the drawing into the recording, so the source can go before the recording is
  // closed.
  DeleteMetaFile(metafile);
  HENHMETAFILE recorded = CloseEnhMetaFile(dc);
  if (!recorded) {
    *why = "no metafile could be recorded";
    return false;
  }
  // The first call, without a buffer, returns the size needed and the second fills it. The handle
  // stays ours and is deleted afterwards.
  page->bits.resize(GetEnhMetaFileBits(recorded, 0, nullptr));
  GetEnhMetaFileBits(recorded, static_cast<UINT>(page->bits.size()), page->bits.data());
  DeleteEnhMetaFile(recorded);
  page->frame = {0, 0, width, height};
  page->pixelsPerInchX = page->pixelsPerInchY = 96;
  return true;
}

}  // namespace lumen::pictures
