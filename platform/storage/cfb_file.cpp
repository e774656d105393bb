// Opening, creating, flushing and closing compound files: the header, the FAT with its DIFAT, the mini
// FAT and the directory, read at open with every number checked and written anew when a changed file
// is flushed or closed.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "storage/cfb_internal.h"
#include "storage/cfb_property_set.h"

namespace lumen::cfb {

// ---- Open ------------------------------------------------------------------------------------------

namespace {

// Takes at least 76 bytes and checks nothing: OpenOnIo compares the signature in bytes 0 to 7
// beforehand and tests the sector shifts afterwards. The FAT sector list that starts at byte 76 is
// left to ReadTables.
void ParseHeader(const uint8_t* p, CfbHeader* h) {
  h->clsid = GetGuid(p + 8);
  h->minor_version = little_endian::U16(p + 24);
  h->major_version = little_endian::U16(p + 26);
  h->byte_order = little_endian::U16(p + 28);
  h->sector_shift = little_endian::U16(p + 30);
  h->mini_sector_shift = little_endian::U16(p + 32);
  std::memcpy(h->reserved, p + 34, 6);
  h->directory_sectors = little_endian::U32(p + 40);
  h->fat_sectors = little_endian::U32(p + 44);
  h->first_directory_sector = little_endian::U32(p + 48);
  h->transaction_signature = little_endian::U32(p + 52);
  h->mini_stream_cutoff = little_endian::U32(p + 56);
  h->first_minifat_sector = little_endian::U32(p + 60);
  h->minifat_sectors = little_endian::U32(p + 64);
  h->first_difat_sector = little_endian::U32(p + 68);
  h->difat_sectors = little_endian::U32(p + 72);
}

// Writes back at the offsets ParseHeader reads, reserved bytes included, so header fields with no
// use here survive a rewrite. Bytes from 76 on are left alone; both callers pass a zeroed sector
// and fill in the 109 FAT slots themselves.
void SerializeHeader(const CfbHeader& h, uint8_t* p) {
  std::memcpy(p, kSignature, 8);
  PutGuid(p + 8, h.clsid);
  PutU16(p + 24, h.minor_version);
  PutU16(p + 26, h.major_version);
  PutU16(p + 28, h.byte_order);
  PutU16(p + 30, h.sector_shift);
  PutU16(p + 32, h.mini_sector_shift);
  std::memcpy(p + 34, h.reserved, 6);
  PutU32(p + 40, h.directory_sectors);
  PutU32(p + 44, h.fat_sectors);
  PutU32(p + 48, h.first_directory_sector);
  PutU32(p + 52, h.transaction_signature);
  PutU32(p + 56, h.mini_stream_cutoff);
  PutU32(p + 60, h.first_minifat_sector);
  PutU32(p + 64, h.minifat_sectors);
  PutU32(p + 68, h.first_difat_sector);
  PutU32(p + 72, h.difat_sectors);
}

// Loads a table held in the given sectors.
int32_t LoadTable(CfbFile* file, const std::vector<uint32_t>& sectors, CfbSectorTable* table) {
  // Entries per sector: 128 for 512-byte sectors, 1024 for 4096-byte ones. Entry n of the table
  // sits in the sector at position n / per of the list, so the order of `sectors` matters.
  const uint32_t per = file->sector_size / 4;
  std::vector<uint8_t> buffer(file->sector_size);
  table->entries.assign(sectors.size() * per, kFreeSect);
  for (size_t i = 0; i < sectors.size(); ++i) {
    if (int32_t rc = ReadRawSector(file, sectors[i], buffer.data()); rc != CFB_OK) return rc;
    for (uint32_t j = 0; j < per; ++j) table->entries[i * per + j] = little_endian::U32(buffer.data() + 4 * j);
  }
  // After the cut the length is one past the last entry in use, which is what CountFatSectors and
  // the final file size build on. Nothing is pinned yet at open, so no pin stops the cut.
  table->TrimTrailingFree();
  table->free_hint = 0;
  while (table->free_hint < table->length() && table->entries[table->free_hint] != kFreeSect) ++table->free_hint;
  // Kept so that PinImageOnDisk can protect the table's own sectors and BeginChange can release
  // them later.
  table->sectors = sectors;
  return CFB_OK;
}

// A link is good when it is 0xFFFFFFFF (no entry) or an index below `count`. Values from
// 0x80000000 to 0xFFFFFFFE would turn into negative numbers other than -1 in the signed fields,
// where the code takes every negative number for "none".
bool LinkIsBad(uint32_t link, size_t count) {
  if (link == kNoEntry) return false;
  if (static_cast<int32_t>(link) < -1) return true;
  return link >= count;
}

// Needs the FAT loaded, since the directory is an ordinary chain in it. Fills the entries in one
// pass, then finds parents and unused numbers in a second one over the trees.
int32_t ReadDirectory(CfbFile* file) {
  if (int32_t rc = WalkChain(file->fat, file->header.first_directory_sector, &file->directory_chain); rc != CFB_OK)
    return rc;
  // An empty chain would give no entry 0, which the rest of the library takes for the root.
  if (file->directory_chain.empty()) return CFB_ERR_DAMAGED;
  const uint32_t per = file->sector_size / kEntrySize;
  const size_t count = file->directory_chain.size() * per;
  file->entries.assign(count, CfbDirEntry{});
  std::vector<uint8_t> buffer(file->sector_size);
  // Below major version 4 just the low 32 bits of a size are taken, whatever the four bytes after
  // them hold.
  const bool wide_sizes = file->header.major_version >= 4;
  for (size_t i = 0; i < file->directory_chain.size(); ++i) {
    if (int32_t rc = ReadRawSector(file, file->directory_chain[i], buffer.data()); rc != CFB_OK) return rc;
    for (uint32_t j = 0; j < per; ++j) {
      const uint8_t* p = buffer.data() + j * kEntrySize;
      CfbDirEntry& e = file->entries[i * per + j];
      e.type = p[66];
      // An unused entry keeps the defaults of CfbDirEntry; its links are not looked at, so
      // leftovers in them do not make the file damaged.
      if (e.type == kTypeUnused) continue;
      // The name length counts bytes with the terminator; a hostile one is clamped to the field.
      uint32_t name_bytes = std::min<uint32_t>(little_endian::U16(p + 64), 64);
      // "Root Entry" is stored with 22 bytes: 22 / 2 - 1 = 10 units. A length of 0 or 1 gives an
      // empty name instead of wrapping below zero, and 64 gives the full 31.
      uint32_t units = name_bytes >= 2 ? name_bytes / 2 - 1 : 0;
      units = std::min(units, kMaxNameUnits);
      for (uint32_t k = 0; k < units; ++k) {
        char16_t c = static_cast<char16_t>(little_endian::U16(p + 2 * k));
        // A terminator ahead of the stated length ends the name there.
        if (c == 0) break;
        e.name.push_back(c);
      }
      e.color = p[67];
      uint32_t left = little_endian::U32(p + 68), right = little_endian::U32(p + 72), child = little_endian::U32(p + 76);
      // Tested before the casts below, and for all three links, because the tree walk uses them as
      // indexes into `seen` and `entries` with no further check.
      if (LinkIsBad(left, count) || LinkIsBad(right, count) || LinkIsBad(child, count)) return CFB_ERR_DAMAGED;
      e.left = static_cast<int32_t>(left);
      e.right = static_cast<int32_t>(right);
      e.child = static_cast<int32_t>(child);
      e.clsid = GetGuid(p + 80);
      e.state_bits = little_endian::U32(p + 96);
      e.creation_time = little_endian::U64(p + 100);
      e.modification_time = little_endian::U64(p + 108);
      e.start = little_endian::U32(p + 116);
      e.size = wide_sizes ? little_endian::U64(p + 120) : little_endian::U32(p + 120);
    }
  }
  if (file->entries[0].type != kTypeRoot && file->entries[0].type != kTypeStorage) return CFB_ERR_NOT_STORAGE;
  // Entry 0 holds the mini stream whatever its stored type says.
  file->entries[0].type = kTypeRoot;

  // Parents from a walk of every tree under the root; an entry met twice means a cycle or two trees
  // sharing a node.
  std::vector<bool> seen(count, false);
  // Marks the root as met, so a link that leads back to entry 0 is refused like any other repeat.
  seen[0] = true;
  file->entries[0].parent = -1;
  std::vector<std::pair<int32_t, int32_t>> todo;  // entry, parent in its sibling tree
  if (file->entries[0].child >= 0) todo.emplace_back(file->entries[0].child, -1);
  // An explicit stack keeps a long, unbalanced tree from using up the call stack. The walk ends
  // because an entry is expanded once at most: a second visit returns an error.
  while (!todo.empty()) {
    auto [n, parent] = todo.back();
    todo.pop_back();
    if (seen[n]) return CFB_ERR_DAMAGED;
    seen[n] = true;
    CfbDirEntry& e = file->entries[n];
    // A tree may link neither to an unused slot, whose number would also be handed out for reuse,
    // nor to a second root.
    if (e.type == kTypeUnused || e.type == kTypeRoot) return CFB_ERR_DAMAGED;
    e.parent = parent;
    if (e.left >= 0) todo.emplace_back(e.left, n);
    if (e.right >= 0) todo.emplace_back(e.right, n);
    if (e.type == kTypeStorage) {
      // The child opens a new sibling tree, so its top gets parent -1 and not the number of the
      // storage that owns it.
      if (e.child >= 0) todo.emplace_back(e.child, -1);
    } else {
      // A child link on something other than a storage is dropped rather than refused, so later
      // code does not follow it and the next write stores none.
      e.child = -1;
    }
  }
  // Pushed from the highest number down, because reuse takes from the back: with entries 2 and 3
  // unused the list is {3, 2} and 2 goes first. Entry 0 is left out.
  for (size_t i = count; i-- > 1;)
    if (file->entries[i].type == kTypeUnused) file->unused_entries.push_back(static_cast<int32_t>(i));
  return CFB_OK;
}

// The order is fixed by what depends on what: the FAT sector list comes from the header and the
// DIFAT, the mini FAT and directory are chains in the FAT, and the mini stream is found through
// directory entry 0.
int32_t ReadTables(CfbFile* file, const uint8_t* header_bytes, size_t header_got) {
  const CfbHeader& h = file->header;
  const uint32_t S = file->sector_size;
  int64_t file_size = file->io->Size();
  if (file_size < 0) return CFB_ERR_IO;
  // Every sector the tables name must lie in the file, so the file's size bounds every count.
  const uint64_t file_sectors = static_cast<uint64_t>(file_size) > S ? (static_cast<uint64_t>(file_size) - 1) / S : 0;
  // The header takes the space of one sector. With S = 512, a file of 1536 bytes has (1536 - 1) /
  // 512 = 2 sectors, numbers 0 and 1; one byte more makes 3, as a short last sector counts too.
  if (h.fat_sectors > file_sectors) return CFB_ERR_DAMAGED;

  std::vector<uint32_t> fat_sectors;
  const uint32_t in_header = std::min(h.fat_sectors, kHeaderFatEntries);
  // The read at open may have returned fewer than 512 bytes. All slots about to be used must have
  // arrived; with 109 of them that is 76 + 4 * 109 = 512 bytes.
  if (header_got < 76 + 4 * static_cast<size_t>(in_header)) return CFB_ERR_IO;
  for (uint32_t i = 0; i < in_header; ++i) fat_sectors.push_back(little_endian::U32(header_bytes + 76 + 4 * i));
  uint32_t remaining = h.fat_sectors - in_header;
  uint32_t difat = h.first_difat_sector;
  // The last slot of a DIFAT sector links to the next one, which leaves 127 FAT sector numbers in
  // a 512-byte sector.
  const uint32_t per_difat = S / 4 - 1;
  std::vector<uint8_t> buffer(S);
  // Driven by the count of FAT sectors still to be named; the header's own DIFAT count is not
  // consulted.
  while (remaining > 0) {
    if (difat >= file_sectors) return CFB_ERR_DAMAGED;
    // A repeated sector means the DIFAT loops. It would also put the same number into
    // difat_sectors twice, and BeginChange would then release it twice.
    if (std::find(file->difat_sectors.begin(), file->difat_sectors.end(), difat) != file->difat_sectors.end())
      return CFB_ERR_DAMAGED;
    if (int32_t rc = ReadRawSector(file, difat, buffer.data()); rc != CFB_OK) return rc;
    file->difat_sectors.push_back(difat);
    uint32_t take = std::min(remaining, per_difat);
    for (uint32_t i = 0; i < take; ++i) fat_sectors.push_back(little_endian::U32(buffer.data() + 4 * i));
    remaining -= take;
    difat = little_endian::U32(buffer.data() + 4 * per_difat);
  }
  // Checked before LoadTable reads them, for the numbers from the header and from the DIFAT alike.
  for (uint32_t s : fat_sectors)
    if (s >= file_sectors) return CFB_ERR_DAMAGED;
  if (int32_t rc = LoadTable(file, fat_sectors, &file->fat); rc != CFB_OK) return rc;

  if (h.minifat_sectors != 0) {
    std::vector<uint32_t> chain;
    // The header's count decides how much of the chain is followed; a count of 0 leaves the mini
    // FAT empty whatever the first sector says.
    if (int32_t rc = BuildChain(file->fat, h.first_minifat_sector, h.minifat_sectors, &chain); rc != CFB_OK)
      return rc;
    if (int32_t rc = LoadTable(file, chain, &file->minifat); rc != CFB_OK) return rc;
  }

  if (int32_t rc = ReadDirectory(file); rc != CFB_OK) return rc;

  CfbDirEntry& root = file->entries[0];
  // The start and size in the root entry describe the mini stream. A size of 576 with S = 512
  // needs (576 + 511) / 512 = 2 sectors. With size 0 the start is ignored and the chain stays
  // empty.
  if (root.type == kTypeRoot && root.size > 0) {
    uint64_t n = (root.size + S - 1) / S;
    if (int32_t rc = BuildChain(file->fat, root.start, n, &file->mini_chain); rc != CFB_OK) return rc;
    file->mini_size = root.size;
  }
  return CFB_OK;
}

// Every sector the file on disk uses, the tables' own included, even where a damaged table calls
// them free.
void PinImageOnDisk(CfbFile* file) {
  // Without this list a sector that a damaged FAT calls free could be allocated and overwritten
  // while the header on disk still leads to it.
  std::vector<uint32_t> used = file->fat.sectors;
  for (const auto* list : {&file->difat_sectors, &file->minifat.sectors, &file->directory_chain, &file->mini_chain})
    used.insert(used.end(), list->begin(), list->end());
  file->fat.PinUsed(used);
}

}  // namespace

// Takes ownership of `io`: on any failure it is destroyed with the half-built file and *out stays
// null. The caller owns *out after CFB_OK.
int32_t OpenOnIo(std::unique_ptr<CfbIo> io, int32_t mode, CfbFile** out) {
  *out = nullptr;
  std::unique_ptr<CfbFile> file;
  try {
    file = std::make_unique<CfbFile>();
    file->io = std::move(io);
    file->mode = mode;
    uint8_t header[512];
    int64_t got = file->io->ReadAt(0, header, sizeof header);
    // ParseHeader reads up to byte 75, so anything shorter is refused before a field is touched.
    if (got < 76) return CFB_ERR_IO;
    if (std::memcmp(header, kSignature, 8) != 0 || little_endian::U16(header + 28) != 0xFFFE) return CFB_ERR_NOT_COMPOUND;
    ParseHeader(header, &file->header);
    // Only the two sector sizes of the format, with 64-byte mini sectors; anything else would make
    // every later computation meaningless.
    if (file->header.sector_shift != 9 && file->header.sector_shift != 12) return CFB_ERR_DAMAGED;
    if (file->header.mini_sector_shift != 6) return CFB_ERR_DAMAGED;
    file->sector_size = 1u << file->header.sector_shift;
    file->mini_sector_size = 1u << file->header.mini_sector_shift;
    // Sized once the sector size is known; cache_sector still holds FREESECT, so no sector counts
    // as cached.
    file->cache.assign(file->sector_size, 0);
    if (int32_t rc = ReadTables(file.get(), header, static_cast<size_t>(got)); rc != CFB_OK) return rc;
    // Has to follow ReadTables, which fills the lists it pins, and come before any edit can
    // allocate a sector.
    PinImageOnDisk(file.get());
    // Nothing from here to the release below can fail, so the raw pointer needs no guard.
    auto* root = new CfbStorage;
    root->file = file.get();
    root->entry = 0;
    root->mode = mode;
    file->root = root;
    file->entries[0].open_handles = 1;
    // Tells BeginChange that the tables and directory occupy sectors it must release at the first
    // change.
    file->metadata_on_disk = true;
    file->modified = false;
  } catch (const std::bad_alloc&) {
    return CFB_ERR_MEMORY;
  } catch (const std::length_error&) {
    // Thrown when a vector is asked for more elements than it can ever hold; reported like a
    // failed allocation.
    return CFB_ERR_MEMORY;
  }
  *out = file.release();
  return CFB_OK;
}

// Empties the target and writes a provisional header. Its directory start is still ENDOFCHAIN, so
// the bytes on disk form a complete file only after the first successful flush or close.
int32_t CreateOnIo(std::unique_ptr<CfbIo> io, int32_t mode, uint32_t sector_size, CfbFile** out) {
  *out = nullptr;
  std::unique_ptr<CfbFile> file;
  try {
    file = std::make_unique<CfbFile>();
    file->io = std::move(io);
    file->mode = mode;
    if (sector_size == 0) sector_size = 512;
    // Counts up to the power of two: 512 gives 9 and 4096 gives 12.
    uint16_t shift = 0;
    while ((1u << shift) < sector_size) ++shift;
    CfbHeader& h = file->header;
    h.sector_shift = shift;
    // Keeps mini sectors smaller than sectors; with the default shift of 6 this acts only when the
    // sector shift is 6 or less.
    if (h.mini_sector_shift >= h.sector_shift) h.mini_sector_shift = h.sector_shift / 2;
    // The version matters when the file is read again: ReadDirectory takes 64-bit stream sizes
    // from major version 4 on.
    if (h.sector_shift != 9) h.major_version = 4;
    file->sector_size = sector_size;
    file->mini_sector_size = 1u << h.mini_sector_shift;
    file->cache.assign(sector_size, 0);
    CfbDirEntry root;
    root.name = u"Root Entry";
    root.type = kTypeRoot;
    root.color = kBlack;
    root.start = kEndOfChain;
    file->entries.push_back(root);
    file->entries[0].open_handles = 1;
    // Fills up one directory sector: with 512 bytes, the root and 3 unused entries.
    for (uint32_t i = sector_size / kEntrySize; i-- > 1;) {
      file->entries.emplace_back();
    }
    // Highest number first, as in ReadDirectory, so that entry 1 is the first one reused.
    for (uint32_t i = sector_size / kEntrySize; i-- > 1;) file->unused_entries.push_back(static_cast<int32_t>(i));
    if (!file->io->SetSize(0)) return CFB_ERR_IO;
    std::vector<uint8_t> bytes(sector_size, 0);
    SerializeHeader(h, bytes.data());
    for (uint32_t i = 0; i < kHeaderFatEntries; ++i) PutU32(bytes.data() + 76 + 4 * i, kFreeSect);
    if (!file->io->WriteAt(0, bytes.data(), bytes.size())) return CFB_ERR_IO;
    auto* root_handle = new CfbStorage;
    root_handle->file = file.get();
    root_handle->entry = 0;
    root_handle->mode = mode;
    file->root = root_handle;
    // Set from the start, so a file closed without any edit still gets its tables and directory.
    // metadata_on_disk stays false, as there are no old metadata sectors to release.
    file->modified = true;
  } catch (const std::bad_alloc&) {
    return CFB_ERR_MEMORY;
  }
  *out = file.release();
  return CFB_OK;
}

// Cheap to call before every edit, since it returns at once when the file is already marked. The
// released sectors stay pinned until the next commit, so the image on disk remains readable. The
// mini stream's chain is data and is kept.
void BeginChange(CfbFile* file) {
  if (file->modified) return;
  file->modified = true;
  if (!file->metadata_on_disk) return;
  file->metadata_on_disk = false;
  for (uint32_t s : file->difat_sectors) ReleaseSector(file, s);
  for (uint32_t s : file->fat.sectors) ReleaseSector(file, s);
  for (uint32_t s : file->minifat.sectors) ReleaseSector(file, s);
  for (uint32_t s : file->directory_chain) ReleaseSector(file, s);
  // Emptied so that no sector is released a second time; WriteMetadata fills the lists with the
  // new places.
  file->difat_sectors.clear();
  file->fat.sectors.clear();
  file->minifat.sectors.clear();
  file->directory_chain.clear();
}

// ---- Write-back ------------------------------------------------------------------------------------

namespace {

// An unused entry comes out as zeros except for its three links, which must say "none", as a zero
// would point to entry 0.
void SerializeEntry(const CfbDirEntry& e, uint8_t* p) {
  std::memset(p, 0, kEntrySize);
  PutU32(p + 68, kNoEntry);
  PutU32(p + 72, kNoEntry);
  PutU32(p + 76, kNoEntry);
  if (e.type == kTypeUnused) return;
  size_t units = std::min<size_t>(e.name.size(), kMaxNameUnits);
  for (size_t i = 0; i < units; ++i) PutU16(p + 2 * i, e.name[i]);
  // The stored length is in bytes and includes the terminator, which the memset has already put in
  // place: 10 units give 22.
  PutU16(p + 64, static_cast<uint16_t>((units + 1) * 2));
  p[66] = e.type;
  p[67] = e.color;
  // The -1 used in memory for "none" becomes 0xFFFFFFFF, which is kNoEntry, so the links need no
  // special case.
  PutU32(p + 68, static_cast<uint32_t>(e.left));
  PutU32(p + 72, static_cast<uint32_t>(e.right));
  PutU32(p + 76, static_cast<uint32_t>(e.child));
  PutGuid(p + 80, e.clsid);
  PutU32(p + 96, e.state_bits);
  PutU64(p + 100, e.creation_time);
  PutU64(p + 108, e.modification_time);
  if (e.type == kTypeStorage) {
    // Storages hold no data: the format wants zeros in their start and size.
    PutU32(p + 116, 0);
    PutU64(p + 120, 0);
  } else {
    PutU32(p + 116, e.start);
    PutU64(p + 120, e.size);
  }
}

// The directory and the tables may take sector numbers up to the highest regular one, beyond the
// limit kept for stream data.
int32_t AllocateMetaSector(CfbFile* file, uint32_t* sector) { return AllocateSectorUpTo(file, kMaxRegSect, sector); }

int32_t WriteDirectory(CfbFile* file) {
  const uint32_t S = file->sector_size;
  const uint32_t per = S / kEntrySize;
  CfbDirEntry& root = file->entries[0];
  // The mini stream is tracked in mini_chain and mini_size while the file is open; the root entry
  // catches up here, just before it is written.
  if (root.type == kTypeRoot) {
    root.start = file->mini_chain.empty() ? kEndOfChain : file->mini_chain[0];
    root.size = file->mini_chain.empty() ? 0 : file->mini_size;
  }
  // Five entries with 4 to a sector take (5 + 3) / 4 = 2 sectors; the three slots left over are
  // written as unused entries.
  size_t sectors = (file->entries.size() + per - 1) / per;
  std::vector<uint32_t> chain(sectors);
  for (size_t i = 0; i < sectors; ++i) {
    if (int32_t rc = AllocateMetaSector(file, &chain[i]); rc != CFB_OK) return rc;
    // Links the previous sector to this one. The last sector relies on the ENDOFCHAIN that
    // allocation leaves in its entry.
    if (i > 0) file->fat.entries[chain[i - 1]] = chain[i];
  }
  std::vector<uint8_t> buffer(S);
  for (size_t i = 0; i < sectors; ++i) {
    for (uint32_t j = 0; j < per; ++j) {
      size_t n = i * per + j;
      static const CfbDirEntry kUnused{};
      SerializeEntry(n < file->entries.size() ? file->entries[n] : kUnused, buffer.data() + j * kEntrySize);
    }
    if (int32_t rc = WriteSectorDirect(file, chain[i], buffer.data()); rc != CFB_OK) return rc;
  }
  file->header.first_directory_sector = chain[0];
  // The format keeps this count at zero for 512-byte sectors and uses it with larger ones.
  file->header.directory_sectors = file->header.sector_shift == 9 ? 0 : static_cast<uint32_t>(sectors);
  file->directory_chain = chain;
  return CFB_OK;
}

// Writes a table into the given sectors, the last one padded with FREESECT; runs of consecutive
// sectors go in one write.
int32_t WriteTableSectors(CfbFile* file, const std::vector<uint32_t>& entries, const std::vector<uint32_t>& sectors) {
  const uint32_t per = file->sector_size / 4;
  // The whole table is laid out in memory first, so that neighbouring sectors can go out together.
  std::vector<uint8_t> bytes(sectors.size() * file->sector_size);
  for (size_t i = 0; i < sectors.size() * per; ++i)
    PutU32(bytes.data() + 4 * i, i < entries.size() ? entries[i] : kFreeSect);
  for (size_t i = 0; i < sectors.size();) {
    // Sectors 5, 6, 7 and 10 make two writes: one of three sectors at 5, then one at 10.
    uint32_t run = 1;
    while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run) ++run;
    if (int32_t rc = WriteSectorDirect(file, sectors[i], bytes.data() + i * file->sector_size, run); rc != CFB_OK)
      return rc;
    i += run;
  }
  return CFB_OK;
}

// Sectors for the tables come like any other: the lowest free ones that the file on disk does not
// use, then new ones at the end, so that edit after edit the tables fill the holes the last one left
// instead of moving ever further out.
int32_t TakeTableSectors(CfbFile* file, uint64_t count, uint32_t marker, std::vector<uint32_t>* sectors) {
  sectors->clear();
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t s;
    if (int32_t rc = AllocateMetaSector(file, &s); rc != CFB_OK) return rc;
    // FAT and DIFAT sectors carry their own marker in the FAT because they belong to no chain.
    // With kEndOfChain the entry stays as allocated and the caller links the sectors.
    if (marker != kEndOfChain) file->fat.entries[s] = marker;
    sectors->push_back(s);
  }
  return CFB_OK;
}

