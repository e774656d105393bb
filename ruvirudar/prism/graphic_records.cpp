#include "graphic_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "stream_io.h"
#include "style_stream.h"

namespace prism {

namespace {

using namespace primitive_flags;

// No record of a display cache comes near this; a byte count past it is damage.
constexpr uint32_t kMaxRecordBytes = 0x40000000;
// Arrays are read in pieces of this size, so a byte count that lies costs at most one piece more
// than the stream really holds.
constexpr size_t kReadPiece = 1 << 20;
constexpr uint32_t kNodeFixedBytes = 61;
// Scratch storage larger than this is given back after the record that needed it.
constexpr size_t kKeptScratch = 64 << 20;

using stream_io::Put;
using stream_io::PutValue;
using stream_io::ReadExact;
using stream_io::ReadValue;

// Bytes read so far into storage that only grows as the bytes arrive, so a count that lies costs
// at most one piece more than the stream holds. Kept from record to record: no zeroing, no new
// allocation once it is large enough.
class ScratchBytes {
 public:
  void clear() {
    size_ = 0;
    if (capacity_ > kKeptScratch) {
      data_.reset();
      capacity_ = 0;
    }
  }
  size_t size() const { return size_; }
  uint8_t* data() { return data_.get(); }
  HRESULT Append(IStream* stream, uint64_t n) {
    while (n > 0) {
      size_t piece = static_cast<size_t>(std::min<uint64_t>(n, kReadPiece));
      if (size_ + piece > capacity_) {
        size_t grown = std::max(size_ + piece, capacity_ * 2);
        std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[grown]);
        if (!bigger) return E_OUTOFMEMORY;
        if (size_) std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = grown;
      }
      if (HRESULT hr = ReadExact(stream, data_.get() + size_, piece); FAILED(hr)) return hr;
      size_ += piece;
      n -= piece;
    }
    return S_OK;
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

// Appends n bytes of the stream to `buffer`, growing it only as the bytes arrive.
HRESULT ReadAppend(IStream* stream, std::vector<uint8_t>& buffer, uint64_t n) {
  while (n > 0) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(n, kReadPiece));
    size_t at = buffer.size();
    buffer.resize(at + piece);
    if (HRESULT hr = ReadExact(stream, buffer.data() + at, piece); FAILED(hr)) return hr;
    n -= piece;
  }
  return S_OK;
}

HRESULT Skip(IStream* stream, uint64_t n) {
  uint8_t scratch[4096];
  while (n > 0) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(n, sizeof scratch));
    if (HRESULT hr = ReadExact(stream, scratch, piece); FAILED(hr)) return hr;
    n -= piece;
  }
  return S_OK;
}

HRESULT ReadTrailer(IStream* stream) {
  uint8_t trailer = 0;
  return ReadValue(stream, &trailer);
}

struct ArrayBytes {
  uint64_t vertices = 0, normals = 0, secondary = 0, parameters = 0, colours = 0, edgeFlags = 0;
  uint64_t total() const { return vertices + normals + secondary + parameters + colours + edgeFlags; }
};

// The primitive size rule in 64 bits, so that no count read from a file can wrap it.
ArrayBytes ArraySizes(uint32_t f, uint64_t n, uint64_t sep) {
  ArrayBytes s;
  s.vertices = ((f & kTypeMask) == 0 ? 16 : 24) * n;
  if (f & kNormals) s.normals = (f & kPerStrip) ? 24 * sep + 12 : 12 * n;
  if (f & kSecondary) s.secondary = (f & kPerStrip) ? 8 : 8 * n;
  if (f & kParameters) s.parameters = 8 * n;
  if (f & kColours) s.colours = ((f & kFourColours) ? 16 : 12) * n;
  if (f & kEdgeFlags) s.edgeFlags = n;
  return s;
}

