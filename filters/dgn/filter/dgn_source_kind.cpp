#include "dgn_source_kind.h"

#include <string>

#include "kernel/unicode.h"

namespace lumen {

namespace {

constexpr uint8_t kDesignFileHeaderType = 9;
constexpr size_t kRecordHeaderBytes = 4;

bool HoldsHeaderStream(IStorage* storage) {
  ComPtr<IStream> header;
  const std::u16string name = Utf8ToUtf16("Dgn~H");
  return SUCCEEDED(storage->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, header.put())) &&
         header;
}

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
