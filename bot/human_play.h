#pragma once
// The bot's human profile: plays one mission as a person at the screen would, through the same
// controls as the sharp bot, knowing only what a person can. It sees the figures in plain sight
// of the camera (bot/human_eyes.h), reads the HUD (health, ammunition, hit marker, the mark
// pointing where a hit came from), and hears gunfire and footsteps within their reach, roughly
// placed. It keeps where it last saw each soldier for a few seconds; with nobody seen or
// remembered it goes where it heard someone, else it explores the navigation mesh. Its hand is
// HumanAim's: a reaction per new figure, an eased turn no faster than a wrist, an aim error by
// distance and speed, the aim point trailing a moving figure. It reloads when empty or between
// fights, backs into cover when hurt, and presses the HUD's health button when it shows.
//
// Call Step() once before every Runtime::Frame, like the sharp bot. Seeded: a headless run with
// the same seed plays the same mission.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bot/autoplay.h"
#include "bot/bot_hands.h"
#include "bot/human_aim.h"
#include "bot/menu_route.h"
#include "bot/mission_player.h"
#include "bot/nav_route.h"
#include "bot/screen_reader.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/runtime.h"

namespace fps {
struct CombatEvent;
struct StepEvent;
}  // namespace fps

namespace bot {

// Where the HUD shows what the human profile reads beyond the sharp bot's screen.
inline constexpr char kAmmoText[] = "Canvas/Crosshair/AmmoText";
inline constexpr char kReloadPrompt[] = "Canvas/Crosshair/ReloadPrompt";
inline constexpr char kHitFeedback[] = "Canvas/Crosshair/HitFeedback";
inline constexpr char kHealthButton[] = "Canvas/WatchVideoButton";

// "A / M" -> {A, M}; nothing for any other text (a knife shows none).
struct AmmoReading {
  int inMagazine = 0;
  int magazine = 0;
};
std::optional<AmmoReading> ParseAmmo(std::string_view text);

class HumanPlay : public MissionPlayer {
 public:
  HumanPlay(engine::Runtime& runtime, AutoplaySettings settings, const HumanProfile& profile = kHumanProfile);
  ~HumanPlay() override;
  HumanPlay(const HumanPlay&) = delete;
  HumanPlay& operator=(const HumanPlay&) = delete;

  void Step() override;
  Result result() const override { return screen_.result; }
  const ScreenReading& screen() const override { return screen_; }
  std::string whereabouts() const override;
  bool inMission() const override { return inMission_; }
  int shotsFired() const override { return hands_.bursts(); }

  // What it is doing, for tests and a watcher.
  enum class Doing { Waiting, Fighting, Chasing, Searching, Exploring, TakingCover };
  Doing doing() const { return doing_; }
  // The figure it aims at now (null when none), the reaction drawn for it, and the seconds from
  // noticing it to the first pull of the trigger at it (nothing before that pull).
  const engine::SceneObject* target() const { return target_.get(); }
  float reaction() const { return aim_.reaction(); }
  std::optional<float> firstShotAfter() const { return firstShotAfter_; }
  // The largest turn of the view in one step so far, in degrees a second.
  float fastestTurn() const { return fastestTurn_; }
  // Where it backs off to while hurt, while it does.
  std::optional<engine::Vec3> cover() const { return cover_; }
  // Every figure it has noticed in plain sight so far.
  const std::vector<const engine::SceneObject*>& noticed() const { return noticed_; }

 private:
  struct Memory {
    engine::Ref<engine::SceneObject> figure;
    engine::Vec3 lastSeen{0, 0, 0};
    float seenAt = -1e9f;
    // Where it was over the last moments, for the lagging eye and its speed.
    std::deque<std::pair<float, engine::Vec3>> track;
  };
  struct Noise {
    engine::Vec3 at{0, 0, 0};
    float heardAt = -1e9f;
  };

  static void HearCombat(engine::Runtime& runtime, const fps::CombatEvent& event);
  static void HearStep(engine::Runtime& runtime, const fps::StepEvent& event);
  void Hear(const engine::Vec3& where, float loudness);

  void StartMission();
  void PlayMission(float dt);
  void ReadHud();
  std::vector<engine::SceneObject*> FiguresToLookFor() const;
  void Look();
  Memory* Remembered(const engine::SceneObject* figure);
  bool Fresh(const Memory& memory) const;
  void Fight(const engine::Transform& view, Memory& memory, float dt);
  void WalkTo(const engine::Transform& view, const engine::Vec3& goal, float dt, bool lookAtGoal);
  void TurnTo(const engine::Transform& view, const engine::Vec3& point, float dt);
  void Explore(const engine::Transform& view, float dt);
  bool TakeCover(const engine::Transform& view, float dt);
  void ReloadIfCalm();
  bool FriendInTheWay(const engine::Vec3& eye, const engine::Vec3& target) const;
  void Feed(float moveX, float moveY, float yawDegrees, float pitchDegrees, float dt);
  NavRoute* Route() { return route_.Get(runtime_); }

  engine::Runtime& runtime_;
  AutoplaySettings settings_;
  HumanProfile profile_;
  std::mt19937_64 random_;
  MenuRoute menus_;
  ScreenReading screen_;
  HumanAim aim_;   // the hand on a figure
  HumanAim look_;  // the hand turning to a sound, a hit or the way ahead

  bool inMission_ = false;
  float now_ = 0;  // mission seconds
  Doing doing_ = Doing::Waiting;
  RouteOnCurrentMesh route_;
  BotHands hands_;  // the aim button, the stance, taps and the trigger

  std::vector<engine::Ref<engine::SceneObject>> friends_;  // who stood beside it at the start
  size_t ordering_ = 0;      // the one of them it orders to follow now (all done at the end)
  float orderingSince_ = 0;  // when it turned to that one
  std::vector<engine::Ref<engine::SceneObject>> hostile_;  // figures not soldiers that shot at it
  std::vector<Memory> memories_;
  std::vector<const engine::SceneObject*> noticed_;
  engine::Ref<engine::SceneObject> target_;
  float targetSince_ = 0;
  std::optional<float> firstShotAfter_;
  engine::Vec2 aimError_{0, 0};  // degrees the aim is off for the current burst
  std::optional<Noise> noise_;    // the last thing heard worth going to
  float lookCueAt_ = -1e9f;       // when the last sound or hit turned its head

  // The HUD.
  int lastHealth_ = 100;
  float hurtAt_ = -1e9f;
  std::optional<float> hitBearing_;  // degrees of the hit mark from straight ahead, while it shows
  std::optional<AmmoReading> ammo_;
  bool reloading_ = false;
  float lastFightAt_ = -1e9f;
  float lastReloadTapAt_ = -1e9f;
  float lastHealthPressAt_ = -1e9f;

  // Cover: where it backs off to, until when it stays once there (0 before it arrives), and when
  // it last left.
  std::optional<engine::Vec3> cover_;
  float coverUntil_ = 0;
  float leftCoverAt_ = -1e9f;

  // Exploring and walking.
  std::optional<engine::Vec3> wanderGoal_;
  float wanderUntil_ = 0;
  engine::Vec3 lastPosition_{0, 0, 0};
  float stillFor_ = 0;
  int sidestep_ = 0;

  float fastestTurn_ = 0;
};

}  // namespace bot
