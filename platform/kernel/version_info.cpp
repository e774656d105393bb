/*
 * Serves the Windows version-information calls from a text section inside an ELF file. LoadBlock
 * resolves the path, ReadSection extracts the section, Parse reads its lines into VersionData, and
 * BuildBlock lays the result out as one relocatable block. GetFileVersionInfo copies that block to
 * the caller, and VerQueryValue later finds values in it without touching the file. The block
 * refers to its parts by offset and is not cached, so each size or data call reads the file again.
 */
#include "version_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "paths.h"
#include "text_case.h"
#include "unicode.h"

namespace lumen {

namespace {

constexpr char kSectionName[] = ".lumen_version";
constexpr char kHeaderLine[] = "lumen-version 1";
// These two limits bound how much memory the sizes stated in a file can make the reader allocate.
constexpr uint64_t kMaxSection = 64 * 1024;
constexpr uint64_t kMaxTable = 16 * 1024 * 1024;
constexpr DWORD kBlockMagic = 0x5245564C;  // "LVER"
constexpr DWORD kTranslation = 0x04B00409;  // language 0x0409, code page 1200 (UTF-16)
// The same pair as kTranslation, written language first, as it appears in a StringFileInfo path.
constexpr char kTranslationText[] = "040904b0";
constexpr size_t kFixedOffset = 8;
constexpr size_t kTranslationOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO);
constexpr size_t kCountOffset = kTranslationOffset + 4;
constexpr size_t kEntriesOffset = kCountOffset + 4;
// Four DWORDs: offset of the key, offset of the UTF-8 value, offset of the UTF-16 value, and the
// length of the latter in units with its NUL.
constexpr size_t kEntrySize = 16;

struct VersionData {
  WORD file[4] = {0, 0, 0, 0};
  WORD product[4] = {0, 0, 0, 0};
  DWORD type = VFT_DLL;
  std::vector<std::pair<std::string, std::string>> strings;
};

// Bounds-checked reads from a descriptor that it neither owns nor closes. If fstat fails the size
// is 0, and any read of at least one byte is refused.
class FileReader {
 public:
  explicit FileReader(int fd) : fd_(fd) {
    struct stat st;
    size_ = fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }
  uint64_t size() const { return size_; }
  bool Read(uint64_t offset, uint64_t count, std::vector<unsigned char>* out) const {
    // Subtracting avoids an overflow that offset + count could have: with size 100, offset 10 and
    // count 2^64 - 1 the sum would wrap to 9 and pass.
    if (offset > size_ || count > size_ - offset) return false;
    out->resize(count);
    size_t done = 0;
    while (done < count) {
      // pread may return fewer bytes than asked, hence the loop. A return of 0 means the file
      // ended early and counts as a failure.
      ssize_t n = pread(fd_, out->data() + done, count - done, static_cast<off_t>(offset + done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_ = 0;
};

// Reads a little-endian number of up to 8 bytes whatever its alignment: 34 12 gives 0x1234.
uint64_t Le(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The bytes of the version section of an ELF file, read field by field with every offset and count
// checked against the file.
DWORD ReadSection(int fd, std::string* text) {
  FileReader file(fd);
  std::vector<unsigned char> header;
  // Byte 5 must be 1, little-endian, since Le decodes the fields that way. Byte 4, tested next,
  // tells 64-bit files (2) from 32-bit ones (1).
  if (!file.Read(0, 64, &header) || std::memcmp(header.data(), "\x7F" "ELF", 4) != 0 || header[5] != 1) {
    return ERROR_BAD_FORMAT;
  }
  bool wide = header[4] == 2;
  if (!wide && header[4] != 1) return ERROR_BAD_FORMAT;
  uint64_t shoff = wide ? Le(&header[0x28], 8) : Le(&header[0x20], 4);
  uint64_t entsize = Le(&header[wide ? 0x3A : 0x2E], 2);
  uint64_t shnum = Le(&header[wide ? 0x3C : 0x30], 2);
  uint64_t strndx = Le(&header[wide ? 0x3E : 0x32], 2);
  uint64_t min_entry = wide ? 64 : 40;
  // A file without a section table is still valid ELF, so this reports a missing resource, not a
  // bad format.
  if (shoff == 0) return ERROR_RESOURCE_TYPE_NOT_FOUND;
  // Guarantees that the field reads below stay within an entry, and that the division by entsize
  // has a nonzero divisor. Larger entries are fine because the table is stepped by entsize.
  if (entsize < min_entry) return ERROR_BAD_FORMAT;

  // Picks the field's offset for the file's class; in 32-bit files these fields are 4 bytes wide.
  auto field = [wide](const unsigned char* s, int wide_at, int narrow_at, int wide_bytes) {
    return wide ? Le(s + wide_at, wide_bytes) : Le(s + narrow_at, 4);
  };
  std::vector<unsigned char> first;
  if (shnum == 0 || strndx == 0xFFFF) {  // large counts live in section 0
    if (!file.Read(shoff, min_entry, &first)) return ERROR_BAD_FORMAT;
    if (shnum == 0) shnum = field(first.data(), 32, 20, 8);
    if (strndx == 0xFFFF) strndx = Le(&first[wide ? 40 : 24], 4);
  }
  // Dividing the limit keeps shnum * entsize from overflowing: at 64 bytes an entry, at most
  // 262144 sections pass. strndx must be below shnum because it indexes the table next.
  if (shnum == 0 || strndx >= shnum || shnum > kMaxTable / entsize) return ERROR_BAD_FORMAT;
  std::vector<unsigned char> table;
  if (!file.Read(shoff, shnum * entsize, &table)) return ERROR_BAD_FORMAT;

  const unsigned char* names_header = &table[strndx * entsize];
  uint64_t names_offset = field(names_header, 24, 16, 8), names_size = field(names_header, 32, 20, 8);
  std::vector<unsigned char> names;
  if (names_size > kMaxTable || !file.Read(names_offset, names_size, &names)) return ERROR_BAD_FORMAT;

  for (uint64_t i = 0; i < shnum; ++i) {
    const unsigned char* section = &table[i * entsize];
    uint64_t name = Le(section, 4);
    uint64_t type = Le(section + 4, 4);
    // A NOBITS section has no bytes in the file. A name offset outside the name table skips that
    // section only, and keeps the index on the next line in range.
    if (type == 8 /* SHT_NOBITS */ || name >= names.size()) continue;
    // Bounded, as the last name might lack its NUL.
    size_t length = strnlen(reinterpret_cast<const char*>(&names[name]), names.size() - name);
    if (std::string_view(reinterpret_cast<const char*>(&names[name]), length) != kSectionName) continue;
    // The first section with the right name decides; a later one of the same name is not
    // considered.
    uint64_t offset = field(section, 24, 16, 8), size = field(section, 32, 20, 8);
    std::vector<unsigned char> bytes;
    if (size > kMaxSection || !file.Read(offset, size, &bytes)) return ERROR_BAD_FORMAT;
    text->assign(bytes.begin(), bytes.end());
    text->resize(strnlen(text->c_str(), text->size()));  // the block is a C string
    return ERROR_SUCCESS;
  }
  return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

// Reads one to four dotted numbers and fills the rest with 0, so "1.2" gives 1, 2, 0, 0. Empty
// parts, a trailing dot, a fifth number and other characters fail, possibly after out has been
// partly written.
bool ParseVersion(std::string_view text, WORD out[4]) {
  int part = 0;
  uint32_t value = 0;
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<uint32_t>(c - '0');
      // Tested after each digit, so value never goes beyond 655359 before it is refused.
      if (value > 0xFFFF) return false;
      digit = true;
    } else if (c == '.' && digit && part < 3) {
      out[part++] = static_cast<WORD>(value);
      value = 0;
      digit = false;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  out[part++] = static_cast<WORD>(value);
  while (part < 4) out[part++] = 0;
  return true;
}

// Expects the header line, then "key value" lines. Unknown keys are skipped, a repeated version
// line overrides the earlier one, and an empty text fails because no header was seen.
bool Parse(const std::string& text, VersionData* data) {
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (first) {
      if (line != kHeaderLine) return false;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    size_t space = line.find(' ');
    if (space == std::string_view::npos) return false;
    // Only the first space separates, so values may contain spaces.
    std::string_view key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "file") {
      if (!ParseVersion(value, data->file)) return false;
    } else if (key == "product") {
      if (!ParseVersion(value, data->product)) return false;
    } else if (key == "type") {
      data->type = value == "app" ? VFT_APP : VFT_DLL;
    } else if (key == "string") {
      // Splits at the first '=': "A=b=c" gives key A and value "b=c". The value may be empty, the
      // key may not.
      size_t equals = value.find('=');
      if (equals == 0 || equals == std::string_view::npos) return false;
      data->strings.emplace_back(std::string(value.substr(0, equals)), std::string(value.substr(equals + 1)));
    }
  }
  return !first;
}

// memcpy allows for offsets or caller buffers that are not aligned for a DWORD.
void Put32(std::vector<unsigned char>& block, size_t offset, DWORD value) { std::memcpy(&block[offset], &value, 4); }
DWORD Get32(const unsigned char* block, size_t offset) {
  DWORD value;
  std::memcpy(&value, block + offset, 4);
  return value;
}

// The block GetFileVersionInfo hands out: magic, size, VS_FIXEDFILEINFO, the translation, and a
// string table whose values are stored both as UTF-8 and as UTF-16.
std::vector<unsigned char> BuildBlock(const VersionData& data) {
  size_t count = data.strings.size();
  // The entry table gets its final size first, so strings can be appended behind it while their
  // offsets are filled in. Offsets stay valid when the vector reallocates or the block is copied;
  // pointers would not.
  std::vector<unsigned char> block(kEntriesOffset + count * kEntrySize, 0);
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = static_cast<DWORD>(data.file[0]) << 16 | data.file[1];
  fixed.dwFileVersionLS = static_cast<DWORD>(data.file[2]) << 16 | data.file[3];
  fixed.dwProductVersionMS = static_cast<DWORD>(data.product[0]) << 16 | data.product[1];
  fixed.dwProductVersionLS = static_cast<DWORD>(data.product[2]) << 16 | data.product[3];
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileOS = VOS_NT_WINDOWS32;
  fixed.dwFileType = data.type;
  std::memcpy(&block[kFixedOffset], &fixed, sizeof(fixed));
  Put32(block, kTranslationOffset, kTranslation);
  Put32(block, kCountOffset, static_cast<DWORD>(count));
  for (size_t i = 0; i < count; ++i) {
    const auto& [key, value] = data.strings[i];
    size_t entry = kEntriesOffset + i * kEntrySize;
    // The size before appending is the offset at which the string will start.
    Put32(block, entry, static_cast<DWORD>(block.size()));
    block.insert(block.end(), key.begin(), key.end());
    block.push_back(0);
    Put32(block, entry + 4, static_cast<DWORD>(block.size()));
    block.insert(block.end(), value.begin(), value.end());
    block.push_back(0);
    // UTF-16 values start at an even offset, so they can be read as 16-bit units when the block
    // itself is aligned.
    if (block.size() % 2) block.push_back(0);
    std::u16string wide = Utf8ToUtf16(value);
    Put32(block, entry + 8, static_cast<DWORD>(block.size()));
    Put32(block, entry + 12, static_cast<DWORD>(wide.size() + 1));
    for (char16_t unit : wide) {
      block.push_back(static_cast<unsigned char>(unit & 0xFF));
      block.push_back(static_cast<unsigned char>(unit >> 8));
    }
    block.push_back(0);
    block.push_back(0);
  }
  while (block.size() % 4) block.push_back(0);
  // Written last, since the total size is known only after the strings and padding are in place.
  Put32(block, 0, kBlockMagic);
  Put32(block, 4, static_cast<DWORD>(block.size()));
  return block;
}

// On failure the last error is set and *block is left unchanged.
bool LoadBlock(LPCSTR file, std::vector<unsigned char>* block) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DWORD error = 0;
  std::string path = NativePath(file, &error);
  // An empty path is the sign of failure, with the reason in error.
  if (path.empty()) {
    SetLastError(error);
    return false;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::string text;
  error = ReadSection(fd, &text);
  // Closed before the result is examined, so the failure returns below need no cleanup.
  close(fd);
  VersionData data;
  if (error == ERROR_SUCCESS && !Parse(text, &data)) error = ERROR_INVALID_DATA;
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return false;
  }
  *block = BuildBlock(data);
  return true;
}

// Finds a value of the block; sets *utf8 or *utf16 (offset) for a string.
enum class Found { kNone, kRoot, kTranslation, kString };

// Accepts either slash and ignores repeated ones, so a path of separators alone means the root.
// "\StringFileInfo\040904B0\FileVersion" splits into three parts, matched without regard to case.
// *entry is set only for kString.
Found Lookup(const unsigned char* block, std::string_view sub_block, size_t* entry) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < sub_block.size()) {
    while (i < sub_block.size() && (sub_block[i] == '\\' || sub_block[i] == '/')) ++i;
    size_t start = i;
    while (i < sub_block.size() && sub_block[i] != '\\' && sub_block[i] != '/') ++i;
    if (i > start) parts.push_back(sub_block.substr(start, i - start));
  }
  if (parts.empty()) return Found::kRoot;
  if (parts.size() == 2 && EqualsNoCase(parts[0], "VarFileInfo") && EqualsNoCase(parts[1], "Translation")) {
    return Found::kTranslation;
  }
  if (parts.size() != 3 || !EqualsNoCase(parts[0], "StringFileInfo") || !EqualsNoCase(parts[1], kTranslationText)) {
    return Found::kNone;
  }
  DWORD total = Get32(block, 4);
  DWORD count = Get32(block, kCountOffset);
  // ValidBlock has ensured that total is at least kEntriesOffset, so the subtraction cannot wrap.
  // The check keeps the whole entry table inside the stated size.
  if (count > (total - kEntriesOffset) / kEntrySize) return Found::kNone;
  for (DWORD k = 0; k < count; ++k) {
    size_t at = kEntriesOffset + k * kEntrySize;
    DWORD key = Get32(block, at);
    if (key >= total) return Found::kNone;
    std::string_view name(reinterpret_cast<const char*>(block + key), strnlen(reinterpret_cast<const char*>(block + key), total - key));
    // With duplicate keys the first entry wins.
    if (EqualsNoCase(name, parts[2])) {
      if (Get32(block, at + 4) >= total || Get32(block, at + 8) >= total) return Found::kNone;
      *entry = at;
      return Found::kString;
    }
  }
  return Found::kNone;
}

// VerQueryValue is not told the length of the buffer, so the size stored in the block is the bound
// Lookup works with. The first 8 bytes must be readable.
bool ValidBlock(LPCVOID block) {
  if (!block) return false;
  const auto* bytes = static_cast<const unsigned char*>(block);
  return Get32(bytes, 0) == kBlockMagic && Get32(bytes, 4) >= kEntriesOffset;
}

// Results point into the caller's block and live as long as it does. kWide affects strings only;
// the fixed info and the translation are the same for both forms.
template <bool kWide>
BOOL Query(LPCVOID block, std::string_view sub_block, LPVOID* buffer, PUINT length) {
  if (!buffer || !ValidBlock(block)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* bytes = static_cast<unsigned char*>(const_cast<void*>(block));
  size_t entry = 0;
  UINT size = 0;
  switch (Lookup(bytes, sub_block, &entry)) {
    case Found::kRoot:
      *buffer = bytes + kFixedOffset;
      size = sizeof(VS_FIXEDFILEINFO);
      break;
    case Found::kTranslation:
      *buffer = bytes + kTranslationOffset;
      size = 4;
      break;
    case Found::kString:
      if (kWide) {
        *buffer = bytes + Get32(bytes, entry + 8);
        size = Get32(bytes, entry + 12);
      } else {
        *buffer = bytes + Get32(bytes, entry + 4);
        // Counts bytes including the NUL, while the wide form above reports 16-bit units including
        // theirs.
        size = static_cast<UINT>(std::strlen(static_cast<const char*>(*buffer)) + 1);
      }
      break;
    case Found::kNone:
      *buffer = nullptr;
      if (length) *length = 0;
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
  }
  if (length) *length = size;
  return TRUE;
}

}  // namespace

std::string FileVersionText(std::string_view path) {
  std::vector<unsigned char> block;
  if (!LoadBlock(std::string(path).c_str(), &block)) return "0.0.0.0";
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, &block[kFixedOffset], sizeof(fixed));
  // Four parts of at most 65535 need 23 characters and a NUL, so the text always fits.
  char text[32];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", fixed.dwFileVersionMS >> 16, fixed.dwFileVersionMS & 0xFFFF,
                fixed.dwFileVersionLS >> 16, fixed.dwFileVersionLS & 0xFFFF);
  return text;
}

}  // namespace lumen

