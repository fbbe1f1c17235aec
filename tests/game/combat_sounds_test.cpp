#include <gtest/gtest.h>

#include <string>

#include "game/combat_sounds.h"
#include "game/sound_library.h"
#include "game/sound_manager.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/weapon_set.h"
#include "tests/support/game_fixture.h"

namespace {

using fps::CombatEvent;
using fps::CombatEventKind;
using fps::Shooter;

// A camera at the origin (the ear), the sound object, the player's guns as the weapon table names
// them, things of each surface, and the music.
constexpr char kFightScene[] = R"({"objects": [
  {"name": "SoundManager", "components": [
    {"type": "AudioSource", "clip": "sounds/music_loop.wav", "loop": true},
    {"type": "SoundManager", "BgSound": "SoundManager", "ButtonClickedSound": "sounds/click.wav"}]},
  {"name": "CombatSounds", "components": [{"type": "CombatSounds"}]},
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Weapon", "children": [
    {"name": "Knife", "components": [{"type": "WeaponBehavior", "isMelee": true, "silentShots": true}]},
    {"name": "Pistol", "components": [{"type": "WeaponBehavior"}]},
    {"name": "Rifle", "components": [{"type": "WeaponBehavior"}]},
    {"name": "SMG", "components": [{"type": "WeaponBehavior", "silentShots": true}]},
    {"name": "Shotgun", "components": [{"type": "WeaponBehavior"}]},
    {"name": "Marksman", "components": [{"type": "WeaponBehavior"}]},
    {"name": "Carbine", "components": [{"type": "WeaponBehavior"}]},
    {"name": "MachineGun", "components": [{"type": "WeaponBehavior"}]},
    {"name": "Sniper", "components": [{"type": "WeaponBehavior"}]}]},
  {"name": "Crate", "components": [{"type": "MeshRenderer", "surface": 4}]},
  {"name": "Wall", "components": [{"type": "MeshRenderer", "surface": 2}]},
  {"name": "Tank", "components": [{"type": "MeshRenderer", "surface": 3}]},
  {"name": "Lawn", "components": [{"type": "MeshRenderer", "surface": 1}]},
  {"name": "Dirt", "components": [{"type": "MeshRenderer"}]},
  {"name": "Car", "components": [{"type": "MeshRenderer", "surface": 3}], "children": [{"name": "Door"}]}
]})";

class CombatSoundsTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::filesystem::copy(testsupport::ProjectContentDir() / "sounds", config_.contentDir / "sounds",
                          std::filesystem::copy_options::recursive);
    config_.libraryContentDir = testsupport::LibraryContentDir();
    WriteScene("Fight", kFightScene);
    Restart();
    Start("Fight");
    RunFrames(2);
    audio().ClearPlayed();
  }

  const fps::WeaponBehavior* Gun(std::string_view name) {
    return Object("Weapon/" + std::string(name)).GetComponent<fps::WeaponBehavior>();
  }
  void Announce(CombatEvent event) { fps::AnnounceCombat(runtime(), event); }
  CombatEvent Shot(Shooter shooter, const fps::WeaponBehavior* weapon, engine::Vec3 at) {
    CombatEvent e;
    e.kind = CombatEventKind::kShot;
    e.shooter = shooter;
    e.weapon = weapon;
    e.position = at;
    e.silenced = weapon && weapon->silentShots;
    return e;
  }
  // The one play the last event made.
  const engine::SilentPlayRecord& OnlyPlay() {
    EXPECT_EQ(audio().Played().size(), 1u);
    return audio().Played().back();
  }
  // The slot's clip name as the library loads it (a recording's stem, or the stand-in's name).
  std::string ClipOf(std::string_view slot) {
    return game::CombatSounds::active->library().Clip(slot)->Name();
  }
  float Music() { return audio().HeardVolume(game::SoundManager::instance->BgSound->id()); }
};

