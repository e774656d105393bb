#include "archive.h"

#include <cstring>

#include "kernel/code_pages.h"
#include "kernel/unicode.h"

namespace lumen::solidworks {

namespace {

constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kBigTag = 0x7FFF;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000;
constexpr size_t kMaxClassName = 63;

const char* KindName(ArchiveErrorKind kind) {
  switch (kind) {
    case ArchiveErrorKind::kEndOfFile: return "end of file";
    case ArchiveErrorKind::kBadIndex: return "bad index";
    case ArchiveErrorKind::kBadClass: return "bad class";
    case ArchiveErrorKind::kBadSchema: return "bad schema";
    case ArchiveErrorKind::kGeneric: break;
  }
  return "archive error";
}

}  // namespace

ArchiveError::ArchiveError(ArchiveErrorKind kind, uint64_t offset, const std::string& what)
    : std::runtime_error(std::string(KindName(kind)) + " at byte " + std::to_string(offset) +
                         (what.empty() ? "" : ": " + what)),
      kind_(kind),
      offset_(offset) {}

bool ArchiveClass::IsKindOf(const ArchiveClass* other) const {
  for (const ArchiveClass* c = this; c; c = c->base)
    if (c == other) return true;
  return false;
}

ArchiveReader::ArchiveReader(std::span<const uint8_t> bytes) : bytes_(bytes) {
  table_.emplace_back();  // index 0: the null object
}

ArchiveReader::~ArchiveReader() = default;

void ArchiveReader::Fail(ArchiveErrorKind kind, const std::string& what) const { throw ArchiveError(kind, pos_, what); }

const uint8_t* ArchiveReader::Take(uint64_t count) {
  if (count > Remaining()) Fail(ArchiveErrorKind::kEndOfFile, std::to_string(count) + " bytes wanted, " +
                                                                  std::to_string(Remaining()) + " left");
  const uint8_t* p = bytes_.data() + pos_;
  pos_ += count;
  return p;
}

uint8_t ArchiveReader::ReadByte() { return *Take(1); }

uint16_t ArchiveReader::ReadWord() {
  const uint8_t* p = Take(2);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ArchiveReader::ReadDword() {
  const uint8_t* p = Take(4);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

float ArchiveReader::ReadFloat() {
  const uint32_t bits = ReadDword();
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

double ArchiveReader::ReadDouble() {
  const uint8_t* p = Take(8);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

uint32_t ArchiveReader::ReadCount() {
  const uint16_t w = ReadWord();
  return w == 0xFFFF ? ReadDword() : w;
}

std::span<const uint8_t> ArchiveReader::ReadBytes(uint64_t count) {
  const uint8_t* p = Take(count);
  return {p, static_cast<size_t>(count)};
}

void ArchiveReader::RequireElements(uint64_t count, uint64_t size) {
  if (size != 0 && count > Remaining() / size)
    Fail(ArchiveErrorKind::kEndOfFile, std::to_string(count) + " elements of " + std::to_string(size) +
                                           " bytes, " + std::to_string(Remaining()) + " bytes left");
}

std::string ArchiveReader::ReadString(uint32_t* storedLength) {
  auto length = [this]() -> uint32_t {
    const uint8_t b = ReadByte();
    if (b < 0xFF) return b;
    const uint16_t w = ReadWord();
    if (w == 0xFFFF) return ReadDword();
    return w;
  };
  // The UTF-16 mark stands where the WORD length would.
  uint32_t n;
  bool wide = false;
  const uint8_t b = ReadByte();
  if (b < 0xFF) {
    n = b;
  } else {
    const uint16_t w = ReadWord();
    if (w == 0xFFFE) {
      wide = true;
      n = length();
    } else {
      n = w == 0xFFFF ? ReadDword() : w;
    }
  }
  if (storedLength) *storedLength = n;
  if (wide) {
    RequireElements(n, 2);
    const uint8_t* p = Take(uint64_t{n} * 2);
    std::u16string text(n, u'\0');
    for (uint32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
    return Utf16ToUtf8(text);
  }
  const uint8_t* p = Take(n);
  return MultiByteToUtf8(1252, std::string_view(reinterpret_cast<const char*>(p), n));
}

uint32_t ArchiveReader::AddEntry(Entry entry) {
  if (table_.size() > kMaxTableIndex) Fail(ArchiveErrorKind::kBadIndex, "object table full");
  table_.push_back(std::move(entry));
  return static_cast<uint32_t>(table_.size() - 1);
}

const ArchiveClass* ArchiveReader::ReadNewClass(uint16_t* schema) {
  *schema = ReadWord();
  const uint16_t length = ReadWord();
  if (length > kMaxClassName) Fail(ArchiveErrorKind::kBadClass, "class name of " + std::to_string(length) + " characters");
  const auto name = ReadBytes(length);
  const std::string text(reinterpret_cast<const char*>(name.data()), name.size());
  const ArchiveClass* cls = FindArchiveClass(text);
  if (!cls) Fail(ArchiveErrorKind::kBadClass, "unknown class \"" + text + "\"");
  if (cls->requiredSchema >= 0 && *schema != cls->requiredSchema)
    Fail(ArchiveErrorKind::kBadSchema, text + " schema " + std::to_string(*schema));
  Entry entry;
  entry.cls = cls;
  AddEntry(std::move(entry));
  return cls;
}

ArchiveObject* ArchiveReader::ReadObject(const ArchiveClass* required) {
  uint32_t tag = ReadWord();
  bool classTag;
  uint32_t index;
  if (tag == kBigTag) {
    tag = ReadDword();
    classTag = (tag & kBigClassTag) != 0;
    index = tag & ~kBigClassTag;
  } else {
    classTag = (tag & kClassTag) != 0;
    index = tag & 0x7FFF;
  }
  if (!classTag) {
    if (index == kNullTag) return nullptr;
    if (index >= table_.size()) Fail(ArchiveErrorKind::kBadIndex, "object " + std::to_string(index));
    ArchiveObject* object = table_[index].object.get();
    if (!object) Fail(ArchiveErrorKind::kBadIndex, "index " + std::to_string(index) + " names a class");
    if (required && !object->IsKindOf(required))
      Fail(ArchiveErrorKind::kBadClass, std::string(object->Class()->name) + " where " + required->name + " belongs");
    return object;
  }
  const ArchiveClass* cls;
  uint16_t schema = 0;
  if (tag == kNewClassTag) {
    cls = ReadNewClass(&schema);
  } else {
    if (index == 0 || index >= table_.size() || !table_[index].cls || table_[index].object)
      Fail(ArchiveErrorKind::kBadIndex, "class " + std::to_string(index));
    cls = table_[index].cls;
  }
  return ReadNewObject(cls, schema, required);
}

ArchiveObject* ArchiveReader::ReadNewObject(const ArchiveClass* cls, uint16_t schema, const ArchiveClass* required) {
  if (required && !cls->IsKindOf(required))
    Fail(ArchiveErrorKind::kBadClass, std::string(cls->name) + " where " + required->name + " belongs");
  if (depth_ >= kMaxNesting) Fail(ArchiveErrorKind::kGeneric, "objects nested deeper than " + std::to_string(kMaxNesting));
  Entry entry;
  entry.object.reset(cls->create());
  ArchiveObject* object = entry.object.get();
  // The object takes its index before its fields, so that objects inside it can refer back to it.
  AddEntry(std::move(entry));
  if (observer_) observer_(ArchiveObjectSeen{cls->name, schema, pos_, depth_}, observerContext_);
  ++depth_;
  try {
    object->Serialize(*this);
  } catch (...) {
    --depth_;
    throw;
  }
  --depth_;
  return object;
}

}  // namespace lumen::solidworks
