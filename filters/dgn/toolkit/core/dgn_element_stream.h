// Reading the records of one element stream ("$1", "$2", ...): a 16-byte header with the record
// count, then one zlib stream of records back to back.
#pragma once

#include <cstdint>
#include <functional>

namespace dgn {

class DgnStream;
class DgnZStream;

struct DgnElementStreamRead {
  uint32_t count = 0;    // records the header announces
  uint32_t records = 0;  // records handed on
  uint32_t refused = 0;  // records shorter than their common header, skipped
  // The stream ended early, was damaged, or held a record it could not hold: what follows the last
  // record handed on is lost, and the caller is told so.
  bool damaged = false;
};

// Hands each record (its address in the window and its length) to `record`.
DgnElementStreamRead dgn_read_element_stream(DgnZStream& zstream, DgnStream& stream,
                                             const std::function<void(const uint8_t*, uint32_t)>& record);

}  // namespace dgn
