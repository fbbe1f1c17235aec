#include "bot/autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bot/look_control.h"
#include "bot/mission_start.h"
#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/touch/touch_input.h"

namespace bot {
namespace {

using engine::Vec3;
using touch::Axis;
using touch::Button;

// Over something that stands between (a car, sandbags), only the head shows.
constexpr float kHeadHeight = 1.6f;
// Close enough to shoot (m); farther than the keep distance it walks closer while shooting; and
// the least aim error (degrees) good enough to pull the trigger.
constexpr float kShootingRange = 45.0f;
constexpr float kKeepDistance = 40.0f;
constexpr float kOnTargetYaw = 0.8f;
constexpr float kOnTargetPitch = 1.0f;
// Half the width of a figure and half its chest's and its head's height (m), for the aim's
// tolerance.
constexpr float kHalfWidth = 0.3f;
constexpr float kHalfChest = 0.4f;
constexpr float kHalfHead = 0.15f;
// Closer than this the bot fires from the hip rather than down the sights.
constexpr float kHipFireDistance = 8.0f;
// The line of sight may end this far (m) short of a soldier's feet, which sit off the mesh
// beside a wall.
constexpr float kSightSlack = 0.5f;
// How far (m) a figure aiming at the player is a threat.
constexpr float kThreatRange = 30.0f;
// A figure within the threat range facing the player this closely (degrees) is aiming at it.
constexpr float kThreatFacing = 20.0f;
// A hand's unsteadiness: the aim wanders this far (degrees) sideways and up or down, drawn
// anew this often (s); and the time (s) a new target takes before the first shot.
constexpr float kAimWanderYaw = 0.7f;
constexpr float kAimWanderPitch = 0.5f;
constexpr float kAimRedrawSeconds = 0.3f;
constexpr float kAcquireSeconds = 0.35f;
// A figure closer than this (m) to the line of fire is in the way.
constexpr float kFigureClearance = 0.9f;
// How often (s) the bot looks round for a soldier in sight while its own is behind cover.
constexpr float kRethinkSeconds = 0.5f;
// A soldier shot at this long without going down is left alone for a while.
constexpr float kSecondsBeforeGivingUp = 6.0f;
constexpr float kGiveUpSeconds = 20.0f;
// Pulls of the trigger without the hit marker showing before it steps aside, and the frames the
// step takes.
constexpr int kPullsWithoutHit = 5;
constexpr int kPeekFrames = 40;
// Walking: turn first when the next corner is this far off the view; a corner this close counts
// as reached.
constexpr float kWalkWhileTurning = 35.0f;
constexpr float kCornerReached = 0.6f;
// Snags: standing this long while walking starts a sidestep of this many frames.
constexpr float kStuckSeconds = 1.0f;
constexpr int kSidestepFrames = 30;
// Bursts: frames the trigger is held, then frames it is let go (semi-automatic guns fire once
// per pull, automatic ones all the while it is held).
constexpr int kBurstFrames = 8;
constexpr int kPauseFrames = 4;
constexpr float kForever = std::numeric_limits<float>::infinity();


}  // namespace

Autoplay::Autoplay(engine::Runtime& runtime, AutoplaySettings settings)
    : runtime_(runtime),
      settings_(settings),
      random_(settings.seed),
      menus_(settings.level),
      hands_(runtime, kBurstFrames, kPauseFrames) {}

Autoplay::~Autoplay() = default;

std::string Autoplay::whereabouts() const { return inMission_ ? "mission" : menus_.waitingFor(); }

void Autoplay::Step() {
  screen_ = ReadScreen(runtime_);
  if (!screen_.gameplay) {
    inMission_ = false;
    menus_.Step(runtime_, random_);
    return;
  }
  if (screen_.result != Result::None) {
    Feed(0, 0, 0, 0);
    hands_.AimAndCrouch(false, false);
    hands_.PullTrigger(false);
    return;
  }
  if (!inMission_) StartMission();
  const float dt = runtime_.clock().deltaTime() > 0 ? runtime_.clock().deltaTime() : 1.0f / 60.0f;
  PlayMission(dt);
}

void Autoplay::StartMission() {
  inMission_ = true;
  missionTime_ = 0;
  allies_.clear();
  friends_.clear();
  hands_.Reset();
  targets_.clear();
  current_ = nullptr;
  rethinkAt_ = 0;
  aimRedrawAt_ = 0;
  pullsSinceHit_ = 0;
  peekFrames_ = 0;
  clearingSide_ = 0;
  stillFor_ = 0;
  sidestep_ = 0;
}

void Autoplay::PlayMission(float dt) {
  const float before = missionTime_;
  missionTime_ += dt;
  engine::SceneObject* player = runtime_.FindWithTag("Player");
  engine::SceneObject* camera = runtime_.MainCameraObject();
  if (!player || !camera) {
    Feed(0, 0, 0, 0);
    return;
  }
  const engine::Transform& view = camera->transform();
  const Vec3 at = player->transform().position();

  if (missionTime_ < kLookAroundSeconds) {
    Feed(0, 0, 0, 0);
    return;
  }
  if (before < kLookAroundSeconds) {
    // Whoever stands beside the player at the start is on its side.
    for (engine::SceneObject* figure : FiguresBeside(runtime_, at)) {
      allies_.emplace_back(figure);
      friends_.emplace_back(figure);
    }
    allyTime_ = 0;
  }
  if (OrderAllies(view)) return;

  engine::SceneObject* soldier = ChooseTarget(at);
  if (!soldier) {
    Feed(0, 0, 0, 0);
    hands_.AimAndCrouch(false, false);
    hands_.PullTrigger(false);
    return;
  }
  if (current_.get() != soldier) {
    current_ = soldier;
    onCurrent_ = 0;
    pullsSinceHit_ = 0;
  }
  const Vec3 feet = soldier->transform().position();
  // One aiming at the player is shot at: low cover the mesh cuts may still show it.
  const bool shootable = Rank(*soldier, at) < 2;
  if (shootable) {
    Engage(view, *soldier, dt);
  } else {
    WalkTowards(view, at, feet, dt);
  }
  lastPosition_ = at;
}

bool Autoplay::OrderAllies(const engine::Transform& view) {
  while (!allies_.empty() && (!allies_.front() || !allies_.front()->activeInHierarchy())) {
    allies_.erase(allies_.begin());
    allyTime_ = 0;
  }
  if (allies_.empty()) return false;
  const engine::SceneObject& ally = *allies_.front();
  const LookPush push = PushTowards(view, ally.transform().position() + Vec3{0, kChestHeight, 0});
  Feed(0, 0, push.x, push.y);
  hands_.AimAndCrouch(false, false);
  hands_.PullTrigger(false);
  allyTime_ += runtime_.clock().deltaTime();
  const bool lookingAtIt = std::abs(push.yawError) < kOnTargetYaw && std::abs(push.pitchError) < kOnTargetPitch;
  if (lookingAtIt || allyTime_ > kSecondsPerAlly) {
    if (lookingAtIt) {
      // A tap: down and up before the next frame reads as one frame pressed.
      touch::TouchInput& input = touch::Input(runtime_);
      input.SetButton(Button::Use, true);
      input.SetButton(Button::Use, false);
      ++ordersGiven_;
    }
    allies_.erase(allies_.begin());
    allyTime_ = 0;
  }
  return true;
}

bool Autoplay::Down(const engine::SceneObject& figure) const {
  // A body that fell over, was put away or stopped walking for good.
  if (!figure.activeInHierarchy() || figure.transform().up().y < 0.5f) return true;
  const engine::NavAgent* feet = figure.GetComponent<engine::NavAgent>();
  return feet && !feet->enabled();
}

bool Autoplay::Friend(const engine::SceneObject& figure) const {
  return std::any_of(friends_.begin(), friends_.end(),
                     [&figure](const engine::Ref<engine::SceneObject>& one) { return one == &figure; });
}

bool Autoplay::InSight(const Vec3& from, const Vec3& feet) {
  if (Flat(feet, from) > kShootingRange) return false;
  NavRoute* route = Route();
  return !route || route->ClearLine(from, feet, kSightSlack);
}

bool Autoplay::Threat(const engine::SceneObject& figure, const Vec3& from) const {
  const Vec3 at = figure.transform().position();
  if (Flat(at, from) > kThreatRange) return false;
  Vec3 facing = figure.transform().forward();
  facing.y = 0;
  const Vec3 towards{from.x - at.x, 0, from.z - at.z};
  if (glm::length(facing) < 1e-3f || glm::length(towards) < 1e-3f) return true;
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(facing), glm::normalize(towards)), -1.0f, 1.0f))) <
         kThreatFacing;
}

