// The archive library as the control's archive open drives it: open the archive file, list every
// entry, extract each file entry into a folder of its own, close.
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kernel/files.h"
#include "unzip/kv_unzip.h"

namespace {

// The folder the entries are written to: made once, emptied after every input, removed at exit.
struct ScratchFolder {
  std::string path = lumen::CreateTempFolder("kvunzip-fuzz");
  ~ScratchFolder() {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove_all(path, error);
  }
};

const std::string& ExtractFolder() {
  static const ScratchFolder folder;
  return folder.path;
}

void EmptyFolder(const std::string& folder) {
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    std::filesystem::remove_all(item.path(), error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile file(".zip");
  void* archive = KvUnzipOpen(file.Write(data, size).c_str());
  if (!archive) return 0;
  const std::string& folder = ExtractFolder();
  const int count = KvUnzipCount(archive);
  for (int i = 0; i < count; ++i) {
    char name[kvunzip::kNameSize];
    int is_folder = 0, entry_size = 0, time = 0;
    if (!KvUnzipEntry(archive, i, name, &is_folder, &entry_size, &time) || is_folder) continue;
    // The stored path itself, as a careless caller would pass it: the library keeps only its leaf.
    if (!folder.empty()) KvUnzipExtract(archive, i, folder.c_str(), *name ? name : "entry");
  }
  KvUnzipClose(archive);
  if (!folder.empty()) EmptyFolder(folder);
  return 0;
}
