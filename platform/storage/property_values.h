// The values of property sets: PROPVARIANTs read from and written into the property-set format with
// every read checked against the bytes that remain, and the task-memory copies of texts that values
// and names are handed out in.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/little_endian.h"
#include "storage/property_set_format.h"
#include "storage/property_storage.h"
#include "storage/storage_impl.h"

namespace lumen::storage {

template <class T>
T* TaskAlloc(size_t count) {
  if (count == 0) count = 1;
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(CoTaskMemAlloc(count * sizeof(T)));
}

LPSTR AllocNarrow(const std::string& s);
LPWSTR AllocWide(const std::u16string& s);
size_t WideLength(const char16_t* s);

// Reads values of one property; every read is checked against the bytes that remain.
class PropertyReader {
 public:
  PropertyReader(const uint8_t* data, size_t size, uint32_t code_page) : p_(data), size_(size), cp_(code_page) {}

  bool Skip(size_t n) {
    if (n > size_ - at_) return false;
    at_ += n;
    return true;
  }
  bool Align4() { return Skip((4 - at_ % 4) % 4) || (at_ = size_, true); }
  bool U16(uint16_t* v) {
    if (size_ - at_ < 2) return false;
    *v = little_endian::U16(p_ + at_);
    at_ += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (size_ - at_ < 4) return false;
    *v = little_endian::U32(p_ + at_);
    at_ += 4;
    return true;
  }
  bool U64(uint64_t* v) {
    if (size_ - at_ < 8) return false;
    *v = little_endian::U64(p_ + at_);
    at_ += 8;
    return true;
  }
  bool Bytes(size_t n, const uint8_t** out) {
    if (n > size_ - at_) return false;
    *out = p_ + at_;
    at_ += n;
    return true;
  }
  size_t left() const { return size_ - at_; }

  // A string in the set's code page: byte count with the terminator, then the bytes.
  bool CodePageString(std::string* out) {
    uint32_t n;
    const uint8_t* b;
    if (!U32(&n) || !Bytes(n, &b)) return false;
    size_t len = n;
    if (cp_ == propset::kCodePageUnicode) {
      while (len >= 2 && b[len - 2] == 0 && b[len - 1] == 0) len -= 2;
    } else {
      while (len > 0 && b[len - 1] == 0) --len;
    }
    *out = propset::DecodeText(b, len, cp_);
    return true;
  }
  // UTF-16 text: character count with the terminator, then the characters.
  bool UnicodeString(std::u16string* out) {
    uint32_t n;
    const uint8_t* b;
    if (!U32(&n) || n > left() / 2 || !Bytes(static_cast<size_t>(n) * 2, &b)) return false;
    out->clear();
    for (uint32_t i = 0; i < n; ++i) out->push_back(static_cast<char16_t>(little_endian::U16(b + 2 * i)));
    while (!out->empty() && out->back() == 0) out->pop_back();
    return true;
  }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t at_ = 0;
  uint32_t cp_;
};

class PropertyWriter {
 public:
  explicit PropertyWriter(uint32_t code_page) : cp_(code_page) {}
  void U16(uint16_t v) {
    uint8_t b[2];
    cfb::PutU16(b, v);
    out.insert(out.end(), b, b + 2);
  }
  void U32(uint32_t v) {
    uint8_t b[4];
    cfb::PutU32(b, v);
    out.insert(out.end(), b, b + 4);
  }
  void U64(uint64_t v) {
    uint8_t b[8];
    cfb::PutU64(b, v);
    out.insert(out.end(), b, b + 8);
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void Align4() {
    while (out.size() % 4) out.push_back(0);
  }
  void CodePageString(const char* utf8) {
    std::vector<uint8_t> text = propset::EncodeText(utf8 ? utf8 : "", cp_);
    size_t terminator = cp_ == propset::kCodePageUnicode ? 2 : 1;
    U32(static_cast<uint32_t>(text.size() + terminator));
    Bytes(text.data(), text.size());
    out.insert(out.end(), terminator, 0);
  }
  void UnicodeString(const char16_t* s) {
    size_t n = s ? WideLength(s) : 0;
    U32(static_cast<uint32_t>(n + 1));
    for (size_t i = 0; i < n; ++i) U16(s[i]);
    U16(0);
  }
  std::vector<uint8_t> out;

 private:
  uint32_t cp_;
};

// A value of type `vt` (a vector's elements when `in_vector`) into *v, which the caller clears.
bool DecodePropertyValue(PropertyReader& r, VARTYPE vt, PROPVARIANT* v, bool in_vector);
// Whether a value can go into a set, and its bytes after the type word.
bool EncodePropertyValue(PropertyWriter& w, const PROPVARIANT& v, bool in_vector);
bool Storable(const PROPVARIANT& v);

}  // namespace lumen::storage
