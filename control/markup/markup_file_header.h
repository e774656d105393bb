// The binary markup file's header (the 136-byte current form, written, and the 344-byte legacy
// form, read) and its user blocks in the layout of every version, read and written through the
// markup file transport. Little-endian throughout.
//
// Readers check every count and size from the file against the bytes that remain before they take
// it, so a damaged file fails (LastError 5) instead of making us allocate or loop on its word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/wintypes.h"

namespace lumen::control {

class CMarkupFileTransport;

inline constexpr char kMarkupFormatName[] = "Kelvanto Software Markup Format";
inline constexpr uint16_t kMarkupFileVersion = 30992;  // 0x7910
inline constexpr size_t kMarkupHeaderBytes = 136;
inline constexpr size_t kLegacyMarkupHeaderBytes = 344;
// Versions at which the layouts change.
inline constexpr uint16_t kScrambledNameUserBlocks = 28672;  // 0x7000: user name as a scrambled string
inline constexpr uint16_t kNamedUserBlocks = 20480;          // 0x5000: 100-byte name; below, 392-byte blocks
inline constexpr uint16_t kScrambledFixedNames = 25344;      // 0x6300: fixed-width names scrambled
// The longest user name kept, terminator included.
inline constexpr size_t kMarkupUserNameBytes = 100;

// The geometry of the document at the time of writing, which the header records and from which a
// legacy header takes its directions and media box.
struct MarkupDocumentGeometry {
  int32_t DirectionX = 1, DirectionY = 1;
  double Scale = 1.0, OrigoX = 0.0, OrigoY = 0.0;
  double MediaMinX = 0.0, MediaMinY = 0.0, MediaMinZ = 0.0;
  double MediaMaxX = 0.0, MediaMaxY = 0.0, MediaMaxZ = 0.0;
};

// The header as held while a file is read.
struct MarkupFileHeader {
  char Name[32] = {};
  uint16_t Version = 0;
  int32_t PerUser = 0;
  int32_t UserCount = 0;
  int32_t DirectionX = 1, DirectionY = 1;
  double Scale = 1.0, OrigoX = 0.0, OrigoY = 0.0;
  double MediaMinX = 0.0, MediaMinY = 0.0, MediaMinZ = 0.0;
  double MediaMaxX = 0.0, MediaMaxY = 0.0, MediaMaxZ = 0.0;
  int32_t PageHeight = 0;  // legacy headers only
};

enum class MarkupHeaderRead {
  kRead,     // a header of a known form; its user blocks follow
  kRefused,  // another kind of file, too old a version or no users: no error
  kFailed,   // the stream failed (LastError set, normally 5)
};

struct MarkupHeaderOptions {
  // Loading refuses a "Glimmora Comments" file too short for a legacy header without an error, so
  // that it goes on with the next file; an import reports the short read.
  bool forgive_short_comments = true;
};

// Reads the header from the start of the stream. For a legacy header the directions and the media
// box come from `document`.
MarkupHeaderRead ReadMarkupFileHeader(CMarkupFileTransport& stream, const MarkupDocumentGeometry& document,
                                      MarkupFileHeader* header, const MarkupHeaderOptions& options = {});
// The current header for the document's geometry.
MarkupFileHeader CurrentMarkupFileHeader(const MarkupDocumentGeometry& document, int32_t per_user, int32_t user_count);
// Writes the 136-byte current form. 1 or 0.
int WriteMarkupFileHeader(CMarkupFileTransport& stream, const MarkupFileHeader& header);
// Files older than 20480 made for `KvFilterCadkey` documents store the origin multiplied by the scale.
void ApplyLegacyOriginRule(MarkupFileHeader* header, std::string_view filter_name);

// One user block: the user's name, the time the block was saved (UTC) and the number of element
// records that follow.
struct MarkupUserBlock {
  std::string Name;  // at most kMarkupUserNameBytes - 1 bytes
  SYSTEMTIME Time{};
  int16_t ElementCount = 0;
};

// Reads a user block in the layout of the header's version. A negative element count is a read
// failure. 1 or 0. (A count that the rest of the file cannot hold is read: the records that are
// whole are still there to be read one by one.)
int ReadMarkupUserBlock(CMarkupFileTransport& stream, const MarkupFileHeader& header, MarkupUserBlock* block);
// Writes a user block in the current layout. 1 or 0.
int WriteMarkupUserBlock(CMarkupFileTransport& stream, std::string_view name, const SYSTEMTIME& time,
                         int16_t element_count);

// A SYSTEMTIME as files store it: eight little-endian 16-bit words, 16 bytes.
SYSTEMTIME ReadSystemTime(const uint8_t* bytes);
void PutSystemTime(uint8_t* bytes, const SYSTEMTIME& time);

// The fewest bytes a user block, and an element record, of a version take.
uint64_t MinimumUserBlockBytes(uint16_t version);
uint64_t MinimumElementRecordBytes(uint16_t version);

// Whether the native file begins with the name of a binary markup file we read (current or legacy).
bool LooksLikeBinaryMarkupFile(const std::string& native_path);

}  // namespace lumen::control
