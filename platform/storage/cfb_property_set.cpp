// The summary property-set writer of the compound-file library: SummaryInformation and
// DocumentSummaryInformation with the types their identifiers call for.
#include <cstring>
#include <new>

#include "storage/cfb_internal.h"
#include "storage/cfb_property_set.h"
#include "storage/property_set_format.h"

using namespace lumen::cfb;

namespace {

// How the caller handed a value over, kept in the record apart from the property type that its id
// calls for. The values start at 1, so the kind 0 of a fresh record matches none of them.
enum ValueKind : int32_t { kI16 = 1, kI32, kBool, kString, kTime, kClipboard };

constexpr uint32_t kTypeI2 = 2, kTypeI4 = 3, kTypeBool = 11, kTypeLpstr = 30, kTypeFiletime = 64, kTypeCf = 71;

// The type follows from the set and the id alone, never from the value that was added. Id 14, for
// one, is a 32-bit integer in the summary set but a string in the other. 0 means that the id has
// no type here, and WritePropertySet then drops the property.
uint32_t TypeFor(int32_t set_kind, uint32_t id) {
  if (set_kind == CFB_PROPSET_SUMMARY) {
    if ((id >= 2 && id <= 9) || id == 18) return kTypeLpstr;
    if (id >= 10 && id <= 13) return kTypeFiletime;
    if ((id >= 14 && id <= 16) || id == 19) return kTypeI4;
    if (id == 17) return kTypeCf;
  } else {
    if (id == 2 || id == 3 || id == 14 || id == 15) return kTypeLpstr;
    if (id >= 4 && id <= 10) return kTypeI4;
    if (id == 11 || id == 16) return kTypeBool;
  }
  return 0;
}

// Copies the value into the next free slot. The id is not checked here: an unknown one is dropped,
// and a value of the wrong kind refused, only when the set is written.
int32_t Add(CfbPropertySet* set, uint32_t id, int32_t kind, const void* bytes, size_t count) {
  if (!set) return CFB_ERR_ARGUMENT;
  if (set->count >= CFB_PROPSET_MAX_PROPERTIES) return CFB_ERR_ARGUMENT;
  try {
    CfbPropertyRecord& r = set->records[set->count];
    r.id = id;
    r.present = 1;
    r.kind = kind;
    const auto* b = static_cast<const uint8_t*>(bytes);
    r.value.assign(b, b + count);
  } catch (const std::bad_alloc&) {
    return CFB_ERR_MEMORY;
  }
  // Counted only once the value is copied: when memory runs out, the half-filled slot stays
  // outside the count and the next add overwrites it.
  ++set->count;
  return CFB_OK;
}

// The value of a record in the form of its type; false when the caller's value is of another kind.
bool EncodeValue(const CfbPropertyRecord& r, uint32_t type, std::vector<uint8_t>* out) {
  out->clear();
  switch (type) {
    case kTypeLpstr: {
      if (r.kind != kString) return false;
      // The record holds the characters without their terminator.
      out->resize(4);
      // The length counts the terminator: "abc" gives 4, then the three characters and a zero. An
      // empty string gives 1 and a lone zero.
      PutU32(out->data(), static_cast<uint32_t>(r.value.size() + 1));
      out->insert(out->end(), r.value.begin(), r.value.end());
      out->push_back(0);
      return true;
    }
    case kTypeFiletime: {
      if (r.kind != kTime) return false;
      out->resize(8);
      // The cast restores the sign, so a time before 1970, such as -1 stored as 0xFFFFFFFF,
      // reaches the conversion as -1 again.
      PutU64(out->data(), UnixToFileTime(static_cast<int32_t>(lumen::little_endian::U32(r.value.data()))));
      return true;
    }
    case kTypeI4: {
      if (r.kind != kI32 && r.kind != kI16) return false;
      // A 16-bit value is widened with its sign: -2, stored as 0xFFFE, goes out as 0xFFFFFFFE.
      int32_t v = r.kind == kI32 ? static_cast<int32_t>(lumen::little_endian::U32(r.value.data()))
                                 : static_cast<int16_t>(lumen::little_endian::U16(r.value.data()));
      out->resize(4);
      PutU32(out->data(), static_cast<uint32_t>(v));
      return true;
    }
    case kTypeI2:
    case kTypeBool: {
      if (r.kind != kBool && r.kind != kI16) return false;
      out->resize(2);
      PutU16(out->data(), lumen::little_endian::U16(r.value.data()));
      return true;
    }
    case kTypeCf: {
      if (r.kind != kClipboard) return false;
      out->resize(4);
      // The count covers just the caller's bytes, not these four. No clipboard format tag is
      // added, so it has to be part of those bytes.
      PutU32(out->data(), static_cast<uint32_t>(r.value.size()));
      out->insert(out->end(), r.value.begin(), r.value.end());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

namespace lumen::cfb {

// Compacts the set in place, then encodes all of it before the first write, so that a value of the
// wrong kind or a lack of memory leaves the stream's content as it was. A write that fails later
// can leave the stream partly rewritten. The set stays with its owner.
int32_t WritePropertySet(CfbPropertySet* set, CfbStream* stream) {
  if (!set || !stream) return CFB_ERR_ARGUMENT;
  if (int32_t rc = cfb_seek(stream, 0, CFB_SEEK_SET); rc != CFB_OK) return rc;
  // Properties without a value or without a type of this kind are dropped.
  int32_t kept = 0;
  for (int32_t i = 0; i < set->count; ++i) {
    CfbPropertyRecord& r = set->records[i];
    if (r.present && TypeFor(set->kind, r.id) != 0) {
      // Kept records close up in their old order: of the summary ids 2, 99 and 4, the last moves
      // into slot 1 and the count becomes 2. The test avoids moving a record onto itself, which
      // could lose its value.
      if (kept != i) set->records[kept] = std::move(r);
      ++kept;
    }
  }
  for (int32_t i = kept; i < set->count; ++i) set->records[i] = CfbPropertyRecord{};
  set->count = kept;

  std::vector<lumen::propset::RawProperty> properties;
  try {
    for (int32_t i = 0; i < set->count; ++i) {
      lumen::propset::RawProperty p;
      p.id = set->records[i].id;
      p.type = TypeFor(set->kind, p.id);
      // Unlike an unknown id, a known id with a value of the wrong kind fails the whole write.
      if (!EncodeValue(set->records[i], p.type, &p.value)) return CFB_ERR_PROPERTY_TYPE;
      properties.push_back(std::move(p));
    }
  } catch (const std::bad_alloc&) {
    return CFB_ERR_MEMORY;
  }
  std::vector<uint8_t> section;
  try {
    section = lumen::propset::EncodeSection(properties);
  } catch (const std::bad_alloc&) {
    return CFB_ERR_MEMORY;
  }

  const bool summary = set->kind == CFB_PROPSET_SUMMARY;
  // 28 bytes of fixed fields and one 20-byte entry (a 16-byte GUID and a 4-byte offset) make 48.
  // The document summary has a second entry, hence 68.
  const uint32_t section_offset = summary ? 48 : 68;
  uint8_t header[68];
  PutU16(header, 0xFFFE);
  PutU16(header + 2, 0);
  PutU32(header + 4, 0x00000204);
  std::memset(header + 8, 0, 16);
  PutU32(header + 24, 1);
  PutGuid(header + 28, summary ? lumen::propset::kFmtidSummaryInformation
                                : lumen::propset::kFmtidDocSummaryInformation);
  PutU32(header + 44, section_offset);
  if (!summary) {
    // The user-defined section is named in the header but not counted, and not written.
    PutGuid(header + 48, lumen::propset::kFmtidUserDefinedProperties);
    // With a section of 200 bytes this is 68 + 200 = 268, which is also the size that the stream
    // is given at the end.
    PutU32(header + 64, section_offset + static_cast<uint32_t>(section.size()));
  }
  // Header fields go out one by one as 16- and 32-bit values, the section in one write.
  if (int32_t rc = cfb_write_u16(stream, 0xFFFE); rc != CFB_OK) return rc;
  if (int32_t rc = cfb_write_u16(stream, 0); rc != CFB_OK) return rc;
  // Starts at 4 because the two 16-bit writes covered the first four bytes. Both header sizes are
  // multiples of 4, so the loop ends exactly at the section: 11 writes for 48 bytes, 16 for 68.
  for (uint32_t i = 4; i < section_offset; i += 4)
    if (int32_t rc = cfb_write_u32(stream, lumen::little_endian::U32(header + i)); rc != CFB_OK) return rc;
  uint32_t length = static_cast<uint32_t>(section.size());
  if (int32_t rc = cfb_write(stream, section.data(), &length); rc != CFB_OK) return rc;
  // Whatever an earlier, longer set left behind goes.
  return SetShareSize(stream->file, stream->share, section_offset + section.size());
}

// Takes the owner's pointer by reference and clears it, so a second call on the same variable does
// nothing.
void FreePropertySet(CfbPropertySet*& set) {
  delete set;
  set = nullptr;
}

}  // namespace lumen::cfb

// With an unknown kind or no memory, *set is null rather than left as it was. The caller owns the
// new set until it is attached to a file.
int32_t cfb_property_set_new(int32_t kind, CfbPropertySet** set) {
  if (!set) return CFB_ERR_ARGUMENT;
  *set = nullptr;
  if (kind != CFB_PROPSET_SUMMARY && kind != CFB_PROPSET_DOCUMENT_SUMMARY) return CFB_ERR_ARGUMENT;
  auto* s = new (std::nothrow) CfbPropertySet;
  if (!s) return CFB_ERR_MEMORY;
  s->kind = kind;
  *set = s;
  return CFB_OK;
}

int32_t cfb_property_set_free(CfbPropertySet** set) {
  if (!set) return CFB_ERR_ARGUMENT;
  FreePropertySet(*set);
  return CFB_OK;
}

int32_t cfb_property_set_add_i16(CfbPropertySet* set, uint32_t id, int16_t value) {
  uint8_t b[2];
  PutU16(b, static_cast<uint16_t>(value));
  return Add(set, id, kI16, b, 2);
}

int32_t cfb_property_set_add_i32(CfbPropertySet* set, uint32_t id, int32_t value) {
  uint8_t b[4];
  PutU32(b, static_cast<uint32_t>(value));
  return Add(set, id, kI32, b, 4);
}

int32_t cfb_property_set_add_bool(CfbPropertySet* set, uint32_t id, bool value) {
  uint8_t b[2];
  // True has all 16 bits set, the form OLE gives its booleans.
  PutU16(b, value ? 0xFFFF : 0);
  return Add(set, id, kBool, b, 2);
}

int32_t cfb_property_set_add_string(CfbPropertySet* set, uint32_t id, const char* value) {
  if (!value) return CFB_ERR_ARGUMENT;
  return Add(set, id, kString, value, std::strlen(value));
}

int32_t cfb_property_set_add_time(CfbPropertySet* set, uint32_t id, int32_t seconds_since_1970) {
  uint8_t b[4];
  PutU32(b, static_cast<uint32_t>(seconds_since_1970));
  return Add(set, id, kTime, b, 4);
}

int32_t cfb_property_set_add_clipboard(CfbPropertySet* set, uint32_t id, const void* bytes, uint32_t count) {
  // Null is accepted with a count of 0 and makes an empty value.
  if (!bytes && count) return CFB_ERR_ARGUMENT;
  return Add(set, id, kClipboard, bytes, count);
}

int32_t cfb_write_property_set(CfbPropertySet* set, CfbStream* stream) {
  if (!set || !stream) return CFB_ERR_ARGUMENT;
  return WritePropertySet(set, stream);
}

// Writes nothing: it only records the set and the stream to go with it. On success the file takes
// over the set, and the caller must no longer free it; on an argument error it stays with the
// caller.
int32_t cfb_attach_property_set(CfbFile* file, CfbPropertySet* set, CfbStream* stream) {
  if (!file || !set || !stream || stream->file != file) return CFB_ERR_ARGUMENT;
  int k = set->kind == CFB_PROPSET_SUMMARY ? 0 : 1;
  // A set of the same kind attached earlier is freed, as there is one slot for each kind.
  // Attaching the same set again must not free it and only changes its stream.
  if (file->property_sets[k] != set) FreePropertySet(file->property_sets[k]);
  file->property_sets[k] = set;
  file->property_streams[k] = stream;
  return CFB_OK;
}
