/*
 * Carries a tag from record to drawing and back. The fixed part of a record stays as little-endian
 * bytes in one block that the accessors read and patch in place, while the value sits in a member
 * chosen by the value type field. The V7 reader converts into that same layout, so the later steps
 * handle one form. Set and target are looked up on demand by ResolveDependencies, whose outcome
 * holds until SetDependencies asks for a new search. Prepare and WriteV8 both rebuild the value's
 * bytes first, because the value size and the linkage offset follow from their length.
 */
#include "elements/dgn_tags.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "core/dgn_marked_text.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_components.h"
#include "elements/dgn_tag_sets.h"
#include "fonts/dgn_font.h"
#include "geometry/dgn_geometry_output.h"

namespace dgn {
namespace le = lumen::little_endian;
namespace tf = tag_fields;

namespace {

// Offsets in tag_fields count from the start of the fixed block, not of the record, so the value
// begins at 108 + 216 = 324.
constexpr uint32_t kTagValueStart = 108 + kTagFixedBytes;  // record offset of the value
constexpr uint16_t kTagDependencyLinkage = 22224;
constexpr double kTagTextScale = 0.006;

}  // namespace

DgnTag::DgnTag(DgnFile* file, bool three_d) : DgnGraphicElement(file), three_d_(three_d) {
  type_ = kTypeTag;
  flags_ |= kFlagGraphics;
  display_.properties |= kPropertyScreen | (three_d ? kProperty3D : 0);
  PutU16(48, 3);
  PutU16(tf::kFlags, kTagAttached);
  PutF64(tf::kLengthMultiplier, 10000.0);
  PutF64(tf::kHeightMultiplier, 10000.0);
  // Only the first of the four rotation doubles needs setting: the block starts zeroed, so this
  // gives the identity quaternion 1, 0, 0, 0. A 2D tag keeps angle 0.
  if (three_d) PutF64(tf::kRotation, 1.0);
  PutU16(tf::kJustification, 2);
  // Sizes and offsets count 16-bit words. With no value this is (320 + 0 + 1) / 2 = 160.
  size_ = linkage_offset_ = LinkageWords(0);
}

// The copy keeps the source's shown flag; the source is left as it was.
DgnElement* DgnTag::Clone(DgnFile* target, uint32_t flags) {
  // The two classes do not convert to each other, so one arm is cast to the base to give the
  // conditional a common type.
  DgnTag* copy = three_d_ ? static_cast<DgnTag*>(NewCopy<DgnTag3D>(target))
                          : NewCopy<DgnTag2D>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  std::memcpy(copy->fields_, fields_, sizeof fields_);
  copy->string_.AssignString(string_);
  // All value members are copied whatever the type, which spares a switch here.
  copy->short_value_ = short_value_, copy->int_value_ = int_value_, copy->double_value_ = double_value_;
  copy->binary_.Assign(binary_);
  copy->shown_ = shown_;
  // The resolved set and target pointers are not assigned here, since they refer to elements of
  // the source's file. The copy starts unresolved and does its own lookup.
  CopyInto(copy, target, flags);
  return copy;
}

// The fixed block is taken over whole, so bytes that no accessor names survive a read and a write.
bool DgnTag::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record)) return false;
  const uint8_t* fields = record.Bytes(kTagFixedBytes);
  if (!fields) return false;
  std::memcpy(fields_, fields, sizeof fields_);
  const uint32_t size = U16(tf::kValueSize);
  // The sum is made in 64 bits and checked against both limits before the value is touched. An
  // 8-byte value needs 324 + 8 = 332 bytes before the linkages.
  if (uint64_t{kTagValueStart} + size > std::min(LinkageAreaStart(), record.GetLength())) return false;
  const uint8_t* value = record.Bytes(size);
  string_.Clear();
  binary_.Clear();
  // A number whose stored size is too short for its type is not decoded; the member keeps the
  // value it had.
  switch (GetValueType()) {
    case kTagText: if (size) string_.Append(value, static_cast<int32_t>(size)); break;
    case kTagShort: if (size >= 2) short_value_ = static_cast<int16_t>(le::U16(value)); break;
    case kTagInt: if (size >= 4) int_value_ = static_cast<int32_t>(le::U32(value)); break;
    case kTagDouble: if (size >= 8) double_value_ = le::F64(value); break;
    case kTagBinary: if (size) binary_.Append(value, static_cast<int32_t>(size)); break;
    default: break;
  }
  return record.IsOk();
}

