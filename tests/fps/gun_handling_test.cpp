// The guns of the gameplay scene on a small range: each gun's handling, as the scene file sets
// it, reaches what it hits (damage, pellets, fire rate, spread, magazine and reload), the reload
// control refills a partly spent magazine, head shots count extra, the hit marker shows hits
// only, the knife strikes at arm's length, and a shot kicks the look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/base/random.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/damage_receiver.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/gun_fire.h"
#include "platform/fps/hit_marker.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_character.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"
#include "tests/support/combat_log.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/player_rig.h"

namespace {

using nlohmann::json;

// Takes every hit and keeps it, to read what the gun delivered. With `dieAt` above 0 it is down
// once the hits total that much.
class HitLog : public fps::DamageReceiver {
 public:
  std::vector<fps::Damage> hits;
  float dieAt = 0;
  void ApplyDamage(const fps::Damage& hit) override { hits.push_back(hit); }
  bool IsDown() const override { return dieAt > 0 && Total() >= dieAt; }
  float Total() const {
    float total = 0;
    for (const fps::Damage& hit : hits) total += hit.amount;
    return total;
  }
  static void Describe(engine::Describer<HitLog>&) {}
};

// The WeaponBehavior of each of the gameplay scene's nine weapon slots, as the scene file has it.
std::vector<json> SceneWeapons() {
  std::ifstream file(testsupport::ProjectContentDir() / "scenes" / "ShootingAlly.json");
  const json scene = json::parse(file);
  std::vector<json> weapons;
  std::vector<const json*> pending{&scene["objects"]};
  while (!pending.empty()) {
    const json& objects = *pending.back();
    pending.pop_back();
    for (const json& object : objects) {
      if (object.contains("components")) {
        for (const json& component : object["components"]) {
          if (component.value("type", "") == "WeaponSet") {
            for (const json& slot : component["weaponOrder"]) weapons.push_back(json{{"slot", slot}});
          }
          if (component.value("type", "") == "WeaponBehavior") {
            json named = component;
            named["name"] = object["name"];
            weapons.push_back(named);
          }
        }
      }
      if (object.contains("children")) pending.push_back(&object["children"]);
    }
  }
  // Keep the behaviours, in slot order.
  std::vector<json> slots;
  for (const json& entry : weapons) {
    if (!entry.contains("slot")) continue;
    const std::string path = entry["slot"];
    const std::string name = path.substr(path.rfind('/') + 1);
    for (const json& behaviour : weapons) {
      if (behaviour.value("name", "") == name) slots.push_back(behaviour);
    }
  }
  return slots;
}

class GunRangeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    fps::RegisterFpsComponents();
    engine::TypeRegistry::Instance().Register<fps::CameraRig>("CameraRig");
    engine::TypeRegistry::Instance().Register<HitLog>("HitLog");
    EngineTest::SetUp();
  }

  // The player at the origin, eyes 1.6 m up looking along +z; a 1 m wide, 2 m tall target
  // `distance` m ahead (feet on the floor) and a wall behind it. `gun` replaces the rifle's
  // settings.
  // A `targetSize` above 2 m makes a square target that wide, centred on the eyes.
  void StartRange(const json& gun, float distance = 10, float targetSize = 1) {
    testsupport::PlayerRig rig;
    rig.cameraPosition = {0, 1.6f, 0};
    rig.cameraComponents = false;
    rig.rig = testsupport::CameraRigKind::Framework;
    json objects = json::array();
    objects.push_back(json::parse(R"({"name": "Ground", "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [100, 1, 100], "isStatic": true}]})"));
    objects.push_back({{"name", "Target"},
                       {"position", {0, 0, distance}},
                       {"layer", 20},
                       {"components",
                        {{{"type", "BoxCollider"},
                          {"size", {targetSize, std::max(2.0f, targetSize), 0.2}},
                          {"center", {0, targetSize > 2 ? 1.6f : 1.0f, 0}}},
                         {{"type", "HitLog"}}}}});
    objects.push_back(json::parse(R"({"name": "Wall", "position": [0, 1, 40],
        "components": [{"type": "BoxCollider", "size": [100, 4, 1], "isStatic": true}]})"));
    objects.push_back(rig.Player());
    objects.push_back(rig.Camera());
    // The HUD's hit marker, showing the gun's hits for 0.2 s.
    objects.push_back(json::parse(R"({"name": "HitMarker", "components": [{"type": "Image"},
        {"type": "HitMarker", "gunFire": "CameraPivot/Main Camera/Weapon", "showTime": 0.2,
         "bodyColor": [1, 1, 1, 1], "headColor": [1, 0, 0, 1]}]})"));
    json& weapon = testsupport::ObjectAt(objects, "CameraPivot/Main Camera/Weapon");
    weapon["components"].push_back({{"type", "GunFire"}, {"headShotHeight", 1.8}});
    json& rifle = testsupport::ComponentOf(testsupport::ObjectAt(objects, "CameraPivot/Main Camera/Weapon/Rifle"),
                                           "WeaponBehavior");
    for (const auto& [key, value] : gun.items()) {
      if (key != "type" && key != "name" && key != "haveWeapon") rifle[key] = value;
    }
    rifle["readyTime"] = 0;
    WriteScene("GunRange", json{{"objects", objects}}.dump());
    Start("GunRange");
    RunFrames(2);
  }

  HitLog& target() { return Get<HitLog>("Target"); }
  fps::WeaponBehavior& held() { return Get<fps::WeaponBehavior>("CameraPivot/Main Camera/Weapon/Rifle"); }
  fps::GunFire& fire() { return Get<fps::GunFire>("CameraPivot/Main Camera/Weapon"); }
  fps::MouseLook& look() { return Get<fps::MouseLook>("CameraPivot"); }
  fps::HitMarker& marker() { return Get<fps::HitMarker>("HitMarker"); }
  engine::Color markerColor() { return Get<engine::Image>("HitMarker").color; }
  touch::TouchInput& controls() { return touch::Input(runtime()); }
  void Trigger(bool held) { controls().SetButton(touch::Button::Fire, held); }
  // One press and release of the trigger.
  void Tap() {
    Trigger(true);
    RunFrames(1);
    Trigger(false);
    RunFrames(1);
  }
};

