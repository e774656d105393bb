#include "control/content/tests/dib_test_util.h"

#include <unistd.h>

#include <cstring>

#include "testing/test_support.h"

namespace lumen::control::test {

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

TestDib::TestDib(int w, int h, int b, const std::vector<COLORREF>& table, uint32_t clrUsed)
    : width(w), height(h), bpp(b) {
  colors = clrUsed ? int(clrUsed) : (b <= 8 ? 1 << b : 0);
  bytes.assign(bitsOffset() + stride() * size_t(h), 0);
  Put32(bytes, 0, 40);
  Put32(bytes, 4, uint32_t(w));
  Put32(bytes, 8, uint32_t(h));
  Put16(bytes, 12, 1);
  Put16(bytes, 14, uint32_t(b));
  Put32(bytes, 32, clrUsed);
  for (size_t i = 0; i < table.size() && int(i) < colors; ++i) {
    bytes[40 + 4 * i] = GetBValue(table[i]);
    bytes[40 + 4 * i + 1] = GetGValue(table[i]);
    bytes[40 + 4 * i + 2] = GetRValue(table[i]);
  }
}

TestDib TestDib::Over(const void* dib, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(dib);
  TestDib d(1, 1, 8);
  d.width = int(Get32(p + 4));
  d.height = int(Get32(p + 8));
  d.bpp = p[14] | p[15] << 8;
  uint32_t used = Get32(p + 32);
  d.colors = used ? int(used) : (d.bpp <= 8 ? 1 << d.bpp : 0);
  d.bytes.assign(p, p + size);
  return d;
}

uint32_t TestDib::Get(int x, int y) const {
  const uint8_t* row = bits() + stride() * size_t(height - 1 - y);
  switch (bpp) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8: return row[x];
    case 16: return row[2 * x] | row[2 * x + 1] << 8;
    case 24: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    default: return Get32(row + 4 * x);
  }
}

void TestDib::Set(int x, int y, uint32_t v) {
  uint8_t* row = bits() + stride() * size_t(height - 1 - y);
  switch (bpp) {
    case 1:
      if (v & 1)
        row[x / 8] |= uint8_t(0x80 >> (x % 8));
      else
        row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
      break;
    case 4:
      row[x / 2] = x % 2 ? uint8_t((row[x / 2] & 0xF0) | (v & 15)) : uint8_t((row[x / 2] & 0x0F) | (v & 15) << 4);
      break;
    case 8: row[x] = uint8_t(v); break;
    case 16: row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8); break;
    case 24: row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16); break;
    default:
      for (int i = 0; i < 4; ++i) row[4 * x + i] = uint8_t(v >> (8 * i));
  }
}

COLORREF TestDib::Entry(int i) const {
  const uint8_t* e = bytes.data() + 40 + 4 * i;
  return RGB(e[2], e[1], e[0]);
}

void FillPattern(TestDib* dib, uint32_t seed) {
  uint32_t mask = dib->bpp >= 32 ? 0xFFFFFFFFu : (1u << dib->bpp) - 1;
  for (int y = 0; y < dib->height; ++y)
    for (int x = 0; x < dib->width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      dib->Set(x, y, (seed >> 7) & mask);
    }
}

std::vector<uint8_t> GlobalBytes(HGLOBAL memory) {
  std::vector<uint8_t> out;
  if (const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(memory))) {
    out.assign(p, p + GlobalSize(memory));
    GlobalUnlock(memory);
  }
  return out;
}

void WriteBmp(const void* dib, size_t size, const std::string& path) {
  const uint8_t* p = static_cast<const uint8_t*>(dib);
  uint32_t used = Get32(p + 32), bpp = p[14];
  uint32_t colors = used ? used : (bpp <= 8 ? 1u << bpp : 0);
  std::vector<uint8_t> file(14 + size, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, uint32_t(14 + size));
  Put32(file, 10, 14 + Get32(p) + 4 * colors);
  std::memcpy(file.data() + 14, p, size);
  lumen::testing::WriteBytes(path, file);
}

bool HavePillow() {
  static const bool have = access("/usr/bin/python3", X_OK) == 0 &&
                           lumen::testing::RunCommand({"/usr/bin/python3", "-c", "import PIL.Image"}).status == 0;
  return have;
}

std::string Pillow(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/python3", "-c", "import sys\nfrom PIL import Image\n" + script};
  argv.insert(argv.end(), args.begin(), args.end());
  lumen::testing::CommandResult r = lumen::testing::RunCommand(argv);
  if (r.status != 0) return "failed: " + r.err;
  return r.out;
}

}  // namespace lumen::control::test