// After the V7 headers: the tag's own id, flags, the target's id, the offset, the set number, tag id
// and type, multipliers, rotation, font, justification and the value.
bool DgnTag::ReadV7(DgnRecordReader& record) {
  // The least length is the 36 header bytes plus the 118 bytes that come before the value, 154 in
  // all.
  if (!DgnGraphicElement::ReadV7(record) || record.GetLength() < 36 + 118) return false;
  const uint8_t* v = record.GetData() + 36;
  id_ = le::U32(v);
  PutU16(48, le::U16(v + 4));
  PutU16(tf::kFlags, le::U16(v + 6));
  target_id_ = le::U32(v + 8);
  // The casts to a signed type come before the conversion to double, so negative offsets keep
  // their sign.
  PutPoint(tf::kOffset, {double(static_cast<int32_t>(le::U32(v + 20))), double(static_cast<int32_t>(le::U32(v + 24))),
                         double(static_cast<int32_t>(le::U32(v + 28)))});
  set_id_ = le::U32(v + 32);
  PutU16(tf::kTagId, le::U16(v + 36));
  PutU16(tf::kValueType, le::U16(v + 38));
  PutF64(tf::kLengthMultiplier, le::U32(v + 72));
  PutF64(tf::kHeightMultiplier, le::U32(v + 76));
  if (three_d_) {
    // Quaternion parts are stored as signed fractions of the largest 32-bit integer: 2147483647
    // becomes 1.0.
    for (int i = 0; i < 4; ++i) PutF64(tf::kRotation + 8 * i, static_cast<int32_t>(le::U32(v + 80 + 4 * i)) / 2147483647.0);
  } else {
    // The factor gives radians: a stored 360000 becomes about 0.0174533, which is one degree.
    PutF64(tf::kRotation, static_cast<int32_t>(le::U32(v + 80)) * 4.848136810956791e-8);
  }
  PutU16(tf::kJustification, v[109]);
  le::PutU32(fields_ + tf::kFont, v[108]);
  const uint32_t size = le::U16(v + 114);
  if (uint64_t{36 + 118} + size > record.GetLength()) return false;
  const uint8_t* value = v + 118;
  PutU16(tf::kValueSize, static_cast<uint16_t>(size));
  const uint8_t* cursor = value;
  switch (GetValueType()) {
    // The text ends at its first zero byte, or at the announced size if it has none.
    case kTagText: string_.AssignNarrow(value, static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(value), size))); break;
    case kTagShort: if (size >= 2) short_value_ = static_cast<int16_t>(le::U16(value)); break;
    case kTagInt: if (size >= 4) int_value_ = static_cast<int32_t>(le::U32(value)); break;
    // V7 doubles have a format of their own and go through the V7 decoder, which takes a cursor
    // rather than a plain pointer.
    case kTagDouble: if (size >= 8) double_value_ = dgn_v7_double(&cursor); break;
    case kTagBinary: binary_.Append(value, static_cast<int32_t>(size)); break;
    default: break;
  }
  if (file_) file_->RegisterElement(this);
  // A target that cannot be found yet stays null; ResolveDependencies tries again with the same
  // id.
  target_ = target_id_ && file_ ? file_->FindElement(target_id_) : nullptr;
  if (target_ && !three_d_ && !target_->IsGraphic()) target_ = nullptr;
  // The origin of an attached tag is not taken from the record but from the target's key point of
  // kind 0. Without a graphic target that supplies one, the tag is hidden, since it has no place
  // to be drawn.
  if (GetTagFlags() & kTagAttached) {
    double start[3] = {0, 0, 0};
    int32_t kind = 0;
    auto* graphic = dynamic_cast<DgnGraphicElement*>(target_);
    if (graphic && graphic->GetKeyPoint(&kind, nullptr, start)) PutPoint(tf::kOrigin, {start[0], start[1], start[2]});
    else shown_ = false;
  }
  return true;
}

