// One body level's blocks allocated and freed the way the facet reader holds them: an 80-byte
// primitive header from the primitive pool and a strip array from the "GRAPHIC" section allocator
// for each strip, then everything freed (which resets the sections). The peer does the same
// sequence with the C library's malloc and free.
//
// The strip sizes are a fixed stand-in for a fine level of a small part (1800 strips of 4 to 200
// vertices, each vertex 24 bytes of position, 12 of normal and 8 of surface parameters).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "block_pools.h"
#include "section_allocator.h"
#include "startup_settings.h"
#include "testing/test_support.h"

namespace {

std::vector<uint32_t> StripBytes() {
  std::vector<uint32_t> sizes;
  uint32_t seed = 12345;
  for (int i = 0; i < 1800; ++i) {
    seed = seed * 1103515245u + 12345u;
    uint32_t vertices = 4 + (seed >> 16) % 197;
    sizes.push_back(vertices * (24 + 12 + 8));
  }
  return sizes;
}

const std::vector<uint32_t>& Sizes() {
  static const std::vector<uint32_t> sizes = StripBytes();
  return sizes;
}

void BM_SectionAllocatorAndPool(benchmark::State& state) {
  lumen::testing::TempDir dir;
  lumen::testing::ScopedEnv env("ZUZERAV_ORIZ", dir.path().c_str());
  prism::CreatePrimitivePools();
  auto* graphic = new prism::JMemAllocator(0x800000, "GRAPHIC");
  std::vector<void*> headers(Sizes().size()), arrays(Sizes().size());
  for (auto _ : state) {
    for (size_t i = 0; i < Sizes().size(); ++i) {
      headers[i] = prism::AllocPrimitive();
      arrays[i] = graphic->Alloc(Sizes()[i]);
    }
    benchmark::DoNotOptimize(arrays.data());
    for (size_t i = 0; i < Sizes().size(); ++i) {
      graphic->Free(arrays[i]);
      prism::FreePrimitive(headers[i]);
    }
  }
  graphic->Release();
  state.SetItemsProcessed(state.iterations() * Sizes().size());
}
BENCHMARK(BM_SectionAllocatorAndPool)->Unit(benchmark::kMicrosecond);

void BM_Malloc(benchmark::State& state) {
  std::vector<void*> headers(Sizes().size()), arrays(Sizes().size());
  for (auto _ : state) {
    for (size_t i = 0; i < Sizes().size(); ++i) {
      headers[i] = std::malloc(80);
      arrays[i] = std::malloc(Sizes()[i]);
    }
    benchmark::DoNotOptimize(arrays.data());
    for (size_t i = 0; i < Sizes().size(); ++i) {
      std::free(arrays[i]);
      std::free(headers[i]);
    }
  }
  state.SetItemsProcessed(state.iterations() * Sizes().size());
}
BENCHMARK(BM_Malloc)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
