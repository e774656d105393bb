// Inside the compound-file library: the header, the sector tables, the directory, the shared stream
// state and the handles. Only the library's own files and the structured-storage layer include this.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/little_endian.h"
#include "storage/cfb.h"
#include "storage/cfb_io.h"

namespace lumen::cfb {

inline constexpr uint32_t kFreeSect = 0xFFFFFFFF;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
// Stream data never takes a sector number above this.
inline constexpr uint32_t kMaxDataSect = 0xFF000000;
inline constexpr uint32_t kNoEntry = 0xFFFFFFFF;
inline constexpr uint32_t kHeaderFatEntries = 109;
inline constexpr uint32_t kEntrySize = 128;
inline constexpr uint32_t kMaxNameUnits = 31;

// A name as given, cut one unit past the longest an entry can hold: such names are simply not found,
// and only creation refuses them.
inline std::u16string ElementName(const char16_t* name) {
  size_t n = 0;
  while (name[n] && n <= kMaxNameUnits) ++n;
  return std::u16string(name, n);
}
inline constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;

enum EntryType : uint8_t {
  kTypeUnused = 0,
  kTypeStorage = 1,
  kTypeStream = 2,
  kTypeLockBytes = 3,
  kTypeProperty = 4,
  kTypeRoot = 5,
};
enum EntryColor : uint8_t { kRed = 0, kBlack = 1 };

inline const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The 76 leading bytes of the header, field by field.
struct CfbHeader {
  GUID clsid{};
  uint16_t minor_version = 0x3E;
  uint16_t major_version = 3;
  uint16_t byte_order = 0xFFFE;
  uint16_t sector_shift = 9;
  uint16_t mini_sector_shift = 6;
  uint8_t reserved[6] = {};
  uint32_t directory_sectors = 0;
  uint32_t fat_sectors = 0;
  uint32_t first_directory_sector = kEndOfChain;
  uint32_t transaction_signature = 1;
  uint32_t mini_stream_cutoff = 4096;
  uint32_t first_minifat_sector = kEndOfChain;
  uint32_t minifat_sectors = 0;
  uint32_t first_difat_sector = kEndOfChain;
  uint32_t difat_sectors = 0;
};

// A sector allocation table (the FAT, or the mini FAT in mini sectors). Free entries hold FREESECT;
// allocation takes the lowest free number, found from a hint that never passes a free entry.
//
// Pinned sectors are those the last complete image on disk (header, tables, directory, data) still
// uses. They are never handed out or written until the next commit replaces that image, even when
// released: a process stopped at any moment of an edit then leaves the old image whole, and the
// header written last switches to the new one.
struct CfbSectorTable {
  std::vector<uint32_t> entries;
  uint32_t free_hint = 0;
  std::vector<uint32_t> sectors;  // the regular sectors that hold the table on disk
  std::vector<bool> pinned;

  uint32_t length() const { return static_cast<uint32_t>(entries.size()); }
  bool IsPinned(uint32_t index) const { return index < pinned.size() && pinned[index]; }
  // The lowest free unpinned number, or the length when none is free; marks it ENDOFCHAIN.
  uint32_t Allocate();
  void Set(uint32_t index, uint32_t value);
  void Release(uint32_t index);
  // Cuts free entries off the end, stopping at a pinned one.
  void TrimTrailingFree();
  // Pins every sector in use (the image just committed) and the extra ones given.
  void PinUsed(const std::vector<uint32_t>& extra = {});
};

// Shared state of an entry with open stream handles.
struct CfbStreamShare {
  int32_t entry = -1;
  uint64_t size = 0;
  std::vector<uint32_t> chain;  // sectors, or mini sectors when in_mini
  bool in_mini = false;
  int32_t uses = 0;
};

struct CfbDirEntry {
  int32_t parent = -1;  // the entry that points to this one in its sibling tree, -1 at the top
  std::u16string name;
  uint8_t type = kTypeUnused;
  uint8_t color = kBlack;
  int32_t left = -1;
  int32_t right = -1;
  int32_t child = -1;
  uint32_t state_bits = 0;
  GUID clsid{};
  uint64_t creation_time = 0;      // FILETIME
  uint64_t modification_time = 0;  // FILETIME
  uint32_t start = kEndOfChain;
  uint64_t size = 0;
  CfbStreamShare* share = nullptr;
  int32_t open_handles = 0;  // storages and streams open on the entry
};

}  // namespace lumen::cfb

