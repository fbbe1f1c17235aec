#include "game/level_selection_script.h"

#include <cstdio>
#include <memory>

#include "game/saved_keys.h"
#include "game/scene_names.h"
#include "game/sound_manager.h"
#include "platform/touch/touch_input.h"

namespace game {
namespace {

// Levels up to this one are open on a fresh install.
constexpr int32_t kAlwaysOpenLevel = 10;
constexpr size_t kLockOverlayChild = 2;

// The shortest text that reads back as the same fraction ("0.35", "1").
std::string FractionText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

void levelselectionScript::OnStarted() {
  touch::TouchInput& input = touch::Input(runtime());
  input.SetPointerLocked(false);
  input.SetPointerVisible(true);
  runtime().log().Info(std::to_string(runtime().keys().GetInt(keys::kLevelInfo)));
  OpenLevelButtons();
}

void levelselectionScript::OpenLevelButtons() {
  // The counter is read again before each step.
  for (int32_t n = 0; n <= kAlwaysOpenLevel || n <= runtime().keys().GetInt(keys::kLevelInfo); ++n) {
    const std::string name = "Lv" + std::to_string(n);
    engine::SceneObject* levelButton = runtime().Find(name);
    if (!levelButton) {
      // The scene holds fewer buttons than the counter reaches: nothing further can open.
      runtime().log().Warning("levelselectionScript: no level button '" + name + "' in the scene");
      return;
    }
    if (auto* button = levelButton->GetComponent<engine::Button>()) button->interactable = true;
    engine::Transform& buttonTransform = levelButton->transform();
    if (buttonTransform.childCount() > kLockOverlayChild) {
      buttonTransform.GetChild(kLockOverlayChild)->object().SetActive(false);
    }
  }
}

void levelselectionScript::OnUpdate() {
  if (CurrencyText) CurrencyText->text = std::to_string(runtime().keys().GetInt(keys::kGameCurrency));
}

void levelselectionScript::SelectLevel(int lvl) {
  PlayClick();
  runtime().keys().SetInt(keys::kLevel, lvl);
  // Only the level tapped last is marked.
  if (chosenLevel_ >= 0) MarkChosen(chosenLevel_, false);
  chosenLevel_ = lvl;
  MarkChosen(lvl, true);
  if (auto* button = Nextbutton ? Nextbutton->GetComponent<engine::Button>() : nullptr) button->interactable = true;
}

void levelselectionScript::MarkChosen(int32_t level, bool shown) {
  engine::SceneObject* button = runtime().Find("Lv" + std::to_string(level));
  if (!button) return;
  for (engine::Transform* child : button->transform().children()) {
    if (child->object().name() == "Chosen") child->object().SetActive(shown);
  }
}

void levelselectionScript::LoadGameplay() {
  if (LoadingScreen) LoadingScreen->SetActive(true);
  StartRoutine(LoadScene());
}

engine::Routine levelselectionScript::LoadScene() {
  // The level selection runs on until the loaded scene is switched in, which ends this routine
  // with the scene.
  const std::shared_ptr<engine::SceneLoadOperation> load = runtime().LoadSceneAsync(scenes::kGameplay);
  while (!load->done()) {
    // A failed load leaves the panel up with the bar where it stopped.
    if (load->failed()) co_return;
    const float progress = load->progress();
    runtime().log().Info(FractionText(progress));
    if (bar) bar->fillAmount = progress;
    co_await engine::NextFrame();
  }
}

void levelselectionScript::backbutton() {
  PlayClick();
  runtime().LoadScene(scenes::kGunStore);
}

void levelselectionScript::Describe(engine::Describer<levelselectionScript>& d) {
  d.Field("CurrencyText", &levelselectionScript::CurrencyText);
  d.Field("LoadingScreen", &levelselectionScript::LoadingScreen);
  d.Field("Nextbutton", &levelselectionScript::Nextbutton);
  d.Field("bar", &levelselectionScript::bar);
  d.Operation("SelectLevel", &levelselectionScript::SelectLevel);
  d.Operation("LoadGameplay", &levelselectionScript::LoadGameplay);
  d.Operation("backbutton", &levelselectionScript::backbutton);
  d.Routine("LoadScene", &levelselectionScript::LoadScene);
}

}  // namespace game
