/*
 * Reads, copies, sizes and writes elements whose body is carried as uninterpreted bytes. A read
 * lets the base class take the header, then takes any typed fields, then keeps the rest in data_,
 * up to the linkages for V8 or up to the record's end for V7. Writing goes the other way through
 * WriteRecord, which the classes share and which patches the linkage offset and size from what was
 * really written. Copies are made by the concrete class and filled by CloneInto, and Prepare works
 * out sizes in 16-bit words.
 */
#include "elements/dgn_application_elements.h"

#include <algorithm>
#include <new>

#include "core/dgn_file.h"
#include "elements/dgn_attributes.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace {

// The 16-bit word at byte 2 counts the words after the first four bytes: 18 gives 18 * 2 + 4 = 40
// bytes. The result is capped at the record's length, so a count that is too large cannot carry
// the body read past the end.
uint32_t V7RecordEnd(const DgnRecordReader& record) {
  const uint64_t end = uint64_t(lumen::little_endian::U16(record.GetData() + 2)) * 2 + 4;
  return static_cast<uint32_t>(std::min<uint64_t>(end, record.GetLength()));
}

}  // namespace

const char* dgn_application_kind_name(uint32_t level) {
  switch (level) {
    case 10: return "Start Application";
    case 20: return "Application Information";
    case 21: return "Start MDL";
    case 24: return "Attribute Data";
    case 25: return "Extended TCB";
    case 26: return "Element Map";
    case 28: return "BREP Data";
    case 29: return "Project Bank";
    case 32: return "Model Header";
    case 33: return "Update Sequence";
    default: return "?";
  }
}

