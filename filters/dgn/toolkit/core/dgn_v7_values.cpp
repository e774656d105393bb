#include "core/dgn_v7_values.h"

#include <bit>

#include "kernel/little_endian.h"

namespace le = lumen::little_endian;

namespace {

uint32_t Swapped32(const uint8_t* p) { return uint32_t(le::U16(p)) << 16 | le::U16(p + 2); }

int32_t CountFrom(const uint8_t* record, int64_t span_end, const uint8_t* end) {
  int32_t count = 0;
  for (const uint8_t* at = record + dgn_v7_record_bytes(record); at - record < span_end && at + 4 <= end; ++count) {
    at += dgn_v7_record_bytes(at);
  }
  return count;
}

}  // namespace

int32_t dgn_v7_int32(const uint8_t** cursor) {
  const uint32_t value = Swapped32(*cursor);
  *cursor += 4;
  return static_cast<int32_t>(value);
}

int32_t dgn_v7_coord(const uint8_t** cursor) {
  const int32_t value = dgn_v7_int32(cursor);
  if (value == 0 || value == -1) return value;
  return static_cast<int32_t>(static_cast<uint32_t>(value) ^ 0x80000000u);
}

int64_t dgn_v7_int64(const uint8_t** cursor) {
  const int64_t high = dgn_v7_coord(cursor);
  const uint32_t low = static_cast<uint32_t>(dgn_v7_int32(cursor));
  return static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
}

uint16_t dgn_v7_uint16(const uint8_t** cursor) {
  const uint16_t value = le::U16(*cursor);
  *cursor += 2;
  return value;
}

double dgn_v7_angle(const uint8_t** cursor) {
  const uint32_t raw = static_cast<uint32_t>(dgn_v7_int32(cursor));
  const double magnitude = static_cast<double>(raw & 0x7FFFFFFF) / 360000.0;
  return (raw & 0x80000000u ? -magnitude : magnitude) * dgn::kDegreesToRadians;
}

double dgn_v7_angle_signed(const uint8_t** cursor) {
  return static_cast<double>(dgn_v7_int32(cursor)) / 360000.0 * dgn::kDegreesToRadians;
}

double dgn_v7_double(const uint8_t** cursor) {
  const uint8_t* p = *cursor;
  *cursor += 8;
  const uint32_t hi = uint32_t(le::U16(p)) << 16 | le::U16(p + 2);
  const uint32_t lo = uint32_t(le::U16(p + 4)) << 16 | le::U16(p + 6);
  const uint32_t sign = hi & 0x80000000u;
  const uint32_t exponent = (hi >> 23) & 0xFF;
  const uint32_t ieee_exponent = exponent ? exponent + 894 : 0;
  const uint32_t ieee_high = sign | ieee_exponent << 20 | ((hi >> 3) & 0xFFFFF);
  uint32_t ieee_low = ((lo >> 3) & 0x1FFFFFFF) | hi << 29;
  if (lo & 7) ieee_low |= 1;
  return std::bit_cast<double>(uint64_t(ieee_high) << 32 | ieee_low);
}

void dgn_v7_quaternion(const uint8_t** cursor, double out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = dgn_v7_int32(cursor) * (1.0 / 2147483647.0);
}

void dgn_quaternion(const uint8_t** cursor, double out[4]) {
  for (int i = 0; i < 4; ++i) {
    out[i] = le::I32(*cursor) * (1.0 / 2147483647.0);
    *cursor += 4;
  }
}

int64_t dgn_v7_components_end(const uint8_t* record, const uint8_t** cursor, bool wide) {
  const uint8_t* at = *cursor;
  if (!wide) return (at + 2 - record) + int64_t{dgn_v7_uint16(cursor)} * 2;
  uint32_t words = static_cast<uint32_t>(dgn_v7_int32(cursor));
  if (words & 0xFF000000u) words = le::U32(at);
  return (at + 4 - record) + int64_t{words} * 2;
}

int32_t dgn_v7_count_components(const uint8_t* record, const uint8_t** cursor, const uint8_t* end) {
  return CountFrom(record, dgn_v7_components_end(record, cursor, false), end);
}

int32_t dgn_v7_count_components32(const uint8_t* record, const uint8_t** cursor, const uint8_t* end) {
  return CountFrom(record, dgn_v7_components_end(record, cursor, true), end);
}
