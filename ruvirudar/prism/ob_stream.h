// The typed object stream: a stream of a storage read and written as items of the basic types, with
// formatted text writes.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "storage/storage.h"

namespace prism {

// Reads or writes `count` items of T; each answers the bytes moved.
template <class T>
struct IOBItem {
  virtual ULONG ReadItem(T* items, ULONG count) = 0;
  virtual ULONG WriteItem(const T* items, ULONG count) = 0;

 protected:
  ~IOBItem() = default;
};

// Open flags of IOBGeneric::Open: the access in the low two bits, and creation.
inline constexpr DWORD kOBCreate = 0x100;

struct IOBGeneric : IOBItem<bool>, IOBItem<char>, IOBItem<unsigned char>, IOBItem<short>,
                    IOBItem<unsigned short>, IOBItem<long>, IOBItem<unsigned long>, IOBItem<int>,
                    IOBItem<unsigned int>, IOBItem<long long>, IOBItem<unsigned long long>, IOBItem<float>,
                    IOBItem<double> {
  virtual bool Open(const char* name, DWORD access, DWORD share) = 0;
  virtual bool Open(const OLECHAR* name, DWORD flags, DWORD share) = 0;
  virtual bool Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual HRESULT Commit() = 0;
  virtual ULONG Tell() = 0;
  // origin 0 = start, 1 = current, 2 = end; answers the new position (low 32 bits).
  virtual ULONG Seek(LONG offset, DWORD origin) = 0;
  virtual ULONG ReadItems(void* buffer, ULONG size, ULONG count) = 0;
  virtual ULONG ReadBytes(void* buffer, ULONG n) = 0;
  virtual ULONG WriteItems(const void* buffer, ULONG size, ULONG count) = 0;
  virtual ULONG WriteBytes(const void* buffer, ULONG n) = 0;
  // Formats into 8192 characters at most and writes the text without a terminator; the wide form
  // writes 2 bytes a character and formats as the C library's wide printf does.
  virtual ULONG PrintF(const char* format, ...) = 0;
  virtual ULONG PrintF(const char16_t* format, ...) = 0;

  template <class T>
  ULONG Get(T* items, ULONG count) {
    return static_cast<IOBItem<T>&>(*this).ReadItem(items, count);
  }
  template <class T>
  ULONG Put(const T* items, ULONG count) {
    return static_cast<IOBItem<T>&>(*this).WriteItem(items, count);
  }

 protected:
  ~IOBGeneric() = default;
};

#define PRISM_OB_ITEM(T)                                                                           \
  ULONG ReadItem(T* items, ULONG count) override { return ReadItems(items, sizeof(T), count); }    \
  ULONG WriteItem(const T* items, ULONG count) override { return WriteItems(items, sizeof(T), count); }

// An IOBGeneric over one stream of a storage the caller keeps alive.
class IOBStream final : public IOBGeneric {
 public:
  explicit IOBStream(IStorage* storage) : storage_(storage) {}
  ~IOBStream() { Close(); }
  IOBStream(const IOBStream&) = delete;
  IOBStream& operator=(const IOBStream&) = delete;

  PRISM_OB_ITEM(bool)
  PRISM_OB_ITEM(char)
  PRISM_OB_ITEM(unsigned char)
  PRISM_OB_ITEM(short)
  PRISM_OB_ITEM(unsigned short)
  PRISM_OB_ITEM(long)
  PRISM_OB_ITEM(unsigned long)
  PRISM_OB_ITEM(int)
  PRISM_OB_ITEM(unsigned int)
  PRISM_OB_ITEM(long long)
  PRISM_OB_ITEM(unsigned long long)
  PRISM_OB_ITEM(float)
  PRISM_OB_ITEM(double)

  bool Open(const char* name, DWORD access, DWORD share) override;
  bool Open(const OLECHAR* name, DWORD flags, DWORD share) override;
  bool Close() override;
  bool IsOpen() const override { return storage_ && stream_; }
  HRESULT Commit() override;
  ULONG Tell() override;
  ULONG Seek(LONG offset, DWORD origin) override;
  ULONG ReadItems(void* buffer, ULONG size, ULONG count) override;
  ULONG ReadBytes(void* buffer, ULONG n) override;
  ULONG WriteItems(const void* buffer, ULONG size, ULONG count) override;
  ULONG WriteBytes(const void* buffer, ULONG n) override;
  ULONG PrintF(const char* format, ...) override;
  ULONG PrintF(const char16_t* format, ...) override;

  // The open stream (not AddRef'ed), for callers that need 64-bit positions or its error codes.
  IStream* Stream() const { return stream_; }

 private:
  IStorage* storage_;
  IStream* stream_ = nullptr;
};

#undef PRISM_OB_ITEM

// The STGM mode of an open: the access when it is write or read-write, the share bits when they are
// one share mode exactly, and STGM_CREATE for kOBCreate.
DWORD OBStreamMode(DWORD flags, DWORD share);

}  // namespace prism
