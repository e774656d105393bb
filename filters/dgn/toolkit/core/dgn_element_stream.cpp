#include "core/dgn_element_stream.h"

#include "core/dgn_element.h"
#include "core/dgn_stream.h"
#include "core/dgn_zstream.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

DgnElementStreamRead dgn_read_element_stream(DgnZStream& zstream, DgnStream& stream,
                                             const std::function<void(const uint8_t*, uint32_t)>& record) {
  DgnElementStreamRead read;
  uint8_t header[16];
  if (stream.Read(header, sizeof header) != sizeof header) {
    read.damaged = true;
    return read;
  }
  // The count at 12 comes first, but writers leave other values there too: a stream whose records
  // end cleanly is whole once it held the count at 0.
  const uint32_t first_count = le::U32(header);
  read.count = le::U32(header + 12) ? le::U32(header + 12) : first_count;
  if (read.count == 0) return read;
  // A stream of its header alone holds no records, which is whole when its first count says so.
  if (stream.GetRemaining() == 0) {
    read.damaged = first_count != 0;
    return read;
  }
  zstream.BeginInflate(&stream, 40);
  for (uint32_t n = 0; n < read.count; ++n) {
    const uint8_t* next = zstream.Next();
    if (!next) {
      read.damaged = !zstream.IsEnded() || read.records + read.refused < first_count;
      break;
    }
    if (zstream.GetAvailable() < 12) {
      read.damaged = true;
      break;
    }
    const uint64_t length = uint64_t(le::U32(next + 8)) * 2 + 4;
    if (length > 0xFFFFFFF0u) {
      read.damaged = true;
      break;
    }
    const uint8_t* whole = zstream.Take(static_cast<uint32_t>(length));
    if (!whole || zstream.GetAvailable() < length) {
      read.damaged = true;
      break;
    }
    if (length < kMinRecordWords * 2 + 4) {
      ++read.refused;
      continue;
    }
    record(whole, static_cast<uint32_t>(length));
    ++read.records;
  }
  // Drive the inflation to its end: a damaged stream may fail only at its check value.
  if (!read.damaged && !zstream.IsEnded()) {
    zstream.Next();
    if (zstream.GetStatus() < 0) read.damaged = true;
  }
  zstream.EndInflate();
  return read;
}

}  // namespace dgn
