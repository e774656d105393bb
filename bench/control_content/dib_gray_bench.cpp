// Reduction of a one-bit scan for display: a 10000 x 7000 page (an A4 sheet at about 850 dpi) shown at
// one eighth, against the time it takes only to read the page's bits once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "control/content/dib_gray.h"
#include "control/content/dib_routines.h"

namespace {

using namespace lumen::control;

constexpr int kWidth = 10000;
constexpr int kHeight = 7000;

// A white page with black ink: ruled lines, a frame and scattered short strokes like text.
const std::vector<uint8_t>& Scan() {
  static const std::vector<uint8_t> dib = [] {
    size_t stride = DibStride(kWidth, 1);
    std::vector<uint8_t> d(40 + 8 + stride * kHeight, 0xFF);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    StoreInfoHeader(d.data(), h);
    const uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};  // black, white: clear bits are ink
    std::memcpy(d.data() + 40, table, 8);
    uint8_t* bits = d.data() + 48;
    auto ink = [&](int x, int y) { bits[stride * size_t(y) + size_t(x) / 8] &= uint8_t(~(0x80 >> (x % 8))); };
    for (int y = 0; y < kHeight; y += 250)
      for (int x = 0; x < kWidth; ++x) ink(x, y);
    for (int x = 0; x < kWidth; x += 400)
      for (int y = 0; y < kHeight; ++y) ink(x, y);
    uint32_t seed = 7;
    for (int i = 0; i < 400000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      int x = int((seed >> 8) % (kWidth - 20)), y = int((seed >> 4) % kHeight);
      for (int k = 0; k < 12; ++k) ink(x + k, y);
    }
    return d;
  }();
  return dib;
}

void BM_ReadScanBitsOnce(benchmark::State& state) {
  const std::vector<uint8_t>& dib = Scan();
  const uint8_t* bits = dib.data() + 48;
  size_t bytes = dib.size() - 48;
  for (auto _ : state) {
    uint64_t total = 0;
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
      uint64_t v;
      std::memcpy(&v, bits + i, 8);
      total += v;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_ReadScanBitsOnce)->Unit(benchmark::kMillisecond);

void BM_ScaleScanToGrayEighth(benchmark::State& state) {
  const std::vector<uint8_t>& dib = Scan();
  for (auto _ : state) {
    HGLOBAL gray = ScaleDIBToGray(dib.data(), kWidth / 8, kHeight / 8, nullptr);
    if (!gray) state.SkipWithError("no picture");
    GlobalFree(gray);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dib.size() - 48));
}
BENCHMARK(BM_ScaleScanToGrayEighth)->Unit(benchmark::kMillisecond);

void BM_ReduceMonoScanEighth(benchmark::State& state) {
  const std::vector<uint8_t>& dib = Scan();
  for (auto _ : state) {
    void* reduced = ReduceMonoDIB(dib.data(), 0.125, 0.125, 0);
    if (!reduced) state.SkipWithError("no picture");
    std::free(reduced);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dib.size() - 48));
}
BENCHMARK(BM_ReduceMonoScanEighth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
