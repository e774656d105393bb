#include "display_lists.h"

#include <new>

#include "archive_context.h"
#include "storage_access.h"

namespace lumen::solidworks {

bool OpenDisplayListStream(suStorageAccess_c& file) {
  file.OpenSubStorage("Contents");
  return file.OpenStream("DisplayLists");
}

bool LoadDisplayLists(const std::string& path, const DisplayListReaders& readers, DisplayListLoad* load) {
  *load = DisplayListLoad{};
  suStorageAccess_c file;
  if (!file.OpenFile(path)) return true;
  load->opened = true;
  load->fileVersion = file.FileVersion();
  if (load->fileVersion < kFirstDisplayListVersion) return true;
  if (!OpenDisplayListStream(file)) {
    // No stream is an empty model; a stream that does not decode is a failure.
    if (!file.StreamFound()) return true;
    load->failure = file.Failure();
    return false;
  }
  ArchiveReader& ar = file.GetArchive();
  suArchiveContext_c context(&ar);
  context.SetFileVersion(static_cast<int32_t>(load->fileVersion));
  context.Register();
  void (*reader)(ArchiveReader&, void*) = nullptr;
  switch (DocumentKindOfName(path).reader) {
    case DisplayListKind::kPart: reader = readers.part; break;
    case DisplayListKind::kAssembly: reader = readers.assembly; break;
    case DisplayListKind::kDrawing: reader = readers.drawing; break;
    case DisplayListKind::kNone: break;
  }
  load->streamRead = true;
  try {
    if (reader) reader(ar, readers.context);
  } catch (const ArchiveError& e) {
    load->failure = file.StreamName() + ": " + e.what();
  } catch (const std::bad_alloc&) {
    load->failure = file.StreamName() + ": out of memory at byte " + std::to_string(ar.Offset());
  }
  return load->failure.empty();
}

}  // namespace lumen::solidworks