// ---- Every gun of the scene --------------------------------------------------------------------

class SceneGunTest : public GunRangeTest, public testing::WithParamInterface<int> {
 protected:
  json Gun() const { return SceneWeapons().at(static_cast<size_t>(GetParam())); }
  // The gun with its spread and recoil taken out, so that every bullet lands where aimed.
  json SteadyGun() const {
    json steady = Gun();
    steady["hipSpread"] = 0;
    steady["aimSpread"] = 0;
    steady["recoilUp"] = 0;
    steady["recoilSide"] = 0;
    return steady;
  }
};

TEST(SceneWeapons, NineSlotsWithAKnifeFirstAndSevenDistinctStoreGuns) {
  const std::vector<json> slots = SceneWeapons();
  ASSERT_EQ(slots.size(), 9u);
  EXPECT_TRUE(slots[0].value("isMelee", false));
  std::vector<std::string> handlings;
  int silenced = 0;
  int scoped = 0;
  for (size_t slot = 2; slot < 9; ++slot) {
    json handling = slots[slot];
    handling.erase("name");
    handlings.push_back(handling.dump());
    silenced += handling.value("silentShots", false) ? 1 : 0;
    scoped += handling.value("firstPersonAimInThirdPerson", false) ? 1 : 0;
  }
  std::sort(handlings.begin(), handlings.end());
  EXPECT_EQ(std::unique(handlings.begin(), handlings.end()), handlings.end()) << "two store guns handle alike";
  EXPECT_EQ(silenced, 1);
  EXPECT_EQ(scoped, 1);
}

TEST_P(SceneGunTest, OneShotDeliversItsDamagePerPelletToTheTarget) {
  const json gun = Gun();
  StartRange(SteadyGun());
  Tap();
  const int pellets = gun.value("pellets", 1);
  ASSERT_EQ(target().hits.size(), static_cast<size_t>(pellets)) << gun["name"];
  for (const fps::Damage& hit : target().hits) {
    EXPECT_FLOAT_EQ(hit.amount, gun["damage"].get<float>()) << gun["name"];
    EXPECT_FALSE(hit.isMelee);
    EXPECT_FALSE(hit.isHeadShot);
    EXPECT_EQ(hit.attacker.get(), &Object("Player"));
  }
  EXPECT_EQ(held().shotsFired, 1);
  EXPECT_EQ(held().Ammo(), gun["magazineSize"].get<int>() - 1);
}

