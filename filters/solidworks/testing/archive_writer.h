// For tests: archive object streams written the way the class library writes them (primitives,
// counts, strings, new-class and class tags, object references over one index space), and compound
// files built through the storage layer, so that fixtures of any file version can be made.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/unicode.h"
#include "storage/storage.h"

namespace lumen::solidworks::testing {

class ArchiveWriter {
 public:
  ArchiveWriter& Byte(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  ArchiveWriter& Word(uint16_t v) { return Byte(v & 0xFF).Byte(v >> 8); }
  ArchiveWriter& Dword(uint32_t v) { return Word(v & 0xFFFF).Word(v >> 16); }
  ArchiveWriter& Long(int32_t v) { return Dword(static_cast<uint32_t>(v)); }
  ArchiveWriter& Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return Dword(bits);
  }
  ArchiveWriter& Double(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return Dword(static_cast<uint32_t>(bits)).Dword(static_cast<uint32_t>(bits >> 32));
  }
  ArchiveWriter& Doubles(std::initializer_list<double> values) {
    for (double d : values) Double(d);
    return *this;
  }
  ArchiveWriter& Count(uint32_t n) { return n < 0xFFFF ? Word(static_cast<uint16_t>(n)) : Word(0xFFFF).Dword(n); }
  ArchiveWriter& Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // An 8-bit string with the shortest length prefix.
  ArchiveWriter& String(const std::string& s) {
    Length(s.size());
    for (char c : s) Byte(static_cast<uint8_t>(c));
    return *this;
  }
  ArchiveWriter& WideString(const std::u16string& s) {
    Byte(0xFF).Word(0xFFFE);
    Length(s.size());
    for (char16_t c : s) Word(c);
    return *this;
  }

  // A new object of `cls`: the new-class record the first time the class occurs, its class tag later.
  // Answers the object's index.
  uint32_t Object(const std::string& cls, uint16_t schema = 1) {
    auto found = classes_.find(cls);
    if (found == classes_.end()) {
      Word(0xFFFF).Word(schema).Word(static_cast<uint16_t>(cls.size()));
      for (char c : cls) Byte(static_cast<uint8_t>(c));
      found = classes_.emplace(cls, next_++).first;
    } else if (found->second < 0x7FFF) {
      Word(static_cast<uint16_t>(0x8000 | found->second));
    } else {
      Word(0x7FFF).Dword(0x80000000u | found->second);
    }
    return next_++;
  }
  ArchiveWriter& Reference(uint32_t index) { return index < 0x7FFF ? Word(static_cast<uint16_t>(index)) : Word(0x7FFF).Dword(index); }
  ArchiveWriter& Null() { return Word(0); }

  // A dynamic-array record of `count` elements of `size` bytes taken from `elements`.
  ArchiveWriter& DynArray(int32_t size, int32_t growBy, int32_t kind, int32_t count, const void* elements) {
    Long(size);
    if (size == 0) return *this;
    Long(growBy).Long(kind).Long(count);
    const auto* p = static_cast<const uint8_t*>(elements);
    bytes_.insert(bytes_.end(), p, p + size_t(count) * size);
    return *this;
  }

  // A stored transform: the rows when given, translation, scale and the flag byte.
  ArchiveWriter& Transform(const std::vector<double>& rows, double tx, double ty, double tz, double scale) {
    Byte(rows.empty() ? 0 : 1);
    for (double d : rows) Double(d);
    return Doubles({tx, ty, tz, scale}).Byte(0);
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Length(size_t n) {
    if (n < 0xFF)
      Byte(static_cast<uint8_t>(n));
    else if (n < 0xFFFE)
      Byte(0xFF).Word(static_cast<uint16_t>(n));
    else
      Byte(0xFF).Word(0xFFFF).Dword(static_cast<uint32_t>(n));
  }

  std::vector<uint8_t> bytes_;
  std::map<std::string, uint32_t> classes_;
  uint32_t next_ = 1;
};

// A compound file made through the storage layer: streams and storages by path ("Contents/
// DisplayLists"), in the order given.
class CompoundFile {
 public:
  CompoundFile& Stream(const std::string& path, const std::vector<uint8_t>& bytes) {
    entries_.emplace_back(path, bytes);
    return *this;
  }
  CompoundFile& Stream(const std::string& path, const std::string& text) {
    return Stream(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // An empty storage (the version names are storages in real files).
  CompoundFile& Storage(const std::string& path) {
    storages_.push_back(path);
    return *this;
  }

  bool Write(const std::string& file) const {
    const std::u16string wide = Utf8ToUtf16(file);
    ComPtr<IStorage> root;
    if (FAILED(StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, root.put())))
      return false;
    for (const std::string& path : storages_) OpenStorage(root.get(), path + "/");
    for (const auto& [path, bytes] : entries_) {
      const size_t slash = path.rfind('/');
      ComPtr<IStorage> parent = slash == std::string::npos ? root : OpenStorage(root.get(), path.substr(0, slash + 1));
      if (!parent) return false;
      const std::u16string name = Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
      ComPtr<IStream> stream;
      if (FAILED(parent->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                      stream.put())))
        return false;
      if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
      stream = nullptr;
      if (parent != root) parent->Commit(0);
    }
    return SUCCEEDED(root->Commit(0));
  }

 private:
  // Opens (making as needed) every storage of `dirs` ("a/b/"), the last one answered.
  static ComPtr<IStorage> OpenStorage(IStorage* root, const std::string& dirs) {
    ComPtr<IStorage> current(root);
    size_t start = 0;
    for (size_t slash; (slash = dirs.find('/', start)) != std::string::npos; start = slash + 1) {
      const std::u16string name = Utf8ToUtf16(dirs.substr(start, slash - start));
      ComPtr<IStorage> next;
      if (FAILED(current->OpenStorage(name.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                      next.put())) &&
          FAILED(current->CreateStorage(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                        next.put())))
        return nullptr;
      current = next;
    }
    return current;
  }

  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries_;
  std::vector<std::string> storages_;
};

// The header stream of a SolidWorks file: the new-class record of "moHeader_c" and a few bytes.
inline std::vector<uint8_t> HeaderStream() {
  ArchiveWriter w;
  w.Object("moHeader_c");
  w.Dword(0).Dword(0);
  return w.bytes();
}

}  // namespace lumen::solidworks::testing
