/*
 * Opens the scenes of the project's own content and checks that their buttons are wired to
 * operations that exist, that one sound singleton survives the way into each screen, and that the
 * buttons of the mission's panels lead somewhere valid. The wiring check only reads the loaded
 * objects; the panel check presses the buttons for real, rebuilding the mission and the panel
 * before each press because a press may leave the scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level_controller.h"
#include "game/sound_manager.h"
#include "platform/fps/damage_receiver.h"
#include "platform/soldiers/enemy_soldier.h"
#include "tests/game/screens_fixture.h"

namespace {

using gametest::ScreensTest;

// The buttons under the object at the path, in scene order, as paths.
std::vector<std::string> ButtonsUnder(engine::SceneObject& panel) {
  std::vector<std::string> paths;
  // Looks at direct children only, so a button nested deeper in the panel is not listed.
  for (engine::Transform* child : panel.transform().children()) {
    if (child->object().GetComponent<engine::Button>()) paths.push_back(child->object().path());
  }
  return paths;
}

// Every binding of every button names a component on its target that has the operation.
void ExpectEveryBindingReachesAnOperation(engine::Runtime& runtime) {
  for (engine::SceneObject* root : runtime.activeScene()->roots) {
    std::vector<engine::Transform*> stack{&root->transform()};
    while (!stack.empty()) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      // Children are queued before the button test, because an object without a button ends its
      // turn at the continue below and its subtree would be lost.
      for (engine::Transform* child : t->children()) stack.push_back(child);
      auto* button = t->object().GetComponent<engine::Button>();
      if (!button) continue;
      // A failed ASSERT ends this helper, not the test that called it.
      ASSERT_FALSE(button->onClick.empty()) << t->object().path() << " calls nothing";
      for (const engine::OperationBinding& binding : button->onClick) {
        ASSERT_TRUE(binding.target) << t->object().path();
        bool found = false;
        for (const auto& component : binding.target->components()) {
          const engine::TypeInfo* type = component->typeInfo();
          // Both the component's type name and the operation must match; a component without type
          // information is passed over.
          if (type && type->name == binding.component && type->FindOperation(binding.operation)) found = true;
        }
        EXPECT_TRUE(found) << t->object().path() << ": no " << binding.component << "." << binding.operation;
      }
    }
  }
}

class ShippedScreenTest : public ScreensTest, public testing::WithParamInterface<const char*> {};

TEST_P(ShippedScreenTest, EveryButtonCallsAnOperationOfItsScreenAndTheSingletonsAreThere) {
  Open(GetParam());
  ExpectEveryBindingReachesAnOperation(runtime());
  EXPECT_NE(game::SoundManager::instance, nullptr);
  EXPECT_EQ(runtime().FindObjectsOfType<game::SoundManager>().size(), 1u);
  EXPECT_FALSE(logs().Contains("scene load failed"));
}

TEST_P(ShippedScreenTest, AScreenReachedFromTheSplashKeepsTheSplashsSingletons) {
  Open("Splash");
  game::SoundManager* first = game::SoundManager::instance;
  Start(GetParam());
  RunFrames(2);
  EXPECT_EQ(game::SoundManager::instance, first);
  EXPECT_EQ(runtime().FindObjectsOfType<game::SoundManager>().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedScreenTest,
                         testing::Values("Splash", "MainMenu", "gunstore", "LevelSelection", "ShootingAlly"));

enum class Panel { Success, Fail, Pause };

class ShippedPanelTest : public ScreensTest, public testing::WithParamInterface<Panel> {
 protected:
  // Each time as a fresh start would: time running, level 0.
  void StartMission() {
    // The panel opened in the previous pass may have left the time scale at 0, which would end the
    // wait in OpenPanel before anything had frozen.
    runtime().clock().SetTimeScale(1);
    setKey(game::keys::kLevel, 0);
    Open("ShootingAlly");
  }
  std::string OpenPanel() {
    auto& controller = Get<game::GameController>("GameController");
    switch (GetParam()) {
      case Panel::Success:
        // Kills every soldier found, so the level's required count need not be known here.
        for (auto* soldier : runtime().FindObjectsOfType<soldiers::EnemySoldier>()) {
          fps::DealDamage(soldier->object(), fps::Damage{soldier->transform().position(), 500, nullptr, false});
        }
        EXPECT_TRUE(RunUntil([&] { return timeScale() == 0; }, 600));
        return "Canvas/SuccessPanel";
      case Panel::Fail:
        controller.levelFail();
        EXPECT_TRUE(RunUntil([&] { return timeScale() == 0; }, 600));
        return "Canvas/FailPanel";
      case Panel::Pause:
        Tap("Canvas/Crosshair/PauseButton");
        return "Canvas/PausePanel";
    }
    return {};
  }
};

TEST_P(ShippedPanelTest, EveryButtonOfThePanelLoadsASceneOfTheBuildOrStays) {
  StartMission();
  // This first opening only collects the paths; they are strings, so they stay usable after the
  // scene they came from is gone.
  const std::vector<std::string> buttons = ButtonsUnder(Object(OpenPanel()));
  ASSERT_GE(buttons.size(), 2u);
  int loads = 0;
  for (const std::string& button : buttons) {
    SCOPED_TRACE(button);
    StartMission();
    const std::string panel = OpenPanel();
    logs().Clear();
    Tap(button);
    EXPECT_FALSE(logs().Contains("scene load failed"));
    EXPECT_FALSE(logs().Contains("unknown scene"));
    EXPECT_TRUE(runtime().HasScene(scene()));
    // A press counts when it left the scene or the panel went away, so a replay counts although it
    // lands on ShootingAlly again, while a button that leaves the panel up does not.
    if (scene() != "ShootingAlly" || !shown(panel)) ++loads;
    // Wherever it led, time runs or the panel that froze it is still up.
    EXPECT_TRUE(timeScale() == 1 || shown(panel));
  }
  EXPECT_GE(loads, 1);
}

INSTANTIATE_TEST_SUITE_P(Panels, ShippedPanelTest, testing::Values(Panel::Success, Panel::Fail, Panel::Pause));

}  // namespace
