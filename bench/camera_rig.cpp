// What the camera rig costs a frame: the whole runtime frame of a small level with the player,
// the look and the rig, against the same level without the rig. In third person the rig also
// sweeps a sphere for obstructions each frame, here with a wall in the way.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/game_setup.h"
#include "platform/engine/audio/audio_system.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/core/runtime.h"
#include "platform/fps/camera_rig.h"
#include "platform/touch/touch_input.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The level; "@RIG@" is replaced by the rig component or by nothing.
constexpr char kLevel[] = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [80, 1, 80], "isStatic": true}]},
  {"name": "Wall", "position": [0, 2, -3.55],
   "components": [{"type": "BoxCollider", "size": [8, 4, 0.5], "isStatic": true}]},
  {"name": "Player", "tag": "Player", "layer": 10,
   "components": [
     {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
     {"type": "PlayerWalker"}, {"type": "WalkerStance"}, {"type": "WalkerViewState"},
     {"type": "PlayerCharacter", "weaponObject": "CameraPivot/Main Camera/Weapon"},
     {"type": "InputSettings"}, {"type": "IronSights"}, {"type": "PlayerBody"}, {"type": "PlayerMover"}]},
  {"name": "CameraPivot",
   "components": [{"type": "MouseLook"}, {"type": "CameraAnimation"}],
   "children": [
     {"name": "Main Camera", "tag": "MainCamera",
      "components": [
        {"type": "Camera"},
        {"type": "Animator", "controller": {"states": [{"name": "Idle", "length": 1, "loop": true}]}}@RIG@],
      "children": [
        {"name": "Weapon", "position": [0.2, -0.2, 0.4],
         "components": [{"type": "GunSway"},
                        {"type": "WeaponSet", "currentWeapon": "CameraPivot/Main Camera/Weapon/Rifle"}],
         "children": [{"name": "Rifle", "components": [{"type": "WeaponBehavior"}]}]}]}]}
]})";

constexpr char kRig[] = R"(,
        {"type": "CameraControl", "playerObj": "Player", "offset": [0, 1.4], "clipMask": 1})";

enum class View { NoRig, FirstPerson, ThirdPerson };

class Level {
 public:
  explicit Level(View view) {
    game::RegisterGameComponents();
    std::string pattern = (std::filesystem::temp_directory_path() / "sf-camera-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "scenes");
    std::string text = kLevel;
    text.replace(text.find("@RIG@"), 5, view == View::NoRig ? "" : kRig);
    std::ofstream(folder_ / "scenes" / "CameraBench.json") << text;

    runtime_ = std::make_unique<engine::Runtime>(benchsupport::QuietRuntimeConfig(folder_));
    engine::AddEngineServices(*runtime_, {engine::AudioBackendChoice::Silent});
    if (!runtime_->StartScene("CameraBench").empty()) std::abort();
    if (view == View::ThirdPerson) fps::CameraRig::OfMainCamera(*runtime_)->thirdPersonActive = true;
    for (int i = 0; i < 120; ++i) runtime_->Frame(kFrame);
  }
  ~Level() {
    runtime_.reset();
    std::filesystem::remove_all(folder_);
  }
  engine::Runtime& runtime() { return *runtime_; }

 private:
  std::filesystem::path folder_;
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
