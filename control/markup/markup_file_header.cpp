/*
 * Decodes and encodes the header and user blocks of binary markup files, choosing each layout from
 * the version word that follows the 32-byte name. The header has to be read first, because it
 * leaves the stream at the first user block and its Version selects among the three block layouts.
 * The writers know only the newest layout, whatever version was read before. Damage that the
 * stream itself cannot notice, such as a negative count, is recorded in LastError of the stream's
 * context, the same place where short reads show up.
 */
#include "control/markup/markup_file_header.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "control/core/crc32.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_file_transport.h"
#include "kernel/little_endian.h"

namespace lumen::control {

namespace le = lumen::little_endian;

namespace {

constexpr size_t kProbeBytes = 34;  // the name and the version, common to every form
constexpr char kKelvantoRedlines[] = "Kelvanto Redlines";
constexpr char kGlimmoraRedlines[] = "Glimmora Redlines";
// The lowest version accepted under each legacy name; AcceptsLegacyName applies them.
constexpr uint16_t kFirstKelvantoRedlines = 20481;  // 0x5001
constexpr uint16_t kFirstGlimmoraRedlines = 12288;  // 0x3000
// Recognised and refused: files of the same family that hold no markup.
constexpr char kGlimmoraComments[] = "Glimmora Comments\x1A";
constexpr char kGlimmoraLinks[] = "Glimmora Links\x1A";

// The size is compared first so that memcmp never runs past the bytes actually read.
bool HasPrefix(const uint8_t* bytes, size_t size, const char* text, size_t length) {
  return size >= length && std::memcmp(bytes, text, length) == 0;
}
// N - 1 leaves out the literal's terminator, so whatever follows the text in the file does not
// matter.
template <size_t N>
bool HasPrefix(const uint8_t* bytes, size_t size, const char (&text)[N]) {
  return HasPrefix(bytes, size, text, N - 1);
}
// The zero-terminated name of the first 32 bytes equals `text`.
template <size_t N>
bool NameIs(const uint8_t* bytes, const char (&text)[N]) {
  // The comparison includes the terminator, so a longer name that merely begins with the text does
  // not match. The limit keeps it within the name field.
  static_assert(N <= 32);
  return std::memcmp(bytes, text, N) == 0;
}

// Reads `want` bytes, or what remains when fewer do; the stream has failed (LastError 5) when the
// count returned is below `want`.
size_t ReadAvailable(CMarkupFileTransport& stream, uint8_t* buffer, size_t want) {
  uint64_t remaining = stream.Remaining();
  // With 20 bytes left and 34 wanted, the 20 are read, CanRead(14) is called only to record the
  // failure, and 20 is returned. The partial bytes let RefuseShortFile still recognise the name.
  // When the size is unknown, the read gives all or nothing.
  if (remaining != CMarkupFileTransport::kUnknownSize && remaining < want) {
    size_t got = static_cast<size_t>(remaining);
    if (got > 0 && !stream.Read(buffer, static_cast<uint32_t>(got))) return 0;
    stream.CanRead(want - got);
    return got;
  }
  return stream.Read(buffer, static_cast<uint32_t>(want)) ? want : 0;
}

// Clearing LastError is what turns the short read into a plain refusal. The prefix is 18 bytes
// long, so a file shorter than that stays a failure.
MarkupHeaderRead RefuseShortFile(CMarkupFileTransport& stream, const uint8_t* bytes, size_t got,
                                 const MarkupHeaderOptions& options) {
  if (options.forgive_short_comments && HasPrefix(bytes, got, kGlimmoraComments)) {
    stream.Context()->LastError = kMarkupNoError;
    return MarkupHeaderRead::kRefused;
  }
  return MarkupHeaderRead::kFailed;
}

// The nine doubles fill bytes 64 to 135, the end of the current header. Their order must match the
// array in WriteMarkupFileHeader.
void ReadCurrentFields(const uint8_t* b, MarkupFileHeader* h) {
  h->PerUser = le::I32(b + 40);
  h->UserCount = le::I32(b + 44);
  h->DirectionX = le::I32(b + 52);
  h->DirectionY = le::I32(b + 56);
  double* values[] = {&h->Scale,     &h->OrigoX,    &h->OrigoY,    &h->MediaMinX, &h->MediaMinY,
                      &h->MediaMinZ, &h->MediaMaxX, &h->MediaMaxY, &h->MediaMaxZ};
  for (size_t i = 0; i < std::size(values); ++i) *values[i] = le::F64(b + 64 + 8 * i);
}

void TakeDirectionsAndMedia(const MarkupDocumentGeometry& document, MarkupFileHeader* h) {
  h->DirectionX = document.DirectionX;
  h->DirectionY = document.DirectionY;
  h->MediaMinX = document.MediaMinX;
  h->MediaMinY = document.MediaMinY;
  h->MediaMinZ = document.MediaMinZ;
  h->MediaMaxX = document.MediaMaxX;
  h->MediaMaxY = document.MediaMaxY;
  h->MediaMaxZ = document.MediaMaxZ;
}

void ReadLegacyFields(const uint8_t* b, const MarkupDocumentGeometry& document, MarkupFileHeader* h) {
  h->Scale = le::F64(b + 304);
  h->OrigoX = le::F64(b + 312);
  h->OrigoY = le::F64(b + 320);
  h->PageHeight = le::I32(b + 332);
  h->PerUser = le::I32(b + 336);
  h->UserCount = le::I32(b + 340);
  // The legacy form records no directions and no media box: the document's stand for them.
  TakeDirectionsAndMedia(document, h);
}

// For example, version 12288 passes under the Glimmora name but is refused under the Kelvanto one,
// which starts at 20481.
bool AcceptsLegacyName(const uint8_t* b, uint16_t version) {
  if (NameIs(b, kKelvantoRedlines)) return version >= kFirstKelvantoRedlines;
  if (NameIs(b, kGlimmoraRedlines)) return version >= kFirstGlimmoraRedlines;
  return false;
}

// The zero-terminated text of a fixed field, at most kMarkupUserNameBytes - 1 bytes.
std::string FieldText(const uint8_t* field, size_t width) {
  size_t length = 0;
  while (length < width && length + 1 < kMarkupUserNameBytes && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

}  // namespace

SYSTEMTIME ReadSystemTime(const uint8_t* b) {
  SYSTEMTIME t{};
  // The order is that of the SYSTEMTIME structure, with the day of the week before the day.
  // PutSystemTime must list the fields identically.
  WORD* fields[] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = le::U16(b + 2 * i);
  return t;
}

void PutSystemTime(uint8_t* b, const SYSTEMTIME& t) {
  const WORD fields[] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
  for (size_t i = 0; i < std::size(fields); ++i) le::PutU16(b + 2 * i, fields[i]);
}

MarkupHeaderRead ReadMarkupFileHeader(CMarkupFileTransport& stream, const MarkupDocumentGeometry& document,
                                      MarkupFileHeader* header, const MarkupHeaderOptions& options) {
  *header = MarkupFileHeader{};
  uint8_t b[kLegacyMarkupHeaderBytes] = {};
  // Only the name and version are read at first, since the version decides how long the header is.
  // The rest is appended behind them in the same buffer, so offsets count from the start of the
  // file.
  size_t got = ReadAvailable(stream, b, kProbeBytes);
  if (got < kProbeBytes) return RefuseShortFile(stream, b, got, options);
  uint16_t version = le::U16(b + 32);
  // Versions above the current one are also read in the current form, provided the name matches.
  if (version >= kMarkupFileVersion) {
    if (!NameIs(b, kMarkupFormatName)) return MarkupHeaderRead::kRefused;
    if (!stream.Read(b + kProbeBytes, kMarkupHeaderBytes - kProbeBytes)) return MarkupHeaderRead::kFailed;
    ReadCurrentFields(b, header);
  } else {
    got = ReadAvailable(stream, b + kProbeBytes, kLegacyMarkupHeaderBytes - kProbeBytes);
    // Length is judged before the name, so an unknown file shorter than 344 bytes is reported as
    // failed, not refused.
    if (got < kLegacyMarkupHeaderBytes - kProbeBytes) return RefuseShortFile(stream, b, kProbeBytes, options);
    if (HasPrefix(b, kProbeBytes, kGlimmoraComments) || HasPrefix(b, kProbeBytes, kGlimmoraLinks) ||
        !AcceptsLegacyName(b, version))
      return MarkupHeaderRead::kRefused;
    ReadLegacyFields(b, document, header);
  }
  std::memcpy(header->Name, b, sizeof header->Name);
  header->Name[sizeof header->Name - 1] = '\0';
  header->Version = version;
  // This also keeps a negative count from becoming a huge unsigned number in the multiplication
  // below.
  if (header->UserCount <= 0) return MarkupHeaderRead::kRefused;
  // Three users at version 30992 need at least 3 * 22 = 66 more bytes.
  if (!stream.CanRead(uint64_t(header->UserCount) * MinimumUserBlockBytes(version))) return MarkupHeaderRead::kFailed;
  return MarkupHeaderRead::kRead;
}

MarkupFileHeader CurrentMarkupFileHeader(const MarkupDocumentGeometry& document, int32_t per_user, int32_t user_count) {
  MarkupFileHeader h;
  // The format name with its terminator takes exactly the 32 bytes of Name.
  std::memcpy(h.Name, kMarkupFormatName, sizeof kMarkupFormatName);
  h.Version = kMarkupFileVersion;
  h.PerUser = per_user;
  h.UserCount = user_count;
  h.Scale = document.Scale;
  h.OrigoX = document.OrigoX;
  h.OrigoY = document.OrigoY;
  TakeDirectionsAndMedia(document, &h);
  return h;
}

// Name and Version of the given header are ignored in favour of the current constants, so a header
// read from a legacy file goes out in the current form. Bytes not set here are written as zero.
int WriteMarkupFileHeader(CMarkupFileTransport& stream, const MarkupFileHeader& h) {
  uint8_t b[kMarkupHeaderBytes] = {};
  std::memcpy(b, kMarkupFormatName, sizeof kMarkupFormatName);
  le::PutU16(b + 32, kMarkupFileVersion);
  le::PutU32(b + 40, static_cast<uint32_t>(h.PerUser));
  le::PutU32(b + 44, static_cast<uint32_t>(h.UserCount));
  le::PutU32(b + 48, 1);
  le::PutU32(b + 52, static_cast<uint32_t>(h.DirectionX));
  le::PutU32(b + 56, static_cast<uint32_t>(h.DirectionY));
  const double values[] = {h.Scale,     h.OrigoX,    h.OrigoY,    h.MediaMinX, h.MediaMinY,
                           h.MediaMinZ, h.MediaMaxX, h.MediaMaxY, h.MediaMaxZ};
  for (size_t i = 0; i < std::size(values); ++i) le::PutF64(b + 64 + 8 * i, values[i]);
  return stream.Write(b, sizeof b);
}

// Call it once per header, as a second call would divide again. With a scale of 2, a stored origin
// of 10 becomes 5; a zero scale leaves the origin alone.
void ApplyLegacyOriginRule(MarkupFileHeader* header, std::string_view filter_name) {
  if (header->Version >= kNamedUserBlocks || filter_name != "KvFilterCadkey" || header->Scale == 0.0) return;
  header->OrigoX /= header->Scale;
  header->OrigoY /= header->Scale;
}

// The sums are name, 16 bytes of time and 2 of element count: 22 bytes with an empty scrambled
// name, 118 with a fixed one.
uint64_t MinimumUserBlockBytes(uint16_t version) {
  if (version >= kScrambledNameUserBlocks) return 4 + 16 + 2;
  if (version >= kNamedUserBlocks) return kMarkupUserNameBytes + 16 + 2;
  return 392;
}

// Version 25700, for example, gives 224 + 8 + 8 = 240 bytes.
uint64_t MinimumElementRecordBytes(uint16_t version) {
  // Fixed block, two empty strings, handle, link and flags, three times, revision.
  if (version >= 28672) return 176 + 4 + 4 + 12 + 3 * 16 + 4;
  if (version >= 24576) {
    return 224 + (version >= 25344 ? 8 : 0) + (version >= 25600 ? 8 : 0) + (version >= 25856 ? 16 : 0);
  }
  if (version >= 20480) return 224;
  return version < 12944 ? 152 : 160;
}

int ReadMarkupUserBlock(CMarkupFileTransport& stream, const MarkupFileHeader& header, MarkupUserBlock* block) {
  *block = MarkupUserBlock{};
  uint16_t v = header.Version;
  uint8_t b[392] = {};
  if (v >= kScrambledNameUserBlocks) {
    char name[kMarkupUserNameBytes];
    if (!ReadScrambledString(stream, name, sizeof name)) {
      // A length beyond any the engine writes is damage too, though the stream itself did not fail.
      if (!stream.Context()->LastError) stream.Context()->LastError = kMarkupReadFailed;
      return 0;
    }
    if (!stream.Read(b, 18)) return 0;
    block->Name = name;
    block->Time = ReadSystemTime(b);
    block->ElementCount = static_cast<int16_t>(le::U16(b + 16));
  } else if (v >= kNamedUserBlocks) {
    if (!stream.Read(b, kMarkupUserNameBytes + 18)) return 0;
    // The name has to be unscrambled before FieldText looks for its terminating zero.
    if (v >= kScrambledFixedNames) ScrambleBytes(b, kMarkupUserNameBytes);
    block->Name = FieldText(b, kMarkupUserNameBytes);
    block->Time = ReadSystemTime(b + kMarkupUserNameBytes);
    block->ElementCount = static_cast<int16_t>(le::U16(b + kMarkupUserNameBytes + 16));
  } else {
    if (!stream.Read(b, 392)) return 0;
    // The oldest block keeps the name in bytes 264 to 363, the time from 364 and the count at 384.
    block->Name = FieldText(b + 264, 364 - 264);
    block->Time = ReadSystemTime(b + 364);
    block->ElementCount = static_cast<int16_t>(le::U16(b + 384));
  }
  // The count is stored as an unsigned word, so 65535 arrives here as -1. The stream has read it
  // without error, hence LastError is set by hand.
  if (block->ElementCount < 0) {
    stream.Context()->LastError = kMarkupReadFailed;
    return 0;
  }
  return 1;
}

// The name is cut to 99 bytes and at its first zero byte, the same limit FieldText applies on
// reading. The 18 bytes after it mirror what ReadMarkupUserBlock expects.
int WriteMarkupUserBlock(CMarkupFileTransport& stream, std::string_view name, const SYSTEMTIME& time,
                         int16_t element_count) {
  if (name.size() >= kMarkupUserNameBytes) name = name.substr(0, kMarkupUserNameBytes - 1);
  name = name.substr(0, name.find('\0'));
  if (!WriteScrambledString(stream, name)) return 0;
  uint8_t b[18];
  PutSystemTime(b, time);
  le::PutU16(b + 16, static_cast<uint16_t>(element_count));
  return stream.Write(b, sizeof b);
}

bool LooksLikeBinaryMarkupFile(const std::string& native_path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
  int fd = open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  uint8_t b[kProbeBytes] = {};
  ssize_t got = read(fd, b, sizeof b);
  close(fd);
  // A read error and a file shorter than 34 bytes both answer false. The version is not examined,
  // so ReadMarkupFileHeader may still refuse a file accepted here.
  if (got != static_cast<ssize_t>(sizeof b)) return false;
  return NameIs(b, kMarkupFormatName) || NameIs(b, kKelvantoRedlines) || NameIs(b, kGlimmoraRedlines);
}

}  // namespace lumen::control
