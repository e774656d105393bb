#include "elements/dgn_tag_sets.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstring>
#include <new>
#include <string>

#include "core/dgn_file.h"
#include "core/dgn_marked_text.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {

constexpr uint32_t kTagSetNameKey = 1, kTagSetSecondTextKey = 34;

// Bytes of a marked text with its terminator, reading no further than `limit`; 0 when the text does
// not end within it.
size_t MarkedBytesWithTerminator(const uint8_t* text, size_t limit) {
  const size_t length = MarkedByteLength(text, limit);
  const size_t terminator = IsMarkedWide(text) && MarkerSize(text, limit) == 2 ? 2 : 1;
  return length + terminator <= limit ? length + terminator : 0;
}

void AppendU16(DgnByteBuffer& out, uint16_t v) {
  uint8_t b[2];
  le::PutU16(b, v);
  out.Append(b, 2);
}

void AppendMarked(DgnByteBuffer& out, DgnString& text) {
  const uint8_t* marked = text.GetMarkedText();
  const uint8_t zeros[2] = {0, 0};
  if (!marked) return void(out.Append(zeros, 1));
  const size_t bytes = MarkedBytesWithTerminator(marked, SIZE_MAX);
  out.Append(marked, static_cast<int32_t>(bytes ? bytes : 1));
}

std::string Narrow(const DgnString& text) { return text.ToUtf8(100); }

}  // namespace

DgnElement* dgn_new_store_header(DgnFile* file, const uint8_t* record, uint32_t length) {
  if (length >= 48 && le::U32(record + 44) == kTagSetSignature) return new (std::nothrow) DgnTagSetDefinition(file);
  return new (std::nothrow) DgnStoreHeader(file);
}

// Components: two values, five more when the second is 0, then their bytes up to the linkages.

DgnStoreComponent::DgnStoreComponent(DgnFile* file) : DgnElement(file) {
  type_ = kTypeDgnStoreComponent;
  flags_ |= kFlagNonModel;
}

DgnElement* DgnStoreComponent::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnStoreComponent>(target);
  if (!copy) return nullptr;
  std::copy(std::begin(values_), std::end(values_), copy->values_);
  copy->body_.Assign(body_);
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnStoreComponent::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record) || !record.SeekTo(36) || !record.Has(8)) return false;
  values_[0] = record.U32(), values_[1] = record.U32();
  if (values_[1] == 0 && !record.Has(20)) return false;
  if (values_[1] == 0)
    for (int i = 2; i < 7; ++i) values_[i] = record.U32();
  return ReadBody(record, LinkageAreaStart(), body_) && record.IsOk();
}

// The linkages follow the bytes held, wherever they began in the record read.
void DgnStoreComponent::Prepare() {
  linkage_offset_ = (36 + FixedBytes() + static_cast<uint32_t>(body_.GetLength()) - 4 + 1) / 2;
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnElement::Prepare();
}

bool DgnStoreComponent::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = (36 + FixedBytes() + static_cast<uint32_t>(body_.GetLength()) - 4 + 1) / 2;
  WriteCommonHeader(out);
  for (uint32_t i = 0; i < FixedBytes() / 4; ++i) out.U32(values_[i]);
  out.Bytes(body_.GetData(), static_cast<uint32_t>(body_.GetLength()));
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnStoreComponent::Dump(const DgnLineWriter& write) {
  write("DgnStore Component (Smart Geometry)");
  DumpCommon(write);
  write(nullptr);
}

// Headers of other signatures.

DgnStoreHeader::DgnStoreHeader(DgnFile* file) : DgnElement(file) {
  type_ = kTypeDgnStoreHeader;
  flags_ |= kFlagNonModel;
}

DgnElement* DgnStoreHeader::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnStoreHeader>(target);
  if (!copy) return nullptr;
  std::copy(std::begin(values_), std::end(values_), copy->values_);
  copy->body_.Assign(body_);
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnStoreHeader::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record) || !record.SeekTo(36) || !record.Has(28)) return false;
  for (uint32_t& v : values_) v = record.U32();
  SetChildCount(static_cast<int32_t>(values_[0]));
  return ReadBody(record, LinkageAreaStart(), body_) && record.IsOk();
}

void DgnStoreHeader::Prepare() {
  linkage_offset_ = (static_cast<uint32_t>(body_.GetLength()) + 61) / 2;
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnElement::Prepare();
}

