#include "elements/dgn_raster_references.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>

#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "geometry/dgn_geometry_output.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {

constexpr uint32_t kReferenceFieldBytes = 104;  // record offsets 36 to 139
constexpr uint32_t kV7ReferenceBytes = 246;     // up to the end of the second kept double
constexpr uint32_t kV7NameAt = 42;
constexpr double kV7ScanResolution = 300.0;

// Where a component's placement lies within its data.
constexpr uint32_t kGeometryOriginAt = 8, kGeometryWidthAt = 32, kGeometryHeightAt = 40, kGeometryRotationAt = 48;
constexpr uint32_t kGeometryXResolutionAt = 64, kGeometryYResolutionAt = 72;
constexpr uint32_t kMaskNameAt = 4, kMaskTransparencyAt = 514;

// Components this toolkit has no layout for are reported with the request for an example.
constexpr char kRasterSupportAddress[] = "dgn-toolkit@lumen.invalid";

}  // namespace

// Components.

DgnRasterComponent::DgnRasterComponent(DgnFile* file) : DgnBodyElement(file, kTypeRasterComponent, 0) {
  list_ = kListControl;
  flags_ = kFlagComplex;
}

DgnElement* DgnRasterComponent::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnRasterComponent>(target);
  if (copy) CopyBodyInto(copy, target, flags);
  return copy;
}

bool DgnRasterComponent::ReadV7(DgnRecordReader& record) {
  if (!DgnElement::ReadV7(record)) return false;
  const uint8_t* data = record.GetData() + 28;
  body_.assign(data, data + (record.GetLength() - 28));
  linkage_bytes_.clear();
  SetSizesFromBody();
  return true;
}

uint8_t DgnRasterComponent::DataU8(uint32_t at) const {
  const uint8_t* p = BytesAt(kCommonHeaderBytes + at, 1);
  return p ? *p : 0;
}

uint32_t DgnRasterComponent::DataU24(uint32_t at) const {
  return DataU8(at) | uint32_t{DataU8(at + 1)} << 8 | uint32_t{DataU8(at + 2)} << 16;
}

std::string DgnRasterComponent::GetMaskName() const {
  if (body_.size() <= kMaskNameAt) return {};
  const char* text = reinterpret_cast<const char*>(body_.data() + kMaskNameAt);
  return std::string(text, strnlen(text, body_.size() - kMaskNameAt));
}

void DgnRasterComponent::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Raster Reference Component Data type %i", GetKind());
  DumpCommon(write);
  DumpKind(write);
  write(nullptr);
}

