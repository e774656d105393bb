/*
 * Carries a conic's V8 body through as raw bytes, without interpreting them, and draws and
 * transforms it through its components. For a graphic conic the bytes kept begin with the display
 * header as read, but writing replaces that part with the current display fields.
 */
#include "elements/dgn_conic.h"

#include <new>

#include "elements/dgn_attributes.h"
#include "elements/dgn_components.h"
#include "elements/dgn_generic_element.h"

namespace dgn {

DgnConic::DgnConic(DgnFile* file) : DgnGraphicElement(file) {
  type_ = kTypeConic;
  flags_ |= kFlagGraphics;
  display_.properties |= kPropertyScreen;
}

DgnElement* DgnConic::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnConic>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  // WriteV8 takes the body from these bytes, so a copy without them would lose it.
  copy->bytes_.Assign(bytes_);
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnConic::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  // The display header is read into its fields first; the seek below then goes back, so that
  // bytes_ holds it as well.
  if ((flags_ & kFlagGraphics) && !ReadDisplayHeader(record)) return false;
  return record.SeekTo(kCommonHeaderBytes) && ReadBody(record, LinkageAreaStart(), bytes_);
}

bool DgnConic::ReadV7(DgnRecordReader& record) {
  bytes_.Clear();
  return DgnGraphicElement::ReadV7(record);
}

uint32_t DgnConic::BytesAfterDisplayHeader() const {
  const auto length = static_cast<uint32_t>(bytes_.GetLength());
  if (!(flags_ & kFlagGraphics)) return length;
  // The display header part is left out of the count, since it is written from the fields; a
  // shorter body counts as 0.
  return length > kDisplayHeaderBytes ? length - kDisplayHeaderBytes : 0;
}

// A conic without its bytes (one read from a V7 record) still writes its display header, so that
// the record is whole.
void DgnConic::Prepare() {
  const uint32_t header = (flags_ & kFlagGraphics) ? kDisplayHeaderBytes : 0;
  // Offsets leave out the first 4 bytes and round up: 151 bytes give 148 / 2 = 74 words.
  linkage_offset_ = (kCommonHeaderBytes + header + BytesAfterDisplayHeader() - 4 + 1) / 2;
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
}

bool DgnConic::WriteV8(DgnRecordWriter& out) {
  Prepare();
  WriteCommonHeader(out);
  const uint32_t after = BytesAfterDisplayHeader();
  if (flags_ & kFlagGraphics) WriteDisplayHeader(out);
  out.Bytes(bytes_.GetData() + (bytes_.GetLength() - after), after);
  // Pads an odd length so that the linkages start on the whole word that Prepare counted.
  if (out.GetOffset() & 1) out.U8(0);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnConic::Dump(const DgnLineWriter& write) {
  write("Conic");
  DumpCommon(write);
  if (flags_ & kFlagGraphics) DumpDisplayHeader(write);
  write(nullptr);
}

void DgnConic::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  ApplySymbology(context, output);
  dgn_draw_components(this, context, output);
}

bool DgnConic::Transform(const DgnMatrix* m) { return dgn_transform_components(this, m); }

}  // namespace dgn