bool DgnStoreHeader::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = (static_cast<uint32_t>(body_.GetLength()) + 61) / 2;
  WriteCommonHeader(out);
  for (uint32_t v : values_) out.U32(v);
  out.Bytes(body_.GetData(), static_cast<uint32_t>(body_.GetLength()));
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnStoreHeader::Dump(const DgnLineWriter& write) {
  char signature[5] = {};
  le::PutU32(reinterpret_cast<uint8_t*>(signature), values_[2]);
  for (char& c : signature)
    if (c && (c < 0x20 || c > 0x7E)) c = '?';
  WriteLine(write, "DgnStore Header - signature: %s", signature);
  DumpCommon(write);
  write(nullptr);
}

// Tag set definitions.

DgnTagSetDefinition::DgnTagSetDefinition(DgnFile* file) : DgnElement(file) {
  type_ = kTypeDgnStoreHeader;
  flags_ |= kFlagNonModel | kFlagComplexHeader;
  level_ = 0;
  size_ = linkage_offset_ = 30;
}

DgnElement* DgnTagSetDefinition::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnTagSetDefinition>(target);
  if (!copy) return nullptr;
  copy->count_ = count_;
  std::copy(std::begin(values_), std::end(values_), copy->values_);
  for (const auto& d : definitions_) {
    auto* c = copy->AddDefinition(d->type, d->id, d->flags, d->name.GetMarkedText(), d->prompt.GetMarkedText(),
                                  d->value.GetData(), static_cast<uint32_t>(d->value.GetLength()));
    if (!c) continue;
    c->size = d->size, c->extra = d->extra;
    std::memcpy(c->binary_tail, d->binary_tail, 4);
  }
  copy->area_.Assign(area_);
  copy->area_current_ = area_current_;
  copy->name_.AssignString(name_);
  copy->second_text_.AssignString(second_text_);
  copy->set_number_ = set_number_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnTagSetDefinition::ReadDefinition(const uint8_t** cursor, const uint8_t* end) {
  const uint8_t* at = *cursor;
  const size_t name_bytes = MarkedBytesWithTerminator(at, static_cast<size_t>(end - at));
  if (!name_bytes || end - (at + name_bytes) < 2) return false;
  const uint8_t* name = at;
  at += name_bytes;
  const uint16_t id = le::U16(at);
  at += 2;
  const size_t prompt_bytes = MarkedBytesWithTerminator(at, static_cast<size_t>(end - at));
  if (!prompt_bytes || end - (at + prompt_bytes) < 7) return false;
  const uint8_t* prompt = at;
  at += prompt_bytes;
  const uint16_t type = le::U16(at), size = le::U16(at + 2), flags = le::U16(at + 4);
  const uint8_t extra = at[6];
  at += 7;
  const uint8_t* value = at;
  size_t value_bytes = 0, step = 0;
  switch (type) {
    case kTagText:
      value_bytes = strnlen(reinterpret_cast<const char*>(at), static_cast<size_t>(end - at));
      if (value_bytes == static_cast<size_t>(end - at)) return false;  // no terminator within the area
      step = value_bytes + 1;
      break;
    case kTagShort: value_bytes = step = 2; break;
    case kTagInt: value_bytes = step = 4; break;
    case kTagDouble: value_bytes = step = 8; break;
    case kTagBinary: value_bytes = size, step = size + 4u; break;
    default: break;
  }
  if (step > static_cast<size_t>(end - at)) return false;
  DgnTagDefinition* d = AddDefinition(type, id, flags, name, prompt, value, static_cast<uint32_t>(value_bytes));
  if (!d) return false;
  d->size = size, d->extra = extra;
  if (type == kTagBinary) std::memcpy(d->binary_tail, value + size, 4);
  *cursor = at + step;
  return true;
}

bool DgnTagSetDefinition::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record) || !record.SeekTo(36) || !record.Has(28)) return false;
  count_ = record.U32();
  for (uint32_t& v : values_) v = record.U32();
  const uint32_t end = std::min(LinkageAreaStart(), record.GetLength());
  const uint32_t length = std::min<uint32_t>(values_[5], end > 64 ? end - 64 : 0);
  definitions_.clear();
  area_.Clear();
  if (length && !area_.Append(record.Bytes(length), static_cast<int32_t>(length))) return false;
  const uint8_t* cursor = area_.GetData();
  const uint8_t* area_end = cursor + area_.GetLength();
  while (cursor && cursor < area_end && ReadDefinition(&cursor, area_end)) {
  }
  area_current_ = true;
  if (attributes_) {
    attributes_->GetString(kTagSetNameKey, &name_);
    attributes_->GetString(kTagSetSecondTextKey, &second_text_);
  }
  return record.IsOk();
}

