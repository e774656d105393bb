/*
 * Implements texts and text nodes once for both dimensions, as templates over a parameter struct;
 * small overloads at the top choose the angle or quaternion and the 2D or 3D point. A text keeps
 * the width and height of its record beside the working values, so that WriteV8 can put back the
 * stored numbers if nothing has changed them. Prepare measures the width again with the font and
 * derives the offsets, so it belongs after a change and before a write that should show it. A text
 * node is a header whose components follow it in the element list up to an end marker; counting,
 * drawing and transforming walk that chain.
 */
#include "elements/dgn_text_elements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "core/dgn_marked_text.h"
#include "core/dgn_record_io.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_text_style_linkage.h"
#include "fonts/dgn_font.h"
#include "fonts/dgn_font_table.h"
#include "fonts/dgn_truetype_font.h"
#include "geometry/dgn_stroke.h"

namespace dgn {

namespace {

// Width and height of the multipliers: 0.006 storage units per multiplier unit.
constexpr double kMultiplierUnit = 0.006;

void ReadRotation(DgnRecordReader& r, double* angle) { *angle = r.F64(); }
// A braced list is evaluated from left to right, so the reads follow the stored order w, x, y, z.
void ReadRotation(DgnRecordReader& r, DgnQuaternion* q) { *q = {r.F64(), r.F64(), r.F64(), r.F64()}; }
void ReadOrigin(DgnRecordReader& r, DgnPoint2* p) { *p = {r.F64(), r.F64()}; }
void ReadOrigin(DgnRecordReader& r, DgnPoint3* p) { *p = {r.F64(), r.F64(), r.F64()}; }
void WriteRotation(DgnRecordWriter& w, double angle) { w.F64(angle); }
void WriteRotation(DgnRecordWriter& w, const DgnQuaternion& q) { w.F64(q.w), w.F64(q.x), w.F64(q.y), w.F64(q.z); }
void WriteOrigin(DgnRecordWriter& w, const DgnPoint2& p) { w.F64(p.x), w.F64(p.y); }
void WriteOrigin(DgnRecordWriter& w, const DgnPoint3& p) { w.F64(p.x), w.F64(p.y), w.F64(p.z); }

// V7 rotations and origins.
void ReadV7Rotation(const uint8_t** c, double* angle) { *angle = dgn_v7_angle_signed(c); }
void ReadV7Rotation(const uint8_t** c, DgnQuaternion* q) {
  double v[4];
  dgn_v7_quaternion(c, v);
  *q = {v[0], v[1], v[2], v[3]};
}
void ReadV7Origin(const uint8_t** c, DgnPoint2* p) {
  // Coordinates are 32-bit integers in V7. Each call moves the cursor on, so x must be read before
  // y.
  const double x = dgn_v7_int32(c);
  *p = {x, static_cast<double>(dgn_v7_int32(c))};
}
void ReadV7Origin(const uint8_t** c, DgnPoint3* p) {
  const double x = dgn_v7_int32(c), y = dgn_v7_int32(c);
  *p = {x, y, static_cast<double>(dgn_v7_int32(c))};
}
// Four 32-bit quaternion parts against one angle, and below it three coordinates against two.
constexpr uint32_t V7RotationBytes(bool three_d) { return three_d ? 16 : 4; }
constexpr uint32_t V7OriginBytes(bool three_d) { return three_d ? 12 : 8; }

void WriteDistance(const DgnElement* e, const DgnLineWriter& write, const char* label, double value) {
  char line[kDumpLineBytes];
  e->FormatDistance(value, label, line);
  write(line);
}
void WriteOriginLine(const DgnElement* e, const DgnLineWriter& write, const DgnPoint2& p) {
  char line[kDumpLineBytes];
  e->FormatPoint2D(p, "at: ", line);
  write(line);
}
void WriteOriginLine(const DgnElement* e, const DgnLineWriter& write, const DgnPoint3& p) {
  char line[kDumpLineBytes];
  e->FormatPoint3D(p, "at: ", line);
  write(line);
}
// The unnamed flag is there to match the quaternion overload, so Dump can make the same call in
// both dimensions.
void WriteRotationLines(const DgnLineWriter& write, double angle, bool) {
  WriteLine(write, "angle: %g", angle * kRadToDeg);
}
void WriteRotationLines(const DgnLineWriter& write, const DgnQuaternion& q, bool with_matrix) {
  WriteLine(write, "rotation: %g, %g, %g, %g", q.w, q.x, q.y, q.z);
  if (!with_matrix) return;
  DgnMatrix m;
  dgn_quaternion_to_matrix(&q, &m);
  // The matrix has four values to a row, and the lines show the first three; the last row starts
  // at index 8.
  for (int row = 0; row < 3; ++row)
    WriteLine(write, "| %0.4f %0.4f %0.4f |", m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2]);
}

// The font's name as the dump shows it.
std::string FontName(DgnFile* file, int32_t number) {
  DgnString name;
  if (!file || !file->GetFontName(number, &name)) return "*unknown*";
  return name.ToUtf8();
}

void TransformPlacement(const DgnMatrix* m, DgnTextParams2D* p) { dgn_transform_text_placement_2d(m, p); }
void TransformPlacement(const DgnMatrix* m, DgnTextParams3D* p) { dgn_transform_text_placement_3d(m, p); }
void TransformPoint(const DgnMatrix* m, DgnPoint2* p) { dgn_matrix_transform_point_2d(m, p); }
void TransformPoint(const DgnMatrix* m, DgnPoint3* p) { dgn_matrix_transform_point(m, p); }

double MeasureWith(DgnFont* font, const DgnTextParams2D* p, const uint8_t* text) {
  return font->MeasureText2D(nullptr, p, text);
}
double MeasureWith(DgnFont* font, const DgnTextParams3D* p, const uint8_t* text) {
  return font->MeasureText3D(nullptr, p, text);
}
// The glyph font the table hands out for a text that names a TrueType face it does not draw
// (TrueType drawing is off, or the face could not be made): its letters are its own, not the face's.
bool StandsInForFace(const DgnFont* font, int32_t number) {
  return font && number >= kFirstTrueTypeFontNumber && !dynamic_cast<const DgnTrueTypeFont*>(font);
}
void SendText(DgnGeometryOutput* out, const DgnTextParams2D* p, const uint8_t* text) { out->Text2D(p, text, 0); }
void SendText(DgnGeometryOutput* out, const DgnTextParams3D* p, const uint8_t* text) { out->Text3D(p, text, 0); }

}  // namespace