int Autoplay::Rank(const engine::SceneObject& figure, const Vec3& from) {
  const Vec3 feet = figure.transform().position();
  if (Threat(figure, from)) return 0;
  return InSight(from, feet) ? 1 : 2;
}

engine::SceneObject* Autoplay::ChooseTarget(const Vec3& from) {
  auto available = [&](const engine::SceneObject* soldier) {
    if (!soldier || Down(*soldier)) return false;
    for (const Target& target : targets_) {
      if (target.object == soldier) return target.givenUpUntil <= missionTime_;
    }
    return true;
  };
  engine::SceneObject* current = current_.get();
  if (available(current) && missionTime_ < rethinkAt_) return current;
  rethinkAt_ = missionTime_ + kRethinkSeconds;

  // The soldiers, and any other figure not on the player's side that turns on it: those shoot
  // back, though only soldiers count.
  std::vector<engine::SceneObject*> soldiers = runtime_.FindAllWithTag("Enemy");
  for (engine::NavAgent* agent : runtime_.FindObjectsOfType<engine::NavAgent>()) {
    engine::SceneObject& figure = agent->object();
    if (figure.tag() != "Enemy" && !Friend(figure) && !Down(figure) && Rank(figure, from) == 0) {
      soldiers.push_back(&figure);
    }
  }
  for (engine::SceneObject* soldier : soldiers) {
    const bool known = std::any_of(targets_.begin(), targets_.end(),
                                   [soldier](const Target& target) { return target.object == soldier; });
    if (!known) targets_.push_back({engine::Ref<engine::SceneObject>(soldier), 0});
  }

  // First whoever aims at the player, then whoever can be shot from here, then the nearest walk;
  // the one it fights now wins a tie of rank.
  NavRoute* route = Route();
  engine::SceneObject* best = nullptr;
  int bestRank = 3;
  float bestScore = kForever;
  for (engine::SceneObject* soldier : soldiers) {
    if (!available(soldier)) continue;
    const Vec3 feet = soldier->transform().position();
    const int rank = Rank(*soldier, from);
    if (rank > bestRank) continue;
    // In sight or a threat: as the crow flies; elsewhere the walk there, or twice the crow's
    // flight without a path.
    float length = Flat(feet, from);
    if (rank >= 2) {
      const std::optional<float> walk = route ? route->WalkLength(from, feet) : std::nullopt;
      length = walk ? *walk : length * 2;
    }
    // Ties go either way by the seed, so seeds play different missions.
    const float jitter = static_cast<float>(random_() % 1000) * 1e-4f;
    const float score = soldier == current ? -1.0f : length + jitter;
    if (rank < bestRank || score < bestScore) {
      bestRank = rank;
      bestScore = score;
      best = soldier;
    }
  }
  return best;
}