TEST_F(CombatSoundsTest, EveryGunOfTheWeaponTablePlaysItsOwnSoundAtItsMuzzle) {
  const engine::Vec3 muzzle{3, 1.5f, 4};
  float loud = 0;
  float silenced = 0;
  for (const game::WeaponSounds& row : game::WeaponSoundTable()) {
    if (row.weapon == "AllySMG") continue;  // the allies' gun plays through their own source
    SCOPED_TRACE(std::string(row.weapon));
    audio().ClearPlayed();
    Announce(Shot(Shooter::kPlayer, Gun(row.weapon), muzzle));
    const auto& play = OnlyPlay();
    EXPECT_EQ(play.clipName, ClipOf(row.fire));
    const engine::AudioSourceSettings* at = audio().Settings(play.source);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->position, muzzle);
    EXPECT_FLOAT_EQ(at->spatialBlend, 1.0f);
    EXPECT_GT(at->maxDistance, 100.0f);  // heard across the level, fading with distance
    if (row.weapon == "SMG") silenced = play.volume;
    if (row.weapon == "Rifle") loud = play.volume;
  }
  EXPECT_GT(silenced, 0.0f);
  EXPECT_LT(silenced, loud * 0.5f);
}

TEST_F(CombatSoundsTest, SoldiersFireTheirRiflesAtTheirMuzzlesAndAlliesAreLeftToTheirOwnSource) {
  const engine::Vec3 muzzle{-10, 1.4f, 20};
  Announce(Shot(Shooter::kSoldier, nullptr, muzzle));
  const auto& play = OnlyPlay();
  EXPECT_EQ(play.clipName, ClipOf(game::SoundsOfWeapon(game::kSoldierWeapon).fire));
  EXPECT_EQ(audio().Settings(play.source)->position, muzzle);

  audio().ClearPlayed();
  Announce(Shot(Shooter::kNpc, nullptr, muzzle));
  EXPECT_TRUE(audio().Played().empty());
}

TEST_F(CombatSoundsTest, AShotBeyondSixtyMetresPlaysTheDistantVariant) {
  struct Case {
    float z;
    bool distant;
  };
  for (Case c : {Case{59, false}, Case{61, true}, Case{250, true}}) {
    SCOPED_TRACE(c.z);
    audio().ClearPlayed();
    Announce(Shot(Shooter::kSoldier, nullptr, {0, 0, c.z}));
    const auto& play = OnlyPlay();
    EXPECT_EQ(play.clipName, c.distant ? ClipOf(game::kDistantFire) : ClipOf("fire_rifle"));
    EXPECT_EQ(audio().Settings(play.source)->position, (engine::Vec3{0, 0, c.z}));
  }
}