HRESULT ReadPrimitiveBody(IStream* stream, IMalloc* allocator, RecordHolder* out) {
  uint32_t head[4];  // byteCount, vertexCount, stripMode, flags
  if (HRESULT hr = ReadExact(stream, head, sizeof head); FAILED(hr)) return hr;
  const uint32_t byteCount = head[0], n = head[1];
  const uint32_t flags = (head[3] & 0x0FFFFDFFu) | kNotOwned;
  if (byteCount < 13 || byteCount > kMaxRecordBytes) return E_FAIL;
  const uint64_t room = byteCount - 13;
  const int components = (flags & kTypeMask) == 0 ? 2 : 3;
  thread_local ScratchBytes data;
  data.clear();
  uint64_t vertexBytes = ArraySizes(flags, n, 0).vertices;
  if (vertexBytes > room) return E_FAIL;
  if (HRESULT hr = data.Append(stream, vertexBytes); FAILED(hr)) return hr;
  uint64_t separators = 0;
  for (uint32_t i = 0; i < n; ++i) {
    double x;
    std::memcpy(&x, data.data() + size_t(i) * components * 8, 8);
    separators += x == kSeparator;
  }
  const ArrayBytes sizes = ArraySizes(flags, n, separators);
  if (sizes.total() > room) return E_FAIL;
  if (HRESULT hr = data.Append(stream, sizes.total() - vertexBytes); FAILED(hr)) return hr;
  // Newer writers put fields of their own after the arrays; the byte count tells where they end.
  if (HRESULT hr = Skip(stream, room - sizes.total()); FAILED(hr)) return hr;
  if (HRESULT hr = ReadTrailer(stream); FAILED(hr)) return hr;

  GraphicPrimitive view;
  view.flags = flags & ~kExtension;
  view.vertexCount = static_cast<int32_t>(n);
  view.separatorCount = static_cast<int32_t>(separators);
  uint8_t* at = data.data();
  auto next = [&](uint64_t bytes) -> uint8_t* {
    uint8_t* here = bytes ? at : nullptr;
    at += bytes;
    return here;
  };
  view.vertices = reinterpret_cast<double*>(next(sizes.vertices));
  view.normals = reinterpret_cast<float*>(next(sizes.normals));
  view.secondary = next(sizes.secondary);
  view.parameters = reinterpret_cast<float*>(next(sizes.parameters));
  view.colours = reinterpret_cast<float*>(next(sizes.colours));
  view.edgeFlags = next(sizes.edgeFlags);
  GraphicPrimitive* primitive = GraphicPrimitive::CompactCopy(view, allocator);
  if (!primitive) return E_OUTOFMEMORY;
  primitive->word = head[2];
  out->primitive = primitive;
  return S_OK;
}

HRESULT ReadNodeBody(IStream* stream, uint16_t version, IMalloc* allocator, RecordHolder* out);

HRESULT ReadListBody(IStream* stream, IMalloc* allocator, RecordHolder* out) {
  PrimitiveNode* head = nullptr;
  PrimitiveNode** tail = &head;
  HRESULT result = S_OK;
  for (;;) {
    // A list ends at its trailer or at the end of the stream; anything else must be a node.
    uint8_t first = 0;
    ULONG got = 0;
    HRESULT hr = stream->Read(&first, 1, &got);
    if (got == 0 && (SUCCEEDED(hr) || hr == E_FAIL)) break;  // the end of the stream
    if (FAILED(hr)) {
      result = hr;
      break;
    }
    if (first == kRecordTrailer) break;
    uint8_t rest[3];
    if (first != record_type::kNode || FAILED(ReadExact(stream, rest, sizeof rest)) || rest[0] != 0) {
      result = E_FAIL;
      break;
    }
    RecordHolder node;
    hr = ReadNodeBody(stream, static_cast<uint16_t>(rest[1] | (rest[2] << 8)), allocator, &node);
    if (FAILED(hr)) {
      result = hr;
      break;
    }
    *tail = node.node;
    tail = &node.node->next;
    node.node = nullptr;
  }
  if (SUCCEEDED(result) && !head) result = E_FAIL;
  if (FAILED(result)) {
    FreePrimitiveList(&head, true);
    return result;
  }
  out->list = head;
  return S_OK;
}

