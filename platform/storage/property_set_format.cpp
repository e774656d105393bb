/*
 * Converts property-set streams between bytes and structures. Parse walks from the header through
 * the section table to each property table and returns views into the caller's buffer, leaving the
 * values undecoded. Encode goes the other way, having EncodeSection lay out each section and
 * recording where it lands. Section offsets count from the start of the stream, property offsets
 * from the start of their section. DecodeText and EncodeText convert the text inside values
 * separately, with the code page supplied by the caller.
 */
#include "storage/property_set_format.h"

#include <algorithm>

#include "kernel/unicode.h"
#include "storage/cfb_internal.h"

namespace lumen::propset {

using lumen::cfb::GetGuid;
using lumen::cfb::PutGuid;
using lumen::cfb::PutU16;
using lumen::cfb::PutU32;

namespace {
// More sections or properties than this is no file a program wrote.
constexpr uint32_t kMaxSections = 64;
}  // namespace

std::optional<ParsedStream> Parse(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 28) return std::nullopt;
  const uint8_t* p = bytes.data();
  if (little_endian::U16(p) != 0xFFFE) return std::nullopt;
  ParsedStream out;
  out.header.format = little_endian::U16(p + 2);
  out.header.os_version = little_endian::U32(p + 4);
  out.header.clsid = GetGuid(p + 8);
  uint32_t sections = little_endian::U32(p + 24);
  // The header takes 28 bytes and each table entry 20, so two sections need at least 68 bytes. The
  // sum is made in 64 bits, so no count can wrap it past the check.
  if (sections > kMaxSections || 28 + static_cast<uint64_t>(sections) * 20 > bytes.size()) return std::nullopt;
  for (uint32_t i = 0; i < sections; ++i) {
    SectionView section;
    section.fmtid = GetGuid(p + 28 + 20 * i);
    uint32_t offset = little_endian::U32(p + 28 + 20 * i + 16);
    // The section's size and count words must lie inside the buffer before they are read.
    if (static_cast<uint64_t>(offset) + 8 > bytes.size()) return std::nullopt;
    uint32_t size = little_endian::U32(p + offset);
    uint32_t count = little_endian::U32(p + offset + 4);
    // The section ends at its declared size, or at the end of the stream when that is nearer.
    uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(offset) + size, bytes.size());
    // Each property takes 8 bytes of table after the 8-byte section head, so three need 32. This
    // one check covers every table read in the loop below.
    if (size < 8 || 8 + static_cast<uint64_t>(count) * 8 > end - offset) return std::nullopt;
    for (uint32_t k = 0; k < count; ++k) {
      PropertyView prop;
      prop.id = little_endian::U32(p + offset + 8 + 8 * k);
      uint32_t at = little_endian::U32(p + offset + 12 + 8 * k);
      // Widened to 64 bits so that a large offset fails the comparison with end instead of
      // wrapping round to a small one.
      uint64_t start = static_cast<uint64_t>(offset) + at;
      if (prop.id == kPidDictionary) {
        // The dictionary has no type word.
        if (start > end) return std::nullopt;
        prop.type = 0;
        prop.data = p + start;
        prop.size = static_cast<size_t>(end - start);
      } else {
        if (start + 4 > end) return std::nullopt;
        prop.type = little_endian::U32(p + start);
        prop.data = p + start + 4;
        prop.size = static_cast<size_t>(end - start - 4);
      }
      section.properties.push_back(prop);
    }
    out.sections.push_back(std::move(section));
  }
  return out;
}

std::vector<uint8_t> EncodeSection(const std::vector<RawProperty>& properties) {
  std::vector<uint8_t> body;
  std::vector<uint32_t> offsets;
  // Values start right behind the table. With two properties the table is 24 bytes, so the first
  // offset is 24; if that value has 2 bytes, its type word and padding make 8, and the second
  // offset is 32.
  const uint32_t table = 8 + 8 * static_cast<uint32_t>(properties.size());
  for (const RawProperty& prop : properties) {
    offsets.push_back(table + static_cast<uint32_t>(body.size()));
    // The dictionary is written without a type word, matching how Parse reads it.
    if (prop.id != kPidDictionary) {
      uint8_t type[4];
      PutU32(type, prop.type);
      body.insert(body.end(), type, type + 4);
    }
    body.insert(body.end(), prop.value.begin(), prop.value.end());
    while (body.size() % 4) body.push_back(0);
  }
  std::vector<uint8_t> out(table);
  PutU32(out.data(), table + static_cast<uint32_t>(body.size()));
  PutU32(out.data() + 4, static_cast<uint32_t>(properties.size()));
  for (size_t i = 0; i < properties.size(); ++i) {
    PutU32(out.data() + 8 + 8 * i, properties[i].id);
    PutU32(out.data() + 12 + 8 * i, offsets[i]);
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> Encode(const StreamHeader& header, const std::vector<Section>& sections) {
  std::vector<uint8_t> out(28 + 20 * sections.size());
  PutU16(out.data(), 0xFFFE);
  PutU16(out.data() + 2, header.format);
  PutU32(out.data() + 4, header.os_version);
  PutGuid(out.data() + 8, header.clsid);
  PutU32(out.data() + 24, static_cast<uint32_t>(sections.size()));
  for (size_t i = 0; i < sections.size(); ++i) {
    std::vector<uint8_t> body = EncodeSection(sections[i].properties);
    PutGuid(out.data() + 28 + 20 * i, sections[i].fmtid);
    // Until the body is appended, the current size is the offset where this section will start: 48
    // for a single section. The pointer is fetched anew each time because the insert may move the
    // buffer.
    PutU32(out.data() + 28 + 20 * i + 16, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

std::string DecodeText(const uint8_t* bytes, size_t count, uint32_t code_page) {
  if (code_page == kCodePageUnicode) {
    std::u16string wide;
    // An odd last byte is dropped: 5 bytes give two units. Zero units are kept, so a caller that
    // wants no terminator leaves it out of count.
    for (size_t i = 0; i + 1 < count; i += 2) wide.push_back(static_cast<char16_t>(little_endian::U16(bytes + i)));
    return Utf16ToUtf8(wide);
  }
  std::string narrow(reinterpret_cast<const char*>(bytes), count);
  if (code_page == kCodePageUtf8) return Utf16ToUtf8(Utf8ToUtf16(narrow));
  return Utf16ToUtf8(Cp1252ToUtf16(narrow));
}

// No terminator or length is added. Characters are stored low byte first for UTF-16, and text for
// UTF-8 is passed through unchanged.
std::vector<uint8_t> EncodeText(const std::string& utf8, uint32_t code_page) {
  std::vector<uint8_t> out;
  if (code_page == kCodePageUnicode) {
    for (char16_t c : Utf8ToUtf16(utf8)) {
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
  }
  std::string narrow = code_page == kCodePageUtf8 ? utf8 : Utf16ToCp1252(Utf8ToUtf16(utf8));
  out.assign(narrow.begin(), narrow.end());
  return out;
}

}  // namespace lumen::propset
