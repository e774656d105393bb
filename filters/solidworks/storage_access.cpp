/*
 * Opens a compound file, finds which stored form of a named stream is present, reads and decodes
 * it into memory and builds an archive reader over the result. OpenFile comes first; an open
 * substorage then takes the place of the root for stream lookups until it is closed. One stream is
 * held at a time, so a reference from GetArchive ends with the next OpenStream or CloseStream.
 */
#include "storage_access.h"

#include <cctype>

#include "com/task_memory.h"
#include "kernel/code_pages.h"
#include "kernel/unicode.h"

namespace lumen::solidworks {

namespace {

// Compound files require their inner storages and streams to be opened share-exclusive, even for
// reading.
constexpr DWORD kReadExclusive = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr ULONG kMaxElementsFetched = 512;

// "_DL_VERSION_4400" gives 4400 and "_MO_VERSION_12b7" gives 12. The sum is kept in 64 bits so
// that a long run of digits is caught and held at UINT32_MAX before it can wrap.
uint32_t NumberAfterLastUnderscore(const std::string& name) {
  const size_t underscore = name.rfind('_');
  uint64_t number = 0;
  for (size_t i = underscore == std::string::npos ? 0 : underscore + 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) break;
    number = number * 10 + static_cast<uint64_t>(name[i] - '0');
    if (number > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(number);
}

}  // namespace

uint32_t VersionFromElementName(IStorage* root, const char* prefix) {
  ComPtr<IEnumSTATSTG> elements;
  if (!root || FAILED(root->EnumElements(0, nullptr, 0, elements.put())) || !elements) return 0;
  std::vector<STATSTG> stats(kMaxElementsFetched);
  ULONG fetched = 0;
  // One call fetches at most 512 elements and later ones are not looked at. The count, not the
  // return code, tells how many entries are filled, as a short fetch is normal.
  elements->Next(kMaxElementsFetched, stats.data(), &fetched);
  uint32_t version = 0;
  bool decided = fetched < 4;
  for (ULONG i = 0; i < fetched; ++i) {
    if (!decided && stats[i].pwcsName) {
      const std::string name = Utf16ToMultiByte(1252, stats[i].pwcsName);
      if (name.rfind(prefix, 0) == 0) {
        version = NumberAfterLastUnderscore(name);
        decided = true;
      }
    }
    // The names are task memory owned by the caller, so the loop runs on after the version is
    // decided to free the rest.
    CoTaskMemFree(stats[i].pwcsName);
  }
  return version;
}

suStorageAccess_c::~suStorageAccess_c() {
  CloseStream();
  CloseSubStorage();
}

bool suStorageAccess_c::OpenFile(const std::string& path) {
  root_ = nullptr;
  if (path.empty()) return false;
  const std::u16string wide = Utf8ToUtf16(path);
  if (StgIsStorageFile(wide.c_str()) != S_OK) return false;
  if (FAILED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_TRANSACTED, nullptr, 0, root_.put()))) root_ = nullptr;
  return root_ != nullptr;
}

uint32_t suStorageAccess_c::ModelVersion() const { return VersionFromElementName(root_.get(), "_MO_VERSION_"); }
uint32_t suStorageAccess_c::DisplayListVersion() const { return VersionFromElementName(root_.get(), "_DL_VERSION_"); }

uint32_t suStorageAccess_c::FileVersion() const {
  const uint32_t version = DisplayListVersion();
  return version ? version : ModelVersion();
}

// The old substorage is closed first, so after a failure streams are looked up in the root again.
bool suStorageAccess_c::OpenSubStorage(const std::string& name) {
  CloseSubStorage();
  if (!root_) return false;
  const std::u16string wide = Utf8ToUtf16(name);
  if (FAILED(root_->OpenStorage(wide.c_str(), nullptr, kReadExclusive, nullptr, 0, sub_.put()))) sub_ = nullptr;
  return sub_ != nullptr;
}

void suStorageAccess_c::CloseSubStorage() { sub_ = nullptr; }

ComPtr<IStream> suStorageAccess_c::OpenElementStream(const std::string& name) const {
  ComPtr<IStream> stream;
  const std::u16string wide = Utf8ToUtf16(name);
  if (!Current() || FAILED(Current()->OpenStream(wide.c_str(), nullptr, kReadExclusive, 0, stream.put()))) return nullptr;
  return stream;
}

// The probing streams are released before the return; OpenStream then opens the chosen form
// afresh, from its first byte.
StreamMethod suStorageAccess_c::ProbeCompression(const std::string& name, bool* found) {
  auto hasFourBytes = [](IStream* stream) {
    uint8_t head[4];
    ULONG read = 0;
    return SUCCEEDED(stream->Read(head, 4, &read)) && read == 4;
  };
  *found = true;
  if (ComPtr<IStream> zlib = OpenElementStream(name + "__ZLB")) {
    // When a "__ZLB" element exists but is shorter than 4 bytes, only the plain name is tried
    // after it, not "__Zip".
    if (hasFourBytes(zlib.get())) return StreamMethod::kZlib;
    *found = OpenElementStream(name) != nullptr;
    return StreamMethod::kPlain;
  }
  if (OpenElementStream(name)) return StreamMethod::kPlain;
  if (ComPtr<IStream> zip = OpenElementStream(name + "__Zip"); zip && hasFourBytes(zip.get()))
    return StreamMethod::kImploded;
  *found = false;
  return StreamMethod::kPlain;
}

bool suStorageAccess_c::OpenStream(const std::string& name) {
  CloseStream();
  failure_.clear();
  bool found = false;
  method_ = ProbeCompression(name, &found);
  streamName_ = name + (method_ == StreamMethod::kZlib ? "__ZLB" : method_ == StreamMethod::kImploded ? "__Zip" : "");
  ComPtr<IStream> stream = found ? OpenElementStream(streamName_) : nullptr;
  // Set before the read, so that StreamFound tells a missing stream from one that is there but
  // cannot be read or decoded.
  found_ = stream != nullptr;
  if (!stream) {
    failure_ = "no stream \"" + name + "\"";
    return false;
  }
  std::vector<uint8_t> stored;
  if (!ReadWholeStream(stream.get(), kMaxStreamBytes, &stored)) {
    failure_ = streamName_ + ": the stream cannot be read";
    return false;
  }
  storedSize_ = stored.size();
  if (method_ == StreamMethod::kPlain) {
    bytes_ = std::move(stored);
  } else if (std::string why; !DecodeStream(method_, stored, &bytes_, &why)) {
    bytes_.clear();
    failure_ = streamName_ + ": " + why;
    return false;
  }
  archive_ = std::make_unique<ArchiveReader>(bytes_);
  return true;
}

void suStorageAccess_c::CloseStream() {
  // The archive goes before the bytes it was built over.
  archive_.reset();
  bytes_.clear();
  // clear alone keeps the capacity, which may be up to a gigabyte.
  bytes_.shrink_to_fit();
}

// The archive is built as the last step of OpenStream, so this also throws after a failed open.
ArchiveReader& suStorageAccess_c::GetArchive() {
  if (!archive_) throw ArchiveError(ArchiveErrorKind::kGeneric, 0, "no stream open");
  return *archive_;
}

}  // namespace lumen::solidworks
