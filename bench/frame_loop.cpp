// Per-frame cost of the runtime's frame with many live components, each with an update hook.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0;

 protected:
  void OnUpdate() override { angle += 90.0f * runtime().clock().deltaTime(); }
};

// A quiet component: the frame still visits it.
class Idle : public engine::Component {};

template <class C>
void BM_FrameWithComponents(benchmark::State& state) {
  engine::Runtime runtime(benchsupport::QuietRuntimeConfig());
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; i += 10) {
    engine::SceneObject* object = runtime.CreateObject("object" + std::to_string(i));
    for (int k = 0; k < 10; ++k) object->AddComponent<C>();
  }
  runtime.Frame(1.0f / 60);  // started hooks
  for (auto _ : state) runtime.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK_TEMPLATE(BM_FrameWithComponents, Spinner)->Arg(1000)->Arg(10000);
BENCHMARK_TEMPLATE(BM_FrameWithComponents, Idle)->Arg(10000);

// The same work as a plain loop over the objects, as the floor the frame is measured against.
void BM_PlainLoopBaseline(benchmark::State& state) {
  std::vector<float> angles(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (float& a : angles) a += 90.0f * (1.0f / 60);
    benchmark::DoNotOptimize(angles.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainLoopBaseline)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