// Texts.

template <typename P>
DgnTextElement<P>::DgnTextElement(DgnFile* file) : DgnGraphicElement(file) {
  type_ = 17;
  display_.properties |= kIs3D ? (kProperty3D | kPropertyScreen) : kPropertyScreen;
  params_.justification = 2;
  // Matches the height set below: 833333.33 * 0.006 = 5000.
  params_.length_multiplier = params_.height_multiplier = 833333.3333333333;
  params_.height = 5000.0;
  if constexpr (kIs3D) params_.rotation = {1, 0, 0, 0};
}

template <typename P>
DgnTextElement<P>::~DgnTextElement() = default;

template <typename P>
void DgnTextElement<P>::FindStyle() {
  // The style pointer is borrowed from the attribute list, so it must be looked up again when that
  // list changes. It is null if the linkage is absent or of another class.
  params_.style = attributes_ ? dynamic_cast<DgnTextStyleAttribute*>(attributes_->FindId(kTextStyleLinkage)) : nullptr;
}

template <typename P>
uint32_t DgnTextElement<P>::StoredTextLength() const {
  // The length as the record has it. A narrow text that came with its four-byte marker counts
  // those bytes again: 5 characters are stored as 9 bytes. Empty and wide texts add nothing.
  const bool marker = narrow_marker_ && !text_.IsWide() && text_.GetLength() > 0;
  return static_cast<uint32_t>(text_.GetLength()) + (marker ? 4 : 0);
}