TEST_P(SceneGunTest, HeldTriggerFiresAtTheFireRateUntilTheMagazineIsDryThenReloads) {
  const json gun = Gun();
  StartRange(SteadyGun());
  const float rate = gun["fireRate"];
  const int magazine = gun["magazineSize"];
  const bool automatic = gun.value("automatic", true);
  // Held for two seconds: an automatic gun fires at its rate, a single-shot gun once.
  Trigger(true);
  RunFrames(120);
  const int expected = automatic ? std::min(magazine, static_cast<int>(std::floor(2 * rate + 1e-3f)) + 1) : 1;
  EXPECT_NEAR(held().shotsFired, expected, 1) << gun["name"];
  Trigger(false);
  RunFrames(1);

  // Empty it: tap (or hold) until no more rounds, spacing the taps by the fire rate.
  const int framesPerShot = static_cast<int>(std::ceil(60 / rate)) + 1;
  for (int i = 0; i < magazine + 2 && held().Ammo() > 0; ++i) {
    Trigger(true);
    RunFrames(1);
    Trigger(false);
    RunFrames(framesPerShot);
  }
  ASSERT_EQ(held().Ammo(), 0);
  EXPECT_EQ(held().shotsFired, magazine) << gun["name"];
  EXPECT_TRUE(held().reloading());
  // During the reload the trigger does nothing.
  const float reload = gun["reloadTime"];
  Trigger(true);
  RunFrames(static_cast<int>(reload * 60) - 10 - framesPerShot);
  EXPECT_EQ(held().shotsFired, magazine);
  Trigger(false);
  RunFrames(20);
  EXPECT_FALSE(held().reloading());
  EXPECT_EQ(held().Ammo(), magazine) << "a reload fills the magazine";
  EXPECT_NEAR(target().Total(), magazine * gun.value("pellets", 1) * gun["damage"].get<float>(), 1e-3f);
}

TEST_P(SceneGunTest, TheReloadControlRefillsAPartlySpentMagazineAfterTheReloadTime) {
  const json gun = Gun();
  StartRange(SteadyGun());
  const int magazine = gun["magazineSize"];
  const float reload = gun["reloadTime"];
  const int framesPerShot = static_cast<int>(std::ceil(60 / gun["fireRate"].get<float>())) + 1;
  auto reloadControl = [&] {
    controls().SetButton(touch::Button::Reload, true);
    RunFrames(1);
    controls().SetButton(touch::Button::Reload, false);
    RunFrames(1);
  };
  // A full magazine has nothing to reload.
  reloadControl();
  EXPECT_FALSE(held().reloading()) << gun["name"];

  for (int shot = 0; shot < 2; ++shot) {
    Tap();
    RunFrames(framesPerShot);
  }
  ASSERT_EQ(held().Ammo(), magazine - 2) << gun["name"];
  reloadControl();
  ASSERT_TRUE(held().reloading()) << gun["name"];
  // The trigger does nothing meanwhile, and a second press does not start the reload over.
  Trigger(true);
  RunFrames(static_cast<int>(reload * 60 / 2));
  reloadControl();
  RunFrames(static_cast<int>(reload * 60 / 2) - 8);
  Trigger(false);
  EXPECT_TRUE(held().reloading()) << gun["name"];
  EXPECT_EQ(held().Ammo(), magazine - 2);
  EXPECT_EQ(held().shotsFired, 2);
  RunFrames(10);
  EXPECT_FALSE(held().reloading()) << gun["name"] << ": the second press restarted the reload";
  // The reserve never runs out: the magazine is full again, and fires again.
  EXPECT_EQ(held().Ammo(), magazine) << gun["name"];
  Tap();
  EXPECT_EQ(held().shotsFired, 3);
  EXPECT_EQ(held().Ammo(), magazine - 1);
}

