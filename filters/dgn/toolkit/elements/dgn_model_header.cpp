/*
 * Keeps a model header as raw body bytes and reads single fields out of them on demand, by their
 * offset in the record. ReadV8 takes whatever lies between the common header and the linkages, so
 * the body can be longer than its 464 fixed bytes, and Prepare derives the linkage offset from the
 * length actually held. WriteV8 and Clone both rely on that recomputed offset. Dump adds the names
 * and unit labels, which live in string linkages and not in the body.
 */
#include "elements/dgn_model_header.h"

#include <new>
#include <string>

#include "core/dgn_file.h"
#include "core/dgn_marked_text.h"
#include "elements/dgn_attribute_kinds.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

// The body starts at full size and zeroed, so the field accessors have bytes to read before any
// record is loaded.
DgnModelHeader::DgnModelHeader(DgnFile* file) : DgnElement(file), body_(kBodyBytes, 0) {
  type_ = 66;
  level_ = 32;
  list_ = kListModelHeader;
}

double DgnModelHeader::Double(uint32_t offset) const { return le::F64(body_.data() + offset - kCommonHeaderBytes); }

uint32_t DgnModelHeader::U32(uint32_t offset) const { return le::U32(body_.data() + offset - kCommonHeaderBytes); }

uint16_t DgnModelHeader::GetModelType() const { return le::U16(body_.data() + 38 - kCommonHeaderBytes); }

bool DgnModelHeader::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  // The linkages may not begin inside the fields; bytes between the fields and the linkages stay.
  if (LinkageAreaStart() < kCommonHeaderBytes + kBodyBytes) return false;
  // The check above keeps this unsigned subtraction from wrapping.
  const uint32_t count = LinkageAreaStart() - kCommonHeaderBytes;
  const uint8_t* bytes = record.Bytes(count);
  if (!bytes) return false;
  body_.assign(bytes, bytes + count);
  return true;
}

// Leaves body_ alone: a fresh element read this way reports zero for its body fields.
bool DgnModelHeader::ReadV7(DgnRecordReader& record) { return DgnElement::ReadV7(record); }

void DgnModelHeader::Prepare() {
  // The linkage offset counts 16-bit words from byte 4 of the record, hence the 4 taken off and
  // the halving. Two extra body bytes move it by one.
  linkage_offset_ = static_cast<uint32_t>(kCommonHeaderBytes + body_.size() - 4) / 2;
  DgnElement::Prepare();
}

bool DgnModelHeader::WriteV8(DgnRecordWriter& out) {
  // Must come before the common header is written, which would otherwise go out with an old
  // linkage offset.
  Prepare();
  WriteCommonHeader(out);
  out.Bytes(body_.data(), static_cast<uint32_t>(body_.size()));
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

DgnElement* DgnModelHeader::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnModelHeader>(target);
  if (!copy) return nullptr;
  // Copied before Prepare, which takes the linkage offset from the body's size.
  copy->body_ = body_;
  CopyInto(copy, target, flags);
  copy->Prepare();
  return copy;
}

namespace {

// The text of the string linkage with `key`, cut to `limit` bytes, as UTF-8.
std::string LinkageText(const DgnAttributeList* list, uint32_t key, size_t limit) {
  // A missing list and a missing key both end in an empty string, so Dump can print the result
  // unchecked.
  DgnStringAttribute* string = list ? list->FindString(key) : nullptr;
  if (!string) return {};
  return string->GetText().ToUtf8(limit);
}

}  // namespace

void DgnModelHeader::Dump(const DgnLineWriter& write) {
  // The two unit codes share one word: bits 0-2 are mbase, bits 3-5 msys. A word of 0x0A prints
  // mbase 2, msys 1.
  const auto mbase = [this](uint32_t offset) { return static_cast<int>(U32(offset) & 7); };
  const auto msys = [this](uint32_t offset) { return static_cast<int>((U32(offset) >> 3) & 7); };
  WriteLine(write, "MicroStation Application Data - type %i Model %i Header", static_cast<int>(level_), model_index_);
  WriteLine(write, "  Name: %s", LinkageText(attributes_, 1, 256).c_str());
  WriteLine(write, "  Description: %s", LinkageText(attributes_, 2, 256).c_str());
  WriteLine(write, "  UOR Scale - %g", GetUorScale());
  WriteLine(write, "  Storage units - mbase: %i, msys:%i, num: %g, div: %g", mbase(68), msys(68), GetStorageNumerator(),
            GetStorageDivisor());
  WriteLine(write, "  Master units: %s - mbase: %i, msys:%i, num: %g, div: %g", LinkageText(attributes_, 19, 4).c_str(),
            mbase(76), msys(76), GetMasterNumerator(), GetMasterDivisor());
  WriteLine(write, "  Sub units: %s - mbase: %i, msys:%i, num: %g, div: %g", LinkageText(attributes_, 20, 4).c_str(),
            mbase(80), msys(80), GetSubNumerator(), GetSubDivisor());
  WriteLine(write, "  mtype: %i, flags1: 0x%.8X, flags2: 0x%.8X, bkcolor: 0x%.8X", GetModelType(), U32(60), Flags2(),
            U32(452));
  const DgnPoint3 origin = GetOrigin();
  WriteLine(write, "  Model origin (unscaled): %g,%g,%g", origin.x, origin.y, origin.z);
  write(nullptr);
}

}  // namespace dgn
