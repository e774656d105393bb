// A symbol library file: catalogued, its symbols read, every preview unpacked and the first drawings
// made into metafiles through the symbol source, then an edit saved and the file read again.
#include <stdlib.h>

#include <string>

#include "control/output/symbol_library_set.h"
#include "control/output/symbol_source.h"
#include "fuzz_support.h"
#include "kernel/global_memory.h"

namespace {

// A folder of this process's own that holds the one library file.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-fuzz-kvsl-XXXXXX";
    return std::string(mkdtemp(pattern.data()) ? pattern.c_str() : "/tmp");
  }();
  return folder;
}

void ReadThroughSource() {
  lumen::control::CSymbolSource source;
  if (FAILED(source.OpenLocalFolder(Folder()))) return;
  int count = 0;
  if (FAILED(source.GetSymbolCount(&count))) return;
  for (int i = 0; i < count && i < 64; ++i) {
    source.SetSymbolIndex(i);
    std::string name;
    source.GetSymbolName(&name);
    HGLOBAL preview = nullptr;
    if (SUCCEEDED(source.GetSymbolPreview(&preview))) GlobalFree(preview);
    if (i < 4) {
      HENHMETAFILE drawing = nullptr;
      if (SUCCEEDED(source.GetSymbolDrawing(&drawing))) DeleteEnhMetaFile(drawing);
    }
  }
}

void EditAndSave() {
  lumen::control::CSymbolLibrarySet set;
  if (!set.ScanFolder(Folder()) || !set.LoadSymbols(0)) return;
  if (set.GetSymbolCount(0) > 0) {
    set.SetSymbolText1(0, 0, "changed");
    set.DeleteSymbol(0, set.GetSymbolCount(0) - 1);
  }
  set.SetLibraryName(0, "renamed");
  if (!set.SaveLibrary(0)) return;
  lumen::control::CSymbolLibrarySet again;
  if (again.ScanFolder(Folder())) again.LoadSymbols(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/library.kvsl";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  ReadThroughSource();
  EditAndSave();
  std::remove(path.c_str());
  return 0;
}
