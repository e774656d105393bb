#include "dgn_local_copy.h"

#include <cstdio>
#include <vector>

#include "com/task_memory.h"
#include "kernel/files.h"
#include "kernel/unicode.h"
#include "storage/storage.h"

namespace lumen {
namespace {

constexpr ULONG kPiece = 8192;

// The file a structured storage was opened from: a URL's storage is its download's.
std::string StorageFile(IUnknown* storage) {
  ComPtr<IStorage> structured;
  if (FAILED(storage->QueryInterface(IStorage::kIid, structured.put_void())) || !structured) return {};
  STATSTG stat{};
  if (FAILED(structured->Stat(&stat, STATFLAG_DEFAULT)) || !stat.pwcsName) return {};
  const std::string file = Utf16ToUtf8(stat.pwcsName);
  CoTaskMemFree(stat.pwcsName);
  return file;
}

// Reads the next piece of the data object's bytes: its stream's, else its storage file's.
class Source {
 public:
  explicit Source(IKvDataObject* data) {
    ComPtr<IUnknown> storage;
    if (!data || FAILED(data->get_Storage(storage.put())) || !storage) return;
    if (SUCCEEDED(storage->QueryInterface(IStream::kIid, stream_.put_void())) && stream_) {
      stream_->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
      return;
    }
    const std::string file = StorageFile(storage.get());
    if (!file.empty()) file_ = std::fopen(file.c_str(), "rb");
  }
  ~Source() {
    if (file_) std::fclose(file_);
  }
  bool Any() const { return stream_ || file_; }
  ULONG Read(char* into, ULONG size) {
    ULONG got = 0;
    if (stream_) return SUCCEEDED(stream_->Read(into, size, &got)) ? got : 0;
    return file_ ? static_cast<ULONG>(std::fread(into, 1, size, file_)) : 0;
  }

 private:
  ComPtr<IStream> stream_;
  std::FILE* file_ = nullptr;
};

}  // namespace

HRESULT MakeLocalCopy(IKvDataObject* data, std::string* copy) {
  Source source(data);
  if (!source.Any()) return 0;
  char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder || GetTempFileNameA(folder, "kva", 0, name) == 0) return E_FAIL;
  std::FILE* out = std::fopen(name, "wb");
  bool written = out != nullptr;
  uint64_t total = 0;
  std::vector<char> piece(kPiece);
  for (ULONG got = 0; written && (got = source.Read(piece.data(), kPiece)) > 0;) {
    total += got;
    written = total <= kMaxLocalCopyBytes && std::fwrite(piece.data(), 1, got, out) == got;
  }
  if (out) written = std::fclose(out) == 0 && written;
  if (!written) {
    std::remove(name);
    return E_FAIL;
  }
  *copy = name;
  return 1;
}

}  // namespace lumen
