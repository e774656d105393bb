// The close of a control: its state saves every preference and the settings of the formats it opened
// into the user's hive. Each run starts from an empty registry, as a first close does, so that every
// value is new and has to be written. The hive lies on the disk of the temporary folder, so its
// writes cost what they cost the user (LUMEN_TEST_TMP moves it).
#include <benchmark/benchmark.h>

#include <optional>

#include "control/core/control_state.h"
#include "control/core/format_settings.h"
#include "registry/testing/scoped_registry_root.h"

namespace {

void BM_CloseControlState(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<lumen::testing::ScopedRegistryRoot> registry(std::in_place);
    auto* control = new lumen::control::CControlState;
    control->GetFormatSettings("STL", 4);
    control->GetFormatSettings("MicroStation V8", 3);
    state.ResumeTiming();
    delete control;
    state.PauseTiming();
    registry.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CloseControlState)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
