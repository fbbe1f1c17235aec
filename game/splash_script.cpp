#include "game/splash_script.h"

#include "game/scene_names.h"

namespace game {
namespace {

constexpr float kSplashSeconds = 5;

}  // namespace

void SplasScript::OnStarted() {
  runtime().clock().SetTimeScale(1);
  Invoke("LoadMaiMenu", kSplashSeconds);
}

void SplasScript::LoadMaiMenu() { runtime().LoadScene(scenes::kMainMenu); }

void SplasScript::Describe(engine::Describer<SplasScript>& d) {
  // Reached by the delayed call of the scene's start.
  d.Operation("LoadMaiMenu", &SplasScript::LoadMaiMenu);
}

}  // namespace game
