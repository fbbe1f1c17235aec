// The human profile's eyes and hand on a small field with real physics: it notices, aims at and
// shoots only a soldier in plain sight of the camera (none hidden by a wall, behind the camera,
// outside the view or too small to make out), its first shot at a figure waits for the reaction
// drawn for it, its turn never beats the wrist's limit, and a shot heard from behind turns it
// round.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bot/human_eyes.h"
#include "bot/human_play.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/fps_components.h"
#include "platform/touch/touch_input.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Vec3;

class HumanPlayField : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    fps::RegisterFpsComponents();
    EngineTest::SetUp();
  }
  // The player at the origin looking along +z from 1.6 m, with the look axes on its eyes; a 4 m
  // wall across x = -8..-2 at z = 10; the kill counter that says a mission is on. Soldiers as
  // given, each "Enemy".
  void StartField(const std::vector<std::pair<std::string, Vec3>>& soldiers, const std::string& ammo = "30 / 30",
                  const std::string& others = "") {
    std::string figures = others;
    for (const auto& [name, at] : soldiers) {
      figures += R"({"name": ")" + name + R"(", "tag": "Enemy", "position": [)" + std::to_string(at.x) + "," +
                 std::to_string(at.y) + "," + std::to_string(at.z) + "], \"components\": []},";
    }
    WriteScene("Field", R"({"objects": [
      {"name": "Player", "tag": "Player", "components": []},
      {"name": "Eyes", "tag": "MainCamera", "position": [0, 1.6, 0],
       "components": [{"type": "Camera", "fieldOfView": 60}, {"type": "MouseLook"}]},
      {"name": "Wall", "position": [-5, 2, 10],
       "components": [{"type": "BoxCollider", "size": [6, 4, 0.5], "isStatic": true}]},
      )" + figures + R"(
      {"name": "Canvas", "components": [], "children": [
        {"name": "KillCounter", "components": [{"type": "Label", "text": "0/2"}]},
        {"name": "Countdown", "components": [{"type": "Label", "text": "01 : 00"}]},
        {"name": "Crosshair", "components": [], "children": [
          {"name": "AmmoText", "components": [{"type": "Label", "text": ")" + ammo + R"("}]}]}]}
    ]})");
    Start("Field");
    RunFrames(2);
  }
  // Plays `seconds` of frames with the bot stepping before each, calling `each` after each.
  void Play(bot::HumanPlay& human, float seconds, const std::function<void()>& each = [] {}) {
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      human.Step();
      RunFrames(1, 1.0f / 60.0f);
      each();
    }
  }
  std::vector<engine::SceneObject*> Soldiers() { return runtime().FindAllWithTag("Enemy"); }
};

struct SightCase {
  const char* name;
  Vec3 at;
  bool seen;
};

const SightCase kSightCases[] = {
    {"InTheOpen", {4, 0, 20}, true},
    // Its chest right under the crosshair: only the reaction holds the first shot back.
    {"UnderTheCrosshair", {0, 0.4f, 20}, true},
    {"BehindTheWall", {-5, 0, 20}, false},
    {"BehindTheCamera", {0, 0, -15}, false},
    {"OutsideTheView", {40, 0, 8}, false},
    // 1.8 m at 250 m is under 5 px of 720 with a 60 degree view.
    {"TooSmallToMakeOut", {0, 0, 250}, false},
};

class HumanSightTest : public HumanPlayField, public testing::WithParamInterface<SightCase> {};