namespace {

// The narrow zero-terminated text at *cursor as a string, moving the cursor past its zero; false
// when no zero lies before `end`.
bool TakeV7Text(const uint8_t** cursor, const uint8_t* end, DgnString* out) {
  const size_t bytes = strnlen(reinterpret_cast<const char*>(*cursor), static_cast<size_t>(end - *cursor));
  if (bytes == static_cast<size_t>(end - *cursor)) return false;
  out->AssignNarrow(*cursor, static_cast<int32_t>(bytes));
  *cursor += bytes + 1;
  return true;
}

}  // namespace

void DgnTagSetDefinition::ReadV7Linkages(const uint8_t* element, uint32_t length) {
  if (length < 36 || !(element[33] & 0x08) || !attributes_) return;
  const uint64_t start = 32 + 2 * uint64_t(le::U16(element + 30));
  const uint64_t words = le::U16(element + 2);
  if (start >= length || words * 2 + 4 > length) return;
  attributes_->Parse(element + start, static_cast<uint32_t>(length - start));
  set_number_ = attributes_->GetLastV7EntityId();
  uint64_t id = 0;
  if (file_ && *GetId(&id)) file_->RegisterElement(this);
}

bool DgnTagSetDefinition::ReadV7Definition(const uint8_t** cursor, const uint8_t* end) {
  DgnString name, prompt;
  const uint8_t* at = *cursor;
  if (!TakeV7Text(&at, end, &name) || name.IsEmpty() || end - at < 2) return false;
  const uint16_t id = le::U16(at);
  at += 2;
  if (!TakeV7Text(&at, end, &prompt) || end - at < 7) return false;
  const uint16_t type = le::U16(at);
  at += 7;
  uint8_t number[8];
  const uint8_t* value = number;
  uint32_t bytes = 0;
  if (type == kTagText) {
    bytes = static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(at), static_cast<size_t>(end - at))) + 1;
    if (bytes > static_cast<size_t>(end - at)) return false;
    value = at;
    at += bytes;
  } else {
    bytes = type == kTagShort ? 2 : type == kTagDouble ? 8 : 4;
    if (bytes > static_cast<size_t>(end - at)) return false;
    if (type == kTagShort) le::PutU16(number, dgn_v7_uint16(&at));
    else if (type == kTagDouble) le::PutU64(number, std::bit_cast<uint64_t>(dgn_v7_double(&at)));
    else le::PutU32(number, static_cast<uint32_t>(dgn_v7_int32(&at)));
  }
  DgnTagDefinition* d = AddDefinition(type, id, 0, name.GetMarkedText(), prompt.GetMarkedText(), value, bytes);
  if (!d) return false;
  d->size = static_cast<uint16_t>(bytes);
  *cursor = at;
  return true;
}

bool DgnTagSetDefinition::ReadV7(DgnRecordReader& record) {
  ReadV7Linkages(record.GetData(), record.GetLength());
  if (!DgnElement::ReadV7(record) || record.GetLength() < 28 + 20) return false;
  const uint8_t* fields = record.GetData() + 28;
  const uint8_t* end = record.GetData() + record.GetLength();
  values_[0] = 0, values_[1] = kTagSetSignature, values_[2] = le::U16(fields + 10);
  const uint32_t count = le::U16(fields + 16);
  const uint8_t* cursor = fields + 20;
  definitions_.clear();
  if (!TakeV7Text(&cursor, end, &name_) || !TakeV7Text(&cursor, end, &second_text_)) return false;
  while (definitions_.size() < count && ReadV7Definition(&cursor, end)) {
  }
  count_ = static_cast<uint32_t>(definitions_.size());
  area_current_ = false;
  Prepare();
  return true;
}

void DgnTagSetDefinition::BuildArea() {
  area_.Clear();
  const uint8_t zero = 0;
  for (const auto& d : definitions_) {
    AppendMarked(area_, d->name);
    AppendU16(area_, d->id);
    AppendMarked(area_, d->prompt);
    for (uint16_t v : {d->type, d->size, d->flags}) AppendU16(area_, v);
    area_.Append(&d->extra, 1);
    area_.Append(d->value.GetData(), d->value.GetLength());
    if (d->type == kTagText) area_.Append(&zero, 1);
    if (d->type == kTagBinary) area_.Append(d->binary_tail, 4);
  }
  area_current_ = true;
}

void DgnTagSetDefinition::StoreNames() {
  if (!attributes_) return;
  for (auto [key, text] : {std::pair{kTagSetNameKey, &name_}, {kTagSetSecondTextKey, &second_text_}}) {
    DgnString held;
    const bool has = attributes_->GetString(key, &held);
    if (!text->IsEmpty() && (!has || held.CompareString(*text) != 0)) attributes_->SetString(key, *text);
  }
}