void DgnRasterComponent::DumpKind(const DgnLineWriter& write) const {
  const auto i32 = [this](uint32_t at) { return static_cast<int>(DataU32(at)); };
  switch (GetKind()) {
    case kRasterBinary:
      return WriteLine(write,
                       "Binary Component: foreColor %i, backColor %i, flags 0x%04X, bgTransparency %02X, "
                       "fgTransparency 0x%02X",
                       i32(4), i32(8), DataU16(12), DataU8(14), DataU8(15));
    case kRasterContinuousTone:
      return WriteLine(write, "Cont.Tone Component: brightness 0x%02X contrast 0x%02X flags 0x%04X, transColor %i",
                       DataU8(11), DataU8(10), DataU16(8), i32(4));
    case kRasterRgb:
      return WriteLine(write,
                       "RGB Component: brightness 0x%02X, contrast 0x%02X, transparent flags 0x%04X, transColor %i, "
                       "image transparency 0x%02X",
                       DataU8(11), DataU8(10), DataU16(8), i32(4), DataU8(12));
    case kRasterClipPolygon:
      return WriteLine(write, "Clip Polygon Component: numVertex 0x%02X, clipPoint (%.3f, %.3f), flags 0x%04X",
                       DataU16(6), DataF64(16), DataF64(24), DataU16(4));
    case kRasterColorTable:
      return WriteLine(write, "Color Table Component: starting slot index 0x%02X, numEntries 0x%02X, flags 0x%04X",
                       DataU16(6), DataU16(8), DataU16(4));
    case kRasterGeometry:
      return WriteLine(write,
                       "Geometry Component: affinity(rad) %.3f, rotation(rad) %.3f, WidthXHeight %.fX%.f, "
                       "xScanResXyScanRes %.fX%.f, u[%.3f,%.3f,%.3f], v[%.3f,%.3f,%.3f]",
                       DataF64(56), DataF64(48), DataF64(32), DataF64(40), DataF64(64), DataF64(72), DataF64(104),
                       DataF64(112), DataF64(120), DataF64(128), DataF64(136), DataF64(144));
    case kRasterRendering:
      return WriteLine(write,
                       "View/Rendering Component: bgcolor 0x%06X, fgcolor 0x%06X, hilitecolor 0x%06X, tint 0x%06X, "
                       "Bright 0x%02X, Contrast 0x%02X, Transparency 0x%02X, Layer %i, PrintGamma %0.3f, "
                       "DisplayGamma %0.3f, flags 0x%08X",
                       DataU24(16), DataU24(13), DataU24(19), DataU24(10), DataU8(9), DataU8(8), DataU8(22), i32(24),
                       DataF64(40), DataF64(32), DataU32(4));
    case kRasterTransparencyScheme:
      return WriteLine(write, "Transparency Scheme Component:  numEntries %i", i32(4));
    case kRasterColorScheme:
      return WriteLine(write, "Color Scheme Component:  numEntries %i", i32(4));
    case kRasterMaskScheme:
      return WriteLine(write, "Mask Scheme Component:  transparency 0x%02X, maskName = '%s'",
                       DataU8(kMaskTransparencyAt), GetMaskName().c_str());
    default:
      return WriteLine(write,
                       "Raster component type %i is not known: please send an isolated example of the file or "
                       "entity to %s",
                       GetKind(), kRasterSupportAddress);
  }
}

// References.

DgnRasterReference::DgnRasterReference(DgnFile* file)
    : DgnBodyElement(file, kTypeRasterReference, kReferenceFieldBytes) {
  list_ = kListControl;
  flags_ = kFlagComplexHeader;
  // A record shorter than the fields keeps its length: the file's writer chose it.
  pad_body_ = false;
  SetU32At(44, 1);
  SetF64At(116, 1.0);
  SetF64At(124, 1.0);
  SetU32At(132, 0xFFF00000u);
}

DgnElement* DgnRasterReference::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnRasterReference>(target);
  if (!copy) return nullptr;
  copy->v7_body_ = v7_body_, copy->v7_record_ = v7_record_;
  copy->v7_resolution_ = v7_resolution_;
  CopyBodyInto(copy, target, flags);
  return copy;
}

void DgnRasterReference::AfterRead() {
  SetChildCount(static_cast<int32_t>(std::min<uint32_t>(U32At(36), 0x7FFFFFFF)));
}

void DgnRasterReference::Prepare() {
  DgnBodyElement::Prepare();
  SetU32At(36, static_cast<uint32_t>(std::max(GetChildCount(), 0)));
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  if (!linkage_bytes_.empty()) size_ = linkage_offset_ + static_cast<uint32_t>(linkage_bytes_.size() / 2);
}

bool DgnRasterReference::ReadV7(DgnRecordReader& record) {
  if (!DgnElement::ReadV7(record) || record.GetLength() < kV7ReferenceBytes) return false;
  return ReadV7Fields(record.GetData(), record.GetLength());
}