TEST_P(HumanSightTest, OnlyAFigureInPlainSightIsNoticedAimedAtAndShot) {
  const SightCase& c = GetParam();
  StartField({{c.name, c.at}});
  const std::vector<bot::Sighting> seen =
      bot::FiguresInPlainSight(runtime(), Soldiers(), bot::kHumanProfile.minFigurePixels);
  EXPECT_EQ(seen.size(), c.seen ? 1u : 0u);

  bot::AutoplaySettings settings;
  settings.seed = 3;
  bot::HumanPlay human(runtime(), settings);
  bool targetedOther = false;
  Play(human, 4, [&] { targetedOther |= human.target() && !c.seen; });
  EXPECT_FALSE(targetedOther);
  EXPECT_EQ(human.noticed().size(), c.seen ? 1u : 0u);
  if (c.seen) {
    EXPECT_GT(human.shotsFired(), 0) << "a soldier in the open is shot at";
    ASSERT_TRUE(human.firstShotAfter());
    EXPECT_GE(*human.firstShotAfter(), human.reaction()) << "no shot before the reaction drawn for it";
  } else {
    EXPECT_EQ(human.shotsFired(), 0);
  }
  EXPECT_LE(human.fastestTurn(), bot::kHumanProfile.maxTurnDegreesPerSecond + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HumanSightTest, testing::ValuesIn(kSightCases),
                         [](const testing::TestParamInfo<SightCase>& one) { return std::string(one.param.name); });

TEST_F(HumanPlayField, AFigureSteppingOutFromCoverIsNoticedOnlyThenAndShotAfterTheReaction) {
  StartField({{"Hider", {-5, 0, 20}}});
  bot::AutoplaySettings settings;
  settings.seed = 11;
  bot::HumanPlay human(runtime(), settings);
  Play(human, 2);
  EXPECT_TRUE(human.noticed().empty());
  runtime().Find("Hider")->transform().SetPosition({3, 0, 20});
  float since = 0;
  std::optional<float> firstShot;
  const int before = human.shotsFired();
  Play(human, 3, [&] {
    since += 1.0f / 60.0f;
    if (!firstShot && human.shotsFired() > before) firstShot = since;
  });
  ASSERT_EQ(human.noticed().size(), 1u);
  ASSERT_TRUE(firstShot);
  EXPECT_GE(*firstShot, human.reaction());
}

TEST_F(HumanPlayField, AShotHeardFromBehindTurnsItRoundNoFasterThanAWrist) {
  StartField({{"Behind", {0, 0, -20}}});
  bot::AutoplaySettings settings;
  settings.seed = 5;
  bot::HumanPlay human(runtime(), settings);
  Play(human, 1);
  fps::CombatEvent shot;
  shot.kind = fps::CombatEventKind::kShot;
  shot.shooter = fps::Shooter::kSoldier;
  shot.source = runtime().Find("Behind");
  shot.position = {0, 1.5f, -20};
  fps::AnnounceCombat(runtime(), shot);
  bool noticedIt = false;
  Play(human, 3, [&] { noticedIt = noticedIt || !human.noticed().empty(); });
  EXPECT_TRUE(noticedIt) << "it turned to the sound and saw who fired";
  // Half a turn at 300 degrees a second takes at least 0.6 s; the wrist's limit holds.
  EXPECT_LE(human.fastestTurn(), bot::kHumanProfile.maxTurnDegreesPerSecond + 1e-3f);
}

// A 40 x 40 m floor with a 2 m wall across x = 0 from z = -5 to 5 and a navigation mesh; the
// player just east of the wall looking east at a soldier in the open, the health bar full.
class HumanCoverField : public HumanPlayField {
 protected:
  void StartWalledField() {
    WriteScene("Walled", R"({"objects": [
      {"name": "Floor", "position": [0, -0.25, 0],
       "components": [{"type": "BoxCollider", "size": [40, 0.5, 40], "isStatic": true}]},
      {"name": "Wall", "position": [0, 1, 0],
       "components": [{"type": "BoxCollider", "size": [0.4, 2, 10], "isStatic": true}]},
      {"name": "Player", "tag": "Player", "position": [2, 0, 0], "components": []},
      {"name": "Eyes", "tag": "MainCamera", "position": [2, 1.6, 0], "rotation": [0, 90, 0],
       "components": [{"type": "Camera", "fieldOfView": 60}, {"type": "MouseLook"}]},
      {"name": "Shooter", "tag": "Enemy", "position": [12, 0, 1], "components": []},
      {"name": "Canvas", "components": [], "children": [
        {"name": "KillCounter", "components": [{"type": "Label", "text": "0/2"}]},
        {"name": "HealthBar", "components": [{"type": "Image", "fillAmount": 1}]}]}
    ], "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.4,
                                   "agentMaxSlope": 45}}})");
    Start("Walled");
    RunFrames(2);
  }
};