// Runs before the FAT is counted and written, since it takes sectors and links them there.
int32_t WriteMiniFat(CfbFile* file) {
  CfbHeader& h = file->header;
  file->minifat.TrimTrailingFree();
  file->minifat.sectors.clear();
  // An empty table takes no sectors at all, and the count of 0 makes ReadTables skip it.
  if (file->minifat.length() == 0) {
    h.first_minifat_sector = kEndOfChain;
    h.minifat_sectors = 0;
    return CFB_OK;
  }
  const uint32_t per = file->sector_size / 4;
  uint32_t count = (file->minifat.length() + per - 1) / per;
  std::vector<uint32_t> chain;
  if (int32_t rc = TakeTableSectors(file, count, kEndOfChain, &chain); rc != CFB_OK) return rc;
  for (size_t i = 1; i < chain.size(); ++i) file->fat.entries[chain[i - 1]] = chain[i];
  if (int32_t rc = WriteTableSectors(file, file->minifat.entries, chain); rc != CFB_OK) return rc;
  file->minifat.sectors = chain;
  h.first_minifat_sector = chain[0];
  h.minifat_sectors = count;
  return CFB_OK;
}

// How many FAT and DIFAT sectors the table needs. They take entries of the FAT themselves, but only
// those that must be appended (the holes below the length are already counted): iterate to the
// fixed point, which a non-decreasing sequence from zero reaches.
void CountFatSectors(const CfbSectorTable& fat, uint32_t per, uint64_t* F, uint64_t* D) {
  // The scan can start at the hint because no entry below it is free. Pinned entries are left out,
  // as allocation will not hand them out.
  uint64_t holes = 0;
  for (uint32_t i = fat.free_hint; i < fat.length(); ++i)
    if (fat.entries[i] == kFreeSect && !fat.IsPinned(i)) ++holes;
  *F = 0;
  *D = 0;
  // With 128 entries to a sector, a length of 256 and no holes: the first round gives F = 2, those
  // two raise the length to 258 and F to 3, and 259 still fits in 3, so it stops.
  for (;;) {
    uint64_t need = *F + *D;
    uint64_t length = fat.length() + (need > holes ? need - holes : 0);
    uint64_t F2 = (length + per - 1) / per;
    // The first 109 FAT sectors are named in the header, the rest at per - 1 to a DIFAT sector.
    // With per = 128, F2 = 110 gives 127 / 127 = 1, 236 is the last to fit in one, and 237 needs
    // 2.
    uint64_t D2 = F2 > kHeaderFatEntries ? (F2 - kHeaderFatEntries + (per - 1) - 1) / (per - 1) : 0;
    if (F2 == *F && D2 == *D) return;
    *F = F2;
    *D = D2;
  }
}