TEST_P(SceneGunTest, SpreadStaysInsideItsConeAndNarrowsDownTheSights) {
  json gun = Gun();
  gun["recoilUp"] = 0;
  gun["recoilSide"] = 0;
  gun["magazineSize"] = 1000;
  gun["fireRate"] = 60;
  gun["automatic"] = true;
  gun["pellets"] = 1;
  // A wide target 10 m out: where each bullet lands tells its angle off the aim.
  StartRange(gun, 10, 60);
  auto widestAngle = [&](bool aiming) {
    target().hits.clear();
    controls().SetButton(touch::Button::Aim, aiming);
    Trigger(true);
    RunFrames(200);
    Trigger(false);
    RunFrames(1);
    controls().SetButton(touch::Button::Aim, false);
    float widest = 0;
    for (const fps::Damage& hit : target().hits) {
      const float off = std::hypot(hit.hitPoint.x, hit.hitPoint.y - 1.6f);
      widest = std::max(widest, std::atan2(off, hit.hitPoint.z) * 180 / 3.14159265f);
    }
    return widest;
  };
  const float hip = gun["hipSpread"];
  const float aim = gun["aimSpread"];
  const float hipWidest = widestAngle(false);
  EXPECT_LE(hipWidest, hip + 0.01f) << gun["name"];
  EXPECT_GT(hipWidest, 0.8f * hip) << gun["name"] << ": the cone is used to its edge";
  const float aimWidest = widestAngle(true);
  EXPECT_LE(aimWidest, aim + 0.01f) << gun["name"];
  EXPECT_LT(aimWidest, hipWidest) << gun["name"];
}

INSTANTIATE_TEST_SUITE_P(Slots, SceneGunTest, testing::Range(1, 9));

// ---- Head shots, melee, recoil -----------------------------------------------------------------

TEST_F(GunRangeTest, AHitAboveTheHeadHeightIsAHeadShotWithExtraDamageAndSavesNothing) {
  StartRange({{"damage", 30}, {"headShotMultiplier", 2.5}, {"hipSpread", 0}, {"recoilUp", 0}, {"recoilSide", 0}});
  fire().headShotHeight = 1.5f;  // the eyes (1.6 m) look at the target's head
  Tap();
  ASSERT_EQ(target().hits.size(), 1u);
  EXPECT_TRUE(target().hits[0].isHeadShot);
  EXPECT_FLOAT_EQ(target().hits[0].amount, 75);
  EXPECT_EQ(fire().headShots, 1);
  EXPECT_TRUE(fire().lastHitWasHead);
  EXPECT_EQ(runtime().keys().GetInt("HeadShots"), 0);

  fire().headShotHeight = 1.7f;  // now the same aim is a body shot
  RunFrames(30);
  Tap();
  ASSERT_EQ(target().hits.size(), 2u);
  EXPECT_FALSE(target().hits[1].isHeadShot);
  EXPECT_FLOAT_EQ(target().hits[1].amount, 30);
  EXPECT_EQ(fire().hits, 2);
  EXPECT_FALSE(fire().lastHitWasHead);
}

TEST_F(GunRangeTest, TheKnifeHasNothingToReload) {
  StartRange(SceneWeapons().at(0));
  controls().SetButton(touch::Button::Reload, true);
  RunFrames(1);
  EXPECT_FALSE(held().reloading());
}

// ---- The hit marker ----------------------------------------------------------------------------

TEST_F(GunRangeTest, AHitShowsTheMarkerForItsTimeThenItHides) {
  StartRange({{"hipSpread", 0}, {"recoilUp", 0}, {"recoilSide", 0}, {"automatic", false}});
  EXPECT_FALSE(marker().showing());
  Trigger(true);
  RunFrames(1);
  ASSERT_EQ(target().hits.size(), 1u);
  EXPECT_TRUE(marker().showing()) << "on the frame of the hit";
  EXPECT_EQ(markerColor(), (engine::Color{1, 1, 1, 1}));
  Trigger(false);
  RunFrames(9);  // 10 frames, 0.17 s after the hit
  EXPECT_TRUE(marker().showing());
  RunFrames(3);  // 0.22 s
  EXPECT_FALSE(marker().showing());
  RunFrames(60);
  EXPECT_FALSE(marker().showing());
}

