// Storages and streams of a design file that the toolkit does not read (other applications' data,
// embedded files, further property sets): kept whole as they were read and written back unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CfbStorageStack;

namespace dgn {

struct DgnKeptEntry {
  std::string name;  // in the 8-bit code page, as the storage stack names it
  bool is_storage = false;
  std::vector<uint8_t> bytes;             // a stream's contents
  std::vector<DgnKeptEntry> children;     // a storage's entries
};

// What a file may keep: bytes in all and entries in all, so that a hostile file cannot make the
// open hold more than the file itself could.
struct DgnKeepBudget {
  uint64_t bytes_left = uint64_t(256) << 20;
  uint32_t entries_left = 100000;
};

// Reads every entry of the stack's top storage whose name `known` refuses, with everything under it;
// false when the budget ran out or an entry could not be read whole (what was read is kept).
bool dgn_keep_entries(CfbStorageStack* stack, const std::function<bool(const std::string&)>& known,
                      DgnKeepBudget& budget, std::vector<DgnKeptEntry>* out);
// Writes the entries into the stack's top storage; false when any write fails.
bool dgn_write_kept_entries(CfbStorageStack* stack, const std::vector<DgnKeptEntry>& entries);

}  // namespace dgn