// The area's check value and lengths, and the linkage offset after it.
void DgnTagSetDefinition::Prepare() {
  StoreNames();
  if (!area_current_) BuildArea();
  const uint32_t length = static_cast<uint32_t>(area_.GetLength());
  uint32_t check = 0;
  for (uint32_t at = 0; at < length; at += 4) {
    uint8_t word[4] = {};
    std::memcpy(word, area_.GetData() + at, std::min<uint32_t>(4, length - at));
    check ^= le::U32(word);
  }
  values_[3] = check;
  values_[5] = length;
  values_[4] = std::max(values_[4], length);
  linkage_offset_ = (length + 61) / 2;
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
}

bool DgnTagSetDefinition::WriteV8(DgnRecordWriter& out) {
  const double stamp = last_modified_;
  Prepare();
  last_modified_ = stamp;
  WriteCommonHeader(out);
  out.U32(count_);
  for (uint32_t v : values_) out.U32(v);
  out.Bytes(area_.GetData(), static_cast<uint32_t>(area_.GetLength()));
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

namespace {

std::string DefaultText(DgnTagDefinition& d) {
  char text[64];
  const uint8_t* v = d.value.GetData();
  const size_t n = static_cast<size_t>(d.value.GetLength());
  switch (d.type) {
    case kTagText: return std::string(reinterpret_cast<const char*>(v), std::min<size_t>(n, 200));
    case kTagShort: std::snprintf(text, sizeof text, "%hi", static_cast<short>(n >= 2 ? le::U16(v) : 0)); return text;
    case kTagInt: std::snprintf(text, sizeof text, "%i", static_cast<int>(n >= 4 ? le::U32(v) : 0)); return text;
    case kTagDouble: std::snprintf(text, sizeof text, "%g", n >= 8 ? le::F64(v) : 0.0); return text;
    case kTagBinary: return "Binary Tag Data";
    default: return "***Invalid Tag Type***";
  }
}

}  // namespace

void DgnTagSetDefinition::Dump(const DgnLineWriter& write) {
  WriteLine(write, "TagSet Definition: %s", Narrow(name_).c_str());
  DumpCommon(write);
  for (const auto& d : definitions_) {
    WriteLine(write, "id: %i, type: %i, Name: %s, Prompt: %s, Flags: 0x%04X, Unk: 0x%02X\n  Default: %s", d->id, d->type,
              Narrow(d->name).c_str(), Narrow(d->prompt).c_str(), d->flags, d->extra, DefaultText(*d).c_str());
  }
  write(nullptr);
}

DgnTagDefinition* DgnTagSetDefinition::NextDefinition(int32_t* cursor) {
  if (!cursor || *cursor < 0 || *cursor >= GetDefinitionCount()) return nullptr;
  return definitions_[static_cast<size_t>((*cursor)++)].get();
}

DgnTagDefinition* DgnTagSetDefinition::FindDefinition(int32_t id) {
  for (const auto& d : definitions_)
    if (d->id == static_cast<uint16_t>(id)) return d.get();
  return nullptr;
}

DgnTagDefinition* DgnTagSetDefinition::AddDefinition(uint16_t type, int32_t id, uint16_t flags, const uint8_t* name,
                                                     const uint8_t* prompt, const void* value, uint32_t size) {
  auto d = std::unique_ptr<DgnTagDefinition>(new (std::nothrow) DgnTagDefinition);
  if (!d) return nullptr;
  d->id = static_cast<uint16_t>(id == -1 ? GetDefinitionCount() + 1 : id);
  d->type = type, d->flags = flags;
  if (name) d->name.Assign(name);
  if (prompt) d->prompt.Assign(prompt);
  uint32_t bytes = 0;
  switch (type) {
    case kTagText: case kTagBinary: bytes = size; break;
    case kTagShort: bytes = 2; break;
    case kTagInt: bytes = 4; break;
    case kTagDouble: bytes = 8; break;
    default: break;
  }
  if (bytes && value && !d->value.Append(value, static_cast<int32_t>(bytes))) return nullptr;
  d->size = static_cast<uint16_t>(type == kTagText || type == kTagBinary ? bytes : 0);
  definitions_.push_back(std::move(d));
  area_current_ = false;
  return definitions_.back().get();
}

bool DgnTagSetDefinition::RemoveDefinition(const DgnTagDefinition* definition) {
  const auto at = std::find_if(definitions_.begin(), definitions_.end(),
                               [&](const auto& d) { return d.get() == definition; });
  if (at == definitions_.end()) return false;
  definitions_.erase(at);
  area_current_ = false;
  return true;
}

}  // namespace dgn