template <typename P>
void DgnTextElement<P>::AssignRecordText(const uint8_t* bytes, uint32_t length) {
  text_.Clear();
  // The marker is noted from the raw bytes, because StoredTextLength and WriteV8 add it on top of
  // the length that text_ reports.
  narrow_marker_ = length >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x01 && bytes[3] == 0x00;
  if (length) text_.Append(bytes, static_cast<int32_t>(length));
}

template <typename P>
uint32_t DgnTextElement<P>::LinkageOffsetWords() const {
  // An odd byte total is rounded up, as linkages start on a 16-bit word: 181 bytes become 182, or
  // 91 words.
  const uint32_t bytes = 104 + kFixedBytes + StoredTextLength() +
                        static_cast<uint32_t>(descriptors_.GetLength());
  return (bytes + (bytes & 1)) / 2;
}

// The text and its descriptors must lie before the linkages; a record announcing more is refused.
template <typename P>
bool DgnTextElement<P>::ReadV8(DgnRecordReader& record) {
  // One check covers the whole fixed part, so the reads below need none of their own.
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(kFixedBytes)) return false;
  params_.font = record.I32();
  params_.justification = record.U16();
  const uint16_t length = record.U16();
  params_.length_multiplier = record.F64();
  params_.height_multiplier = record.F64();
  params_.width = record.F64();
  params_.height = record.F64();
  ReadRotation(record, &params_.rotation);
  ReadOrigin(record, &params_.origin);
  const uint16_t descriptors = record.U16();
  const uint32_t end = std::min<uint32_t>(record.GetLength(), LinkageAreaStart());
  // Descriptors take 3 bytes each. The sum is made in 64 bits, so large counts cannot wrap round
  // and pass.
  if (uint64_t{record.GetPosition()} + length + 3ull * descriptors > end) return false;
  AssignRecordText(record.Bytes(length), length);
  descriptors_.Clear();
  if (descriptors && !descriptors_.Append(record.Bytes(3u * descriptors), 3 * descriptors)) return false;
  params_.descriptor_count = descriptors;
  padding_.clear();
  // A short gap before the linkages is kept byte for byte, so that WriteV8 can repeat it. A gap of
  // more than 8 bytes is not kept.
  if (record.GetPosition() < end && end - record.GetPosition() <= 8) {
    const uint32_t n = end - record.GetPosition();
    const uint8_t* pad = record.Bytes(n);
    padding_.assign(pad, pad + n);
  }
  params_.justification_index = 0;
  FindStyle();
  const bool vertical = params_.style && static_cast<const DgnTextStyleAttribute*>(params_.style)->IsVertical();
  // The record's own numbers are saved before the fallback below may replace the working ones.
  record_width_ = params_.width, record_height_ = params_.height;
  // Without a usable size, or with a vertical style, both values are estimated from the
  // multipliers. Five bytes of text at a length multiplier of 10000 give a width of 5 * 10000 *
  // 0.006 = 300.
  if (params_.height <= 0 || params_.width <= 0 || vertical) {
    params_.height = params_.height_multiplier * kMultiplierUnit;
    params_.width = length * params_.length_multiplier * kMultiplierUnit;
  }
  // Taken after the fallback: WriteV8 compares the working values with these to see whether they
  // have changed since reading.
  read_width_ = params_.width, read_height_ = params_.height;
  params_.length = static_cast<uint16_t>(StoredTextLength());
  return record.IsOk();
}

