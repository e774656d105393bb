// Local archives: the archive library taken by ordinal, the listing the user picks an entry from, the
// folder the entry is unpacked into and the document opened from it.
#include <filesystem>
#include <string>
#include <system_error>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "control/frame/local_document_open.h"
#include "control/frame/main_frame.h"
#include "control/frame/zip_archive_dlg.h"
#include "kernel/files.h"
#include "kernel/module.h"
#include "kernel/paths.h"
#include "unzip/kv_unzip.h"

namespace lumen::control {

namespace {

// The archive library's five calls, taken by ordinal; unloaded when this goes.
class UnzipLibrary {
 public:
  explicit UnzipLibrary(const std::string& path) {
    if (path.empty()) return;
    module_ = LoadLibraryA(path.c_str());
    if (!module_) return;
    close_ = reinterpret_cast<kvunzip::CloseFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalClose)));
    extract_ = reinterpret_cast<kvunzip::ExtractFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalExtract)));
    count_ = reinterpret_cast<kvunzip::CountFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalCount)));
    entry_ = reinterpret_cast<kvunzip::EntryFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalEntry)));
    open_ = reinterpret_cast<kvunzip::OpenFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalOpen)));
  }
  ~UnzipLibrary() {
    if (archive_ && close_) close_(archive_);
    if (module_) FreeLibrary(module_);
  }
  UnzipLibrary(const UnzipLibrary&) = delete;
  UnzipLibrary& operator=(const UnzipLibrary&) = delete;

  bool Open(const std::string& path) {
    if (!close_ || !extract_ || !count_ || !entry_ || !open_) return false;
    archive_ = open_(path.c_str());
    return archive_ != nullptr;
  }
  int Count() const { return count_(archive_); }
  bool Entry(int index, char* name, int* folder, int* size, int* time) const {
    return entry_(archive_, index, name, folder, size, time) != 0;
  }
  bool Extract(int index, const std::string& folder, const char* file_name) const {
    return extract_(archive_, index, folder.c_str(), file_name) != 0;
  }

 private:
  HMODULE module_ = nullptr;
  void* archive_ = nullptr;
  kvunzip::CloseFunction close_ = nullptr;
  kvunzip::ExtractFunction extract_ = nullptr;
  kvunzip::CountFunction count_ = nullptr;
  kvunzip::EntryFunction entry_ = nullptr;
  kvunzip::OpenFunction open_ = nullptr;
};

// Most entries an archive listing is taken with; a larger count is no archive a user picks from.
constexpr int kMaxArchiveEntries = 65536;

}  // namespace

ArchiveFolder::~ArchiveFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

int CMainFrame::OpenLocalArchive(CDocumentFile* document, const std::string& path) {
  UnzipLibrary unzip(State->UnzipLibraryPath);
  if (!unzip.Open(path)) return -1;

  // Each chosen entry takes a slot of its own.
  if (CurrentDocument == document) CurrentDocument = nullptr;
  ReleaseDocument(document);
  document = nullptr;
  auto fail = [this] {
    EndProgress();
    return 0;
  };

  const int count = unzip.Count();
  if (count <= 0 || count > kMaxArchiveEntries) return fail();
  std::vector<ZipEntryInfo> entries;
  try {
    entries.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return fail();
  }
  for (int i = 0; i < count; ++i) {
    ZipEntryInfo& entry = entries[i];
    int folder = 0;
    if (!unzip.Entry(i, entry.Name, &folder, &entry.Size, &entry.Time)) entry.Name[0] = '\0';
    entry.Name[sizeof entry.Name - 1] = '\0';
  }

  CZipArchiveDlg dialog(this);
  dialog.Entries = entries.data();
  dialog.EntryCount = count;
  if (dialog.DoModal() != IDOK) return fail();

  // One private folder per archive, made atomically, with a subfolder per entry so that entries of
  // the same file name in different archive folders do not overwrite each other.
  std::shared_ptr<ArchiveFolder> folder;
  const std::string made = lumen::CreateTempFolder("kvv");
  if (!made.empty()) folder = std::make_shared<ArchiveFolder>(made);

  int opened = 0;
  for (int i = 0; folder && i < count; ++i) {
    if (!entries[i].Selected) continue;
    char name[kvunzip::kNameSize] = {};
    int is_folder = 0, size = 0, time = 0;
    if (!unzip.Entry(i, name, &is_folder, &size, &time) || is_folder) continue;
    const char* file_name = GetFileNamePart(name);
    if (!*file_name) continue;
    const std::string entry_folder = folder->path() + "/" + std::to_string(i);
    std::error_code error;
    if (!std::filesystem::create_directory(entry_folder, error)) continue;
    if (!unzip.Extract(i, entry_folder, file_name)) continue;
    CDocumentFile* entry_document = State->AddDocument();
    if (!entry_document) continue;
    entry_document->SetOwner(State);
    archive_folders_[entry_document] = folder;
    const std::string entry_path = entry_folder + "/" + file_name;
    if (!OpenLocalDocumentFile(entry_document, entry_path, entry_path)) {
      ReleaseDocument(entry_document);
      continue;
    }
    CurrentDocument = entry_document;
    entry_document->SetActiveLayout(0);
    entry_document->LoadPage(0);
    if (TabbedView && !ShowOpenedDocument(entry_document, file_name)) {
      if (CurrentDocument == entry_document) CurrentDocument = nullptr;
      ReleaseDocument(entry_document);
      continue;
    }
    ++opened;
  }
  // Choosing nothing that could be opened is no successful open.
  if (opened == 0) return fail();
  EndProgress();
  return 1;
}

}  // namespace lumen::control
