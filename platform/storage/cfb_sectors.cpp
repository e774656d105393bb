// The sectors of a compound file: the FAT and mini FAT tables' entries, reading, caching and writing
// single sectors, allocating and releasing them, and walking chains.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "storage/cfb_internal.h"

namespace lumen::cfb {

// ---- Sector tables ---------------------------------------------------------------------------------

uint32_t CfbSectorTable::Allocate() {
  uint32_t n = length();
  for (uint32_t i = free_hint; i < n; ++i) {
    if (entries[i] == kFreeSect && !IsPinned(i)) {
      entries[i] = kEndOfChain;
      free_hint = i + 1;
      return i;
    }
  }
  entries.push_back(kEndOfChain);
  free_hint = n + 1;
  return n;
}

void CfbSectorTable::Set(uint32_t index, uint32_t value) {
  if (index >= length()) entries.resize(static_cast<size_t>(index) + 1, kFreeSect);
  entries[index] = value;
  if (value == kFreeSect && !IsPinned(index)) free_hint = std::min(free_hint, index);
}

void CfbSectorTable::Release(uint32_t index) {
  if (index >= length()) return;
  entries[index] = kFreeSect;
  // A pinned sector stays out of reach until the next commit: the hint need not come back for it.
  if (!IsPinned(index)) free_hint = std::min(free_hint, index);
}

void CfbSectorTable::TrimTrailingFree() {
  while (!entries.empty() && entries.back() == kFreeSect && !IsPinned(length() - 1)) entries.pop_back();
  free_hint = std::min(free_hint, length());
}

void CfbSectorTable::PinUsed(const std::vector<uint32_t>& extra) {
  pinned.assign(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) pinned[i] = entries[i] != kFreeSect;
  for (uint32_t s : extra) {
    if (s > kMaxRegSect) continue;
    // A sector beyond the table keeps the table that long, so that appended sectors never meet it.
    if (s >= length()) entries.resize(static_cast<size_t>(s) + 1, kFreeSect);
    if (s >= pinned.size()) pinned.resize(static_cast<size_t>(s) + 1, false);
    pinned[s] = true;
  }
  free_hint = 0;
  while (free_hint < length() && (entries[free_hint] != kFreeSect || IsPinned(free_hint))) ++free_hint;
}

// ---- Sectors ---------------------------------------------------------------------------------------

uint64_t SectorOffset(const CfbFile* file, uint32_t sector) {
  return (static_cast<uint64_t>(sector) + 1) * file->sector_size;
}

// Reads one sector into buffer: a sector cut short by the end of the file is completed with zeros;
// one that is missing entirely is an error.
int32_t ReadRawSector(CfbFile* file, uint32_t sector, uint8_t* buffer) {
  int64_t got = file->io->ReadAt(SectorOffset(file, sector), buffer, file->sector_size);
  if (got <= 0) return CFB_ERR_IO;
  if (static_cast<uint64_t>(got) < file->sector_size)
    std::memset(buffer + got, 0, file->sector_size - static_cast<size_t>(got));
  return CFB_OK;
}

namespace {

void NoteWriteOffset(CfbFile* file, uint64_t end) {
  // Offsets past 2 GB need the 64-bit fields of version 4.
  if (end > 0x7FFF0000ull) file->header.major_version = 4;
}

}  // namespace

int32_t WriteBackCache(CfbFile* file) {
  if (!file->cache_dirty) return CFB_OK;
  assert(!file->fat.IsPinned(file->cache_sector));
  uint64_t offset = SectorOffset(file, file->cache_sector);
  NoteWriteOffset(file, offset + file->sector_size);
  if (!file->io->WriteAt(offset, file->cache.data(), file->sector_size)) return CFB_ERR_IO;
  file->cache_dirty = false;
  return CFB_OK;
}

int32_t LoadSector(CfbFile* file, uint32_t sector) {
  if (file->cache_sector == sector) return CFB_OK;
  if (int32_t rc = WriteBackCache(file); rc != CFB_OK) return rc;
  file->cache_sector = kFreeSect;
  if (int32_t rc = ReadRawSector(file, sector, file->cache.data()); rc != CFB_OK) return rc;
  file->cache_sector = sector;
  return CFB_OK;
}

int32_t WriteSectorDirect(CfbFile* file, uint32_t sector, const uint8_t* data, uint32_t count) {
  if (file->cache_sector != kFreeSect && file->cache_sector >= sector && file->cache_sector - sector < count) {
    file->cache_sector = kFreeSect;
    file->cache_dirty = false;
  }
  for (uint32_t i = 0; i < count; ++i) assert(!file->fat.IsPinned(sector + i));
  uint64_t offset = SectorOffset(file, sector);
  uint64_t bytes = static_cast<uint64_t>(count) * file->sector_size;
  NoteWriteOffset(file, offset + bytes);
  if (!file->io->WriteAt(offset, data, bytes)) return CFB_ERR_IO;
  return CFB_OK;
}

int32_t AllocateSectorUpTo(CfbFile* file, uint32_t highest, uint32_t* sector) {
  uint32_t s = file->fat.Allocate();
  if (s > highest) {
    file->fat.Release(s);
    return CFB_ERR_MODE;
  }
  *sector = s;
  return CFB_OK;
}

void ReleaseSector(CfbFile* file, uint32_t sector) {
  file->fat.Release(sector);
  if (file->cache_sector == sector) {
    file->cache_sector = kFreeSect;
    file->cache_dirty = false;
  }
}

// ---- Chains ----------------------------------------------------------------------------------------

int32_t BuildChain(const CfbSectorTable& table, uint32_t start, uint64_t count, std::vector<uint32_t>* chain) {
  chain->clear();
  if (count == 0) return CFB_OK;
  const uint32_t length = table.length();
  if (count > length) return CFB_ERR_DAMAGED;
  chain->reserve(static_cast<size_t>(count));
  uint32_t s = start;
  for (uint64_t i = 0; i < count; ++i) {
    if (s >= length) return CFB_ERR_DAMAGED;
    chain->push_back(s);
    s = table.entries[s];
  }
  // A chain that runs into itself before its count is reached is a loop.
  std::vector<uint32_t> sorted(*chain);
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return CFB_ERR_DAMAGED;
  return CFB_OK;
}

int32_t WalkChain(const CfbSectorTable& table, uint32_t start, std::vector<uint32_t>* chain) {
  chain->clear();
  const uint32_t length = table.length();
  uint32_t s = start;
  while (s != kEndOfChain) {
    // Every step beyond the table's length revisits a sector: the chain loops.
    if (s >= length || chain->size() >= length) return CFB_ERR_DAMAGED;
    chain->push_back(s);
    s = table.entries[s];
  }
  return CFB_OK;
}

}  // namespace lumen::cfb
