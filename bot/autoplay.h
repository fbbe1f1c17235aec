#pragma once
// The bot: plays one mission the way a player would, through the touch input's axes and buttons
// and the UI's buttons only. It taps its way from the splash to the chosen level, orders the
// allies standing beside it to follow, and fights: first whoever faces it from close by, then
// whoever it sees across the navigation mesh, else it walks the mesh's path to the nearest
// soldier. It aims with the look axes (a little unsteadily), down the sights at range, reads the
// hit marker and the health bar off the screen, and fires with the fire button until a result
// panel opens.
//
// Call Step() once before every Runtime::Frame: it reads what the last frame left on screen and
// feeds the input the next frame takes in. Everything it decides comes from the scene and its
// own random generator, seeded from the settings, so a headless run with a fixed frame time and
// the same seed plays the same mission.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bot/bot_hands.h"
#include "bot/menu_route.h"
#include "bot/mission_player.h"
#include "bot/nav_route.h"
#include "bot/screen_reader.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/runtime.h"

namespace bot {

struct AutoplaySettings {
  int level = 0;
  uint64_t seed = 0;
  bool fire = true;  // false: a player who never pulls the trigger
};

class Autoplay : public MissionPlayer {
 public:
  Autoplay(engine::Runtime& runtime, AutoplaySettings settings);
  ~Autoplay() override;

  void Step() override;

  Result result() const override { return screen_.result; }
  const ScreenReading& screen() const override { return screen_; }
  std::string whereabouts() const override;
  bool inMission() const override { return inMission_; }
  int shotsFired() const override { return hands_.bursts(); }
  int ordersGiven() const { return ordersGiven_; }

 private:
  struct Target {
    engine::Ref<engine::SceneObject> object;
    float givenUpUntil = 0;  // mission time before which it is not chosen again
  };

  void StartMission();
  void PlayMission(float dt);
  bool OrderAllies(const engine::Transform& view);
  engine::SceneObject* ChooseTarget(const engine::Vec3& from);
  bool InSight(const engine::Vec3& from, const engine::Vec3& feet);
  // Whether the figure stands within reach facing the player: about to shoot, seen or not.
  bool Threat(const engine::SceneObject& figure, const engine::Vec3& from) const;
  // 0 a threat, 1 in sight, 2 elsewhere: the order targets are taken in.
  int Rank(const engine::SceneObject& figure, const engine::Vec3& from);
  // Whether anyone but a soldier stands near the line of fire, short of the target.
  bool FigureInTheWay(const engine::Vec3& eye, const engine::SceneObject& target) const;
  bool Friend(const engine::SceneObject& figure) const;
  bool Down(const engine::SceneObject& figure) const;
  engine::Vec3 UnsteadyAim(const engine::Vec3& eye, const engine::Vec3& point);
  void Engage(const engine::Transform& view, const engine::SceneObject& soldier, float dt);
  void WalkTowards(const engine::Transform& view, const engine::Vec3& from, const engine::Vec3& goal, float dt);
  void Feed(float moveX, float moveY, float lookX, float lookY);
  NavRoute* Route() { return route_.Get(runtime_); }

  engine::Runtime& runtime_;
  AutoplaySettings settings_;
  std::mt19937_64 random_;
  MenuRoute menus_;
  ScreenReading screen_;

  bool inMission_ = false;
  float missionTime_ = 0;
  RouteOnCurrentMesh route_;
  // The aim button and the stance (crouched shows less of the player to soldiers), the trigger.
  BotHands hands_;

  std::vector<engine::Ref<engine::SceneObject>> allies_;   // still to be ordered
  std::vector<engine::Ref<engine::SceneObject>> friends_;  // every figure on the player's side
  float allyTime_ = 0;                                     // spent on the current one
  std::vector<Target> targets_;
  engine::Ref<engine::SceneObject> current_;
  float onCurrent_ = 0;  // seconds spent shooting at the current target
  int pullsSinceHit_ = 0;  // trigger pulls at it since the hit marker last showed
  int peekFrames_ = 0;     // frames left of a step aside to shoot past cover (sign: which way)
  float rethinkAt_ = 0;  // mission time of the next look round for a better target

  engine::Vec3 lastPosition_{};
  float stillFor_ = 0;
  int sidestep_ = 0;  // frames left of a sidestep out of a snag
  engine::Vec2 aimWander_{0, 0};  // degrees sideways and up the aim is off, for now
  float aimRedrawAt_ = 0;
  int clearingSide_ = 0;
  int ordersGiven_ = 0;
};

}  // namespace bot