// Both Prepare and WriteV8 get the value from here, so the size they store and the bytes written
// agree. The buffer is cleared first, and an unknown type leaves it empty.
void DgnTag::ValueBytes(DgnByteBuffer* out) {
  out->Clear();
  uint8_t b[8];
  switch (GetValueType()) {
    case kTagText:
      if (!string_.IsEmpty() || string_.GetByteSize() > 0) out->Append(string_.GetMarkedText(), string_.GetByteSize());
      break;
    case kTagShort: le::PutU16(b, static_cast<uint16_t>(short_value_)), out->Append(b, 2); break;
    case kTagInt: le::PutU32(b, static_cast<uint32_t>(int_value_)), out->Append(b, 4); break;
    case kTagDouble: le::PutF64(b, double_value_), out->Append(b, 8); break;
    case kTagBinary: out->Append(binary_.GetData(), binary_.GetLength()); break;
    default: break;
  }
}

// Works from the value outwards: its size gives the linkage offset, and that gives the element
// size. An integer value of 4 bytes puts the linkages at (320 + 4 + 1) / 2 = 162 words; 10 bytes
// of attributes add (10 + 1) / 2 = 5, so the size is 167. The base class runs last, with these
// numbers in place.
void DgnTag::Prepare() {
  DgnByteBuffer value(64);
  ValueBytes(&value);
  PutU16(tf::kValueSize, static_cast<uint16_t>(value.GetLength()));
  linkage_offset_ = LinkageWords(static_cast<uint32_t>(value.GetLength()));
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnGraphicElement::Prepare();
}