// Builds the complete block just to measure it. 0 means failure.
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<unsigned char> block;
  if (!lumen::LoadBlock(file, &block)) return 0;
  return static_cast<DWORD>(block.size());
}

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  std::string narrow = file ? lumen::Utf16ToUtf8(file) : std::string();
  // A null name is passed on as null, so that LoadBlock reports the invalid parameter.
  return GetFileVersionInfoSizeA(file ? narrow.c_str() : nullptr, handle);
}

BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID data) {
  std::vector<unsigned char> block;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!lumen::LoadBlock(file, &block)) return FALSE;
  // The block is built afresh and may have grown since the size was asked for. A buffer that is
  // too small gets nothing written to it.
  if (size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data) {
  std::string narrow = file ? lumen::Utf16ToUtf8(file) : std::string();
  return GetFileVersionInfoA(file ? narrow.c_str() : nullptr, handle, size, data);
}

// A null sub_block is treated as an empty path, which Lookup answers with the fixed file info.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, PUINT length) {
  return lumen::Query<false>(block, sub_block ? sub_block : "", buffer, length);
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, PUINT length) {
  std::string narrow = sub_block ? lumen::Utf16ToUtf8(sub_block) : std::string();
  // narrow need only last for the call, since the results point into block and not into the path.
  return lumen::Query<true>(block, narrow, buffer, length);
}
