// Timing shared by the benchmark programs that also print a side-by-side figure against a peer tool.
#pragma once

#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>

namespace lumen::bench {

// The best of `runs` timed runs of `work`, in milliseconds; -1 when a run fails.
inline double BestMilliseconds(bool (*work)(), int runs) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!work()) return -1;
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace lumen::bench
