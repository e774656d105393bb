/*
 * Holds a dimension element as a fixed block of settings, an array of points and the raw bytes
 * that follow them, and reads, writes, copies and transforms all three. ReadV8 takes the block as
 * it stands, while ReadV7 rebuilds the same layout from the older record, so that drawing and
 * writing know one form only. The point count lives both in the block and in the array; Prepare
 * and WriteV8 set the block's from the array's. Drawing reaches the points through GetPoint and
 * GetDrawPoint, and a note's text through GetNoteText.
 */
#include "elements/dgn_dimensions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/dgn_file.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_components.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {

namespace db = dimension_block;

constexpr uint32_t kDimensionBodyStart = 108;  // after the element and display headers
// An older record holds 100 fixed bytes and then 20 for each point.
constexpr uint32_t kV7DimensionPointBytes = 20, kV7DimensionFixedBytes = 100;

const char* DimensionTypeName(uint8_t type) {
  switch (type) {
    case 1: return "Linear Size Arrow";
    case 2: return "Linear Size Stroked";
    case 3: return "Linear Locate Single";
    case 4: return "Linear Locate Stacked";
    case 5: return "Angle Size";
    case 6: return "Arc Size";
    case 7: return "Angle Location";
    case 8: return "Arc Location";
    case 9: return "Angle Lines";
    case 10: return "Angle Axis";
    case 11: return "Radius";
    case 12: return "Diameter";
    case 13: return "Diameter Parallel";
    case 14: return "Diameter Perpendicular";
    case 15: return "Custom Linear";
    case 16: return "Ordinate";
    case 17: return "Radius Extended";
    case 18: return "Diameter Extended";
    case 19: return "Center";
    case 50: return "Angle Axis X";
    case 51: return "Angle Axis Y";
    case 52: return "Label Line";
    case 53: return "Note";
    default: return nullptr;
  }
}

// dgn_v7_int32 takes the address of a cursor; the local copy lets callers read at fixed offsets
// without moving a pointer of their own.
int32_t V7Int(const uint8_t* at) {
  const uint8_t* cursor = at;
  return dgn_v7_int32(&cursor);
}

}  // namespace

// Both arrays come from a non-throwing new and may be null. The constructor cannot report that, so
// the readers refuse to work without them and other methods test the pointers.
DgnDimension::DgnDimension(DgnFile* file, bool three_d)
    : DgnGraphicElement(file),
      three_d_(three_d),
      points_(new (std::nothrow) DgnRecordArray(kDimensionPointBytes, 1, 8)),
      trailing_(new (std::nothrow) DgnRecordArray(1, 64, 1)) {
  type_ = kTypeDimension;
  flags_ |= kFlagGraphics;
  display_.properties |= three_d ? 0x1800 : 0x1000;
}

DgnDimension::~DgnDimension() {
  if (points_) points_->Destroy();
  if (trailing_) trailing_->Destroy();
}

DgnElement* DgnDimension::Clone(DgnFile* target, uint32_t flags) {
  DgnDimension* copy = three_d_ ? static_cast<DgnDimension*>(NewCopy<DgnDimension3D>(target))
                                : NewCopy<DgnDimension2D>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  CopyInto(copy, target, flags);
  std::memcpy(copy->block_, block_, sizeof block_);
  // The constructor has already given the copy arrays of its own, so each is destroyed before a
  // clone takes its place. Where the source has none, the copy keeps the one it was built with.
  for (auto [from, to] : {std::pair{points_, &copy->points_}, {trailing_, &copy->trailing_}}) {
    if (!from) continue;
    if (*to) (*to)->Destroy();
    *to = from->Clone();
  }
  return copy;
}

