/*
 * Checks what follows when a PlayerCharacter runs out of hit points: movement input, sprint and
 * slow motion are cleared, a death clip plays, and the LevelFailed routine starts on the
 * GameController object. The tests start a small JSON scene, apply damage by direct call, and read
 * the outcome from the live components, the silent audio system's play records or the log. A hit
 * takes effect before the call returns, so the checks right after it need no frame in between.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/player_character.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Stands where the game's level controller stands: an object named "GameController" whose
// component offers the routine "LevelFailed" and the flag "isFinishedLevel".
class LevelControllerDouble : public engine::Component {
 public:
  bool isFinishedLevel = false;
  int failRoutinesStarted = 0;
  int failRoutinesFinished = 0;

  // The first count rises as soon as the routine is started, the second only after the one-second
  // wait, so a test can tell a routine that was merely started from one that ran to its end.
  engine::Routine LevelFailed() {
    ++failRoutinesStarted;
    co_await engine::Seconds(1);
    ++failRoutinesFinished;
  }

  static void Describe(engine::Describer<LevelControllerDouble>& d) {
    d.Field("isFinishedLevel", &LevelControllerDouble::isFinishedLevel);
    d.Routine("LevelFailed", &LevelControllerDouble::LevelFailed);
  }
};

class PlayerDeathTest : public testsupport::RuntimeTest {
 protected:
  // Types are registered before any scene starts, because the scene names its components by
  // string, the double included. The player begins with movement input, sprint and slow motion
  // switched on, so a death that failed to clear them would show.
  void SetUp() override {
    engine::RegisterEngineComponents();
    fps::RegisterFpsComponents();
    engine::TypeRegistry::Instance().Register<LevelControllerDouble>("LevelControllerDouble");
    RuntimeTest::SetUp();
    // Any real clip serves; the two names tell the sounds apart.
    const auto click = testsupport::ProjectContentDir() / "sounds" / "click.wav";
    std::filesystem::create_directories(config_.contentDir / "sounds");
    // copy_file neither creates the folder nor overwrites an existing target, so the folder is
    // made first and the content directory must not hold these clips yet.
    std::filesystem::copy_file(click, config_.contentDir / "sounds" / "die.wav");
    std::filesystem::copy_file(click, config_.contentDir / "sounds" / "drowned.wav");
    WriteScene("Field", R"({"objects": [
      {"name": "GameController", "components": [{"type": "LevelControllerDouble"}]},
      {"name": "Player", "components": [
        {"type": "AudioSource", "playOnAwake": false, "volume": 0.5},
        {"type": "PlayerWalker", "movementInput": [0.4, 1], "sprintActive": true},
        {"type": "PlayerCharacter", "slowMotionActive": true, "effectsSource": "Player",
         "deathSound": "sounds/die.wav", "drownedSound": "sounds/drowned.wav"}],
       "children": [{"name": "Arm"}]}
    ]})");
  }
  // played() casts the audio system to SilentAudio without a check, which is valid only while the
  // backend chosen here is Silent.
  void PrepareRuntime(engine::Runtime& runtime) override {
    engine::AddEngineServices(runtime, {engine::AudioBackendChoice::Silent});
  }

  fps::PlayerCharacter& player() { return *runtime().Find("Player")->GetComponent<fps::PlayerCharacter>(); }
  fps::PlayerWalker& walker() { return *runtime().Find("Player")->GetComponent<fps::PlayerWalker>(); }
  LevelControllerDouble& controller() {
    return *runtime().Find("GameController")->GetComponent<LevelControllerDouble>();
  }
  const std::deque<engine::SilentPlayRecord>& played() {
    return static_cast<engine::SilentAudio&>(runtime().service<engine::AudioService>()->system()).Played();
  }
  // The last two values are the attacker and the explosion flag; here the hit has no attacker and
  // is no explosion.
  void Hit(float amount) { player().ApplyDamage(fps::Damage{{0, 1, 0}, amount, nullptr, false}); }
};

TEST_F(PlayerDeathTest, DeathStopsThePlayerAndStartsTheControllersFailRoutine) {
  Start("Field");
  RunFrames(1);
  Hit(150);

  EXPECT_TRUE(player().dead());
  // 150 damage against 100 points stops at 0 instead of going down to -50.
  EXPECT_FLOAT_EQ(player().hitPoints, 0);
  EXPECT_FALSE(player().slowMotionActive);
  EXPECT_EQ(walker().movementInput, engine::Vec2(0, 0));
  EXPECT_FALSE(walker().sprintActive);
  EXPECT_TRUE(walker().sprintCancelled());
  ASSERT_EQ(played().size(), 1u);
  EXPECT_NE(played()[0].clipName.find("die"), std::string::npos) << played()[0].clipName;
  EXPECT_TRUE(played()[0].oneShot);
  // Full volume of the one-shot on a source at half volume.
  EXPECT_FLOAT_EQ(played()[0].volume, 0.5f);

  // A routine of the controller's own: it runs on the controller's clock and finishes there.
  EXPECT_EQ(controller().failRoutinesStarted, 1);
  // At 60 frames a second the routine's wait lasts 60 frames; one more lets it resume and count
  // its end.
  RunFrames(61);
  EXPECT_EQ(controller().failRoutinesFinished, 1);
  EXPECT_EQ(runtime().activeSceneName(), "Field");
}

TEST_F(PlayerDeathTest, ADrowningPlaysTheDrownedClip) {
  Start("Field");
  // Set before the hit, because the clip is chosen while the damage is being applied.
  walker().drowning = true;
  Hit(100);
  ASSERT_EQ(played().size(), 1u);
  EXPECT_NE(played()[0].clipName.find("drowned"), std::string::npos) << played()[0].clipName;
}

struct ThresholdCase {
  float damage;
  bool dies;
};

class DeathThresholdTest : public PlayerDeathTest, public testing::WithParamInterface<ThresholdCase> {};

TEST_P(DeathThresholdTest, ThePlayerDiesBelowOneHitPoint) {
  Start("Field");
  Hit(GetParam().damage);
  EXPECT_EQ(player().dead(), GetParam().dies);
  EXPECT_EQ(controller().failRoutinesStarted, GetParam().dies ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(HitPoints, DeathThresholdTest,
                         testing::Values(ThresholdCase{0.3f, false}, ThresholdCase{99.0f, false},
                                         ThresholdCase{99.25f, true}, ThresholdCase{100.0f, true},
                                         ThresholdCase{1000.0f, true}));

TEST_F(PlayerDeathTest, TheHookRunsOnceHoweverOftenTheBodyIsHit) {
  Start("Field");
  Hit(100);
  // This hit lands in the same frame as the fatal one, and the 5 points below land a frame later;
  // neither may start the routine or the sound again.
  Hit(100);
  RunFrames(1);
  Hit(5);
  EXPECT_EQ(controller().failRoutinesStarted, 1);
  EXPECT_EQ(played().size(), 1u);
}

TEST_F(PlayerDeathTest, ALevelThatHasEndedIsNotFailedAgain) {
  Start("Field");
  controller().isFinishedLevel = true;
  Hit(100);
  EXPECT_TRUE(player().dead());
  EXPECT_EQ(controller().failRoutinesStarted, 0);
  // The rest of the death still happens.
  EXPECT_FALSE(walker().sprintActive);
  EXPECT_EQ(played().size(), 1u);
}

TEST_F(PlayerDeathTest, WithoutAControllerTheDeathIsLoggedAndNothingElseBreaks) {
  // This player also lacks a walker, an audio source and clips, so the death has to cope without
  // them. The frames at the end give later updates a chance to fail.
  WriteScene("Alone", R"({"objects": [{"name": "Player", "components": [{"type": "PlayerCharacter"}]}]})");
  Start("Alone");
  auto& alone = *runtime().Find("Player")->GetComponent<fps::PlayerCharacter>();
  alone.ApplyDamage(fps::Damage{{0, 0, 0}, 100, nullptr, false});
  EXPECT_TRUE(alone.dead());
  EXPECT_TRUE(logs().Contains("no active 'GameController'"));
  RunFrames(2);
}

TEST_F(PlayerDeathTest, DamageDealtToAPartReachesTheCharacter) {
  Start("Field");
  engine::SceneObject* attacker = runtime().Find("GameController");
  // Arm has no components, so the damage must climb to its parent: 100 - 30 = 70. The result tells
  // whether anything took the damage, hence false for GameController, which has no character.
  EXPECT_TRUE(fps::DealDamage(*runtime().Find("Player/Arm"), fps::Damage{{1, 2, 3}, 30, attacker, true}));
  EXPECT_FLOAT_EQ(player().hitPoints, 70);
  EXPECT_EQ(player().lastHit().attacker.get(), attacker);
  EXPECT_TRUE(player().lastHit().isExplosion);
  EXPECT_FALSE(fps::DealDamage(*runtime().Find("GameController"), fps::Damage{{0, 0, 0}, 30, nullptr, false}));
}

}  // namespace
