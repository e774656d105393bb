#include "control/output/base64.h"

namespace lumen::control {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

int Base64EncodedLength(int length, int flags) {
  if (length < 0) return 0;
  long long b = static_cast<long long>(length) * 4 / 3;
  if (!(flags & kBase64NoPadding)) b += length % 3;
  if (b % 76 != 0 && b % 4 != 0) b += 4 - b % 4;
  if (!(flags & kBase64NoLineBreaks)) b += 2 * (b / 76) + 2;
  return b > 0x7FFFFFFF ? 0 : static_cast<int>(b);
}

int Base64Encode(const uint8_t* data, int length, char* output, int* out_length, int flags) {
  if (data == nullptr || output == nullptr || out_length == nullptr || length < 0) return 0;
  const bool breaks = !(flags & kBase64NoLineBreaks);
  const int full = (length / 3) * 4;
  const int lines = full / 76;
  char* out = output;
  const uint8_t* in = data;
  for (int line = 0; line <= lines; ++line) {
    int groups = line < lines ? 19 : (full % 76) / 4;
    for (int g = 0; g < groups; ++g) {
      uint32_t n = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
      in += 3;
      *out++ = kAlphabet[(n >> 18) & 63];
      *out++ = kAlphabet[(n >> 12) & 63];
      *out++ = kAlphabet[(n >> 6) & 63];
      *out++ = kAlphabet[n & 63];
    }
    if (breaks) {
      *out++ = '\r';
      *out++ = '\n';
    }
  }
  if (out != output && breaks) out -= 2;
  int rest = length % 3;
  if (rest != 0) {
    uint32_t n = uint32_t{in[0]} << 16 | (rest == 2 ? uint32_t{in[1]} << 8 : 0);
    *out++ = kAlphabet[(n >> 18) & 63];
    *out++ = kAlphabet[(n >> 12) & 63];
    if (rest == 2) *out++ = kAlphabet[(n >> 6) & 63];
    if (!(flags & kBase64NoPadding)) {
      for (int i = rest; i < 3; ++i) *out++ = '=';
    }
  }
  *out_length = static_cast<int>(out - output);
  return 1;
}

int Base64CharValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int Base64Decode(const char* text, int length, uint8_t* output, int* out_count) {
  if (text == nullptr || output == nullptr || out_count == nullptr || length < 0) return 0;
  uint8_t* out = output;
  int i = 0;
  while (i < length) {
    uint32_t n = 0;
    int k = 0;
    while (k < 4 && i < length) {
      int v = Base64CharValue(text[i++]);
      if (v < 0) continue;
      n = n << 6 | static_cast<uint32_t>(v);
      ++k;
    }
    n <<= 6 * (4 - k);
    int bytes = k * 6 / 8;
    for (int b = 0; b < bytes; ++b) *out++ = static_cast<uint8_t>(n >> (16 - 8 * b));
  }
  *out_count = static_cast<int>(out - output);
  return 1;
}

}  // namespace lumen::control
