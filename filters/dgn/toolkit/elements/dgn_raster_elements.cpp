#include "elements/dgn_raster_elements.h"

#include <algorithm>
#include <new>

#include "core/dgn_file.h"
#include "core/dgn_record_io.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "geometry/dgn_colors.h"

namespace dgn {
namespace {

constexpr uint32_t kRasterDataPixelsAt = 120, kRasterHeaderPointsAt = 172;
constexpr uint32_t kRasterDataV7PixelsAt = 46, kRasterHeaderV7At = 40;
constexpr uint32_t kRasterHeaderWords = 84;

// Zero bytes from where the writer stands up to the linkage area of an element.
void PadTo(DgnRecordWriter& out, uint32_t linkage_area) {
  if (out.GetOffset() < linkage_area) out.Zeros(linkage_area - out.GetOffset());
}

}  // namespace

DgnRasterData::DgnRasterData(DgnFile* file) : DgnGraphicElement(file) {
  type_ = kTypeRasterData;
  flags_ |= kFlagGraphics;
  display_.properties |= kPropertyScreen;
}

DgnElement* DgnRasterData::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnRasterData>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  copy->first_ = first_, copy->second_ = second_, copy->third_ = third_;
  copy->x_ = x_, copy->y_ = y_, copy->count_ = count_;
  copy->pixels_ = pixels_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnRasterData::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(12)) return false;
  first_ = record.U32();
  second_ = record.U8(), third_ = record.U8();
  x_ = record.U16(), y_ = record.U16(), count_ = record.U16();
  // The pixels run up to the linkages (to the end of a record without any).
  const uint32_t end = std::min(record.GetLength(), std::max(LinkageAreaStart(), kRasterDataPixelsAt));
  const uint8_t* bytes = record.Bytes(end - kRasterDataPixelsAt);
  if (!bytes) return false;
  pixels_.assign(bytes, bytes + (end - kRasterDataPixelsAt));
  return record.IsOk();
}

bool DgnRasterData::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(36) || !record.Has(kRasterDataV7PixelsAt - 36)) {
    return false;
  }
  const uint8_t* cursor = record.Bytes(kRasterDataV7PixelsAt - 36);
  first_ = dgn_v7_uint16(&cursor);
  second_ = *cursor++, third_ = *cursor++;
  x_ = dgn_v7_uint16(&cursor), y_ = dgn_v7_uint16(&cursor), count_ = dgn_v7_uint16(&cursor);
  const uint8_t* pixels = record.Bytes(record.GetRemaining());
  pixels_.assign(pixels, pixels + (record.GetLength() - kRasterDataV7PixelsAt));
  return true;
}

void DgnRasterData::SetRun(uint16_t x, uint16_t y, std::vector<uint8_t> pixels) {
  x_ = x, y_ = y;
  count_ = static_cast<uint16_t>(std::min<size_t>(pixels.size(), 0xFFFF));
  pixels_ = std::move(pixels);
  pixels_.resize(count_);
}

void DgnRasterData::Prepare() {
  linkage_offset_ = static_cast<uint32_t>((116 + pixels_.size() + 1) / 2);
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnGraphicElement::Prepare();
}

bool DgnRasterData::WriteV8(DgnRecordWriter& out) {
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.U32(first_);
  out.U8(second_), out.U8(third_);
  out.U16(x_), out.U16(y_), out.U16(count_);
  out.Bytes(pixels_.data(), static_cast<uint32_t>(pixels_.size()));
  PadTo(out, LinkageAreaStart());
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnRasterData::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Raster Data: xofst=%i, yofst=%i, nx=%i", x_, y_, count_);
  DumpCommon(write);
  DumpDisplayHeader(write);
  write(nullptr);
}

DgnRasterHeader::DgnRasterHeader(DgnFile* file) : DgnGraphicElement(file) {
  type_ = kTypeRasterHeader;
  flags_ |= kFlagGraphics | kFlagComplexHeader;
  display_.properties |= kPropertyScreen;
}

DgnRasterHeader::~DgnRasterHeader() {
  if (bitmap_) bitmap_->Destroy(1);
}

DgnElement* DgnRasterHeader::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnRasterHeader>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  copy->component_count_ = component_count_;
  copy->raster_flags_ = raster_flags_, copy->value168_ = value168_;
  copy->byte116_ = byte116_, copy->byte117_ = byte117_;
  copy->x_pixels_ = x_pixels_, copy->y_pixels_ = y_pixels_, copy->value122_ = value122_;
  copy->value124_ = value124_, copy->pixel_size_ = pixel_size_, copy->origin_ = origin_;
  copy->points2_ = points2_, copy->points3_ = points3_;
  CopyInto(copy, target, flags);
  return copy;
}

void DgnRasterHeader::SetRaster(uint32_t raster_flags, uint16_t x_pixels, uint16_t y_pixels, double pixel_size,
                                DgnPoint3 origin) {
  raster_flags_ = raster_flags, x_pixels_ = x_pixels, y_pixels_ = y_pixels;
  pixel_size_ = pixel_size, origin_ = origin;
  if (bitmap_) bitmap_->Destroy(1);
  bitmap_ = nullptr, bitmap_failed_ = false;
}

bool DgnRasterHeader::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.SeekTo(108) || !record.Has(kRasterHeaderPointsAt - 108)) {
    return false;
  }
  component_count_ = record.U32();
  raster_flags_ = record.U32();
  byte116_ = record.U8(), byte117_ = record.U8();
  x_pixels_ = record.U16(), y_pixels_ = record.U16(), value122_ = record.U16();
  value124_ = record.F64(), pixel_size_ = record.F64();
  origin_ = {record.F64(), record.F64(), record.F64()};
  const uint32_t count = record.U32();
  value168_ = record.U32();
  SetChildCount(static_cast<int32_t>(std::min<uint32_t>(component_count_, 0x7FFFFFFF)));
  return ReadPoints(record, count) && record.IsOk();
}