// The V7 layout: the image's name at 42, a value at 108, the origin and size as VAX doubles at
// 114, a 16-bit value at 220 whose first byte has its halves swapped, and two doubles kept as
// stored at 230 and 238. The component count is taken from the records that follow (by the reader).
bool DgnRasterReference::ReadV7Fields(const uint8_t* r, uint32_t length) {
  type_ = kTypeRasterReference;
  body_.assign(kReferenceFieldBytes, 0);
  linkage_bytes_.clear();
  v7_body_.assign(r + 30, r + length);
  v7_record_.assign(r + 28, r + length);
  const char* name = reinterpret_cast<const char*>(r + kV7NameAt);
  const uint32_t name_length = static_cast<uint32_t>(strnlen(name, length - kV7NameAt));
  if (name_length && attributes_) {
    for (uint32_t key : {kRasterPathNameKey, kRasterFileNameKey})
      attributes_->SetString(key, reinterpret_cast<const uint8_t*>(name), name_length);
  }
  SetU32At(44, le::U16(r + 108));
  const uint8_t* cursor = r + 114;
  for (uint32_t at : {76u, 84u, 92u, 100u, 108u}) SetF64At(at, dgn_v7_double(&cursor));
  const uint8_t swapped = static_cast<uint8_t>(r[220] << 4 | r[220] >> 4);
  SetU32At(132, uint32_t{static_cast<uint16_t>(swapped | r[221] << 8)} << 16);
  std::memcpy(body_.data() + (116 - kCommonHeaderBytes), r + 230, 8);
  std::memcpy(body_.data() + (124 - kCommonHeaderBytes), r + 238, 8);
  // A V7 reference states no pixel counts: its images are scanned at 300 dots a unit.
  v7_resolution_ = true;
  SetSizesFromBody();
  return true;
}

const DgnRasterComponent* DgnRasterReference::FindComponent(uint16_t kind) const {
  for (DgnNode* node = GetNext(); GetEndMarker() && node && node != GetEndMarker(); node = node->GetLast()->GetNext()) {
    const auto* component = dynamic_cast<const DgnRasterComponent*>(node);
    if (component && component->GetKind() == kind) return component;
  }
  return nullptr;
}

DgnRasterPlacement DgnRasterReference::GetOwnPlacement() const {
  return {{F64At(76), F64At(84), F64At(92)}, F64At(100), F64At(108), static_cast<double>(U32At(52))};
}

DgnRasterPlacement DgnRasterReference::GetPlacement() const {
  const DgnRasterComponent* geometry = GetGeometryComponent();
  if (!geometry) return GetOwnPlacement();
  const auto f = [geometry](uint32_t at) { return geometry->DataF64(at); };
  return {{f(kGeometryOriginAt), f(kGeometryOriginAt + 8), f(kGeometryOriginAt + 16)},
          f(kGeometryWidthAt), f(kGeometryHeightAt), f(kGeometryRotationAt)};
}

DgnPoint2 DgnRasterReference::GetScanResolution() const {
  if (const DgnRasterComponent* geometry = GetGeometryComponent())
    return {geometry->DataF64(kGeometryXResolutionAt), geometry->DataF64(kGeometryYResolutionAt)};
  if (v7_resolution_) return {kV7ScanResolution, kV7ScanResolution};
  return {0, 0};
}

char* DgnRasterReference::GetText(uint32_t key, size_t capacity, char* buffer) const {
  if (!attributes_ || !attributes_->GetStringNarrow(key, buffer, capacity)) {
    if (buffer && capacity) buffer[0] = 0;
  }
  return buffer;
}

bool DgnRasterReference::GetText(uint32_t key, DgnString* out) const {
  return attributes_ && attributes_->GetString(key, out);
}

void DgnRasterReference::Draw(void*, DgnGeometryOutput* output) {
  if (!output) return;
  const DgnRasterPlacement placement = GetPlacement();
  output->RasterReference(this, &placement.origin, placement.width, placement.height, placement.rotation);
}

void DgnRasterReference::Dump(const DgnLineWriter& write) {
  write("Raster Reference Header");
  DumpCommon(write);
  const DgnRasterPlacement own = GetOwnPlacement();
  char text[kDumpLineBytes];
  FormatPoint3D(own.origin, "at: ", text);
  write(text);
  FormatDistance(own.width, "width: ", text);
  write(text);
  FormatDistance(own.height, "height: ", text);
  write(text);
  WriteLine(write, "x pixels: %i, y pixels: %i, format: 0x%.8X", static_cast<int>(GetXPixels()),
            static_cast<int>(GetYPixels()), GetFormat());
  write(nullptr);
}

}  // namespace dgn