template <typename P>
bool DgnTextElement<P>::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record)) return false;
  // Two bytes for font and justification, 8 for the multipliers, rotation, origin, and two for the
  // lengths: 24 bytes in 2D and 40 in 3D.
  const uint8_t* c = record.Bytes(2 + 8 + V7RotationBytes(kIs3D) + V7OriginBytes(kIs3D) + 2);
  if (!c) return false;
  params_.font = c[0];
  params_.justification = c[1];
  c += 2;
  params_.length_multiplier = dgn_v7_int32(&c);
  params_.height_multiplier = dgn_v7_int32(&c);
  ReadV7Rotation(&c, &params_.rotation);
  ReadV7Origin(&c, &params_.origin);
  const uint8_t length = c[0];
  params_.descriptor_count = c[1];  // the descriptor bytes of a V7 text are not kept
  const uint8_t* bytes = record.Bytes(length);
  if (!bytes) return false;
  AssignRecordText(bytes, length);
  descriptors_.Clear();
  params_.justification_index = 0;
  FindStyle();
  // No size is read from a V7 text, so both values are estimated from the multipliers.
  params_.height = params_.height_multiplier * kMultiplierUnit;
  params_.width = length * params_.length_multiplier * kMultiplierUnit;
  params_.length = static_cast<uint16_t>(StoredTextLength());
  return true;
}

// The caller has to Release the font it gets, and must expect null, as for a text without a file.
// Texts that are wide or carry a marker ask for the substitute font instead of the plain one.
template <typename P>
DgnFont* DgnTextElement<P>::GetTextFont() const {
  if (!file_) return nullptr;
  const uint8_t* marked = const_cast<DgnString&>(text_).GetMarkedText();
  const bool wide = text_.IsWide() || narrow_marker_ || (marked && HasWideMarker(marked));
  return wide ? file_->GetSubstituteFont(params_.font) : file_->GetFont(params_.font);
}

template <typename P>
const uint8_t* DgnTextElement<P>::ReadableText(std::vector<uint8_t>* holder) {
  // Narrow text can begin with bytes that look like a wide marker. Such a text is copied behind
  // the narrow marker and given a terminator, so that readers do not take it for wide. The result
  // may then point into the holder, which must outlive its use; otherwise it is the text's own
  // buffer, or null.
  const uint8_t* marked = text_.GetMarkedText();
  if (!marked || text_.IsWide() || !IsMarkedWide(marked)) return marked;
  holder->assign({0xFF, 0xFE, 0x01, 0x00});
  holder->insert(holder->end(), marked, marked + (text_.GetLength() - text_.GetMarkerSize()));
  holder->push_back(0);
  return holder->data();
}

template <typename P>
bool DgnTextElement<P>::HasRecordWidth() const {
  // The second test fails if ReadV8 put an estimate in place of the stored width, since that
  // number says nothing about the face.
  return record_width_ > 0 && read_width_ == record_width_;
}

// A font standing in for the text's TrueType face measures its own letters: the width the record
// gives, the face's as the drawing was laid out with it, stays.
template <typename P>
double DgnTextElement<P>::MeasureWidth() {
  DgnFont* font = GetTextFont();
  if (!font) return params_.width;  // no font to ask: the width stays as it is
  double width = read_width_;
  if (!StandsInForFace(font, params_.font) || !HasRecordWidth()) {
    std::vector<uint8_t> holder;
    width = MeasureWith(font, &params_, ReadableText(&holder));
  }
  font->Release();
  return width;
}

template <typename P>
bool DgnTextElement<P>::FitToFace(const uint8_t* text, P* fitted) {
  // Written as a negated comparison so that a width that is not a number is turned away too.
  if (!HasRecordWidth() || !(params_.width > 0) || dgn_text_style_values(params_.style).vertical) return false;
  DgnFont* font = GetTextFont();
  // With no font this is false, the drawn width stays 0, and the function ends in false below.
  const bool stands_in = StandsInForFace(font, params_.font);
  const double drawn = stands_in ? MeasureWith(font, &params_, text) : 0;
  if (font) font->Release();
  const double ratio = drawn > 0 ? params_.width / drawn : 0;
  if (!(ratio > 0) || !std::isfinite(ratio)) return false;
  *fitted = params_;
  fitted->length_multiplier *= ratio;
  return true;
}