HRESULT ReadNodeBody(IStream* stream, uint16_t version, IMalloc* allocator, RecordHolder* out) {
  uint32_t head[3];  // byteCount, kind, tag
  if (HRESULT hr = ReadExact(stream, head, sizeof head); FAILED(hr)) return hr;
  int64_t spare = int64_t(head[0]) - kNodeFixedBytes + (version >= kRecordVersion ? 0 : 4);
  int k = spare < 4 ? 0 : static_cast<int>(std::min<int64_t>(spare / 4, 3));
  uint32_t ids[3] = {0, 0, 0}, aux = 0;
  if (HRESULT hr = ReadExact(stream, ids, 4 * size_t(k)); FAILED(hr)) return hr;
  if (version >= kRecordVersion)
    if (HRESULT hr = ReadValue(stream, &aux); FAILED(hr)) return hr;
  double box[6];
  if (HRESULT hr = ReadBox(stream, box); FAILED(hr)) return hr;
  PrimitiveNode* node = NewPrimitiveNode();
  if (!node) return E_OUTOFMEMORY;
  node->kind = static_cast<int32_t>(head[1]);
  node->tag = head[2];
  node->words[0] = aux;
  for (int i = 0; i < 3; ++i) {
    node->styleIds[i] = ids[i];
    if (ids[i]) node->styleMask |= 1u << i;
  }
  HRESULT hr = S_OK;
  if (std::any_of(box, box + 6, [](double v) { return std::fabs(v) > 1e-10; })) {
    node->box = NewNodeBox();
    if (node->box) std::copy(box, box + 6, node->box);
    else hr = E_OUTOFMEMORY;
  }
  if (SUCCEEDED(hr) && node->kind == kPrimitiveNodeKind) {
    RecordHolder embedded;
    hr = ReadRecord(stream, allocator, &embedded);
    if (SUCCEEDED(hr) && embedded.type != record_type::kPrimitive) hr = E_FAIL;
    if (SUCCEEDED(hr)) node->data = embedded.TakePrimitive();
  }
  if (SUCCEEDED(hr)) hr = ReadTrailer(stream);
  if (FAILED(hr)) {
    FreePrimitiveList(&node, true);
    return hr;
  }
  out->node = node;
  return S_OK;
}

HRESULT ReadCacheInfoBody(IStream* stream, RecordHolder* out) {
  uint32_t letter = 0;
  if (HRESULT hr = ReadValue(stream, &letter); FAILED(hr)) return hr;
  double box[6] = {0, 0, 0, 0, 0, 0};
  CacheInfoValues values;
  HRESULT hr = S_OK;
  bool known = letter == kInfoLetterFull || letter == kInfoLetterNoTessellation || letter == kInfoLetterShort;
  if (known) hr = ReadBox(stream, box);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &values.detailFactor);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &values.density);
  if (SUCCEEDED(hr) && (letter == kInfoLetterFull || letter == kInfoLetterNoTessellation)) {
    hr = ReadValue(stream, &values.step1);
    if (SUCCEEDED(hr)) hr = ReadValue(stream, &values.step2);
  }
  if (SUCCEEDED(hr) && letter == kInfoLetterFull) hr = ReadValue(stream, &values.tessellation);
  if (SUCCEEDED(hr) && !known && letter > 17) {
    // An old record: its first word counts the bytes of the detail factor, the density, fields not
    // kept here and the trailer; a stream that ends early ends the skip.
    uint8_t byte;
    for (uint32_t left = letter - 17; left > 0; --left)
      if (FAILED(ReadValue(stream, &byte))) break;
  }
  if (FAILED(hr)) return hr;
  if (HRESULT trailer = ReadTrailer(stream); FAILED(trailer) && known) return trailer;
  auto* info = new (std::nothrow) RenderCacheInfo(0, 0, box);
  if (!info) return E_OUTOFMEMORY;
  info->info() = values;
  out->cacheInfo = info;
  return S_OK;
}

