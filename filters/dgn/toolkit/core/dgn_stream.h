// The byte streams element data are read from and written to: a named stream of a compound file's
// current storage, or a block of memory.
#pragma once

#include <cstdint>

class CfbStorageStack;

namespace dgn {

class DgnStream {
 public:
  virtual ~DgnStream() = default;
  virtual void Destroy() { delete this; }
  virtual bool HasFailed() const = 0;
  // Bytes read; 0 at the end, on failure or on a stream made for writing.
  virtual uint32_t Read(void* buffer, uint32_t size) = 0;
  virtual bool Write(const void* data, uint32_t size) = 0;
  // Bytes left to read (the bound of what an inflated stream may hold).
  virtual uint64_t GetRemaining() const = 0;
};

class DgnStorageStream : public DgnStream {
 public:
  // Opens (or, for writing, creates) the stream `name` of the stack's current storage.
  DgnStorageStream(CfbStorageStack* storage, const char* name, bool write_mode);
  ~DgnStorageStream() override;
  bool HasFailed() const override { return !ok_; }
  uint32_t Read(void* buffer, uint32_t size) override;
  bool Write(const void* data, uint32_t size) override;
  uint64_t GetRemaining() const override;

 private:
  CfbStorageStack* storage_;
  bool write_mode_;
  bool ok_;
  bool opened_;
  bool at_end_ = false;
};

// Reads or writes a memory block that belongs to the creator.
class DgnMemoryStream : public DgnStream {
 public:
  DgnMemoryStream(void* memory, uint32_t size, bool write_mode)
      : write_mode_(write_mode), current_(static_cast<uint8_t*>(memory)), remaining_(size) {}
  bool HasFailed() const override { return !ok_; }
  uint32_t Read(void* buffer, uint32_t size) override;
  bool Write(const void* data, uint32_t size) override;
  uint64_t GetRemaining() const override { return remaining_; }

 private:
  bool write_mode_;
  bool ok_ = true;
  bool at_end_ = false;
  uint8_t* current_;
  uint32_t remaining_;
};

}  // namespace dgn
