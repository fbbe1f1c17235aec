// What posing one soldier figure costs the CPU each frame, as the drawing asks for it: the mixer's
// pose in the worst case (a cross-fade under a shot's kick and a flinch) turned into skin
// matrices, against the least a figure can cost (one clip sampled and turned into skin matrices),
// in one loop with the order swapped. Many soldiers and NPCs are posed every frame.

#include <benchmark/benchmark.h>

#include "bench/paired_timing.h"
#include "platform/engine/animation/skeleton.h"
#include "platform/engine/animation/soldier_rig.h"

namespace {

void BM_FigurePoseWorstAgainstOneClip(benchmark::State& state) {
  const engine::SoldierRig& rig = engine::TheSoldierRig();
  engine::ClipMixer mixer;
  benchsupport::PairedTimer timer;
  float t = 0;
  for (auto _ : state) {
    timer.Run(
        [&] {
          mixer.SetBase(engine::SoldierClip::Walk);
          mixer.Advance(0.05f);
          mixer.SetBase(engine::SoldierClip::Aim);  // always fading in
          mixer.Shoot();
          mixer.Advance(0.02f);
          const auto skin = engine::SkinMatrices(engine::JointFrames(rig.skeleton, mixer.Pose(0.5f)), rig.inverseRest);
          benchmark::DoNotOptimize(skin.data());
        },
        [&] {
          t += 0.016f;
          const auto pose = engine::SampleClip(rig.skeleton, rig.clip(engine::SoldierClip::Walk), t);
          const auto skin = engine::SkinMatrices(engine::JointFrames(rig.skeleton, pose), rig.inverseRest);
          benchmark::DoNotOptimize(skin.data());
        });
  }
  state.SetLabel("a figure's pose: fade + shot + hit / one clip");
  timer.Report(state, 1);
}
BENCHMARK(BM_FigurePoseWorstAgainstOneClip)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