// Entries are kept as they arrive: an index or a count read from the stream sizes nothing, so the
// entries are bounded by the bytes the stream holds. Entries past the last index are read and dropped.
HRESULT ReadKeyTrackBody(IStream* stream, RecordHolder* out) {
  uint32_t byteCount = 0;
  if (HRESULT hr = ReadValue(stream, &byteCount); FAILED(hr)) return hr;
  if (byteCount == 0) return E_FAIL;
  auto track = std::make_unique<KeyTrackRecord>();
  HRESULT hr = ReadValue(stream, &track->transformFlag);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &track->sweepFlag);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &track->rate);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &track->lastIndex);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &track->firstIndex);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &track->keyCount);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &track->reserved);
  if (SUCCEEDED(hr)) hr = ReadExact(stream, track->transform, sizeof track->transform);
  while (SUCCEEDED(hr)) {
    int32_t index = 0;
    hr = ReadValue(stream, &index);
    if (FAILED(hr) || index < 0) break;
    KeyTrackRecord::Entry entry;
    entry.index = static_cast<uint32_t>(index);
    hr = ReadExact(stream, entry.bytes, sizeof entry.bytes);
    std::memset(entry.bytes + 144, 0, 64);
    if (SUCCEEDED(hr) && entry.index <= track->lastIndex) track->entries.push_back(entry);
  }
  if (SUCCEEDED(hr)) hr = ReadTrailer(stream);
  if (FAILED(hr)) return hr;
  out->keyTrack = track.release();
  return S_OK;
}

HRESULT WriteKeyTrackBody(IStream* stream, const KeyTrackRecord& t) {
  const uint64_t bytes = 80 + 212 * uint64_t(t.entries.size());
  if (bytes > kMaxRecordBytes) return E_INVALIDARG;
  HRESULT hr = PutValue(stream, static_cast<uint32_t>(bytes));
  if (SUCCEEDED(hr)) hr = PutValue(stream, t.transformFlag);
  if (SUCCEEDED(hr)) hr = PutValue(stream, t.sweepFlag);
  if (SUCCEEDED(hr)) hr = PutValue(stream, t.rate);
  if (SUCCEEDED(hr)) hr = PutValue(stream, t.lastIndex);
  if (SUCCEEDED(hr)) hr = PutValue(stream, t.firstIndex);
  if (SUCCEEDED(hr)) hr = PutValue(stream, static_cast<int32_t>(t.entries.size()));
  if (SUCCEEDED(hr)) hr = PutValue(stream, t.reserved);
  if (SUCCEEDED(hr)) hr = Put(stream, t.transform, sizeof t.transform);
  for (const KeyTrackRecord::Entry& entry : t.entries) {
    if (SUCCEEDED(hr)) hr = PutValue(stream, entry.index);
    if (SUCCEEDED(hr)) hr = Put(stream, entry.bytes, sizeof entry.bytes);
  }
  return SUCCEEDED(hr) ? PutValue(stream, int32_t(-1)) : hr;
}

constexpr uint32_t kStyleMark = 5;
// Style names are short; a count past this is damage.
constexpr uint32_t kMaxStyleNameUnits = 1 << 15;

HRESULT ReadStyleBody(IStream* stream, RecordHolder* out) {
  uint32_t mark = 0;
  if (HRESULT hr = ReadValue(stream, &mark); FAILED(hr)) return hr;
  // Nothing says how long a body without the mark is, so the records after it cannot be found.
  if (mark != kStyleMark) return E_FAIL;
  auto holder = std::make_unique<StyleHolder>();
  uint32_t count = 0;
  HRESULT hr = ReadExact(stream, holder->words, sizeof holder->words);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &count);
  if (SUCCEEDED(hr) && count > kMaxStyleNameUnits) hr = E_FAIL;
  if (SUCCEEDED(hr)) {
    holder->name.resize(count);
    hr = ReadExact(stream, holder->name.data(), 2 * size_t(count));
  }
  if (FAILED(hr)) return hr;
  holder->style = new DisplayStyle();
  if (FAILED(ReadStyle(holder->style, stream))) return E_FAIL;
  if (hr = ReadTrailer(stream); FAILED(hr)) return hr;
  out->style = holder.release();
  return S_OK;
}