int32_t WriteDifat(CfbFile* file) {
  const uint32_t per = file->sector_size / 4;
  const std::vector<uint32_t>& fat_sectors = file->fat.sectors;
  const std::vector<uint32_t>& difat = file->difat_sectors;
  std::vector<uint8_t> buffer(file->sector_size);
  for (size_t j = 0; j < difat.size(); ++j) {
    for (uint32_t k = 0; k < per - 1; ++k) {
      // Continues where the header's list ends: with 128 slots, the second DIFAT sector starts at
      // index 109 + 127 = 236.
      uint64_t index = kHeaderFatEntries + static_cast<uint64_t>(j) * (per - 1) + k;
      PutU32(buffer.data() + 4 * k, index < fat_sectors.size() ? fat_sectors[index] : kFreeSect);
    }
    PutU32(buffer.data() + 4 * (per - 1), j + 1 < difat.size() ? difat[j + 1] : kEndOfChain);
    if (int32_t rc = WriteSectorDirect(file, difat[j], buffer.data()); rc != CFB_OK) return rc;
  }
  return CFB_OK;
}

// This is the commit. Earlier steps wrote into sectors the old image does not use; the header
// write here switches the file over to them.
int32_t WriteFatAndHeader(CfbFile* file) {
  CfbHeader& h = file->header;
  const uint32_t S = file->sector_size;
  uint64_t F, D;
  CountFatSectors(file->fat, S / 4, &F, &D);
  // Refused before a sector is taken. The sum ignores holes that could be filled, so it errs on
  // the high side.
  if (static_cast<uint64_t>(file->fat.length()) + F + D > kMaxRegSect) return CFB_ERR_MODE;
  // Both calls come before the FAT is written, because they put markers into its entries and may
  // lengthen it. CountFatSectors has allowed for that growth, so F sectors hold the final table.
  if (int32_t rc = TakeTableSectors(file, F, kFatSect, &file->fat.sectors); rc != CFB_OK) return rc;
  if (int32_t rc = TakeTableSectors(file, D, kDifSect, &file->difat_sectors); rc != CFB_OK) return rc;
  if (int32_t rc = WriteTableSectors(file, file->fat.entries, file->fat.sectors); rc != CFB_OK) return rc;
  if (int32_t rc = WriteDifat(file); rc != CFB_OK) return rc;
  h.fat_sectors = static_cast<uint32_t>(F);
  h.difat_sectors = static_cast<uint32_t>(D);
  h.first_difat_sector = D ? file->difat_sectors[0] : kEndOfChain;

  // Everything the new header points to reaches the disc before the header does; until the header
  // is written the old image is the file, and after it the new one.
  if (!file->io->Flush()) return CFB_ERR_IO;
  // A whole sector is written; with 4096-byte sectors the part after the first 512 bytes stays
  // zero.
  std::vector<uint8_t> header(S, 0);
  SerializeHeader(h, header.data());
  for (uint32_t i = 0; i < kHeaderFatEntries; ++i)
    PutU32(header.data() + 76 + 4 * i, i < F ? file->fat.sectors[i] : kFreeSect);
  if (!file->io->WriteAt(0, header.data(), header.size())) return CFB_ERR_IO;
  // This second flush must succeed before the pins move. Otherwise new data could overwrite old
  // sectors while the disc still holds the old header.
  if (!file->io->Flush()) return CFB_ERR_IO;
  // The old image is gone: what only it used is free now, and a free run at the end leaves the file.
  file->fat.PinUsed();
  file->fat.TrimTrailingFree();
  // One sector is added for the header: a length of 10 with S = 512 gives 11 * 512 = 5632 bytes.
  if (!file->io->SetSize((static_cast<uint64_t>(file->fat.length()) + 1) * S)) return CFB_ERR_IO;
  return CFB_OK;
}