template <typename P>
bool DgnTextElement<P>::IsBlank() {
  if (params_.length == 0 || text_.GetLength() == 0) return true;
  if (std::fabs(params_.height_multiplier) <= kZeroTolerance) return true;
  std::vector<uint8_t> holder;
  const uint8_t* marked = ReadableText(&holder);
  // A wide text, or one without readable bytes, is not scanned and counts as not blank.
  if (!marked || text_.IsWide()) return false;
  // TextStart gives the first character, and the scan ends at the first one that is not a space. A
  // text of nothing but spaces is blank.
  for (const uint8_t* c = TextStart(marked); *c; ++c)
    if (*c != ' ') return false;
  return true;
}

template <typename P>
void DgnTextElement<P>::Prepare() {
  // The length has to be current before the width is measured, because the font gets the whole
  // parameter block.
  params_.length = static_cast<uint16_t>(StoredTextLength());
  params_.width = MeasureWidth();
  // Counted from the bytes kept, so a text from V7, whose descriptor bytes were dropped, ends up
  // with 0.
  params_.descriptor_count = static_cast<uint16_t>(descriptors_.GetLength() / 3);
  linkage_offset_ = LinkageOffsetWords();
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnGraphicElement::Prepare();
}

template <typename P>
void DgnTextElement<P>::GetDrawnRange(DgnRangeBlock* out) {
  // The range goes into the cached copy first, so it is refreshed even if the caller passes null.
  DgnGraphicElement::GetDrawnRange(&cached_range_);
  if (out) *out = cached_range_;
}