struct CfbHandleRef {
  bool is_stream;
  void* handle;
};

struct CfbStorage {
  CfbFile* file = nullptr;
  int32_t entry = 0;
  CfbStorage* parent = nullptr;
  int32_t mode = CFB_MODE_READ;
  std::vector<CfbHandleRef> children;
};

struct CfbStream {
  CfbFile* file = nullptr;
  int32_t entry = -1;
  CfbStorage* parent = nullptr;
  int32_t mode = CFB_MODE_READ;
  uint64_t position = 0;
  lumen::cfb::CfbStreamShare* share = nullptr;
};

struct CfbFile {
  std::unique_ptr<lumen::cfb::CfbIo> io;
  lumen::cfb::CfbHeader header;
  uint32_t sector_size = 512;
  uint32_t mini_sector_size = 64;
  lumen::cfb::CfbSectorTable fat;
  lumen::cfb::CfbSectorTable minifat;
  std::vector<lumen::cfb::CfbDirEntry> entries;
  std::vector<int32_t> unused_entries;  // numbers for reuse, the last one first
  CfbStorage* root = nullptr;
  int32_t mode = CFB_MODE_READ;
  bool modified = false;
  // The metadata of the file on disk (tables and directory) still occupies its sectors; the first
  // change releases them and close writes all metadata anew.
  bool metadata_on_disk = false;
  std::vector<uint32_t> difat_sectors;
  std::vector<uint32_t> directory_chain;
  // The mini stream: the root entry's chain and size.
  std::vector<uint32_t> mini_chain;
  uint64_t mini_size = 0;
  // One regular sector, written back when it is replaced (dirty) or at flush.
  std::vector<uint8_t> cache;
  uint32_t cache_sector = lumen::cfb::kFreeSect;
  bool cache_dirty = false;
  // Whether closing a writable stream handle stamps the entry's times (the toolkit's behaviour; the
  // structured-storage layer leaves stream times at zero as the format asks).
  bool stamp_stream_times = true;
  // A file created over an existing one is written beside it and moved over it at its first flush
  // or at close, so that the old file stays whole until the new one is complete.
  std::string temp_path;
  std::string replace_path;
  // The summary property sets written at close, with their streams.
  CfbPropertySet* property_sets[2] = {nullptr, nullptr};
  CfbStream* property_streams[2] = {nullptr, nullptr};
};

