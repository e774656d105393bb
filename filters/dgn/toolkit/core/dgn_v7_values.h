// Decoders of the values of V7 design file records. Each reads at the cursor and moves it past the
// bytes it consumed; the caller has checked that they are there.
#pragma once

#include <cstdint>

namespace dgn {

inline constexpr double kDegreesToRadians = 0.017453292519444445;
inline constexpr double kRadiansToDegrees = 57.29577951471995;

}  // namespace dgn

int32_t dgn_v7_int32(const uint8_t** cursor);
int32_t dgn_v7_coord(const uint8_t** cursor);
int64_t dgn_v7_int64(const uint8_t** cursor);
uint16_t dgn_v7_uint16(const uint8_t** cursor);
double dgn_v7_angle(const uint8_t** cursor);
double dgn_v7_angle_signed(const uint8_t** cursor);
double dgn_v7_double(const uint8_t** cursor);
void dgn_v7_quaternion(const uint8_t** cursor, double out[4]);
void dgn_quaternion(const uint8_t** cursor, double out[4]);
// The bytes of the V7 record at `record`: its word count at offset 2, twice, and 4.
inline int64_t dgn_v7_record_bytes(const uint8_t* record) { return (int64_t{record[2] | record[3] << 8} + 2) * 2; }
// Where the components a complex header describes end, in bytes from the header's start: the cursor
// is at its 16-bit (`wide`: 32-bit) word count, which counts the words from the word after it. The
// cursor moves past the count.
int64_t dgn_v7_components_end(const uint8_t* record, const uint8_t** cursor, bool wide);
// Components that follow a complex header record: `record` is its start, the cursor is at its
// 16-bit (or, for the 32 form, 32-bit) word count, `end` bounds the records that may be walked.
int32_t dgn_v7_count_components(const uint8_t* record, const uint8_t** cursor, const uint8_t* end);
int32_t dgn_v7_count_components32(const uint8_t* record, const uint8_t** cursor, const uint8_t* end);