Vec3 Autoplay::UnsteadyAim(const Vec3& eye, const Vec3& point) {
  // A hand is not steady: the point aimed at wanders within a small angle, drawn anew now and
  // then, so long shots miss more often than close ones.
  if (missionTime_ >= aimRedrawAt_) {
    std::uniform_real_distribution<float> wander(-1.0f, 1.0f);
    aimWander_ = {wander(random_) * kAimWanderYaw, wander(random_) * kAimWanderPitch};
    aimRedrawAt_ = missionTime_ + kAimRedrawSeconds;
  }
  const Vec3 line = point - eye;
  const float distance = glm::length(line);
  if (distance < 1e-3f) return point;
  Vec3 side = glm::cross(engine::kUp, line / distance);
  if (glm::length(side) < 1e-3f) return point;
  side = glm::normalize(side);
  return point + side * (distance * std::tan(glm::radians(aimWander_.x))) +
         engine::kUp * (distance * std::tan(glm::radians(aimWander_.y)));
}

void Autoplay::Engage(const engine::Transform& view, const engine::SceneObject& soldier, float dt) {
  const Vec3 feet = soldier.transform().position();
  const bool openGround = InSight(view.position(), feet);
  const float height = openGround ? kChestHeight : kHeadHeight;
  const LookPush push = PushTowards(view, UnsteadyAim(view.position(), feet + Vec3{0, height, 0}));
  // On target: the crosshair inside the figure's outline, however far it stands, after the
  // moment it takes to find a new target in the sights.
  const float distance = Flat(feet, view.position());
  const float yawTolerance = std::max(kOnTargetYaw, glm::degrees(std::atan2(kHalfWidth, distance)));
  const float pitchTolerance =
      std::max(kOnTargetPitch, glm::degrees(std::atan2(openGround ? kHalfChest : kHalfHead, distance)));
  const bool onTarget = std::abs(push.yawError) < yawTolerance && std::abs(push.pitchError) < pitchTolerance &&
                        onCurrent_ >= kAcquireSeconds;
  // Nobody but soldiers is shot at: with a figure in the way, step aside until the line is clear.
  if (FigureInTheWay(view.position(), soldier)) {
    if (clearingSide_ == 0) clearingSide_ = random_() % 2 == 0 ? 1 : -1;
    Feed(static_cast<float>(clearingSide_), 0, push.x, push.y);
    hands_.AimAndCrouch(false, false);
    hands_.PullTrigger(false);
    return;
  }
  clearingSide_ = 0;
  // Close in only on a soldier too far to hit; otherwise stand and shoot down the sights.
  float sideways = 0;
  if (peekFrames_ != 0) {
    sideways = peekFrames_ > 0 ? 1.0f : -1.0f;
    peekFrames_ += peekFrames_ > 0 ? -1 : 1;
  }
  Feed(sideways, distance > kKeepDistance && std::abs(push.yawError) < kWalkWhileTurning ? 1.0f : 0.0f, push.x,
       push.y);
  // Crouched across open ground; standing to shoot over what stands between (low cover the
  // soldier is seen across).
  const bool aim = settings_.fire && distance > kHipFireDistance;
  hands_.AimAndCrouch(aim, aim && openGround);
  if (hands_.PullTrigger(onTarget && settings_.fire)) ++pullsSinceHit_;
  // Shot after shot without the hit marker at one the mesh says is behind something: the shots
  // hit that instead, so it steps aside to shoot past it.
  if (screen_.hitMarker) pullsSinceHit_ = 0;
  if (pullsSinceHit_ >= kPullsWithoutHit && peekFrames_ == 0 && !openGround) {
    peekFrames_ = (random_() % 2 == 0 ? 1 : -1) * kPeekFrames;
    pullsSinceHit_ = 0;
  }
  onCurrent_ += dt;
  if (onCurrent_ > kSecondsBeforeGivingUp) {
    for (Target& target : targets_) {
      if (target.object == &soldier) target.givenUpUntil = missionTime_ + kGiveUpSeconds;
    }
    current_ = nullptr;
  }
}