namespace lumen::cfb {

// Open, create, flush, close.
int32_t OpenOnIo(std::unique_ptr<CfbIo> io, int32_t mode, CfbFile** out);
int32_t CreateOnIo(std::unique_ptr<CfbIo> io, int32_t mode, uint32_t sector_size, CfbFile** out);
// Writes all metadata so that the bytes on disk form a complete file, keeping every handle open.
int32_t FlushFile(CfbFile* file);
// Write-back when changed, then frees every handle and the file.
int32_t CloseFile(CfbFile* file);
// Closes the handles and frees the file; a file being written under a temporary name is removed.
void AbandonFile(CfbFile* file);
// Marks the file changed; the first time, releases the sectors of the metadata on disk.
void BeginChange(CfbFile* file);

// Sectors.
int32_t LoadSector(CfbFile* file, uint32_t sector);  // into the cache
int32_t WriteBackCache(CfbFile* file);
int32_t WriteSectorDirect(CfbFile* file, uint32_t sector, const uint8_t* data, uint32_t count = 1);
// A free sector from the table, refused (CFB_ERR_MODE) when its number would lie above `highest`.
int32_t AllocateSectorUpTo(CfbFile* file, uint32_t highest, uint32_t* sector);
void ReleaseSector(CfbFile* file, uint32_t sector);
uint64_t SectorOffset(const CfbFile* file, uint32_t sector);
// One sector read straight from the file, a short last one completed with zeros.
int32_t ReadRawSector(CfbFile* file, uint32_t sector, uint8_t* buffer);

// Chains: walks a chain of `count` sectors from `start` in the table, refusing loops and markers.
int32_t BuildChain(const CfbSectorTable& table, uint32_t start, uint64_t count, std::vector<uint32_t>* chain);
// Walks to ENDOFCHAIN, refusing loops.
int32_t WalkChain(const CfbSectorTable& table, uint32_t start, std::vector<uint32_t>* chain);

// Directory.
int CompareNames(const std::u16string& a, const std::u16string& b);
bool NamesEqual(const std::u16string& a, const std::u16string& b);
// The children of a storage entry in sorted (in-order) or toolkit listing (pre-order) order.
std::vector<int32_t> ChildrenInOrder(const CfbFile* file, int32_t storage);
std::vector<int32_t> ChildrenPreOrder(const CfbFile* file, int32_t storage);
int32_t FindChild(const CfbFile* file, int32_t storage, const std::u16string& name);
// A new entry under the storage, inserted into its tree; 2 when the name is present.
int32_t CreateEntry(CfbFile* file, int32_t storage, const std::u16string& name, uint8_t type, int32_t* entry);
// Removes an entry (a storage with everything under it) and releases its data.
int32_t DestroyEntry(CfbFile* file, int32_t storage, int32_t entry);
int32_t RenameEntry(CfbFile* file, int32_t storage, int32_t entry, const std::u16string& name);

// Streams.
int32_t OpenShare(CfbFile* file, int32_t entry, CfbStreamShare** share);
// Whether a stream of this size lives in the mini stream.
bool IsSmall(const CfbFile* file, int32_t entry, uint64_t size);
int32_t ReadShare(CfbFile* file, CfbStreamShare* share, uint64_t position, void* buffer, uint32_t count,
                  uint32_t* done);
int32_t WriteShare(CfbFile* file, CfbStreamShare* share, uint64_t position, const void* buffer, uint32_t count,
                   uint32_t* done);
int32_t SetShareSize(CfbFile* file, CfbStreamShare* share, uint64_t size);
// Moves a stream's data out of the mini stream into regular sectors.
int32_t MoveOutOfMini(CfbFile* file, CfbStreamShare* share);
// Moves a small stream in regular sectors into the mini stream.
int32_t MoveIntoMini(CfbFile* file, CfbStreamShare* share);
// Writes size and start into the directory entry.
void SyncEntry(CfbFile* file, CfbStreamShare* share);
void ReleaseShare(CfbFile* file, CfbStreamShare* share);
void ShrinkMiniStream(CfbFile* file);

// Handles.
int32_t OpenStorageHandle(CfbStorage* parent, int32_t entry, int32_t mode, CfbStorage** out);
// move_out: a read-write open moves a small stream out of the mini stream at once (the toolkit's
// way); otherwise the first write does.
int32_t OpenStreamHandle(CfbStorage* parent, int32_t entry, int32_t mode, bool move_out, CfbStream** out);
int32_t CloseStorageHandle(CfbStorage* storage);
int32_t CloseStreamHandle(CfbStream* stream);

// Time conversions.
inline int64_t FileTimeToUnix(uint64_t ft) {
  if (ft == 0) return 0;
  return (static_cast<int64_t>(ft) - static_cast<int64_t>(kFileTimeOf1970)) / 10000000;
}
inline uint64_t UnixToFileTime(int64_t t) {
  if (t == 0) return 0;
  return static_cast<uint64_t>(t * 10000000 + static_cast<int64_t>(kFileTimeOf1970));
}

// Little-endian field access: the readers are kernel/little_endian.h, and so are the writers.
using little_endian::PutU16;
using little_endian::PutU32;
using little_endian::PutU64;
inline GUID GetGuid(const uint8_t* p) {
  GUID g{little_endian::U32(p), little_endian::U16(p + 4), little_endian::U16(p + 6), {}};
  for (int i = 0; i < 8; ++i) g.Data4[i] = p[8 + i];
  return g;
}
inline void PutGuid(uint8_t* p, const GUID& g) {
  PutU32(p, g.Data1);
  PutU16(p + 4, g.Data2);
  PutU16(p + 6, g.Data3);
  for (int i = 0; i < 8; ++i) p[8 + i] = g.Data4[i];
}

}  // namespace lumen::cfb