HRESULT WriteStyleBody(IStream* stream, const StyleHolder& holder) {
  if (!holder.style || holder.name.size() > kMaxStyleNameUnits) return E_INVALIDARG;
  HRESULT hr = PutValue(stream, kStyleMark);
  if (SUCCEEDED(hr)) hr = Put(stream, holder.words, sizeof holder.words);
  if (SUCCEEDED(hr)) hr = PutValue(stream, static_cast<uint32_t>(holder.name.size()));
  if (SUCCEEDED(hr)) hr = Put(stream, holder.name.data(), 2 * holder.name.size());
  return SUCCEEDED(hr) ? WriteStyle(*holder.style, stream) : hr;
}

HRESULT ReadBody(IStream* stream, IMalloc* allocator, RecordHolder* out) {
  switch (out->type) {
    case record_type::kRaw: {
      uint32_t size = 0;
      if (HRESULT hr = ReadValue(stream, &size); FAILED(hr)) return hr;
      if (size > kMaxRecordBytes) return E_FAIL;
      return ReadAppend(stream, out->raw, size);
    }
    case record_type::kPrimitive:
      return ReadPrimitiveBody(stream, allocator, out);
    case record_type::kNode:
      return ReadNodeBody(stream, out->version, allocator, out);
    case record_type::kList:
      return ReadListBody(stream, allocator, out);
    case record_type::kCacheInfo:
      return ReadCacheInfoBody(stream, out);
    case record_type::kKeyTrack:
      return ReadKeyTrackBody(stream, out);
    case record_type::kStyle:
      return ReadStyleBody(stream, out);
    default:
      return S_OK;
  }
}

HRESULT WritePrimitiveBody(IStream* stream, const GraphicPrimitive& p) {
  PrimitiveSizes s;
  uint32_t arrays = p.Sizes(false, &s);
  const uint32_t head[4] = {13 + arrays, static_cast<uint32_t>(p.vertexCount), p.word, p.flags};
  HRESULT hr = Put(stream, head, sizeof head);
  const std::pair<const void*, uint32_t> parts[] = {{p.vertices, s.vertices},     {p.normals, s.normals},
                                                    {p.secondary, s.secondary},   {p.parameters, s.parameters},
                                                    {p.colours, s.colours},       {p.edgeFlags, s.edgeFlags}};
  for (const auto& [data, bytes] : parts) {
    if (SUCCEEDED(hr) && bytes && !data) hr = E_UNEXPECTED;
    if (SUCCEEDED(hr)) hr = Put(stream, data, bytes);
  }
  return hr;
}

HRESULT WriteNodeBody(IStream* stream, const PrimitiveNode& node) {
  int k = node.styleIds[2] ? 3 : node.styleIds[1] ? 2 : node.styleIds[0] ? 1 : 0;
  const uint32_t head[3] = {kNodeFixedBytes + 4 * uint32_t(k), static_cast<uint32_t>(node.kind), node.tag};
  HRESULT hr = Put(stream, head, sizeof head);
  if (SUCCEEDED(hr)) hr = Put(stream, node.styleIds, 4 * size_t(k));
  if (SUCCEEDED(hr)) hr = PutValue(stream, node.words[0]);
  const double zeros[6] = {0, 0, 0, 0, 0, 0};
  if (SUCCEEDED(hr)) hr = WriteBox(stream, node.box ? node.box : zeros);
  if (SUCCEEDED(hr) && node.kind == kPrimitiveNodeKind)
    hr = node.primitive() ? WriteRecord(stream, record_type::kPrimitive, kRecordVersion, node.primitive()) : E_UNEXPECTED;
  return hr;
}

HRESULT WriteCacheInfoBody(IStream* stream, const RenderCacheInfo& cache) {
  const double zeros[6] = {0, 0, 0, 0, 0, 0};
  const CacheInfoValues& v = cache.info();
  HRESULT hr = PutValue(stream, kInfoLetterFull);
  if (SUCCEEDED(hr)) hr = WriteBox(stream, cache.box() ? cache.box() : zeros);
  for (double value : {v.detailFactor, v.density, v.step1, v.step2})
    if (SUCCEEDED(hr)) hr = PutValue(stream, value);
  if (SUCCEEDED(hr)) hr = PutValue(stream, v.tessellation);
  return hr;
}