bool DgnDimension::ReadV8(DgnRecordReader& record) {
  if (!points_ || !trailing_ || !DgnGraphicElement::ReadV8(record)) return false;
  const uint8_t* block = record.Bytes(kDimensionBlockBytes);
  if (!block) return false;
  std::memcpy(block_, block, sizeof block_);
  // The count is a signed byte: 0 to 127 are taken as they are, and 0x80 and above turn negative
  // and count as no points.
  const int32_t count = std::max(0, static_cast<int32_t>(static_cast<int8_t>(block_[db::kPointCount])));
  const uint32_t end = std::min(LinkageAreaStart(), record.GetLength());
  // The sum is made in 64 bits so that it cannot wrap. Passing this test also means the position
  // is not beyond end, even with no points, so the subtraction for the trailing bytes cannot go
  // below zero.
  if (uint64_t{record.GetPosition()} + uint64_t(count) * kDimensionPointBytes > end) return false;
  points_->Clear();
  if (count && !points_->Append(record.Bytes(uint64_t(count) * kDimensionPointBytes), count)) return false;
  trailing_->Clear();
  // Whatever lies between the points and the linkages is kept byte for byte: GetNoteText looks for
  // its text there and WriteV8 puts it back.
  const uint32_t trailing = end - record.GetPosition();
  if (trailing && !trailing_->Append(record.Bytes(trailing), static_cast<int32_t>(trailing))) return false;
  return record.IsOk();
}

void DgnDimension::ReadV7Block(const uint8_t* body) {
  // Cleared first, so that the bytes of the block that have no source in the older record read as
  // zero.
  std::memset(block_, 0, sizeof block_);
  const uint8_t* cursor = body;
  le::PutF64(block_ + 16, dgn_v7_double(&cursor));
  le::PutU32(block_ + 24, le::U16(body + 8));
  std::memcpy(block_ + 28, body + 10, 6);
  // One byte carries two fields, the low three bits and the high five: 0x2B gives 3 here and 5 on
  // the next line.
  le::PutU32(block_ + 36, body[16] & 7);
  le::PutU32(block_ + 40, body[16] >> 3);
  le::PutU32(block_ + 44, body[17]);
  le::PutU32(block_ + 72, le::U16(body + 18));
  // Sizes and distances are 32-bit integers in the older record and doubles in the block.
  le::PutF64(block_ + db::kTextWidth, V7Int(body + 20));
  le::PutF64(block_ + db::kTextHeight, V7Int(body + 24));
  le::PutU32(block_ + 64, body[28]);
  le::PutU32(block_ + db::kTextColor, body[29]);
  le::PutU16(block_ + 76, le::U16(body + 30));
  le::PutU16(block_ + 80, body[32]);
  le::PutU16(block_ + 82, body[33]);
  le::PutU32(block_ + 84, le::U16(body + 34));
  // Nine consecutive integers from offset 36 become nine doubles from offset 88.
  for (int i = 0; i < 9; ++i) le::PutF64(block_ + 88 + 8 * i, V7Int(body + 36 + 4 * i));
  le::PutU32(block_ + db::kFlags, static_cast<uint32_t>(V7Int(body + 72)));
  le::PutU32(block_ + 164, static_cast<uint32_t>(V7Int(body + 76)));
  // The rotation is stored as integers scaled by 2^31 - 1, so 2147483647 becomes 1.0.
  for (int i = 0; i < 4; ++i) le::PutF64(block_ + db::kRotation + 8 * i, V7Int(body + 84 + 4 * i) * 4.656612875245797e-10);
}

// An associative point of kind 1 (along an element) or 3 (on a curve) takes its place from the
// element it names; each point keeps a dependency of its own (appValue = its index). The angle of
// kind 3 is stored in degrees and reaches the element in radians.
bool DgnDimension::ResolveV7Association(const uint8_t* p, uint32_t index, DgnDimensionPoint* out) {
  // An associative point uses its twelve coordinate bytes for something else: the element's id in
  // the first four, details after it and the kind in the last.
  const uint8_t kind = p[11];
  // Kind 7 is accepted in 2D only; a refused kind leaves no dependency and does not touch *out.
  if (kind != 1 && kind != 3 && !(kind == 7 && !three_d_)) return false;
  uint8_t record[40] = {};
  const int64_t id = V7Int(p);
  record[0] = kind;
  le::PutU64(record + 8, static_cast<uint64_t>(id));
  if (kind == 1) {
    // Kind 1 carries three 16-bit words straight over; kind 3 has its angle in the first four of
    // those bytes and one word behind it.
    for (int i = 0; i < 3; ++i) le::PutU16(record + 2 + 2 * i, le::U16(p + 4 + 2 * i));
  } else if (kind == 3) {
    const uint8_t* cursor = p + 4;
    le::PutU16(record + 2, le::U16(p + 8));
    le::PutF64(record + 24, dgn_v7_angle(&cursor));
  }
  // Stored before the element is looked up, so the link is kept even when the element cannot be
  // found or gives no point.
  dgn_set_dependency(attributes_, 0, static_cast<uint16_t>(index), 2, record, sizeof record);
  if (kind == 7) {
    out->x = out->y = out->z = 0;
    return true;
  }
  DgnElement* element = file_ ? file_->FindElement(static_cast<uint64_t>(id)) : nullptr;
  auto* graphic = element && element->IsGraphic() ? dynamic_cast<DgnGraphicElement*>(element) : nullptr;
  DgnPoint3 at{};
  if (!graphic || !graphic->GetAssociationPoint(record, &at)) return false;
  // The way through int64_t drops the fraction towards zero, 12.9 to 12 and -12.9 to -12, so a
  // resolved point has whole coordinates like those read from the record.
  out->x = static_cast<double>(static_cast<int64_t>(at.x));
  out->y = static_cast<double>(static_cast<int64_t>(at.y));
  out->z = static_cast<double>(static_cast<int64_t>(at.z));
  return true;
}

