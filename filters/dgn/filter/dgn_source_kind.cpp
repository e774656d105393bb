#include "dgn_source_kind.h"

#include <string>

#include "kernel/unicode.h"

namespace lumen {

namespace {

constexpr uint8_t kDesignFileHeaderType = 9;
constexpr size_t kRecordHeaderBytes = 4;

constexpr size_t kHeaderPlainBytes = 20;

ComPtr<IStream> OpenHeaderStream(IStorage* storage) {
  ComPtr<IStream> header;
  const std::u16string name = Utf8ToUtf16("Dgn~H");
  if (FAILED(storage->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, header.put()))) return {};
  return header;
}

bool HoldsHeaderStream(IStorage* storage) { return static_cast<bool>(OpenHeaderStream(storage)); }

// A zlib stream begins with its method byte (deflate, 8) and a check byte that makes the pair a
// multiple of 31.
bool StartsZlib(uint8_t method, uint8_t flags) { return (method & 0x0F) == 8 && (method * 256 + flags) % 31 == 0; }

// The stream's first record header, read from its start; the stream is left at its start.
bool StreamStartsV7(IStream* stream) {
  LARGE_INTEGER zero{};
  if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return false;
  uint8_t head[kRecordHeaderBytes] = {};
  ULONG read = 0;
  const bool ok = SUCCEEDED(stream->Read(head, sizeof head, &read));
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return ok && StartsV7DesignFile(std::span<const uint8_t>(head, read));
}

}  // namespace

bool StartsProtectedPackage(std::span<const uint8_t> head) {
  if (head.size() < 2 || head[0] != 3 || head[1] != 0) return false;
  return head.size() < kHeaderPlainBytes + 2 || !StartsZlib(head[kHeaderPlainBytes], head[kHeaderPlainBytes + 1]);
}

bool IsProtectedDgnPackage(IStorage* storage) {
  ComPtr<IStream> header = storage ? OpenHeaderStream(storage) : ComPtr<IStream>();
  if (!header) return false;
  uint8_t head[kHeaderPlainBytes + 2] = {};
  ULONG read = 0;
  if (FAILED(header->Read(head, sizeof head, &read))) return false;
  return StartsProtectedPackage(std::span<const uint8_t>(head, read));
}

bool StartsV7DesignFile(std::span<const uint8_t> head) {
  return head.size() >= kRecordHeaderBytes && head[1] == kDesignFileHeaderType;
}

DgnSourceKind ClassifyDgnSource(IUnknown* source) {
  if (!source) return DgnSourceKind::kNone;
  ComPtr<IStorage> storage;
  if (SUCCEEDED(source->QueryInterface(IStorage::kIid, storage.put_void())) && storage)
    return HoldsHeaderStream(storage.get()) ? DgnSourceKind::kV8 : DgnSourceKind::kNone;
  ComPtr<IStream> stream;
  if (SUCCEEDED(source->QueryInterface(IStream::kIid, stream.put_void())) && stream)
    return StreamStartsV7(stream.get()) ? DgnSourceKind::kV7 : DgnSourceKind::kNone;
  return DgnSourceKind::kNone;
}

}  // namespace lumen
