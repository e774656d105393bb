// suStorageAccess_c: one SolidWorks compound file opened read-only by its path, its file version
// from the names of root elements, and one stream at a time (plain or compressed) read into memory
// with an archive reader over it. Nothing is ever written: no stream, storage or staging file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "com/unknown.h"
#include "storage/storage.h"
#include "stream_decoders.h"

namespace lumen::solidworks {

// The number after the last underscore of the first root element named with `prefix` (leading digits
// only; none gives 0), or 0 when no element has the prefix or the root holds fewer than 4 elements.
uint32_t VersionFromElementName(IStorage* root, const char* prefix);

class suStorageAccess_c {
 public:
  // The streams read here stop at this size.
  static constexpr uint64_t kMaxStreamBytes = uint64_t{1} << 30;

  suStorageAccess_c() = default;
  ~suStorageAccess_c();
  suStorageAccess_c(const suStorageAccess_c&) = delete;
  suStorageAccess_c& operator=(const suStorageAccess_c&) = delete;

  // Opens the compound file at `path` read-only; false when it is no compound file or will not open.
  bool OpenFile(const std::string& path);
  bool IsOpen() const { return root_ != nullptr; }
  IStorage* Root() const { return root_.get(); }

  uint32_t ModelVersion() const;
  uint32_t DisplayListVersion() const;
  // The display-list version, else the model version.
  uint32_t FileVersion() const;

  // Opens the named storage under the root for later streams; false leaves none open.
  bool OpenSubStorage(const std::string& name);
  void CloseSubStorage();

  // Which form of the stream is there: "__ZLB" of at least 4 bytes, else the plain name, else "__Zip"
  // of at least 4 bytes.
  StreamMethod ProbeCompression(const std::string& name, bool* found);
  // Reads the stream (decoded when compressed) and builds its archive; false with the reason in
  // Failure() when no form exists or it cannot be read or decoded.
  bool OpenStream(const std::string& name);
  void CloseStream();

  // The open stream's archive; with no stream open, a generic archive error.
  ArchiveReader& GetArchive();
  const std::vector<uint8_t>& StreamBytes() const { return bytes_; }
  StreamMethod Method() const { return method_; }
  // The name the stream was read under ("DisplayLists__ZLB").
  const std::string& StreamName() const { return streamName_; }
  uint64_t StoredSize() const { return storedSize_; }
  const std::string& Failure() const { return failure_; }
  // After a failed OpenStream: whether some form of the stream was there.
  bool StreamFound() const { return found_; }

 private:
  IStorage* Current() const { return sub_ ? sub_.get() : root_.get(); }
  ComPtr<IStream> OpenElementStream(const std::string& name) const;

  ComPtr<IStorage> root_;
  ComPtr<IStorage> sub_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<ArchiveReader> archive_;
  StreamMethod method_ = StreamMethod::kPlain;
  std::string streamName_;
  uint64_t storedSize_ = 0;
  std::string failure_;
  bool found_ = false;
};

using ::ReadWholeStream;

}  // namespace lumen::solidworks
