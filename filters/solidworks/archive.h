// The reader of archive object streams, the serialisation format of SolidWorks display lists: little-
// endian primitives, counts, strings and object references over one table of classes and objects,
// which owns every object it made. Every fault of the stream is an ArchiveError naming the byte
// offset where it was met; it never leaves the filter.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumen::solidworks {

class ArchiveReader;

enum class ArchiveErrorKind { kGeneric, kEndOfFile, kBadIndex, kBadClass, kBadSchema };

class ArchiveError : public std::runtime_error {
 public:
  ArchiveError(ArchiveErrorKind kind, uint64_t offset, const std::string& what);
  ArchiveErrorKind kind() const { return kind_; }
  uint64_t offset() const { return offset_; }

 private:
  ArchiveErrorKind kind_;
  uint64_t offset_;
};

// A class the reader can create by its stored name; `base` makes the kind-of test.
struct ArchiveClass {
  const char* name;
  const ArchiveClass* base;
  class ArchiveObject* (*create)();
  // The schema number the stream must give, or -1 when any is taken.
  int requiredSchema = -1;

  bool IsKindOf(const ArchiveClass* other) const;
};

// An object read from a stream: created empty by its class, then filled by Serialize.
class ArchiveObject {
 public:
  virtual ~ArchiveObject() = default;
  virtual const ArchiveClass* Class() const = 0;
  virtual void Serialize(ArchiveReader& ar) = 0;
  bool IsKindOf(const ArchiveClass* c) const { return Class()->IsKindOf(c); }
};

template <class T>
ArchiveObject* CreateArchiveObject() {
  return new T;
}

// The classes the reader creates by name; null for a name it does not know.
const ArchiveClass* FindArchiveClass(std::string_view name);

// What the archive walk of a dump reports of every object it meets.
struct ArchiveObjectSeen {
  std::string className;
  uint16_t schema = 0;
  uint64_t offset = 0;  // of the object's fields
  int depth = 0;
};

class ArchiveReader {
 public:
  // Objects read inside objects nest at most this deep.
  static constexpr int kMaxNesting = 200;
  // The table's last index (index 0, the null object, included).
  static constexpr uint32_t kMaxTableIndex = 0x3FFFFFFD;

  // Reads `bytes`, which must outlive the reader. The file version the classes read by is the
  // stream's archive context (archive_context.h).
  explicit ArchiveReader(std::span<const uint8_t> bytes);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  uint64_t Offset() const { return pos_; }
  uint64_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  uint8_t ReadByte();
  uint16_t ReadWord();
  int16_t ReadShort() { return static_cast<int16_t>(ReadWord()); }
  uint32_t ReadDword();
  int32_t ReadLong() { return static_cast<int32_t>(ReadDword()); }
  float ReadFloat();
  double ReadDouble();
  // A WORD, or 0xFFFF and the DWORD that follows.
  uint32_t ReadCount();
  // 8-bit texts of the ANSI code page and UTF-16 texts, both as UTF-8; `storedLength` gets the
  // characters as stored.
  std::string ReadString(uint32_t* storedLength = nullptr);
  std::span<const uint8_t> ReadBytes(uint64_t count);
  void Skip(uint64_t count) { ReadBytes(count); }
  // `count` elements of `size` bytes each, checked against the bytes left before anything is made.
  void RequireElements(uint64_t count, uint64_t size);

  // An object reference: null, an object read before, or a new object read here. With `required`,
  // the object must be of that class or derive from it.
  ArchiveObject* ReadObject(const ArchiveClass* required = nullptr);
  template <class T>
  T* ReadObjectOf() {
    return static_cast<T*>(ReadObject(&T::kClass));
  }

  [[noreturn]] void Fail(ArchiveErrorKind kind, const std::string& what) const;

  // Called for every object the stream makes (a dump's walk).
  void SetObjectObserver(void (*observer)(const ArchiveObjectSeen&, void*), void* context) {
    observer_ = observer;
    observerContext_ = context;
  }

 private:
  struct Entry {
    const ArchiveClass* cls = nullptr;
    std::unique_ptr<ArchiveObject> object;
  };
  const uint8_t* Take(uint64_t count);
  uint32_t AddEntry(Entry entry);
  const ArchiveClass* ReadNewClass(uint16_t* schema);
  ArchiveObject* ReadNewObject(const ArchiveClass* cls, uint16_t schema, const ArchiveClass* required);

  std::span<const uint8_t> bytes_;
  uint64_t pos_ = 0;
  std::vector<Entry> table_;
  int depth_ = 0;
  void (*observer_)(const ArchiveObjectSeen&, void*) = nullptr;
  void* observerContext_ = nullptr;
};

// Declares the class record and Class() of an archive class.
#define LUMEN_ARCHIVE_CLASS()                       \
  static const ::lumen::solidworks::ArchiveClass kClass; \
  const ::lumen::solidworks::ArchiveClass* Class() const override { return &kClass; }

}  // namespace lumen::solidworks
