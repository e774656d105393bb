// The property-set stream format (the serialized form behind SummaryInformation and every other
// property set): sections of (identifier, typed value) pairs, parsed with every offset checked and
// encoded with the format's 4-byte alignment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/guid.h"

namespace lumen::propset {

inline constexpr GUID kFmtidSummaryInformation = lumen::MakeGuid("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}");
inline constexpr GUID kFmtidDocSummaryInformation = lumen::MakeGuid("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}");
inline constexpr GUID kFmtidUserDefinedProperties = lumen::MakeGuid("{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");

inline constexpr uint32_t kPidDictionary = 0;
inline constexpr uint32_t kPidCodePage = 1;
inline constexpr uint32_t kPidLocale = 0x80000000;
inline constexpr uint32_t kPidBehavior = 0x80000003;
inline constexpr uint32_t kCodePageUnicode = 1200;
inline constexpr uint32_t kCodePageUtf8 = 65001;
inline constexpr uint32_t kCodePageWindows1252 = 1252;

// One property to encode: its type word and the bytes of its value (padding is added).
struct RawProperty {
  uint32_t id = 0;
  uint32_t type = 0;
  std::vector<uint8_t> value;
};

struct Section {
  GUID fmtid{};
  std::vector<RawProperty> properties;
};

// One property as parsed: the bytes after its type word, up to the end of its section, inside the
// buffer handed to Parse (decoders check their own lengths against `size`).
struct PropertyView {
  uint32_t id = 0;
  uint32_t type = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct SectionView {
  GUID fmtid{};
  std::vector<PropertyView> properties;
};

struct StreamHeader {
  uint16_t format = 0;
  uint32_t os_version = 0x00000204;
  GUID clsid{};
};

struct ParsedStream {
  StreamHeader header;
  std::vector<SectionView> sections;
};

// Any malformed header, section or property table gives nullopt. The views point into bytes, which
// must outlive the result.
std::optional<ParsedStream> Parse(const std::vector<uint8_t>& bytes);

// A section: size, count, the (identifier, offset) pairs, then each type with its value padded to 4.
std::vector<uint8_t> EncodeSection(const std::vector<RawProperty>& properties);
// The whole stream with its header; each section follows the one before.
std::vector<uint8_t> Encode(const StreamHeader& header, const std::vector<Section>& sections);

// Text of a code page to UTF-8 and back. Code pages other than 1252, UTF-8 and UTF-16 are read as
// 1252, which is what files from the machines this system meets use.
std::string DecodeText(const uint8_t* bytes, size_t count, uint32_t code_page);
std::vector<uint8_t> EncodeText(const std::string& utf8, uint32_t code_page);

}  // namespace lumen::propset