// The boundary points lie before the linkages; a count that runs past them refuses the record.
bool DgnRasterHeader::ReadPoints(DgnRecordReader& record, uint32_t count) {
  const bool three_d = Is3D();
  const uint64_t bytes = uint64_t{count} * (three_d ? 24 : 16);
  const uint32_t end = std::min(record.GetLength(), std::max(LinkageAreaStart(), record.GetPosition()));
  if (bytes > end - record.GetPosition()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (three_d) points3_.push_back({record.F64(), record.F64(), record.F64()});
    else points2_.push_back({record.F64(), record.F64()});
  }
  return true;
}

bool DgnRasterHeader::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(kRasterHeaderV7At) || !record.Has(42)) return false;
  const uint8_t* cursor = record.Bytes(42);
  raster_flags_ = dgn_v7_uint16(&cursor);
  byte116_ = *cursor++, byte117_ = *cursor++;
  x_pixels_ = dgn_v7_uint16(&cursor), y_pixels_ = dgn_v7_uint16(&cursor), value122_ = dgn_v7_uint16(&cursor);
  value168_ = dgn_v7_uint16(&cursor);
  value124_ = dgn_v7_double(&cursor), pixel_size_ = dgn_v7_double(&cursor);
  const double x = dgn_v7_int32(&cursor), y = dgn_v7_int32(&cursor), z = dgn_v7_int32(&cursor);
  origin_ = {x, y, z};
  const uint32_t count = dgn_v7_uint16(&cursor);
  const uint32_t axes = Is3D() ? 3 : 2;
  if (!record.Has(uint64_t{count} * axes * 4)) return false;
  cursor = record.Bytes(count * axes * 4);
  for (uint32_t i = 0; i < count; ++i) {
    const double px = dgn_v7_int32(&cursor), py = dgn_v7_int32(&cursor);
    if (axes == 3) points3_.push_back({px, py, static_cast<double>(dgn_v7_int32(&cursor))});
    else points2_.push_back({px, py});
  }
  flags_ |= kFlagComplexHeader;
  return true;
}

void DgnRasterHeader::Prepare() {
  linkage_offset_ = static_cast<uint32_t>(kRasterHeaderWords + 8 * points2_.size() + 12 * points3_.size());
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnGraphicElement::Prepare();
  if (GetEndMarker()) component_count_ = static_cast<uint32_t>(GetChildCount());
}

bool DgnRasterHeader::WriteV8(DgnRecordWriter& out) {
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.U32(component_count_);
  out.U32(raster_flags_);
  out.U8(byte116_), out.U8(byte117_);
  out.U16(x_pixels_), out.U16(y_pixels_), out.U16(value122_);
  for (double v : {value124_, pixel_size_, origin_.x, origin_.y, origin_.z}) out.F64(v);
  out.U32(static_cast<uint32_t>(points2_.size() + points3_.size()));
  out.U32(value168_);
  for (const DgnPoint2& p : points2_) out.F64(p.x), out.F64(p.y);
  for (const DgnPoint3& p : points3_) out.F64(p.x), out.F64(p.y), out.F64(p.z);
  PadTo(out, LinkageAreaStart());
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnRasterHeader::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Raster Header");
  DumpCommon(write);
  DumpDisplayHeader(write);
  char text[kDumpLineBytes];
  FormatPoint3D(origin_, "at: ", text);
  write(text);
  FormatDistance(GetWidth(), "width: ", text);
  write(text);
  FormatDistance(GetHeight(), "height: ", text);
  write(text);
  WriteLine(write, "x pixels: %i, y pixels: %i, format: %i", x_pixels_, y_pixels_, GetFormat());
  write(nullptr);
}

// Pixel byte b shows colour index b - 1: from the file's colour table when it has one (as every
// other element of the file is coloured), else from the built-in table.
uint32_t DgnRasterHeader::PixelColor(uint8_t pixel) const {
  const uint8_t index = static_cast<uint8_t>(pixel - 1);
  if (const uint8_t* table = file_ ? file_->GetColorTable() : nullptr) return dgn_table_color(table, index);
  return dgn_color_to_rgb(index);
}

DgnBitmap* DgnRasterHeader::GetBitmap() {
  if (bitmap_ || bitmap_failed_) return bitmap_;
  bitmap_failed_ = true;
  if (GetFormat() != 2) return nullptr;
  DgnBitmap* bitmap = dgn_new_bitmap(x_pixels_, y_pixels_, 0);
  if (!bitmap || !bitmap->GetBits()) {
    if (bitmap) bitmap->Destroy(1);
    return nullptr;
  }
  for (DgnNode* node = GetNext(); GetEndMarker() && node && node != GetEndMarker(); node = node->GetLast()->GetNext()) {
    const auto* run = dynamic_cast<const DgnRasterData*>(node);
    if (!run) continue;
    int32_t x = run->GetX(), y = run->GetY();
    const size_t count = std::min<size_t>(run->GetPixelCount(), run->GetPixels().size());
    for (size_t i = 0; i < count && y < y_pixels_; ++i) {
      bitmap->SetPixel(x, y, PixelColor(run->GetPixels()[i]));
      if (++x >= x_pixels_) x = 0, ++y;
    }
  }
  bitmap_failed_ = false;
  return bitmap_ = bitmap;
}

void DgnRasterHeader::Draw(void*, DgnGeometryOutput* output) {
  if (!output) return;
  if (DgnBitmap* bitmap = GetBitmap()) output->Bitmap3D(bitmap, &origin_, GetWidth(), GetHeight());
}

}  // namespace dgn
