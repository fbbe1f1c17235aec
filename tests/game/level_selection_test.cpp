#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "game/level_selection_script.h"
#include "platform/touch/touch_input.h"
#include "tests/game/screens_fixture.h"

namespace {

using gametest::ScreensTest;

// Holds a background load of the gameplay scene half-way through its preparation until the test
// lets it go, so the frames in between show the bar where the load is.
class LoadGate final : public engine::EngineService {
 public:
  const char* name() const override { return "load gate"; }
  std::string PrepareScene(engine::SceneBlueprint& blueprint, const std::function<void(float)>& progress) override {
    if (blueprint.name != "ShootingAlly") return {};
    progress(0.5f);
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return open_; });
    return {};
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

class LevelSelectionTest : public ScreensTest {
 protected:
  void TearDown() override {
    if (gate_) gate_->Open();
    ScreensTest::TearDown();
  }
  void PrepareRuntime(engine::Runtime& runtime) override {
    ScreensTest::PrepareRuntime(runtime);
    gate_ = runtime.AddService(std::make_unique<LoadGate>());
  }
  static std::string Lv(int n) { return "Canvas/Levels/Lv" + std::to_string(n); }
  // Open: the button takes taps and its lock overlay (third child) is gone.
  bool open(int n) {
    engine::SceneObject& button = Object(Lv(n));
    const bool unlocked = !button.transform().GetChild(2)->object().activeSelf();
    EXPECT_EQ(unlocked, button.GetComponent<engine::Button>()->interactable) << "level " << n;
    return unlocked && button.GetComponent<engine::Button>()->interactable;
  }
  // Log lines that are exactly the text.
  int lines(const std::string& text) {
    const auto all = logs().Lines();
    return static_cast<int>(std::count(all.begin(), all.end(), text));
  }
  float bar() { return Get<engine::Image>("Canvas/LoadingPanel/BarBack/Bar").fillAmount; }

  LoadGate* gate_ = nullptr;
};

TEST_F(LevelSelectionTest, AFreshStoreOpensLevelsZeroToTenAndThePlayControlWaitsForALevel) {
  Open("LevelSelection");
  for (int n = 0; n <= 10; ++n) EXPECT_TRUE(open(n)) << "level " << n;
  for (int n = 11; n <= 14; ++n) EXPECT_FALSE(open(n)) << "level " << n;
  EXPECT_EQ(lines("0"), 1);

  EXPECT_FALSE(interactable("Canvas/PlayButton"));
  EXPECT_FALSE(engine::ui::Press(runtime(), "Canvas/PlayButton"));
  EXPECT_FALSE(shown("Canvas/LoadingPanel"));

  Tap(Lv(4));
  EXPECT_EQ(key(game::keys::kLevel), 4);
  EXPECT_TRUE(interactable("Canvas/PlayButton"));
}

TEST_F(LevelSelectionTest, TheCounterAtElevenOpensLevelElevenAndNoFurther) {
  setKey(game::keys::kLevelInfo, 11);
  Open("LevelSelection");
  for (int n = 0; n <= 11; ++n) EXPECT_TRUE(open(n)) << "level " << n;
  for (int n = 12; n <= 14; ++n) EXPECT_FALSE(open(n)) << "level " << n;
  EXPECT_EQ(lines("11"), 1);
  Tap(Lv(11));
  EXPECT_EQ(key(game::keys::kLevel), 11);
}

TEST_F(LevelSelectionTest, BothNamesOpenTheOneLevelSelection) {
  Open("LEVELSELECTION");
  EXPECT_TRUE(shown("Canvas/Levels/Lv0"));
  EXPECT_TRUE(runtime().HasScene("LevelSelection"));
}

TEST_F(LevelSelectionTest, TheScreenFreesThePointer) {
  touch::TouchInput& input = touch::Input(runtime());
  input.SetPointerLocked(true);
  input.SetPointerVisible(false);
  Open("LevelSelection");
  EXPECT_FALSE(input.pointerLocked());
  EXPECT_TRUE(input.pointerVisible());
}

TEST_F(LevelSelectionTest, TheCoinLabelFollowsTheBalanceOnTheNextFrame) {
  Open("LevelSelection");
  setKey(game::keys::kGameCurrency, 500);
  RunFrames(1);
  EXPECT_EQ(text("Canvas/CoinBalance/Amount"), "500");
}

TEST_F(LevelSelectionTest, BackLeadsToTheGunStore) {
  Open("LevelSelection");
  Tap("Canvas/BackButton");
  EXPECT_EQ(scene(), "gunstore");
}

TEST_F(LevelSelectionTest, TheBarFollowsTheBackgroundLoadUntilTheMissionIsSwitchedIn) {
  Open("LevelSelection");
  Tap(Lv(2));
  logs().Clear();
  Tap("Canvas/PlayButton");
  ASSERT_TRUE(shown("Canvas/LoadingPanel"));

  // Held half-way: the level selection runs on, the bar shows the load's progress and each frame
  // writes it to the log.
  ASSERT_TRUE(RunUntilReal([&] { return bar() > 0.3f; }, 20));
  RunFrames(3);
  const float held = bar();
  EXPECT_GT(held, 0.0f);
  EXPECT_LT(held, 1.0f);
  EXPECT_EQ(scene(), "LevelSelection");
  char line[32];
  std::snprintf(line, sizeof line, "%g", static_cast<double>(held));
  EXPECT_GE(lines(line), 3);

  // A tap on the loading panel over a level button does not reach the button.
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), centreOf(Lv(7)), screenSize()), nullptr);
  EXPECT_EQ(key(game::keys::kLevel), 2);

  gate_->Open();
  ASSERT_TRUE(RunUntilReal([&] { return scene() == "ShootingAlly"; }, 60));
  RunFrames(1);
  EXPECT_EQ(key(game::keys::kLevel), 2);
  EXPECT_TRUE(logs().Contains("Level No . : 2"));
}

TEST_F(LevelSelectionTest, WithoutThePanelATapAtALevelButtonReachesIt) {
  Open("LevelSelection");
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), centreOf(Lv(7)), screenSize()), &Get<engine::Button>(Lv(7)));
  // A locked level button takes the tap itself and does nothing with it.
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), centreOf(Lv(12)), screenSize()), nullptr);
}

}  // namespace

namespace {

TEST_F(LevelSelectionTest, OnlyTheLevelTappedLastIsMarkedAsChosen) {
  Open("LevelSelection");
  auto marked = [&] {
    std::vector<int> levels;
    for (int n = 0; n <= 11; ++n) {
      if (shown(Lv(n) + "/Chosen")) levels.push_back(n);
    }
    return levels;
  };
  setKey(game::keys::kLevel, 5);  // a level played before is not marked until it is tapped again
  RunFrames(1);
  EXPECT_TRUE(marked().empty());
  Tap(Lv(3));
  EXPECT_EQ(marked(), std::vector<int>{3});
  Tap(Lv(7));
  EXPECT_EQ(marked(), std::vector<int>{7});
  EXPECT_EQ(key(game::keys::kLevel), 7);
  EXPECT_EQ(Object(Lv(7)).transform().GetChild(2)->object().name(), "Lock") << "the lock stays the third child";
}

}  // namespace