TEST_F(GunRangeTest, AHeadShotShowsTheMarkerInTheHeadColour) {
  StartRange({{"hipSpread", 0}, {"recoilUp", 0}, {"recoilSide", 0}, {"automatic", false}});
  fire().headShotHeight = 1.5f;  // the eyes (1.6 m) look at the target's head
  Tap();
  ASSERT_TRUE(target().hits.at(0).isHeadShot);
  EXPECT_TRUE(marker().showing());
  EXPECT_EQ(markerColor(), (engine::Color{1, 0, 0, 1}));
  RunFrames(30);
  fire().headShotHeight = 1.7f;  // a body shot now
  Tap();
  EXPECT_TRUE(marker().showing());
  EXPECT_EQ(markerColor(), (engine::Color{1, 1, 1, 1}));
}

TEST_F(GunRangeTest, AMissOrAShotIntoAWallShowsNoMarker) {
  StartRange({{"hipSpread", 0}, {"recoilUp", 0}, {"recoilSide", 0}, {"automatic", false}});
  Object("Target").transform().SetPosition({5, 0, 10});  // out of the aim: the wall behind takes it
  RunFrames(1);
  for (int shot = 0; shot < 3; ++shot) {
    Tap();
    EXPECT_FALSE(marker().showing());
    RunFrames(10);  // past the fire rate's beat
  }
  EXPECT_EQ(held().shotsFired, 3);
  EXPECT_EQ(fire().hits, 0);
  EXPECT_TRUE(target().hits.empty());
}

TEST_F(GunRangeTest, TheKnifeStrikesOnlyAtArmsLengthAsMelee) {
  const json knife = SceneWeapons().at(0);
  StartRange(knife, 5);
  Tap();
  EXPECT_TRUE(target().hits.empty()) << "5 m is out of reach";
  EXPECT_EQ(held().shotsFired, 0);

  Object("Target").transform().SetPosition({0, 0, 1.2f});
  RunFrames(60);  // the first swing is over
  Tap();
  ASSERT_EQ(target().hits.size(), 1u);
  EXPECT_TRUE(target().hits[0].isMelee);
  EXPECT_FLOAT_EQ(target().hits[0].amount, knife["meleeDamage"].get<float>());
  // A held trigger swings again only once each swing is over.
  Trigger(true);
  RunFrames(static_cast<int>(knife["meleeSwingTime"].get<float>() * 60 * 2) + 2);
  Trigger(false);
  EXPECT_EQ(target().hits.size(), 3u);
}

TEST_F(GunRangeTest, TheMeleeControlStrikesWithAGunToo) {
  StartRange({{"meleeDamage", 40}, {"meleeRange", 2}});
  Object("Target").transform().SetPosition({0, 0, 1.5f});
  RunFrames(1);
  controls().SetButton(touch::Button::Melee, true);
  RunFrames(1);
  controls().SetButton(touch::Button::Melee, false);
  RunFrames(1);
  ASSERT_EQ(target().hits.size(), 1u);
  EXPECT_TRUE(target().hits[0].isMelee);
  EXPECT_FLOAT_EQ(target().hits[0].amount, 40);
  EXPECT_EQ(held().shotsFired, 0);
}

TEST_F(GunRangeTest, EachShotKicksTheLookUpByTheRecoil) {
  StartRange({{"recoilUp", 1.5}, {"recoilSide", 0}, {"automatic", false}});
  look().recoilRecoverySpeed = 0;
  Tap();
  EXPECT_FLOAT_EQ(look().verticalRecoil, 1.5f);
  RunFrames(30);
  Tap();
  EXPECT_FLOAT_EQ(look().verticalRecoil, 3.0f);
  EXPECT_FLOAT_EQ(look().horizontalRecoil, 0);
}

TEST_F(GunRangeTest, ADeadPlayerDoesNotShoot) {
  StartRange({{"hipSpread", 0}});
  fps::Damage fatal;
  fatal.amount = 1000;
  Get<fps::PlayerCharacter>("Player").ApplyDamage(fatal);
  Tap();
  EXPECT_EQ(held().shotsFired, 0);
  EXPECT_TRUE(target().hits.empty());
}

// ---- The fights' events -------------------------------------------------------------------------

using Kind = fps::CombatEventKind;