bool DgnDimension::ReadV7Points(const uint8_t* body, uint32_t count) {
  points_->Clear();
  for (uint32_t i = 0; i < count; ++i) {
    // Point 2, for example, starts at byte 140 of the body.
    const uint8_t* p = body + kV7DimensionFixedBytes + kV7DimensionPointBytes * i;
    DgnDimensionPoint point{};
    point.x = V7Int(p), point.y = V7Int(p + 4), point.z = V7Int(p + 8);
    point.offset = V7Int(p + 12);
    point.word40 = le::U16(p + 16);
    point.flags = le::U16(p + 18);
    // Without its element an associative point keeps the record's integers.
    if (point.flags & 1) ResolveV7Association(p, i, &point);
    if (!points_->Append(&point, 1)) return false;
  }
  return true;
}

bool DgnDimension::ReadV7(DgnRecordReader& record) {
  if (!points_ || !trailing_ || !DgnGraphicElement::ReadV7(record)) return false;
  const uint8_t* data = record.GetData();
  const uint32_t length = record.GetLength();
  // The 36 bytes of headers and the 100 fixed bytes must be there, 136 in all, before ReadV7Block
  // reads at its fixed offsets.
  if (length < 36 + kV7DimensionFixedBytes) return false;
  const uint8_t* body = data + 36;
  ReadV7Block(body);
  // The count is taken from block_, so ReadV7Block has to run before this.
  const int32_t count = std::max(0, static_cast<int32_t>(static_cast<int8_t>(block_[db::kPointCount])));
  // Three points end at byte 196 of the record.
  const uint32_t points_end = 36 + kV7DimensionFixedBytes + kV7DimensionPointBytes * count;
  // The word at byte 30 counts 16-bit words from byte 32: a value of 100 puts the end at 232, or
  // at the record's own end if that comes first.
  const uint32_t end = std::min<uint32_t>(length, 32 + 2 * uint32_t(le::U16(data + 30)));
  if (points_end > length || !ReadV7Points(body, count)) return false;
  trailing_->Clear();
  if (end > points_end) trailing_->Append(data + points_end, static_cast<int32_t>(end - points_end));
  // The id is set before the element is handed to RegisterElement.
  id_ = static_cast<uint32_t>(V7Int(body + 80));
  if (file_) file_->RegisterElement(this);
  return true;
}

void DgnDimension::Prepare() {
  const int32_t count = GetPointCount();
  // 127 is the largest count the signed byte can hold; a larger one would be read back as
  // negative.
  block_[db::kPointCount] = static_cast<uint8_t>(std::min(count, 127));
  const uint32_t trailing = trailing_ ? trailing_->GetCount() : 0;
  // The offset is in 16-bit words, and the odd constant rounds up: without points, 3 and 4
  // trailing bytes both give 154.
  linkage_offset_ = (trailing + kDimensionPointBytes * count + 305) / 2;
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnGraphicElement::Prepare();
}

bool DgnDimension::WriteV8(DgnRecordWriter& out) {
  const int32_t count = std::min(GetPointCount(), 127);
  const uint32_t trailing = trailing_ ? trailing_->GetCount() : 0;
  // The block's count and linkage_offset_ are brought up to date before the first byte goes out,
  // and the points written below are limited to the same count.
  block_[db::kPointCount] = static_cast<uint8_t>(count);
  linkage_offset_ = (trailing + kDimensionPointBytes * count + 305) / 2;
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.Bytes(block_, kDimensionBlockBytes);
  if (count) out.Bytes(points_->GetData(), kDimensionPointBytes * count);
  if (trailing) out.Bytes(trailing_->GetData(), trailing);
  if (!WriteLinkages(out)) return false;
  // Comes after the linkages, when everything the record holds has been written.
  PatchSize(out);
  return out.IsOk();
}