// Writes the text as it stands: the width and range stay as read (Prepare measures them again).
// The descriptor count is that of the bytes kept.
template <typename P>
bool DgnTextElement<P>::WriteV8(DgnRecordWriter& out) {
  params_.length = static_cast<uint16_t>(StoredTextLength());
  linkage_offset_ = LinkageOffsetWords();
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.U32(static_cast<uint32_t>(params_.font));
  out.U16(params_.justification);
  out.U16(params_.length);
  out.F64(params_.length_multiplier);
  out.F64(params_.height_multiplier);
  // An unchanged working width means the record's number is written back. If the record had 0 and
  // ReadV8 estimated 300, then 300 here still writes 0, whereas a width of 280 measured by Prepare
  // is written as 280.
  out.F64(params_.width == read_width_ ? record_width_ : params_.width);
  out.F64(params_.height == read_height_ ? record_height_ : params_.height);
  WriteRotation(out, params_.rotation);
  WriteOrigin(out, params_.origin);
  out.U16(static_cast<uint16_t>(descriptors_.GetLength() / 3));
  // The two lengths differ exactly when the narrow marker is due. The count of 4 is given because
  // the literal holds a zero byte.
  if (StoredTextLength() != static_cast<uint32_t>(text_.GetLength())) out.Bytes("\xFF\xFE\x01\x00", 4);
  out.Bytes(text_.GetMarkedText(), static_cast<uint32_t>(text_.GetLength()));
  out.Bytes(descriptors_.GetData(), static_cast<uint32_t>(descriptors_.GetLength()));
  const uint32_t area = LinkageAreaStart();
  // The kept padding is used only if it fills the gap exactly; after a change of text length,
  // zeros fill what is left.
  if (out.GetOffset() + padding_.size() == area) out.Bytes(padding_.data(), static_cast<uint32_t>(padding_.size()));
  else if (out.GetOffset() < area) out.Zeros(area - out.GetOffset());
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

template <typename P>
void DgnTextElement<P>::DumpFontLine(const DgnLineWriter& write) {
  const uint8_t* marked = text_.GetMarkedText();
  const bool wide = text_.IsWide() || (marked && IsMarkedWide(marked));
  // The length is tested before the two marker bytes are looked at, so a shorter text is not read
  // past its end.
  const bool truetype = narrow_marker_ || (marked && text_.GetLength() >= 2 && marked[0] == 0xFF && marked[1] == 0xFE);
  WriteLine(write, "%s%sfont %i: %s, justification: %i", wide ? "WCHAR " : "", truetype ? "TrueType " : "",
            params_.font, FontName(file_, params_.font).c_str(), params_.justification);
}

template <typename P>
void DgnTextElement<P>::Dump(const DgnLineWriter& write) {
  write(kIs3D ? "3d Text" : "2d Text");
  DumpCommon(write);
  DumpDisplayHeader(write);
  // The text goes straight to the writer and not through a format, so percent signs in it do no
  // harm.
  write(text_.ToUtf8(kDumpLineBytes - 1).c_str());
  WriteOriginLine(this, write, params_.origin);
  WriteDistance(this, write, "height: ", params_.height);
  WriteDistance(this, write, "length: ", params_.width);
  if (const auto* style = static_cast<const DgnTextStyleAttribute*>(params_.style)) {
    WriteLine(write, "codePage: %i or txflags.codepage: %i", style->GetCodePage(), (style->GetFlags() >> 9) & 1);
    if (style->GetSecondFlags() & (1u << 16)) write("bold ");
  }
  WriteRotationLines(write, params_.rotation, true);
  DumpFontLine(write);
  write(nullptr);
}

template <typename P>
void DgnTextElement<P>::Draw(void* context, DgnGeometryOutput* output) {
  if (!output || IsBlank()) return;
  DgnFullOutput* recording = output->GetOutputKind() == kOutputRecording ? AsFullOutput(output) : nullptr;
  // The screen flag concerns 3D texts in a recording output. It is raised before the symbology and
  // lowered after the text, so later elements do not inherit it.
  if (kIs3D && recording && (display_.properties & kPropertyScreen)) recording->SetScreenFlag(1);
  ApplySymbology(context, output);
  output->SetFile(file_);
  // Must stay alive until SendText returns, as the text pointer may refer to it.
  std::vector<uint8_t> holder;
  const uint8_t* text = ReadableText(&holder);
  P fitted;
  SendText(output, FitToFace(text, &fitted) ? &fitted : &params_, text);
  if (kIs3D && recording) recording->SetScreenFlag(0);
}

template <typename P>
bool DgnTextElement<P>::Transform(const DgnMatrix* m) {
  if (!m) return false;
  // Changes the placement parameters only; the width is measured anew when Prepare runs.
  TransformPlacement(m, &params_);
  return true;
}

template <typename P>
void DgnTextElement<P>::CopyTextInto(DgnTextElement* copy, DgnFile* target, uint32_t flags) {
  copy->display_ = display_;
  copy->params_ = params_;
  copy->text_.AssignString(text_);
  copy->descriptors_.Clear();
  if (descriptors_.GetLength()) copy->descriptors_.Append(descriptors_.GetData(), descriptors_.GetLength());
  copy->cached_range_ = cached_range_;
  copy->narrow_marker_ = narrow_marker_;
  copy->padding_ = padding_;
  // Both pairs are copied, so WriteV8 on the copy makes the same choice between stored and working
  // values as on the source.
  copy->record_width_ = record_width_, copy->record_height_ = record_height_;
  copy->read_width_ = read_width_, copy->read_height_ = read_height_;
  CopyInto(copy, target, flags);
  // The copied parameters still point at the source's style attribute. This replaces the pointer
  // with the copy's own, so it has to follow CopyInto.
  copy->FindStyle();
}

DgnElement* DgnText2D::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnText2D>(target);
  if (copy) CopyTextInto(copy, target, flags);
  return copy;
}

DgnElement* DgnText3D::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnText3D>(target);
  if (copy) CopyTextInto(copy, target, flags);
  return copy;
}

// The member templates are defined in this source file, so both variants are instantiated here for
// other code to link against.
template class DgnTextElement<DgnTextParams2D>;
template class DgnTextElement<DgnTextParams3D>;

// Text nodes.

template <typename F>
DgnTextNodeElement<F>::DgnTextNodeElement(DgnFile* file) : DgnGraphicElement(file) {
  type_ = 7;
  flags_ |= kFlagComplexHeader;
  display_.properties |= kIs3D ? (kProperty3D | kPropertyScreen) : kPropertyScreen;
  if constexpr (kIs3D) fields_.rotation = {1, 0, 0, 0};
}