TEST_F(GunRangeTest, AShotAnnouncesItselfFromTheMuzzleThenAnImpactAndAHitPerPellet) {
  StartRange({{"hipSpread", 0}, {"pellets", 3}, {"damage", 5}});
  held().muzzle = &Object("CameraPivot/Main Camera/Weapon");
  testsupport::CombatLog log;
  Tap();
  ASSERT_EQ(log.Count(Kind::kShot), 1);
  const fps::CombatEvent shot = log.Of(Kind::kShot)[0];
  EXPECT_EQ(shot.shooter, fps::Shooter::kPlayer);
  EXPECT_EQ(shot.source, &Object("Player"));
  EXPECT_EQ(shot.weapon, &held());
  // The gun sways a little after the shot.
  EXPECT_NEAR(engine::Distance(shot.position, Object("CameraPivot/Main Camera/Weapon").transform().position()), 0,
              0.02f);
  EXPECT_EQ(log.events().front().kind, Kind::kShot) << "the shot comes before what it hits";
  ASSERT_EQ(log.Count(Kind::kImpact), 3);
  for (const fps::CombatEvent& impact : log.Of(Kind::kImpact)) {
    EXPECT_TRUE(impact.flesh);
    EXPECT_EQ(impact.struck, &Object("Target"));
    EXPECT_NEAR(impact.position.z, 10 - 0.1f, 1e-3f) << "on the target's face";
    EXPECT_NEAR(impact.normal.z, -1, 1e-3f);
  }
  ASSERT_EQ(log.Count(Kind::kHitConfirmed), 3);
  EXPECT_FLOAT_EQ(log.Of(Kind::kHitConfirmed)[0].amount, 5);
  EXPECT_EQ(log.Count(Kind::kKillConfirmed), 0) << "the target never goes down";
  EXPECT_EQ(log.Count(Kind::kEmptyMagazine) + log.Count(Kind::kReloadStarted), 0);
}

TEST_F(GunRangeTest, AMissOnTheWallIsAnImpactButNoHit) {
  StartRange({{"hipSpread", 0}});
  Object("Target").SetActive(false);  // nothing between the gun and the wall
  RunFrames(1);
  testsupport::CombatLog log;
  Tap();
  EXPECT_EQ(log.Count(Kind::kShot), 1);
  ASSERT_EQ(log.Count(Kind::kImpact), 1);
  const fps::CombatEvent impact = log.Of(Kind::kImpact)[0];
  EXPECT_FALSE(impact.flesh);
  EXPECT_EQ(impact.struck, &Object("Wall"));
  EXPECT_NEAR(impact.position.z, 39.5f, 1e-2f);
  EXPECT_EQ(log.Count(Kind::kHitConfirmed), 0);
}

TEST_F(GunRangeTest, TheKillIsConfirmedOnceByTheShotThatDownsTheTarget) {
  // Three pellets of 20 against 50 hit points: the third pellet of the first shot kills, the
  // pellets of the second shot hit a body that is already down.
  StartRange({{"hipSpread", 0}, {"pellets", 3}, {"damage", 20}, {"fireRate", 100}});
  target().dieAt = 50;
  testsupport::CombatLog log;
  Tap();
  EXPECT_EQ(log.Count(Kind::kKillConfirmed), 1);
  Tap();
  EXPECT_EQ(log.Count(Kind::kHitConfirmed), 6);
  ASSERT_EQ(log.Count(Kind::kKillConfirmed), 1);
  EXPECT_EQ(log.Of(Kind::kKillConfirmed)[0].struck, &Object("Target"));
}

TEST_F(GunRangeTest, TheLastRoundStartsOneReloadAndEachDryPullClicksOnce) {
  StartRange({{"magazineSize", 2}, {"reloadTime", 1}, {"automatic", false}, {"fireRate", 100}});
  testsupport::CombatLog log;
  Tap();
  EXPECT_EQ(log.Count(Kind::kReloadStarted), 0);
  Tap();
  ASSERT_EQ(log.Count(Kind::kReloadStarted), 1) << "the round that empties the magazine";
  EXPECT_EQ(log.Of(Kind::kReloadStarted)[0].weapon, &held());
  EXPECT_EQ(log.Count(Kind::kEmptyMagazine), 0);
  // A pull on the dry gun clicks; holding it does not click again.
  Trigger(true);
  RunFrames(10);
  Trigger(false);
  RunFrames(1);
  EXPECT_EQ(log.Count(Kind::kEmptyMagazine), 1);
  Tap();
  EXPECT_EQ(log.Count(Kind::kEmptyMagazine), 2);
  EXPECT_EQ(log.Count(Kind::kShot), 2);
  RunFrames(66);
  Tap();
  EXPECT_EQ(log.Count(Kind::kShot), 3) << "reloaded";
  EXPECT_EQ(log.Count(Kind::kReloadStarted), 1);
}