HRESULT WriteBody(IStream* stream, uint16_t type, const void* object) {
  switch (type) {
    case record_type::kRaw: {
      const auto& bytes = *static_cast<const std::vector<uint8_t>*>(object);
      if (bytes.size() > kMaxRecordBytes) return E_INVALIDARG;
      HRESULT hr = PutValue(stream, static_cast<uint32_t>(bytes.size()));
      return SUCCEEDED(hr) ? Put(stream, bytes.data(), bytes.size()) : hr;
    }
    case record_type::kPrimitive:
      return WritePrimitiveBody(stream, *static_cast<const GraphicPrimitive*>(object));
    case record_type::kNode:
      return WriteNodeBody(stream, *static_cast<const PrimitiveNode*>(object));
    case record_type::kList:
      for (auto* node = static_cast<const PrimitiveNode*>(object); node; node = node->next)
        if (HRESULT hr = WriteRecord(stream, record_type::kNode, kRecordVersion, node); FAILED(hr)) return hr;
      return S_OK;
    case record_type::kCacheInfo:
      return WriteCacheInfoBody(stream, *static_cast<const RenderCacheInfo*>(object));
    case record_type::kKeyTrack:
      return WriteKeyTrackBody(stream, *static_cast<const KeyTrackRecord*>(object));
    case record_type::kStyle:
      return WriteStyleBody(stream, *static_cast<const StyleHolder*>(object));
    default:
      return E_NOTIMPL;
  }
}

}  // namespace

void RecordHolder::Clear() {
  DeletePrimitive(primitive);
  FreePrimitiveList(&node, true);
  FreePrimitiveList(&list, true);
  if (cacheInfo) cacheInfo->Release();
  delete keyTrack;
  keyTrack = nullptr;
  delete style;
  style = nullptr;
  primitive = nullptr;
  cacheInfo = nullptr;
  raw.clear();
  type = version = 0;
}

GraphicPrimitive* RecordHolder::TakePrimitive() { return std::exchange(primitive, nullptr); }
PrimitiveNode* RecordHolder::TakeList() { return std::exchange(list, nullptr); }
KeyTrackRecord* RecordHolder::TakeKeyTrack() { return std::exchange(keyTrack, nullptr); }

HRESULT ReadRecord(IStream* stream, IMalloc* allocator, RecordHolder* out) {
  if (!stream || !out) return E_INVALIDARG;
  out->Clear();
  uint16_t header[2];
  if (HRESULT hr = ReadExact(stream, header, sizeof header); FAILED(hr)) return hr;
  if (header[0] == 0) return E_UNEXPECTED;
  out->type = header[0];
  out->version = header[1];
  HRESULT hr = ReadBody(stream, allocator, out);
  if (FAILED(hr) && hr != E_NOTIMPL) {
    uint32_t errorWord;
    ReadValue(stream, &errorWord);
  }
  return hr;
}

HRESULT WriteRecord(IStream* stream, uint16_t type, uint16_t version, const void* object) {
  if (!stream || (!object && type != record_type::kList)) return E_INVALIDARG;
  const uint16_t header[2] = {type, version};
  HRESULT hr = Put(stream, header, sizeof header);
  if (FAILED(hr)) return hr;
  hr = WriteBody(stream, type, object);
  if (SUCCEEDED(hr) && type != record_type::kRaw) return PutValue(stream, kRecordTrailer);
  if (FAILED(hr)) PutValue(stream, uint32_t(0));  // the error word readers expect
  return hr;
}

HRESULT WriteBox(IStream* stream, const double box[6]) { return Put(stream, box, 6 * sizeof(double)); }
HRESULT ReadBox(IStream* stream, double box[6]) { return ReadExact(stream, box, 6 * sizeof(double)); }

uint64_t PrimitiveRecordBytes(uint32_t flags, uint64_t vertex_count, uint64_t separator_count) {
  return 13 + ArraySizes(flags, vertex_count, separator_count).total();
}

}  // namespace prism