template <typename F>
uint32_t DgnTextNodeElement<F>::GetComponentCount() const {
  // Without an end marker no components are linked, and the count from the record is the answer.
  // Otherwise the list is walked; going through GetLast steps over a complex child together with
  // its own components, so it counts as one.
  if (!GetEndMarker()) return component_count_;
  uint32_t n = 0;
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetLast()->GetNext())
    n += node->GetNodeKind() == kElementNode;
  return n;
}

template <typename F>
bool DgnTextNodeElement<F>::ReadV8(DgnRecordReader& record) {
  // 16 bytes of integers, three doubles, then rotation and origin: 64 bytes in 2D, 96 in 3D.
  constexpr uint32_t kBytes = 16 + 8 * (3 + (kIs3D ? 4 : 1) + (kIs3D ? 3 : 2));
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(kBytes)) return false;
  component_count_ = record.U32();
  // The child count is signed, so the stored number is capped: 0xFFFFFFFF becomes 2147483647
  // instead of -1.
  SetChildCount(static_cast<int32_t>(std::min<uint32_t>(component_count_, 0x7FFFFFFF)));
  fields_.node_number = record.U32();
  fields_.font = record.I32();
  fields_.max_length = record.U16();
  fields_.justification = record.U16();
  fields_.line_spacing = record.F64();
  fields_.length_multiplier = record.F64();
  fields_.height_multiplier = record.F64();
  ReadRotation(record, &fields_.rotation);
  ReadOrigin(record, &fields_.origin);
  return record.IsOk();
}

// After two bytes: the component count and node number (16-bit), the maximum length and one more
// byte, font and justification (a byte each), then V7 32-bit line spacing and multipliers.
template <typename F>
bool DgnTextNodeElement<F>::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record)) return false;
  // Ten leading bytes, three 32-bit numbers, rotation and origin: 34 bytes in 2D, 50 in 3D.
  const uint8_t* c = record.Bytes(10 + 12 + V7RotationBytes(kIs3D) + V7OriginBytes(kIs3D));
  if (!c) return false;
  component_count_ = lumen::little_endian::U16(c + 2);
  SetChildCount(static_cast<int32_t>(component_count_));
  fields_.node_number = lumen::little_endian::U16(c + 4);
  fields_.max_length = c[6];
  fields_.font = c[8];
  fields_.justification = c[9];
  c += 10;
  fields_.line_spacing = dgn_v7_int32(&c);
  fields_.length_multiplier = dgn_v7_int32(&c);
  fields_.height_multiplier = dgn_v7_int32(&c);
  ReadV7Rotation(&c, &fields_.rotation);
  ReadV7Origin(&c, &fields_.origin);
  return true;
}

template <typename F>
void DgnTextNodeElement<F>::GetDrawnRange(DgnRangeBlock* out) {
  DgnGraphicElement::GetDrawnRange(&cached_range_);
  if (out) *out = cached_range_;
  // With no valid range from the base class, a box around the origin stands in, 5 percent of each
  // coordinate to either side. An x of 1000 gives 950 to 1050; fabs keeps low below high for
  // negatives, so -200 gives -210 to -190. A coordinate of 0 gives no extent on its axis.
  if (cached_range_.valid) return;
  double o[3] = {fields_.origin.x, fields_.origin.y, 0};
  if constexpr (kIs3D) o[2] = fields_.origin.z;
  for (int axis = 0; axis < 3; ++axis) {
    cached_range_.low[axis] = o[axis] - std::fabs(0.05 * o[axis]);
    cached_range_.high[axis] = o[axis] + std::fabs(0.05 * o[axis]);
  }
  cached_range_.valid = 1;
  if (out) *out = cached_range_;
}

