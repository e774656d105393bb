// The bytes of a reply as they arrive, kept so that they can be read again from any position: in
// memory up to a threshold, then in an unnamed temporary file of this user.
#pragma once

#include <cstdint>
#include <string>

namespace lumen::net {

class ReplyStore {
 public:
  ReplyStore() = default;
  ~ReplyStore();
  ReplyStore(const ReplyStore&) = delete;
  ReplyStore& operator=(const ReplyStore&) = delete;

  // False when the bytes cannot be kept (the temporary file cannot be made or written).
  bool Append(const char* data, size_t size);
  // Copies up to `size` bytes from `position`; the count copied (0 at or after the end, or on a
  // failed read of the temporary file).
  size_t Read(uint64_t position, char* out, size_t size) const;
  uint64_t size() const { return size_; }
  void Clear();

  // Replies beyond this size go to the temporary file.
  static constexpr size_t kMemoryLimit = size_t(8) << 20;

 private:
  bool Spill();

  std::string memory_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace lumen::net