TEST_F(GunRangeTest, TheReloadControlAnnouncesItsReloadOnceAndAFullMagazineNone) {
  StartRange({});
  testsupport::CombatLog log;
  held().StartReload();
  EXPECT_EQ(log.Count(Kind::kReloadStarted), 0) << "nothing to reload";
  Tap();
  held().StartReload();
  held().StartReload();  // already under way
  EXPECT_EQ(log.Count(Kind::kReloadStarted), 1);
}

TEST_F(GunRangeTest, APlayerHitIsAnnouncedOnceWithWhereTheAttackerStood) {
  StartRange({});
  testsupport::CombatLog log;
  fps::Damage hit;
  hit.amount = 15;
  hit.attacker = &Object("Target");
  Get<fps::PlayerCharacter>("Player").ApplyDamage(hit);
  ASSERT_EQ(log.Count(Kind::kPlayerHit), 1);
  const fps::CombatEvent event = log.Of(Kind::kPlayerHit)[0];
  EXPECT_FLOAT_EQ(event.amount, 15);
  EXPECT_EQ(event.source, &Object("Target"));
  EXPECT_NEAR(engine::Distance(event.position, Object("Target").transform().position()), 0, 1e-4f);
  // Nothing is announced for a hit that does nothing.
  hit.amount = 0;
  Get<fps::PlayerCharacter>("Player").ApplyDamage(hit);
  EXPECT_EQ(log.Count(Kind::kPlayerHit), 1);
}

struct NearMissCase {
  const char* name;
  engine::Vec3 from, stop;
  fps::Shooter shooter;
  bool nearMiss;
};

class NearMissTest : public GunRangeTest, public testing::WithParamInterface<NearMissCase> {};

TEST_P(NearMissTest, OnlyAShotOfAnotherThatPassesCloseToTheHeadIsANearMiss) {
  StartRange({});
  testsupport::CombatLog log;
  fps::CombatEvent shot;
  shot.shooter = GetParam().shooter;
  shot.direction = engine::Normalized(GetParam().stop - GetParam().from);
  EXPECT_EQ(fps::AnnounceIfNearMiss(runtime(), shot, GetParam().from, GetParam().stop), GetParam().nearMiss);
  EXPECT_EQ(log.Count(Kind::kNearMiss), GetParam().nearMiss ? 1 : 0);
  if (GetParam().nearMiss) {
    EXPECT_LT(engine::Distance(log.events()[0].position, {0, 1.6f, 0}), fps::kNearMissRadius);
  }
}

// The player stands at the origin, head about 1.6 m up.
INSTANTIATE_TEST_SUITE_P(
    Lines, NearMissTest,
    testing::Values(NearMissCase{"OneMetreBeside", {1, 1.6f, 20}, {1, 1.6f, -20}, fps::Shooter::kSoldier, true},
                    NearMissCase{"FourMetresBeside", {4, 1.6f, 20}, {4, 1.6f, -20}, fps::Shooter::kSoldier, false},
                    NearMissCase{"StoppedShort", {1, 1.6f, 20}, {1, 1.6f, 8}, fps::Shooter::kNpc, false},
                    NearMissCase{"TheirOwnShot", {1, 1.6f, 20}, {1, 1.6f, -20}, fps::Shooter::kPlayer, false}),
    [](const testing::TestParamInfo<NearMissCase>& line) { return std::string(line.param.name); });

TEST(SpreadDirection, NeverLeavesTheConeAndReachesItsEdge) {
  engine::Random random(7);
  const engine::Vec3 aim = engine::Normalized(engine::Vec3{1, 0.5f, 2});
  for (const float cone : {0.0f, 0.5f, 6.0f}) {
    float widest = 0;
    for (int i = 0; i < 2000; ++i) {
      const engine::Vec3 bullet = fps::SpreadDirection(aim, cone, random);
      EXPECT_NEAR(glm::length(bullet), 1, 1e-5f);
      widest = std::max(widest, engine::Angle(aim, bullet));
    }
    EXPECT_LE(widest, cone + 0.01f);
    EXPECT_GE(widest, cone * 0.95f);
  }
}

}  // namespace