// A file created over another takes its place once it is complete; it is the file from then on.
int32_t ReplaceOldFile(CfbFile* file) {
  // An empty path means there is nothing to move: the file was not created over another, or the
  // move is already done.
  if (file->temp_path.empty()) return CFB_OK;
  if (!ReplaceFile(file->temp_path, file->replace_path)) return CFB_ERR_IO;
  // Cleared only after a successful move, so later flushes skip it and CloseFile does not remove
  // the finished file. After a failure it stays set, and CloseFile deletes the temporary file if
  // its own attempt does not succeed either.
  file->temp_path.clear();
  return CFB_OK;
}

// Cached data goes out first, then the directory and the mini FAT, which both take sectors; the
// FAT follows once no other part will change it. An error at any step leaves `modified` set, so
// the file still counts as changed.
int32_t WriteMetadata(CfbFile* file) {
  if (int32_t rc = WriteBackCache(file); rc != CFB_OK) return rc;
  if (int32_t rc = WriteDirectory(file); rc != CFB_OK) return rc;
  file->fat.TrimTrailingFree();
  if (int32_t rc = WriteMiniFat(file); rc != CFB_OK) return rc;
  if (int32_t rc = WriteFatAndHeader(file); rc != CFB_OK) return rc;
  file->metadata_on_disk = true;
  file->modified = false;
  return CFB_OK;
}

}  // namespace

