// Graphic-data records: the self-describing binary form in which the display cache streams keep raw
// blocks, primitives, primitive nodes, node lists and the cache information. Every record is a 16-bit
// type and a 16-bit version, a body, and (types 2 to 7) a trailer byte 0xED.
//
// Reading trusts nothing it reads: every count and size is checked against the record's own byte
// count and the stream's bytes, so a damaged stream gives a failed record, never an overrun.
#pragma once

#include <cstdint>
#include <vector>

#include "com/hresult.h"
#include "display_style.h"
#include "primitive_node.h"
#include "render_cache.h"
#include "storage/storage.h"

namespace prism {

namespace record_type {
inline constexpr uint16_t kRaw = 1, kPrimitive = 2, kNode = 3, kList = 4, kCacheInfo = 5, kKeyTrack = 6,
                          kStyle = 7;
}
inline constexpr uint16_t kRecordVersion = 0x200;
inline constexpr uint8_t kRecordTrailer = 0xED;
// Cache information letters: "U" with everything, "Q" without the tessellation word, "A" with the box,
// detail factor and density only.
inline constexpr uint32_t kInfoLetterFull = 85, kInfoLetterNoTessellation = 81, kInfoLetterShort = 65;

// A key track as its record carries it: the track's words and its key entries, each a frame index
// and the 208 bytes of the entry (key flag, 4 unused bytes, the 136-byte view record, 64 extra bytes,
// which reading zeroes).
struct KeyTrackRecord {
  int32_t transformFlag = 0, sweepFlag = 0;
  double rate = 15.0;
  uint32_t lastIndex = 0;
  int32_t firstIndex = 0, keyCount = 0;
  uint32_t reserved = 0;
  double transform[6] = {0, 0, 0, 0, 0, 0};
  struct Entry {
    uint32_t index;
    uint8_t bytes[208];
  };
  std::vector<Entry> entries;  // in stream order; only what the stream holds
};

// What one record read gives back. Types 3, 5 and 7 stay the holder's (released with it); the caller
// takes the primitive (2) and the list (4) with Take*.
class RecordHolder {
 public:
  RecordHolder() = default;
  RecordHolder(const RecordHolder&) = delete;
  RecordHolder& operator=(const RecordHolder&) = delete;
  ~RecordHolder() { Clear(); }
  void Clear();

  uint16_t type = 0, version = 0;
  std::vector<uint8_t> raw;                 // type 1
  GraphicPrimitive* primitive = nullptr;    // type 2
  PrimitiveNode* node = nullptr;            // type 3
  PrimitiveNode* list = nullptr;            // type 4
  RenderCacheInfo* cacheInfo = nullptr;     // type 5
  KeyTrackRecord* keyTrack = nullptr;       // type 6
  StyleHolder* style = nullptr;             // type 7

  GraphicPrimitive* TakePrimitive();
  PrimitiveNode* TakeList();
  KeyTrackRecord* TakeKeyTrack();
};

// One record from `stream`; primitives take their memory from `allocator` (null: the shared heap).
// Fewer than 4 header bytes give E_FAIL, type 0 E_UNEXPECTED; an unknown type reads nothing more and
// answers S_OK with no object. After a failed body the 4-byte error word is consumed.
HRESULT ReadRecord(IStream* stream, IMalloc* allocator, RecordHolder* out);

// Writes the header and the body of one record. `object` is the type's object (a std::vector<uint8_t>
// for type 1, GraphicPrimitive, PrimitiveNode, the head PrimitiveNode of a list, RenderCacheInfo,
// KeyTrackRecord, StyleHolder). When
// the body cannot be written a 4-byte 0 follows and the answer is that failure.
HRESULT WriteRecord(IStream* stream, uint16_t type, uint16_t version, const void* object);

// Six doubles, minimum x, y, z then maximum x, y, z.
HRESULT WriteBox(IStream* stream, const double box[6]);
HRESULT ReadBox(IStream* stream, double box[6]);

// The 13 + array bytes a primitive record counts after its byte-count word, for these flags and counts.
uint64_t PrimitiveRecordBytes(uint32_t flags, uint64_t vertex_count, uint64_t separator_count);

}  // namespace prism
