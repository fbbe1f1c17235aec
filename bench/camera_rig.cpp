// What the camera rig costs a frame: the whole runtime frame of a small level with the player,
// the look and the rig, against the same level without the rig. In third person the rig also
// sweeps a sphere for obstructions each frame, here with a wall in the way.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "game/game_setup.h"
#include "platform/engine/audio/audio_system.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/core/runtime.h"
#include "platform/fps/camera_rig.h"
#include "platform/touch/touch_input.h"
#include "tests/support/player_rig.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

enum class View { NoRig, FirstPerson, ThirdPerson };

// The camera range of the camera tests: a floor, a wall behind the player, and the player and
// its camera as the game lays them out, with the game's rig or without one.
std::string LevelText(View view) {
  nlohmann::json objects = nlohmann::json::parse(R"([
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [80, 1, 80], "isStatic": true}]},
  {"name": "Wall", "position": [0, 2, -3.55],
   "components": [{"type": "BoxCollider", "size": [8, 4, 0.5], "isStatic": true}]}
])");
  testsupport::PlayerRig rig;
  if (view == View::NoRig) rig.rig = testsupport::CameraRigKind::None;
  objects.push_back(rig.Player());
  objects.push_back(rig.Camera());
  return nlohmann::json{{"objects", objects}}.dump();
}

class Level {
 public:
  explicit Level(View view) : folder_("sf-camera-bench") {
    game::RegisterGameComponents();
    testsupport::WriteText(folder_.path() / "scenes" / "CameraBench.json", LevelText(view));

    runtime_ = std::make_unique<engine::Runtime>(benchsupport::QuietRuntimeConfig(folder_.path()));
    engine::AddEngineServices(*runtime_, {engine::AudioBackendChoice::Silent});
    if (!runtime_->StartScene("CameraBench").empty()) std::abort();
    if (view == View::ThirdPerson) fps::CameraRig::OfMainCamera(*runtime_)->thirdPersonActive = true;
    for (int i = 0; i < 120; ++i) runtime_->Frame(kFrame);
  }
  engine::Runtime& runtime() { return *runtime_; }

 private:
  testsupport::TempFolder folder_;  // outlives the runtime on it
  std::unique_ptr<engine::Runtime> runtime_;
};

void BM_LevelFrame(benchmark::State& state) {
  Level level(static_cast<View>(state.range(0)));
  touch::TouchInput& controls = touch::Input(level.runtime());
  for (auto _ : state) {
    controls.FeedAxis(touch::Axis::MouseX, 0.5f);  // keep the view turning
    level.runtime().Frame(kFrame);
  }
}
BENCHMARK(BM_LevelFrame)
    ->ArgName("view")
    ->Arg(static_cast<int>(View::NoRig))
    ->Arg(static_cast<int>(View::FirstPerson))
    ->Arg(static_cast<int>(View::ThirdPerson));

}  // namespace

BENCHMARK_MAIN();