// Does nothing for an unchanged file. The property sets are not written here; CloseFile does that.
int32_t FlushFile(CfbFile* file) {
  if (!file->modified) return CFB_OK;
  try {
    // Open streams: sizes into their entries, and small streams back into the mini stream so that
    // every entry on disk says truly where its data lie. A later write moves them out again.
    for (size_t i = 1; i < file->entries.size(); ++i) {
      // Set only for entries with open stream handles; for those the current size and chain are in
      // the share, not in the entry.
      CfbStreamShare* share = file->entries[i].share;
      if (!share) continue;
      if (!share->in_mini && IsSmall(file, static_cast<int32_t>(i), share->size)) {
        // Has to happen before WriteMetadata, as the move changes the tables and the mini stream
        // that it writes.
        if (int32_t rc = MoveIntoMini(file, share); rc != CFB_OK) return rc;
      }
      // Follows the move, so the entry receives the start of the chain in its new place.
      SyncEntry(file, share);
    }
    if (int32_t rc = WriteMetadata(file); rc != CFB_OK) return rc;
    return ReplaceOldFile(file);
  } catch (const std::bad_alloc&) {
    return CFB_ERR_MEMORY;
  }
}

// Frees the file and its handles whatever it returns, so the caller must not use the pointer again
// even after an error. The code returned is that of the first step that failed.
int32_t CloseFile(CfbFile* file) {
  int32_t rc = CFB_OK;
  bool write_back = file->modified;
  try {
    if (write_back) {
      // Comes first because the sets are written through streams that must still be open; closing
      // the root handle follows.
      for (int k = 0; k < 2 && rc == CFB_OK; ++k) {
        if (file->property_sets[k] && file->property_streams[k])
          rc = WritePropertySet(file->property_sets[k], file->property_streams[k]);
      }
    }
    int32_t close_rc = CloseStorageHandle(file->root);
    file->root = nullptr;
    if (rc == CFB_OK) rc = close_rc;
    // Left out when an earlier step failed: the header on disk then still leads to the last
    // committed image.
    if (write_back && rc == CFB_OK && file->modified) rc = WriteMetadata(file);
  } catch (const std::bad_alloc&) {
    if (rc == CFB_OK) rc = CFB_ERR_MEMORY;
  }
  for (auto& set : file->property_sets) FreePropertySet(set);
  if (!file->temp_path.empty()) {
    // The io object goes before its file is moved or removed by path.
    file->io.reset();
    if (rc == CFB_OK) rc = ReplaceOldFile(file);
    // A path still set here means the new file did not take the old one's place, so it is deleted
    // and the old file stays as it was.
    if (!file->temp_path.empty()) RemoveFile(file->temp_path);
  }
  delete file;
  return rc;
}

// Like CloseFile but without writing metadata, so an opened file keeps its last committed header.
// Errors from closing the handles are ignored, and running out of memory there does not stop the
// rest of the clean-up.
void AbandonFile(CfbFile* file) {
  try {
    CloseStorageHandle(file->root);
  } catch (const std::bad_alloc&) {
  }
  file->root = nullptr;
  for (auto& set : file->property_sets) FreePropertySet(set);
  file->io.reset();
  if (!file->temp_path.empty()) RemoveFile(file->temp_path);
  delete file;
}

}  // namespace lumen::cfb