template <typename F>
void DgnTextNodeElement<F>::Prepare() {
  // The offset is a constant because a node's own record has no part of variable length before the
  // linkages.
  linkage_offset_ = kLinkageOffsetWords;
  size_ = kLinkageOffsetWords + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  component_count_ = GetComponentCount();
  DgnGraphicElement::Prepare();
}

template <typename F>
bool DgnTextNodeElement<F>::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = kLinkageOffsetWords;
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  // Counted at the time of writing, so components added or removed since reading are reflected.
  // The components themselves are not written here.
  out.U32(GetComponentCount());
  out.U32(fields_.node_number);
  out.U32(static_cast<uint32_t>(fields_.font));
  out.U16(fields_.max_length);
  out.U16(fields_.justification);
  out.F64(fields_.line_spacing);
  out.F64(fields_.length_multiplier);
  out.F64(fields_.height_multiplier);
  WriteRotation(out, fields_.rotation);
  WriteOrigin(out, fields_.origin);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

template <typename F>
void DgnTextNodeElement<F>::Dump(const DgnLineWriter& write) {
  write(kIs3D ? "3d Text Node" : "2d Text Node");
  DumpCommon(write);
  DumpDisplayHeader(write);
  WriteLine(write, "Number of entities: %i", static_cast<int>(GetComponentCount()));
  WriteOriginLine(this, write, fields_.origin);
  WriteDistance(this, write, "line spacing: ", fields_.line_spacing);
  WriteRotationLines(write, fields_.rotation, false);
  WriteLine(write, "font %i: %s, justification: %i, node id: %i", fields_.font, FontName(file_, fields_.font).c_str(),
            fields_.justification, static_cast<int>(fields_.node_number));
  write(nullptr);
}

// The components draw into the same output, through an iterator with the drawing's settings.
template <typename F>
void DgnTextNodeElement<F>::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  ApplySymbology(context, output);
  // The context is cast without a check, so whoever draws a node must pass an element iterator or
  // null. The new iterator belongs to this method, which deletes it at the end.
  DgnElementIterator* components = NewIterator(static_cast<const DgnElementIterator*>(context));
  if (!components) return;
  components->GraphicsOnly();
  while (DgnNode* node = components->Next()) {
    // The node kind is tested first because the static_cast to an element has no check of its own.
    if (node->GetNodeKind() == kElementNode) static_cast<DgnElement*>(node)->Draw(context, output);
  }
  delete components;
}

template <typename F>
bool DgnTextNodeElement<F>::Transform(const DgnMatrix* m) {
  if (!m) return false;
  TransformPoint(m, &fields_.origin);
  // With no end marker there is no chain of components to follow, and moving the origin is all
  // there is to do.
  if (!GetEndMarker()) return true;
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetLast()->GetNext()) {
    if (node->GetNodeKind() != kElementNode) continue;
    auto* component = dynamic_cast<DgnGraphicElement*>(static_cast<DgnElement*>(node));
    if (!component || !(component->GetFlags() & kFlagGraphics)) continue;
    component->Transform(m);
    // A transformed component needs its sizes and measured width renewed, so Prepare follows at
    // once.
    component->Prepare();
  }
  return true;
}

template <typename F>
void DgnTextNodeElement<F>::CopyNodeInto(DgnTextNodeElement* copy, DgnFile* target, uint32_t flags) {
  copy->display_ = display_;
  copy->fields_ = fields_;
  // The count is copied because GetComponentCount relies on it for as long as the copy has no end
  // marker.
  copy->component_count_ = component_count_;
  copy->cached_range_ = cached_range_;
  CopyInto(copy, target, flags);
}

DgnElement* DgnTextNode2D::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnTextNode2D>(target);
  if (copy) CopyNodeInto(copy, target, flags);
  return copy;
}

DgnElement* DgnTextNode3D::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnTextNode3D>(target);
  if (copy) CopyNodeInto(copy, target, flags);
  return copy;
}

template class DgnTextNodeElement<DgnTextNodeFields2D>;
template class DgnTextNodeElement<DgnTextNodeFields3D>;

}  // namespace dgn