bool DgnTag::WriteV8(DgnRecordWriter& out) {
  DgnByteBuffer value(64);
  ValueBytes(&value);
  const uint32_t size = static_cast<uint32_t>(value.GetLength());
  // The size must be patched into the fixed block before that block is written below.
  PutU16(tf::kValueSize, static_cast<uint16_t>(size));
  linkage_offset_ = LinkageWords(size);
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.Bytes(fields_, kTagFixedBytes);
  out.Bytes(value.GetData(), size);
  // Values of 3 and 4 bytes both give an offset of 162 words, so an odd value leaves a gap that is
  // filled with zeros.
  if (out.GetOffset() < LinkageAreaStart()) out.Zeros(LinkageAreaStart() - out.GetOffset());
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

// Numbers end in a space, and Draw counts it: 42 becomes "42 ", three characters.
std::string DgnTag::GetValueText() {
  char text[64];
  switch (GetValueType()) {
    case kTagText: {
      const uint8_t* marked = string_.GetMarkedText();
      // Marked text may hold zero bytes, so the string is built with an explicit length instead of
      // stopping at the first zero.
      return marked ? std::string(reinterpret_cast<const char*>(marked), MarkedByteLength(marked, string_.GetByteSize()))
                    : std::string();
    }
    case kTagShort: std::snprintf(text, sizeof text, "%i ", short_value_); return text;
    case kTagInt: std::snprintf(text, sizeof text, "%i ", int_value_); return text;
    case kTagDouble: std::snprintf(text, sizeof text, "%g ", double_value_); return text;
    case kTagBinary: std::snprintf(text, sizeof text, "%i bytes of binary data", U16(tf::kValueSize)); return text;
    default: return {};
  }
}

DgnAttribute* DgnTag::GetDependencyLinkage() const {
  return attributes_ ? attributes_->FindId(kTagDependencyLinkage) : nullptr;
}

// Dependency linkages take precedence over ids read from a V7 record, which stay in use if the tag
// has no such linkage. The ids are collected first and looked up in the file afterwards.
DgnTagSetDefinition* DgnTag::ResolveDependencies() {
  if (set_ || resolved_) return set_;
  // Set before the search, so that a failed lookup is not repeated on every call.
  resolved_ = true;
  if (GetDependencyLinkage()) set_id_ = target_id_ = second_id_ = 0;
  for (DgnAttribute* a = GetDependencyLinkage(); a; a = attributes_->NextWithId(a, kTagDependencyLinkage)) {
    std::vector<uint8_t> bytes(a->GetByteSize(), 0);
    // The payload starts 4 bytes in, and the set id occupies its bytes 8 to 15, hence at least 20
    // bytes.
    if (bytes.size() < 4 + 16 || !a->Write(bytes.data())) continue;
    const uint8_t* data = bytes.data() + 4;
    // The root kind is in bits 10 to 13: a word of 0x0800 gives 2.
    const uint16_t root_kind = (le::U16(data + 4) >> 10) & 0xF;
    if (root_kind == 0) set_id_ = le::U64(data + 8);
    // Kind 2 may carry a second id in payload bytes 24 to 31, so 36 bytes are required before
    // anything of it is read.
    if (root_kind != 2 || bytes.size() < 4 + 8 + 24) continue;
    const uint8_t kind = data[8];
    if (kind == 0 || kind == 5 || kind == 9 || kind == 12 || kind >= 14) continue;
    target_id_ = le::U64(data + 16);
    if (kind == 2 || kind == 8) second_id_ = le::U64(data + 24);
  }
  if (!file_) return nullptr;
  DgnElement* found = set_id_ ? file_->FindElement(set_id_) : nullptr;
  set_ = found && found->GetType() == kTypeDgnStoreHeader ? dynamic_cast<DgnTagSetDefinition*>(found) : nullptr;
  // A 2D tag of a V7 file names its set by the set's number.
  if (!set_ && !three_d_ && set_id_ && (set_id_ >> 32) == 0) {
    // The scan runs only after the direct lookup has failed, and it stops at the first set with a
    // matching number.
    std::unique_ptr<DgnElementIterator> it(file_->NewIterator(nullptr));
    for (DgnNode* node = it ? it->Next() : nullptr; node && !set_; node = it->Next()) {
      auto* set = dynamic_cast<DgnTagSetDefinition*>(node);
      if (set && set->GetSetNumber() == set_id_) set_ = set;
    }
  }
  set_missing_ = set_ == nullptr;
  // A target already found, as by ReadV7, is kept.
  if (target_id_ && !target_) target_ = file_->FindElement(target_id_);
  if (second_id_) second_target_ = file_->FindElement(second_id_);
  return set_;
}

DgnElement* DgnTag::GetTarget() {
  ResolveDependencies();
  return target_;
}

void DgnTag::Dump(const DgnLineWriter& write) {
  write(three_d_ ? "3d Attribute Tag" : "2d Attribute Tag");
  DumpCommon(write);
  DumpDisplayHeader(write);
  char line[kDumpLineBytes];
  FormatPoint3D(GetOrigin(), "origin: ", line);
  write(line);
  FormatPoint3D(GetOffset(), "offset: ", line);
  write(line);
  DgnTagSetDefinition* set = ResolveDependencies();
  DgnTagDefinition* definition = set ? set->FindDefinition(GetTagId()) : nullptr;
  // The temporary strings live until the end of the whole call, so their c_str() pointers stay
  // valid while the line is formatted.
  WriteLine(write, "set: %s, id: %i, %s", set ? set->GetName()->ToUtf8(100).c_str() : "", GetTagId(),
            definition ? definition->name.ToUtf8(100).c_str() : "");
  // Marked bytes can contain zeros that would cut off a "%s", so a text value is converted to
  // UTF-8 for the dump.
  const std::string value = GetValueType() == kTagText ? string_.ToUtf8(200) : GetValueText();
  WriteLine(write, "%s", value.c_str());
  write(nullptr);
}

DgnPoint3 DgnTag::TextOrigin(bool with_offset) const {
  DgnPoint3 p = GetOrigin();
  if (with_offset || (GetTagFlags() & kTagOffsetApplies)) {
    const DgnPoint3 o = GetOffset();
    p = {p.x + o.x, p.y + o.y, three_d_ ? p.z + o.z : p.z};
  }
  return p;
}

// The value's text is made for this drawing; nothing is shared between tags or calls.
void DgnTag::Draw(void* context, DgnGeometryOutput* output) {
  if (!output || (display_.properties & kPropertyInvisible)) return;
  output->SetFile(file_);
  ApplySymbology(context, output);
  // File and symbology have already gone to the output at this point, even for a tag that is
  // hidden or holds binary data.
  if (!shown_ || GetValueType() == kTagBinary) return;
  const std::string text = GetValueText();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
  const size_t characters = GetValueType() == kTagText ? MarkedCharCount(bytes, text.size() + 2) : text.size();
  // A 2D tag goes by its value size, a 3D one by the characters of its text.
  if ((!three_d_ && U16(tf::kValueSize) == 0) || characters == 0) return;
  const double lm = F64(tf::kLengthMultiplier), hm = F64(tf::kHeightMultiplier);
  const DgnPoint3 origin = TextOrigin(false);
  if (three_d_) {
    DgnTextParams3D p;
    p.font = static_cast<int32_t>(le::U32(fields_ + tf::kFont));
    p.justification = U16(tf::kJustification), p.justification_index = dgn_justification_index(p.justification);
    p.length = static_cast<uint16_t>(characters);
    // A multiplier of 10000 gives a height of 10000 * 0.006 = 60.
    p.length_multiplier = lm, p.height_multiplier = hm, p.width = lm * kTagTextScale, p.height = hm * kTagTextScale;
    p.rotation = {F64(tf::kRotation), F64(tf::kRotation + 8), F64(tf::kRotation + 16), F64(tf::kRotation + 24)};
    p.origin = origin;
    const bool screen = (display_.properties & kPropertyScreen) && output->GetOutputKind() == kOutputRecording;
    DgnFullOutput* full = AsFullOutput(output);
    // The flag is raised just for this text and lowered after it, so that what is recorded next
    // does not inherit it.
    if (screen && full) full->SetScreenFlag(1);
    output->Text3D(&p, bytes, 0);
    if (full && output->GetOutputKind() == kOutputRecording) full->SetScreenFlag(0);
    return;
  }
  DgnTextParams2D p;
  p.font = static_cast<int32_t>(le::U32(fields_ + tf::kFont));
  p.justification = U16(tf::kJustification), p.justification_index = dgn_justification_index(p.justification);
  p.length = static_cast<uint16_t>(characters);
  p.length_multiplier = lm, p.height_multiplier = hm, p.width = lm * kTagTextScale, p.height = hm * kTagTextScale;
  p.rotation = F64(tf::kRotation);
  p.origin = {origin.x, origin.y};
  output->Text2D(&p, bytes, 0);
}

// The text's placement point (origin and offset) and its rotation go through the matrix, the
// multipliers scale with the text's height; the offset itself stays.
bool DgnTag::Transform(const DgnMatrix* m) {
  if (!m) return false;
  // The offset is added here whatever the flags say, and subtracted again at the end. With origin
  // x 10, offset 2 and a scaling by 2, the placed point goes from 12 to 24 and the new origin is
  // 22.
  DgnPoint3 placed = TextOrigin(true);
  dgn_matrix_transform_point(m, &placed);
  DgnPoint3 up{0, 1, 0};
  if (three_d_) {
    DgnQuaternion q{F64(tf::kRotation), F64(tf::kRotation + 8), F64(tf::kRotation + 16), F64(tf::kRotation + 24)};
    // The up vector has to be taken from the old rotation, before the quaternion itself is
    // transformed on the next line.
    dgn_quaternion_rotate_inverse(&q, &up);
    dgn_quaternion_transform(m, &q);
    // Indexing from w relies on the quaternion's four doubles lying in the order in which the
    // record stores them.
    for (int i = 0; i < 4; ++i) PutF64(tf::kRotation + 8 * i, (&q.w)[i]);
  } else {
    const double a = F64(tf::kRotation);
    // The text's own axes as vectors: at 90 degrees the x axis is (0, 1) and up is (-1, 0). Once
    // transformed, the x axis gives the new angle.
    DgnPoint3 x_axis{std::cos(a), std::sin(a), 0};
    up = {-std::sin(a), std::cos(a), 0};
    dgn_matrix_transform_vector(m, &x_axis);
    PutF64(tf::kRotation, std::atan2(x_axis.y, x_axis.x));
  }
  dgn_matrix_transform_vector(m, &up);
  // Up had length 1, so its length now is the scale along the text's height; 2 turns a multiplier
  // of 10000 into 20000. A matrix that flattens it to 0 leaves the multipliers alone.
  const double scale = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
  if (scale > 0 && std::isfinite(scale)) {
    PutF64(tf::kLengthMultiplier, F64(tf::kLengthMultiplier) * scale);
    PutF64(tf::kHeightMultiplier, F64(tf::kHeightMultiplier) * scale);
  }
  const DgnPoint3 o = GetOffset();
  PutPoint(tf::kOrigin, {placed.x - o.x, placed.y - o.y, three_d_ ? placed.z - o.z : placed.z});
  return true;
}

bool DgnTag::GetKeyPoint(void* kind, void*, void* point) {
  // Kind 0 is the one key point a tag offers, and a null kind is taken as 0. The point must have
  // room for three doubles.
  if ((kind && *static_cast<int32_t*>(kind) != 0) || !point) return false;
  const DgnPoint3 o = GetOrigin();
  auto* p = static_cast<double*>(point);
  p[0] = o.x, p[1] = o.y, p[2] = o.z;
  return true;
}

void DgnTag::SetDependencies(uint64_t set_id, uint64_t target_id) {
  uint8_t root[8];
  le::PutU64(root, set_id);
  dgn_set_dependency(attributes_, 10007, 0, 0, root, 8);
  if (target_id) {
    // The offset flag is cleared on a new target; AttachAtOffset sets it again once it has an
    // origin to go with the offset.
    PutU16(tf::kFlags, static_cast<uint16_t>((GetTagFlags() | kTagAttached) & ~kTagOffsetApplies));
    le::PutU64(root, target_id);
    dgn_set_dependency(attributes_, 10000, 1, 0, root, 8);
  }
  // Makes the next ResolveDependencies read the linkages again and search for the set afresh.
  resolved_ = false, set_ = nullptr;
}

// Needs a target that can be resolved, so SetDependencies comes first for a new tag. If no key
// point is found the result is false: the offset is stored, but origin and flags stay as they
// were.
bool DgnTag::AttachAtOffset(double x, double y, double z) {
  PutPoint(tf::kOffset, {x, y, three_d_ ? z : 0});
  auto* target = dynamic_cast<DgnGraphicElement*>(GetTarget());
  double start[3] = {0, 0, 0};
  int32_t kind = 0;
  if (!target || !target->GetKeyPoint(&kind, nullptr, start)) return false;
  PutPoint(tf::kOrigin, {start[0], start[1], three_d_ ? start[2] : 0});
  PutU16(tf::kFlags, static_cast<uint16_t>(GetTagFlags() | kTagAttached | kTagOffsetApplies));
  return true;
}

void DgnTag::SetValueType(uint16_t type) { PutU16(tf::kValueType, type); }

// Like the other setters, this stores the value and then switches the type. Members of other types
// keep their old contents, which ValueBytes and GetValueText ignore because they go by the type.
void DgnTag::SetStringValue(const uint8_t* marked) {
  string_.Assign(marked);
  SetValueType(kTagText);
  // A 2D tag needs its size at once, because Draw skips a 2D tag with size 0. For a 3D tag Prepare
  // or WriteV8 fills it in.
  if (!three_d_) PutU16(tf::kValueSize, static_cast<uint16_t>(marked ? MarkedByteLength(marked) : 0));
}

void DgnTag::SetShortValue(int16_t value) {
  short_value_ = value;
  SetValueType(kTagShort);
  if (!three_d_) PutU16(tf::kValueSize, 2);
}

void DgnTag::SetIntValue(int32_t value) {
  int_value_ = value;
  SetValueType(kTagInt);
  if (!three_d_) PutU16(tf::kValueSize, 4);
}

void DgnTag::SetDoubleValue(double value) {
  double_value_ = value;
  SetValueType(kTagDouble);
  if (!three_d_) PutU16(tf::kValueSize, 8);
}

void DgnTag::SetBinaryValue(const uint8_t* bytes, uint32_t count) {
  binary_.Clear();
  // Null bytes or a count of 0 give an empty binary value.
  if (bytes && count) binary_.Append(bytes, static_cast<int32_t>(count));
  SetValueType(kTagBinary);
  if (!three_d_) PutU16(tf::kValueSize, static_cast<uint16_t>(binary_.GetLength()));
}

}  // namespace dgn