bool Autoplay::FigureInTheWay(const Vec3& eye, const engine::SceneObject& target) const {
  const Vec3 at = target.transform().position();
  const Vec3 line{at.x - eye.x, 0, at.z - eye.z};
  const float length = glm::length(line);
  if (length < 1e-3f) return false;
  const Vec3 along = line / length;
  for (engine::NavAgent* agent : runtime_.FindObjectsOfType<engine::NavAgent>()) {
    const engine::SceneObject& figure = agent->object();
    if (&figure == &target || Down(figure) || (figure.tag() == "Enemy" && !Friend(figure))) continue;
    const Vec3 to{figure.transform().position().x - eye.x, 0, figure.transform().position().z - eye.z};
    const float ahead = glm::dot(to, along);
    if (ahead <= 0 || ahead >= length) continue;
    if (glm::length(to - along * ahead) < kFigureClearance) return true;
  }
  return false;
}

void Autoplay::WalkTowards(const engine::Transform& view, const Vec3& from, const Vec3& goal, float dt) {
  Vec3 next = goal;
  if (NavRoute* route = Route()) {
    for (const Vec3& corner : route->Corners(from, goal)) {
      next = corner;
      if (Flat(corner, from) > kCornerReached) break;
    }
  }
  const LookPush push = PushAlong(view, next);
  float forward = std::abs(push.yawError) < kWalkWhileTurning ? 1.0f : 0.2f;
  float sideways = 0;

  if (Flat(from, lastPosition_) < 0.01f) {
    stillFor_ += dt;
  } else {
    stillFor_ = 0;
  }
  if (stillFor_ > kStuckSeconds && sidestep_ == 0) {
    sidestep_ = (random_() % 2 == 0 ? 1 : -1) * kSidestepFrames;
    stillFor_ = 0;
  }
  if (sidestep_ != 0) {
    sideways = sidestep_ > 0 ? 1.0f : -1.0f;
    forward = -0.5f;
    sidestep_ += sidestep_ > 0 ? -1 : 1;
  }
  Feed(sideways, forward, push.x, push.y);
  hands_.AimAndCrouch(false, false);
  hands_.PullTrigger(false);
}

void Autoplay::Feed(float moveX, float moveY, float lookX, float lookY) {
  touch::TouchInput& input = touch::Input(runtime_);
  input.FeedAxis(Axis::MoveX, moveX);
  input.FeedAxis(Axis::MoveY, moveY);
  input.FeedAxis(Axis::MouseX, lookX);
  input.FeedAxis(Axis::MouseY, lookY);
}

}  // namespace bot