bool DgnApplicationDataElement::WriteRecord(DgnRecordWriter& out,
                                            const std::function<void(DgnRecordWriter&)>& fields) {
  // An element read from a V7 file writes the bytes it kept of its record.
  WriteCommonHeader(out);
  // The typed fields go between the common header and the body, the order in which ReadV8 takes
  // them.
  fields(out);
  out.Bytes(data_.GetData(), static_cast<uint32_t>(data_.GetLength()));
  // The linkages begin where the body ends; a linkage that grew on the way (an old string linkage
  // written in its new form) enlarges the record instead of overrunning it.
  out.PatchU32(12, (out.GetOffset() - 4) / 2);
  // The offset just patched counts words after the first four bytes: a body ending at byte 136
  // gives (136 - 4) / 2 = 66. PatchSize has to wait until the linkages are out, because the size
  // covers them too.
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

DgnElement* DgnApplicationDataElement::CloneInto(DgnApplicationDataElement* copy, DgnFile* target,
                                                 uint32_t flags) {
  // Accepts a null copy, so callers can pass the result of NewCopy without testing it.
  if (!copy) return nullptr;
  copy->data_.Assign(data_);
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnApplicationDataElement::ReadV8(DgnRecordReader& record) {
  // The base read must come first: it consumes the header, and LinkageAreaStart is evaluated only
  // after it has succeeded.
  return DgnElement::ReadV8(record) && ReadBody(record, LinkageAreaStart(), data_);
}

bool DgnApplicationDataElement::ReadV7(DgnRecordReader& record) {
  return DgnElement::ReadV7(record) && ReadBody(record, V7RecordEnd(record), data_);
}

bool DgnApplicationDataElement::WriteV8(DgnRecordWriter& out) {
  return WriteRecord(out, [](DgnRecordWriter&) {});
}

DgnType56Element::DgnType56Element(DgnFile* file) : DgnApplicationDataElement(file) { type_ = 56; }

DgnElement* DgnType56Element::Clone(DgnFile* target, uint32_t flags) {
  return CloneInto(NewCopy<DgnType56Element>(target), target, flags);
}

void DgnType56Element::Dump(const DgnLineWriter& write) {
  write("Intergraph Type 56 Application Data");
  DumpCommon(write);
  write(nullptr);
}

DgnType57Element::DgnType57Element(DgnFile* file) : DgnApplicationDataElement(file) {
  type_ = 57;
  level_ = 5;
}

// Three values and the kind come before the body; kind 2 adds six more bytes, a 32-bit and a
// 16-bit value. WriteV8 must keep the same layout.
bool DgnType57Element::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  for (uint32_t& value : values_) value = record.U32();
  kind_ = static_cast<int16_t>(record.U16());
  if (kind_ == 2) {
    kind2_value_ = record.U32();
    kind2_word_ = record.U16();
  }
  return record.IsOk() && ReadBody(record, LinkageAreaStart(), data_);
}

bool DgnType57Element::ReadV7(DgnRecordReader& record) {
  if (!DgnElement::ReadV7(record) || !record.SeekTo(40)) return false;
  kind_ = static_cast<int16_t>(record.U16());
  // The kind sits at bytes 40 and 41, so the body starts at 42; for kind 2 the six bytes in
  // between are passed over and it starts at 48.
  return record.SeekTo(kind_ == 2 ? 48 : 42) && ReadBody(record, V7RecordEnd(record), data_);
}

void DgnType57Element::Prepare() {
  DgnElement::Prepare();
  static const uint32_t kV8Words[] = {67, 113, 31};
  static const uint32_t kV7Words[] = {59, 105, 23};
  // Sizes are fixed for kinds 1 to 3 and looked up by kind - 1; any other kind keeps what the base
  // Prepare left. An element without a file is sized as V8.
  if (kind_ < 1 || kind_ > 3) return;
  if (!file_ || file_->IsV8()) {
    size_ = linkage_offset_ = kV8Words[kind_ - 1];
  } else {
    size_ = kV7Words[kind_ - 1];
  }
}

bool DgnType57Element::WriteV8(DgnRecordWriter& out) {
  // Kinds other than 1 to 3 are written as read, so that nothing is lost on a save.
  return WriteRecord(out, [this](DgnRecordWriter& fields) {
    for (uint32_t value : values_) fields.U32(value);
    fields.U16(static_cast<uint16_t>(kind_));
    if (kind_ == 2) {
      fields.U32(kind2_value_);
      fields.U16(kind2_word_);
    }
  });
}

DgnElement* DgnType57Element::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnType57Element>(target);
  if (!copy) return nullptr;
  // The fields of this class are copied here because CloneInto knows only the body and the common
  // part.
  std::copy(std::begin(values_), std::end(values_), copy->values_);
  copy->kind_ = kind_;
  copy->kind2_value_ = kind2_value_;
  copy->kind2_word_ = kind2_word_;
  return CloneInto(copy, target, flags);
}

void DgnType57Element::Dump(const DgnLineWriter& write) {
  write("Intergraph Type 57 Application Data");
  DumpCommon(write);
  write(nullptr);
}

DgnApplicationElement::DgnApplicationElement(DgnFile* file) : DgnApplicationDataElement(file) {
  type_ = 66;
  list_ = kListControl;
}

void DgnApplicationElement::Prepare() {
  DgnElement::Prepare();
  // 32 bytes ahead of the body plus 1 to round up to whole words: a body of 100 bytes gives 133 /
  // 2 = 66, one of 101 gives 67. Seven bytes of linkages then add (7 + 1) / 2 = 4 words to the
  // size.
  linkage_offset_ = static_cast<uint32_t>(data_.GetLength() + 33) / 2;
  const uint32_t linkage_bytes = attributes_ ? attributes_->GetSize() : 0;
  size_ = linkage_offset_ + (linkage_bytes + 1) / 2;
}

DgnElement* DgnApplicationElement::Clone(DgnFile* target, uint32_t flags) {
  DgnElement* copy = CloneInto(NewCopy<DgnApplicationElement>(target), target, flags);
  // Sizes are worked out again once the body and linkages are in the copy, since both enter into
  // them.
  if (copy) copy->Prepare();
  return copy;
}

void DgnApplicationElement::Dump(const DgnLineWriter& write) {
  WriteLine(write, "MicroStation Application Data - level %i %s", static_cast<int>(level_),
            dgn_application_kind_name(level_));
  DumpCommon(write);
  write(nullptr);
}

}  // namespace dgn
