// The load of a file's display lists: the file opened by its path, its file version, the
// "DisplayLists" stream (in "Contents", else in the root; plain or compressed) read as an archive
// under a context of that version, and the reader of the document kind run over it. Every archive
// and decoder error ends here as a failure naming the stream and byte offset.
#pragma once

#include <cstdint>
#include <string>

#include "archive.h"
#include "document_kind.h"

namespace lumen::solidworks {

class suStorageAccess_c;

// Display lists are read from this file version on; older files open but carry no geometry.
inline constexpr uint32_t kFirstDisplayListVersion = 629;

// The readers of the document kinds; a null reader reads nothing. `context` is handed to each.
struct DisplayListReaders {
  void (*part)(ArchiveReader& ar, void* context) = nullptr;
  void (*assembly)(ArchiveReader& ar, void* context) = nullptr;
  void (*drawing)(ArchiveReader& ar, void* context) = nullptr;
  void* context = nullptr;
};

struct DisplayListLoad {
  bool opened = false;       // the file opened by its path
  uint32_t fileVersion = 0;  // when it opened
  bool streamRead = false;   // a stream was found, decoded and handed to a reader
  std::string failure;       // set when the stream or its reading failed
};

// False only for a failure (the reason in load->failure); a file that does not open, is older than
// the first display-list version or has no stream loads nothing and succeeds.
bool LoadDisplayLists(const std::string& path, const DisplayListReaders& readers, DisplayListLoad* load);

// Opens the display-list stream of an open file: "Contents" first, else the root.
bool OpenDisplayListStream(suStorageAccess_c& file);

}  // namespace lumen::solidworks
