// Teardown cost per object when a scene goes (a scene switch or the end of the run), at two
// sizes of the same run: a cost that stays flat per object is linear teardown.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_support.h"

#include "platform/engine/core/runtime.h"

namespace {

// Each object carries a component, so teardown runs its hooks as a real scene's would.
class Marker : public engine::Component {};

void BM_TearDownRootObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<engine::Runtime>(benchsupport::QuietRuntimeConfig());
    for (int i = 0; i < count; ++i) runtime->CreateObject("object" + std::to_string(i))->AddComponent<Marker>();
    runtime->Frame(1.0f / 60);  // every object alive and started
    state.ResumeTiming();
    runtime.reset();
  }
  state.SetItemsProcessed(state.iterations() * count);
  // Seconds per object torn down.
  state.counters["per_object"] = benchmark::Counter(
      static_cast<double>(count) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_TearDownRootObjects)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