TEST_F(HumanCoverField, HurtBadlyItBacksOffToASpotTheWallHidesFromItsAttacker) {
  StartWalledField();
  bot::AutoplaySettings settings;
  settings.seed = 4;
  bot::HumanPlay human(runtime(), settings);
  Play(human, 1.5f);
  ASSERT_EQ(human.doing(), bot::HumanPlay::Doing::Fighting);
  EXPECT_FALSE(human.cover());
  // A light hit: it fights on.
  Get<engine::Image>("Canvas/HealthBar").fillAmount = 0.8f;
  Play(human, 0.2f);
  EXPECT_NE(human.doing(), bot::HumanPlay::Doing::TakingCover);
  // A bad one: it backs off behind the wall, out of the shooter's line.
  Get<engine::Image>("Canvas/HealthBar").fillAmount = 0.3f;
  Play(human, 0.1f);
  EXPECT_EQ(human.doing(), bot::HumanPlay::Doing::TakingCover);
  ASSERT_TRUE(human.cover());
  EXPECT_LT(human.cover()->x, 0) << "across the wall from the shooter";
  const Vec3 chest{0, 1.2f, 0};
  EXPECT_TRUE(runtime().service<engine::PhysicsService>()->Linecast(Vec3{12, 0, 1} + chest, *human.cover() + chest,
                                                                     engine::LayerBit(0)))
      << "the wall stands between the shooter and the spot";
  EXPECT_EQ(human.target(), nullptr) << "it stops fighting while it backs off";
}

TEST_F(HumanPlayField, ItOrdersEachAllyBesideItOnceLookingAtIt) {
  StartField({}, "30 / 30",
             R"({"name": "Ally", "position": [3, 0, 2], "components": [{"type": "NavAgent", "radius": 0.4}]},
                {"name": "FarFigure", "position": [30, 0, 40], "components": [{"type": "NavAgent", "radius": 0.4}]},)");
  bot::AutoplaySettings settings;
  settings.seed = 9;
  bot::HumanPlay human(runtime(), settings);
  int orders = 0;
  bool lookingAtTheAlly = false;
  Play(human, 5, [&] {
    if (!touch::Input(runtime()).pressed(touch::Button::Use)) return;
    ++orders;
    const engine::Transform& eyes = runtime().Find("Eyes")->transform();
    const Vec3 toAlly = glm::normalize(Vec3{3, 1.2f, 2} - eyes.position());
    lookingAtTheAlly = glm::dot(eyes.forward(), toAlly) > std::cos(glm::radians(2.0f));
  });
  EXPECT_EQ(orders, 1) << "one tap: a second would take the order back; none for a figure far off";
  EXPECT_TRUE(lookingAtTheAlly);
}

struct ReloadCase {
  const char* name;
  const char* ammo;
  bool soldierInView;
  bool reloads;
};

class HumanReloadTest : public HumanPlayField, public testing::WithParamInterface<ReloadCase> {};

TEST_P(HumanReloadTest, ReloadsWhenEmptyOrBetweenFightsAndNotWhileAFullMagazineOrAFightGoesOn) {
  const ReloadCase& c = GetParam();
  StartField({{"Soldier", c.soldierInView ? Vec3{2, 0, 20} : Vec3{-5, 0, 20}}}, c.ammo);
  bot::AutoplaySettings settings;
  settings.seed = 2;
  bot::HumanPlay human(runtime(), settings);
  bool reloaded = false;
  // Past the start and the two calm seconds between fights.
  Play(human, 4, [&] { reloaded |= touch::Input(runtime()).pressed(touch::Button::Reload); });
  EXPECT_EQ(reloaded, c.reloads);
}

const ReloadCase kReloadCases[] = {
    {"EmptyInAFight", "0 / 30", true, true},
    {"PartlySpentAndNobodyAbout", "12 / 30", false, true},
    {"PartlySpentInAFight", "12 / 30", true, false},
    {"FullAndNobodyAbout", "30 / 30", false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HumanReloadTest, testing::ValuesIn(kReloadCases),
                         [](const testing::TestParamInfo<ReloadCase>& one) { return std::string(one.param.name); });

struct AmmoCase {
  const char* text;
  std::optional<bot::AmmoReading> reading;
};

TEST(AmmoReadingTest, TheHudsAmmunitionIsReadAndNothingElse) {
  const AmmoCase cases[] = {
      {"30 / 30", bot::AmmoReading{30, 30}},
      {"0 / 12", bot::AmmoReading{0, 12}},
      {" 7/8 ", bot::AmmoReading{7, 8}},
      {"", std::nullopt},          // the knife shows none
      {"RELOADING", std::nullopt},
      {"9 / 8", std::nullopt},     // more than a magazine holds is a misread
      {"3 / 0", std::nullopt},
      {"-1 / 8", std::nullopt},
  };
  for (const AmmoCase& c : cases) {
    const std::optional<bot::AmmoReading> got = bot::ParseAmmo(c.text);
    ASSERT_EQ(got.has_value(), c.reading.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->inMagazine, c.reading->inMagazine) << c.text;
      EXPECT_EQ(got->magazine, c.reading->magazine) << c.text;
    }
  }
}

}  // namespace
