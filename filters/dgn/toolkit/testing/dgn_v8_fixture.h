// Writes small V8 design files straight from the storage layout, with platform/storage and zlib and
// apart from the toolkit's own reader: a header stream, element streams and model storages.
#pragma once

#include <zlib.h>

#include <string>
#include <vector>

#include "dgn_record_builder.h"
#include "storage/cfb.h"

namespace dgn::testing {

inline Bytes Deflated(const Bytes& raw) {
  uLongf size = compressBound(raw.size());
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), raw.size(), 4);
  out.resize(size);
  return out;
}

// An element stream: the 16-byte header (count at 0 and at 12) and the zlib stream of the records.
inline Bytes ElementStream(const std::vector<Bytes>& records, uint32_t count0, uint32_t count12) {
  Bytes raw;
  for (const Bytes& r : records) raw.insert(raw.end(), r.begin(), r.end());
  Bytes out;
  PutLe(out, count0, 4);
  PutLe(out, 3, 4);
  PutLe(out, 1, 4);
  PutLe(out, count12, 4);
  const Bytes z = Deflated(raw);
  out.insert(out.end(), z.begin(), z.end());
  return out;
}

// A header of `length` bytes: 20 plain, the rest one zlib stream; 3D flag and next element id set.
inline Bytes HeaderStream(uint32_t length, bool is_3d, uint64_t next_id) {
  Bytes header(length, 0);
  header[0] = 1, header[2] = 4;
  if (length >= 296) header[292] = is_3d ? 1 : 0;
  for (uint32_t i = 0; i < 8 && 316 + i < length; ++i) header[316 + i] = static_cast<uint8_t>(next_id >> (8 * i));
  Bytes out(header.begin(), header.begin() + 20);
  const Bytes z = Deflated(Bytes(header.begin() + 20, header.end()));
  out.insert(out.end(), z.begin(), z.end());
  return out;
}

// The model header record at byte 4096 of a model's "Dgn~Mh", named by a string linkage.
inline Bytes ModelStream(const std::string& name, uint64_t id) {
  Bytes raw(4096, 0);
  const Bytes record = Record({.type = 66, .level = 32, .id = id, .body = Bytes(464), .linkages = StringLinkage(1, name)});
  raw.insert(raw.end(), record.begin(), record.end());
  return Deflated(raw);
}

class V8FixtureWriter {
 public:
  explicit V8FixtureWriter(const std::string& path) {
    const std::u16string wide(path.begin(), path.end());
    stack_ = cfb_stack_create(wide.c_str());
  }
  ~V8FixtureWriter() { Close(); }
  bool Close() {
    if (stack_) stack_->Destroy();
    stack_ = nullptr;
    return true;
  }
  void Stream(const char* name, const Bytes& bytes) {
    stack_->CreateStreamA(name);
    stack_->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stack_->CloseStream();
  }
  void Enter(const char* storage) { stack_->CreateStorageA(storage); }
  void Leave() { stack_->CloseStorage(); }

 private:
  CfbStorageStack* stack_ = nullptr;
};

}  // namespace dgn::testing
