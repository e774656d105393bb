// The folder an opened archive's entries are extracted into.
#pragma once

#include <string>
#include <utility>

namespace lumen::control {

// A folder that holds the extracted entries of one opened archive; removed with its contents when
// the last document opened from it goes.
class ArchiveFolder {
 public:
  explicit ArchiveFolder(std::string path) : path_(std::move(path)) {}
  ~ArchiveFolder();
  ArchiveFolder(const ArchiveFolder&) = delete;
  ArchiveFolder& operator=(const ArchiveFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace lumen::control