void DgnDimension::Dump(const DgnLineWriter& write) {
  // Types without a name give null, and the dump then prints their number.
  const char* name = DimensionTypeName(GetDimensionType());
  if (name) WriteLine(write, "%s Dimension - %s", three_d_ ? "3d" : "2d", name);
  else WriteLine(write, "%s Dimension (type %i)", three_d_ ? "3d" : "2d", GetDimensionType());
  DumpCommon(write);
  DumpDisplayHeader(write);
  write(nullptr);
}

bool DgnDimension::Transform(const DgnMatrix* m) {
  if (!m) return false;
  for (int32_t i = 0; i < GetPointCount(); ++i) {
    // The points are changed in place; only x, y and z move, while offset and flags stay as they
    // are.
    auto* p = reinterpret_cast<DgnDimensionPoint*>(points_->At(i));
    DgnPoint3 v{p->x, p->y, p->z};
    dgn_matrix_transform_point(m, &v);
    p->x = v.x, p->y = v.y, p->z = v.z;
  }
  // These 32 bytes hold a quaternion in 3D and a 2 x 2 matrix in 2D, so the two cases must not
  // share the code below.
  uint8_t* r = block_ + db::kRotation;
  if (three_d_) {
    DgnQuaternion q{le::F64(r), le::F64(r + 8), le::F64(r + 16), le::F64(r + 24)};
    dgn_quaternion_transform(m, &q);
    for (double v : {q.w, q.x, q.y, q.z}) le::PutF64(r, v), r += 8;
    return true;
  }
  // The 2 x 2 matrix's columns are the axes: each turns with the matrix and keeps its length.
  for (int column = 0; column < 2; ++column) {
    DgnPoint3 axis{le::F64(r + 8 * column), le::F64(r + 16 + 8 * column), 0};
    // The length from before the transform is put back afterwards: the axis (1, 0) under a scale
    // of 3 becomes (3, 0) and is stored as (1, 0) again.
    const double length = std::hypot(axis.x, axis.y);
    dgn_matrix_transform_vector(m, &axis);
    const double turned = std::hypot(axis.x, axis.y);
    // An axis the matrix flattens to nothing has no direction left; it keeps its old value, which
    // also avoids dividing by zero.
    if (turned == 0) continue;
    le::PutF64(r + 8 * column, axis.x * length / turned);
    le::PutF64(r + 16 + 8 * column, axis.y * length / turned);
  }
  return true;
}

// Gives a pointer into points_, not a copy, and null for an index out of range; callers that skip
// the null check must know the count.
const DgnDimensionPoint* DgnDimension::GetPoint(int32_t index) const {
  if (!points_ || index < 0 || index >= points_->GetCount()) return nullptr;
  return reinterpret_cast<const DgnDimensionPoint*>(points_->At(index));
}

DgnPoint3 DgnDimension::GetDrawPoint(int32_t index) const {
  const DgnDimensionPoint* p = GetPoint(index);
  if (!p) return {0, 0, 0};
  DgnPoint3 out{p->x, p->y, p->z};
  const DgnDimensionPoint* first = GetPoint(0);
  // Either of flag bits 1 and 2 marks coordinates relative to the first point: with that at (100,
  // 0, 0), a flagged (5, 2, 0) is drawn at (105, 2, 0).
  if ((p->flags & 6) && first) out.x += first->x, out.y += first->y, out.z += first->z;
  return out;
}

const char* DgnDimension::GetNoteText(size_t* length) const {
  // The text starts 32 bytes into the trailing bytes, so at least 33 are needed. It ends at the
  // first zero byte or, without one, at the end of the array, so callers must use *length, which
  // is left unset when null is returned.
  if (!trailing_ || trailing_->GetCount() <= 32) return nullptr;
  const char* text = reinterpret_cast<const char*>(trailing_->At(0)) + 32;
  *length = strnlen(text, static_cast<size_t>(trailing_->GetCount() - 32));
  return text;
}

}  // namespace dgn