TEST_F(CombatSoundsTest, ReloadEmptyNearMissConfirmationsAndHurtEachPlayTheirSound) {
  struct Case {
    CombatEventKind kind;
    const char* weapon;
    std::string slot;
  };
  const Case cases[] = {
      {CombatEventKind::kReloadStarted, "Rifle", "reload_rifle"},
      {CombatEventKind::kReloadStarted, "Shotgun", "reload_shotgun"},
      {CombatEventKind::kReloadStarted, "Sniper", "reload_sniper"},
      {CombatEventKind::kReloadStarted, "Pistol", "reload_pistol"},
      {CombatEventKind::kEmptyMagazine, "Rifle", std::string(game::kEmptyClick)},
      {CombatEventKind::kHitConfirmed, "Rifle", std::string(game::kHitConfirm)},
      {CombatEventKind::kHitConfirmed, "Knife", std::string(game::kKnifeStab)},
      {CombatEventKind::kKillConfirmed, "Rifle", std::string(game::kKillConfirm)},
      {CombatEventKind::kPlayerHit, nullptr, std::string(game::kPlayerHurt)},
      {CombatEventKind::kNearMiss, nullptr, std::string(game::kNearMiss)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    audio().ClearPlayed();
    CombatEvent e;
    e.kind = c.kind;
    e.shooter = c.weapon ? Shooter::kPlayer : Shooter::kSoldier;
    e.weapon = c.weapon ? Gun(c.weapon) : nullptr;
    e.position = {1, 1.6f, 0.5f};
    Announce(e);
    EXPECT_EQ(OnlyPlay().clipName, ClipOf(c.slot));
  }
  // The crack sounds where the round passed.
  EXPECT_EQ(audio().Settings(audio().Played().back().source)->position, (engine::Vec3{1, 1.6f, 0.5f}));
}

TEST_F(CombatSoundsTest, AnImpactSoundsByTheSurfaceOfWhatItStruck) {
  struct Case {
    const char* struck;  // null: nothing known
    bool flesh;
    std::string slot;
  };
  const Case cases[] = {
      {"Crate", false, "impact_wood"},     {"Wall", false, "impact_concrete"}, {"Tank", false, "impact_metal"},
      {"Dirt", false, "impact_ground"},    {"Lawn", false, "impact_ground"},   {"Car/Door", false, "impact_metal"},
      {nullptr, false, "impact_ground"},   {"Crate", true, "impact_flesh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.struck ? c.struck : "nothing");
    audio().ClearPlayed();
    CombatEvent e;
    e.kind = CombatEventKind::kImpact;
    e.struck = c.struck ? &Object(c.struck) : nullptr;
    e.flesh = c.flesh;
    e.position = {5, 0.5f, 7};
    Announce(e);
    const auto& play = OnlyPlay();
    EXPECT_EQ(play.clipName, ClipOf(c.slot));
    EXPECT_EQ(audio().Settings(play.source)->position, (engine::Vec3{5, 0.5f, 7}));
  }
}

TEST_F(CombatSoundsTest, NearGunfireDucksTheMusicWhichRecoversAfterwards) {
  const float full = Music();
  ASSERT_FLOAT_EQ(full, 1.0f);
  Announce(Shot(Shooter::kSoldier, nullptr, {0, 0, 10}));
  RunFrames(1);
  EXPECT_LT(Music(), 0.6f);
  RunFrames(60);  // held while the fight goes on
  EXPECT_LT(Music(), 0.6f);
  RunFrames(240);
  EXPECT_FLOAT_EQ(Music(), 1.0f);

  // Far fire and the silenced gun leave the music alone.
  Announce(Shot(Shooter::kSoldier, nullptr, {0, 0, 55}));
  Announce(Shot(Shooter::kPlayer, Gun("SMG"), {0, 1.5f, 0.5f}));
  RunFrames(2);
  EXPECT_FLOAT_EQ(Music(), 1.0f);
}

TEST_F(CombatSoundsTest, MusicStoppedByTheGameStaysSilentThroughDucksAndRecoveries) {
  game::SoundManager::instance->StopBgMusic();
  RunFrames(1);
  EXPECT_FLOAT_EQ(Music(), 0.0f);
  Announce(Shot(Shooter::kSoldier, nullptr, {0, 0, 5}));
  for (int i = 0; i < 300; ++i) {
    RunFrames(1);
    ASSERT_FLOAT_EQ(Music(), 0.0f) << "frame " << i;
  }
  // Its volume is the game's own: the duck never wrote it.
  EXPECT_FLOAT_EQ(game::SoundManager::instance->BgSound->volume, 0.0f);
  game::SoundManager::instance->PlayBgSound();
  RunFrames(1);
  EXPECT_FLOAT_EQ(Music(), 1.0f);
}

TEST_F(CombatSoundsTest, AReplyDucksTheMusicForItsLength) {
  game::CombatSounds::active->DuckForReply(1.0);
  RunFrames(1);
  EXPECT_LT(Music(), 0.5f);
  RunFrames(55);
  EXPECT_LT(Music(), 0.5f);
  RunFrames(200);
  EXPECT_FLOAT_EQ(Music(), 1.0f);
}

TEST_F(CombatSoundsTest, AFirefightOfMoreShotsThanVoicesKeepsPlayingEveryShot) {
  for (int i = 0; i < 100; ++i) Announce(Shot(Shooter::kSoldier, nullptr, {0, 0, static_cast<float>(i % 50)}));
  EXPECT_EQ(audio().Played().size(), 100u);
  RunFrames(1);
}

}  // namespace
