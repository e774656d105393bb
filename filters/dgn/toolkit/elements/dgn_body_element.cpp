#include "elements/dgn_body_element.h"

#include <algorithm>
#include <bit>

#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

DgnBodyElement::DgnBodyElement(DgnFile* file, uint16_t type, uint32_t fields)
    : DgnElement(file), body_(fields, 0), fields_(fields) {
  type_ = type;
  list_ = kListNonModel;
  flags_ = kFlagNonModel;
  SetSizesFromBody();
}

bool DgnBodyElement::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  const uint32_t end = LinkageAreaStart();
  const uint32_t count = end > kCommonHeaderBytes ? end - kCommonHeaderBytes : 0;
  const uint8_t* bytes = record.Bytes(count);
  if (!bytes) return false;
  body_.assign(bytes, bytes + count);
  if (pad_body_ && body_.size() < fields_) body_.resize(fields_, 0);
  if (keep_linkage_bytes_) {
    const uint32_t remaining = record.GetRemaining();
    const uint8_t* linkages = record.Bytes(remaining);
    if (linkages) linkage_bytes_.assign(linkages, linkages + remaining);
  }
  AfterRead();
  return true;
}

bool DgnBodyElement::WriteV8(DgnRecordWriter& out) {
  SetSizesFromBody();
  WriteCommonHeader(out);
  out.Bytes(body_.data(), static_cast<uint32_t>(body_.size()));
  if (keep_linkage_bytes_ && !linkage_bytes_.empty()) {
    out.Bytes(linkage_bytes_.data(), static_cast<uint32_t>(linkage_bytes_.size()));
  } else if (!WriteLinkages(out)) {
    return false;
  }
  PatchSize(out);
  return out.IsOk();
}

void DgnBodyElement::SetSizesFromBody() {
  linkage_offset_ = static_cast<uint32_t>((kCommonHeaderBytes + body_.size() - 4 + 1) / 2);
  if (size_ < linkage_offset_) size_ = linkage_offset_;
}

void DgnBodyElement::Prepare() {
  SetSizesFromBody();
  DgnElement::Prepare();
}

const uint8_t* DgnBodyElement::BytesAt(uint32_t offset, uint32_t count) const {
  if (offset < kCommonHeaderBytes || uint64_t{offset} - kCommonHeaderBytes + count > body_.size()) return nullptr;
  return body_.data() + (offset - kCommonHeaderBytes);
}

uint16_t DgnBodyElement::U16At(uint32_t offset) const {
  const uint8_t* p = BytesAt(offset, 2);
  return p ? le::U16(p) : 0;
}

uint32_t DgnBodyElement::U32At(uint32_t offset) const {
  const uint8_t* p = BytesAt(offset, 4);
  return p ? le::U32(p) : 0;
}

uint64_t DgnBodyElement::U64At(uint32_t offset) const {
  const uint8_t* p = BytesAt(offset, 8);
  return p ? le::U64(p) : 0;
}

double DgnBodyElement::F64At(uint32_t offset) const { return std::bit_cast<double>(U64At(offset)); }

void DgnBodyElement::SetU16At(uint32_t offset, uint16_t value) {
  if (auto* p = const_cast<uint8_t*>(BytesAt(offset, 2))) le::PutU16(p, value);
}

void DgnBodyElement::SetU32At(uint32_t offset, uint32_t value) {
  if (auto* p = const_cast<uint8_t*>(BytesAt(offset, 4))) le::PutU32(p, value);
}

void DgnBodyElement::SetF64At(uint32_t offset, double value) {
  if (auto* p = const_cast<uint8_t*>(BytesAt(offset, 8))) le::PutU64(p, std::bit_cast<uint64_t>(value));
}

void DgnBodyElement::CopyBodyInto(DgnBodyElement* copy, DgnFile* target, uint32_t flags) {
  copy->body_ = body_;
  copy->linkage_bytes_ = linkage_bytes_;
  CopyInto(copy, target, flags);
}

}  // namespace dgn
