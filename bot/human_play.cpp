#include "bot/human_play.h"

#include <algorithm>
#include <cmath>

#include "bot/human_eyes.h"
#include "bot/look_control.h"
#include "bot/mission_start.h"
#include "platform/engine/core/scene_object.h"
#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/hit_feedback.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/step_events.h"
#include "platform/touch/touch_input.h"

namespace bot {
namespace {

using engine::Vec3;
using touch::Axis;
using touch::Button;

// Looking at something this closely (degrees) is looking at it.
constexpr float kLookedAt = 1.0f;
// The crosshair this close (degrees) to where the hand means to aim, the finger pulls.
constexpr float kSettled = 0.6f;
// Closer than this (m) a person fires from the hip rather than down the sights.
constexpr float kHipFireDistance = 8.0f;
// Farther than this (m) it walks closer while it shoots.
constexpr float kCloseInDistance = 35.0f;
// How much of a figure's past the eye keeps (s), for its lag and the figure's speed.
constexpr float kTrackSeconds = 0.5f;
// Sounds: a gunshot carries across any of the levels; where it came from is judged roughly,
// off by up to this share of its distance.
constexpr float kGunfireReach = 400.0f;
constexpr float kPlacingError = 0.2f;
// Hurt: below this health (hundredths) and hit this recently (s) it backs into cover, stays
// there this long, and not again for a while after.
constexpr int kHurtHealth = 45;
constexpr float kRecentlyHit = 2.0f;
constexpr float kCoverStay = 3.0f;
constexpr float kCoverAgainAfter = 10.0f;
// Cover is looked for this far around (m) and no farther a walk than this.
constexpr float kCoverRadii[] = {3.0f, 6.0f, 9.0f};
constexpr int kCoverDirections = 12;
constexpr float kCoverWalk = 14.0f;
// The health button is worth a press below this health, at most this often (s).
constexpr int kHealthButtonBelow = 50;
constexpr float kHealthButtonEvery = 5.0f;
// Between fights: no one seen this long and a partly spent magazine, it reloads.
constexpr float kCalmSeconds = 2.0f;
constexpr float kReloadTapEvery = 1.0f;
// Exploring: a goal this far off (m), given up after this long (s); reached this close.
constexpr float kWanderNear = 15.0f;
constexpr float kWanderFar = 35.0f;
constexpr float kWanderSeconds = 25.0f;
constexpr float kGoalReached = 2.0f;
// While exploring the eyes sweep this far (degrees) either side of the way ahead.
constexpr float kScanDegrees = 35.0f;
constexpr float kScanRate = 0.9f;  // radians of the sweep a second
// Walking: turn first when the next corner is this far off the view; a corner this close counts
// as reached. Snags: standing this long while walking starts a sidestep of this many frames.
constexpr float kWalkWhileTurning = 35.0f;
constexpr float kCornerReached = 0.6f;
constexpr float kStuckSeconds = 1.0f;
constexpr int kSidestepFrames = 30;
// A friend closer than this (m) to the line of fire is in the way.
constexpr float kFriendClearance = 0.9f;
// Bursts: frames the trigger is held, then let go.
constexpr int kBurstFrames = 6;
constexpr int kPauseFrames = 8;


bool Down(const engine::SceneObject& figure) {
  // A body that fell over, was put away or stopped walking for good.
  if (!figure.activeInHierarchy() || figure.transform().up().y < 0.5f) return true;
  const engine::NavAgent* feet = figure.GetComponent<engine::NavAgent>();
  return feet && !feet->enabled();
}

// The bots listening now: a listener is a plain function, so it finds its bot by the runtime.
std::vector<HumanPlay*>& Listening() {
  static std::vector<HumanPlay*> bots;
  return bots;
}

}  // namespace

std::optional<AmmoReading> ParseAmmo(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<int> left = ParseNumber(text.substr(0, slash));
  const std::optional<int> magazine = ParseNumber(text.substr(slash + 1));
  if (!left || !magazine || *magazine == 0 || *left > *magazine) return std::nullopt;
  return AmmoReading{*left, *magazine};
}

HumanPlay::HumanPlay(engine::Runtime& runtime, AutoplaySettings settings, const HumanProfile& profile)
    : runtime_(runtime),
      settings_(settings),
      profile_(profile),
      random_(settings.seed),
      menus_(settings.level),
      aim_(profile, settings.seed * 2 + 1),
      look_(profile, settings.seed * 2 + 2),
      hands_(runtime, kBurstFrames, kPauseFrames) {
  if (Listening().empty()) {
    fps::SubscribeCombat(&HumanPlay::HearCombat);
    fps::SubscribeSteps(&HumanPlay::HearStep);
  }
  Listening().push_back(this);
}

HumanPlay::~HumanPlay() {
  std::vector<HumanPlay*>& bots = Listening();
  bots.erase(std::remove(bots.begin(), bots.end(), this), bots.end());
  if (bots.empty()) {
    fps::UnsubscribeCombat(&HumanPlay::HearCombat);
    fps::UnsubscribeSteps(&HumanPlay::HearStep);
  }
}

std::string HumanPlay::whereabouts() const { return inMission_ ? "mission" : menus_.waitingFor(); }

void HumanPlay::HearCombat(engine::Runtime& runtime, const fps::CombatEvent& event) {
  for (HumanPlay* bot : Listening()) {
    if (&bot->runtime_ != &runtime || !bot->inMission_) continue;
    const bool notMine = event.shooter != fps::Shooter::kPlayer;
    if (event.kind == fps::CombatEventKind::kShot && notMine && !event.silenced) {
      bot->Hear(event.position, kGunfireReach);
    }
    // Shot at by someone who is not a soldier: that one is against the player now.
    const bool atThePlayer =
        event.kind == fps::CombatEventKind::kPlayerHit || event.kind == fps::CombatEventKind::kNearMiss;
    if (atThePlayer && event.source && event.shooter != fps::Shooter::kSoldier) {
      // The event's pointer is good for the call only; the weak handle outlives it safely.
      auto* source = const_cast<engine::SceneObject*>(event.source);
      const bool known = std::any_of(bot->hostile_.begin(), bot->hostile_.end(),
                                     [source](const engine::Ref<engine::SceneObject>& one) { return one.get() == source; });
      if (!known && source->tag() != "Player") bot->hostile_.emplace_back(source);
    }
  }
}

void HumanPlay::HearStep(engine::Runtime& runtime, const fps::StepEvent& event) {
  for (HumanPlay* bot : Listening()) {
    if (&bot->runtime_ != &runtime || !bot->inMission_) continue;
    if (event.walker && event.walker->tag() == "Player") continue;  // its own steps
    // A friend's steps are the ones following it; anyone else's are worth going to.
    const bool friendly = std::any_of(bot->friends_.begin(), bot->friends_.end(),
                                      [&event](const engine::Ref<engine::SceneObject>& one) {
                                        return one.get() == event.walker;
                                      });
    if (!friendly) bot->Hear(event.feet, event.reach * event.volume);
  }
}

void HumanPlay::Hear(const Vec3& where, float loudness) {
  const engine::SceneObject* player = runtime_.FindWithTag("Player");
  if (!player) return;
  const Vec3 at = player->transform().position();
  const float distance = Flat(where, at);
  if (distance > loudness) return;
  // Placed by ear: off by a share of the distance in a random way.
  std::uniform_real_distribution<float> off(-kPlacingError, kPlacingError);
  const Vec3 guess = where + Vec3{off(random_) * distance, 0, off(random_) * distance};
  if (!noise_ || now_ - noise_->heardAt > 0.5f) lookCueAt_ = now_;
  noise_ = Noise{guess, now_};
}

void HumanPlay::Step() {
  screen_ = ReadScreen(runtime_);
  if (!screen_.gameplay) {
    inMission_ = false;
    menus_.Step(runtime_, random_);
    return;
  }
  if (screen_.result != Result::None) {
    Feed(0, 0, 0, 0, 1);
    hands_.AimAndCrouch(false, false);
    hands_.PullTrigger(false);
    return;
  }
  if (!inMission_) StartMission();
  const float dt = runtime_.clock().deltaTime() > 0 ? runtime_.clock().deltaTime() : 1.0f / 60.0f;
  PlayMission(dt);
}

void HumanPlay::StartMission() {
  inMission_ = true;
  now_ = 0;
  doing_ = Doing::Waiting;
  friends_.clear();
  ordering_ = 0;
  hostile_.clear();
  memories_.clear();
  target_ = nullptr;
  firstShotAfter_.reset();
  noise_.reset();
  cover_.reset();
  coverUntil_ = 0;
  leftCoverAt_ = -1e9f;
  wanderGoal_.reset();
  lastHealth_ = 100;
  hands_.Reset();
  stillFor_ = 0;
  sidestep_ = 0;
}

void HumanPlay::ReadHud() {
  if (screen_.health < lastHealth_) hurtAt_ = now_;
  lastHealth_ = screen_.health;
  hitBearing_.reset();
  if (const engine::SceneObject* hud = runtime_.Find(kHitFeedback)) {
    if (const auto* feedback = hud->GetComponent<fps::PlayerHitFeedback>()) {
      if (feedback->markShowing() && feedback->hitFromSomeone) hitBearing_ = feedback->markAngle;
    }
  }
  ammo_ = ParseAmmo(engine::ui::Text(runtime_, kAmmoText));
  const engine::SceneObject* prompt = runtime_.Find(kReloadPrompt);
  reloading_ = prompt && prompt->activeInHierarchy() && engine::ui::Text(runtime_, kReloadPrompt) != "R  RELOAD";
}

std::vector<engine::SceneObject*> HumanPlay::FiguresToLookFor() const {
  std::vector<engine::SceneObject*> figures;
  for (engine::SceneObject* soldier : runtime_.FindAllWithTag("Enemy")) {
    if (!Down(*soldier)) figures.push_back(soldier);
  }
  for (const engine::Ref<engine::SceneObject>& one : hostile_) {
    if (engine::SceneObject* figure = one.get(); figure && !Down(*figure)) figures.push_back(figure);
  }
  return figures;
}

HumanPlay::Memory* HumanPlay::Remembered(const engine::SceneObject* figure) {
  for (Memory& memory : memories_) {
    if (memory.figure.get() == figure) return &memory;
  }
  return nullptr;
}

bool HumanPlay::Fresh(const Memory& memory) const {
  return memory.figure && !Down(*memory.figure) && now_ - memory.seenAt <= profile_.memorySeconds;
}

void HumanPlay::Look() {
  for (const Sighting& seen : FiguresInPlainSight(runtime_, FiguresToLookFor(), profile_.minFigurePixels)) {
    Memory* memory = Remembered(seen.figure);
    if (!memory) {
      memories_.push_back({engine::Ref<engine::SceneObject>(seen.figure)});
      memory = &memories_.back();
      noticed_.push_back(seen.figure);
    }
    if (now_ - memory->seenAt > profile_.memorySeconds) memory->track.clear();  // seen anew
    memory->lastSeen = seen.feet;
    memory->seenAt = now_;
    memory->track.emplace_back(now_, seen.feet);
    while (!memory->track.empty() && now_ - memory->track.front().first > kTrackSeconds) memory->track.pop_front();
  }
}

void HumanPlay::PlayMission(float dt) {
  const float before = now_;
  now_ += dt;
  engine::SceneObject* player = runtime_.FindWithTag("Player");
  engine::SceneObject* camera = runtime_.MainCameraObject();
  if (!player || !camera) {
    Feed(0, 0, 0, 0, dt);
    return;
  }
  const engine::Transform& view = camera->transform();
  const Vec3 at = player->transform().position();
  ReadHud();
  if (now_ < kLookAroundSeconds) {
    Feed(0, 0, 0, 0, dt);
    return;
  }
  if (before < kLookAroundSeconds) {
    // Whoever stands beside the player at the start is on its side: it looks at each in turn
    // and orders it to follow.
    for (engine::SceneObject* figure : FiguresBeside(runtime_, at)) friends_.emplace_back(figure);
    orderingSince_ = now_;
    look_.NewFigure();
  }
  // Each ally gets a few seconds to be looked at and ordered; one it never lines up with is left.
  while (ordering_ < friends_.size() &&
         (!friends_[ordering_] || !friends_[ordering_]->activeInHierarchy() || now_ - orderingSince_ > kSecondsPerAlly)) {
    ++ordering_;
    orderingSince_ = now_;
  }
  if (ordering_ < friends_.size()) {
    const Vec3 chest = friends_[ordering_]->transform().position() + Vec3{0, kChestHeight, 0};
    TurnTo(view, chest, dt);
    const LookPush push = PushTowards(view, chest);
    if (std::abs(push.yawError) < kLookedAt && std::abs(push.pitchError) < kLookedAt) {
      // One tap on the order key once it looks at it: a second would take the order back.
      hands_.Tap(Button::Use);
      ++ordering_;
      orderingSince_ = now_;
    }
    hands_.AimAndCrouch(false, false);
    hands_.PullTrigger(false);
    return;
  }

  Look();

  // The health button, when it shows and health is low.
  if (screen_.health < kHealthButtonBelow && now_ - lastHealthPressAt_ > kHealthButtonEvery) {
    const engine::SceneObject* button = runtime_.Find(kHealthButton);
    if (button && button->activeInHierarchy()) {
      engine::ui::Press(runtime_, kHealthButton);
      lastHealthPressAt_ = now_;
    }
  }
  if (ammo_ && ammo_->inMagazine == 0 && !reloading_ && now_ - lastReloadTapAt_ > kReloadTapEvery) {
    hands_.Tap(Button::Reload);
    lastReloadTapAt_ = now_;
  }

  if (TakeCover(view, dt)) {
    lastPosition_ = at;
    return;
  }

  // The one it fights: the current one while it stays in sight, else the nearest in sight.
  Memory* fight = nullptr;
  if (Memory* current = Remembered(target_.get()); current && current->seenAt == now_ && !Down(*current->figure)) {
    fight = current;
  } else {
    float nearest = 1e9f;
    for (Memory& memory : memories_) {
      if (memory.seenAt != now_ || !memory.figure || Down(*memory.figure)) continue;
      const float distance = Flat(memory.lastSeen, at);
      if (distance < nearest) {
        nearest = distance;
        fight = &memory;
      }
    }
  }
  if (fight) {
    Fight(view, *fight, dt);
    lastFightAt_ = now_;
  } else {
    hands_.PullTrigger(false);
    hands_.AimAndCrouch(false, false);
    ReloadIfCalm();
    // Whom it saw a moment ago, else where a hit came from, else what it heard, else anywhere.
    Memory* chase = nullptr;
    for (Memory& memory : memories_) {
      if (Fresh(memory) && (!chase || memory.seenAt > chase->seenAt)) chase = &memory;
    }
    if (hitBearing_ && (!chase || now_ - chase->seenAt > 0.5f)) {
      doing_ = Doing::Searching;
      if (now_ - lookCueAt_ > 1.5f) {
        lookCueAt_ = now_;
        look_.NewFigure();
      }
      const float yaw = glm::radians(YawOf(view.forward()) + *hitBearing_);
      TurnTo(view, view.position() + Vec3{std::sin(yaw), 0, std::cos(yaw)} * 10.0f, dt);
    } else if (chase) {
      doing_ = Doing::Chasing;
      if (Flat(chase->lastSeen, at) < kGoalReached) {
        chase->seenAt = -1e9f;  // not there any more
      } else {
        WalkTo(view, chase->lastSeen, dt, true);
      }
    } else if (noise_ && now_ - noise_->heardAt <= profile_.memorySeconds) {
      doing_ = Doing::Searching;
      if (Flat(noise_->at, at) < kGoalReached) {
        noise_.reset();
      } else {
        WalkTo(view, noise_->at, dt, false);
      }
    } else {
      Explore(view, dt);
    }
    target_ = nullptr;
  }
  lastPosition_ = at;
}

void HumanPlay::Fight(const engine::Transform& view, Memory& memory, float dt) {
  doing_ = Doing::Fighting;
  if (target_.get() != memory.figure.get()) {
    target_ = memory.figure;
    aim_.NewFigure();
    targetSince_ = now_;
    firstShotAfter_.reset();
    aimError_ = {0, 0};
  }
  // The eye trails a moving figure: it aims where the figure was a moment ago.
  Vec3 seenAt = memory.track.back().second;
  for (const auto& [time, where] : memory.track) {
    if (now_ - time <= profile_.trackingLagSeconds) {
      seenAt = where;
      break;
    }
  }
  float speed = 0;
  if (memory.track.size() > 1) {
    const float span = memory.track.back().first - memory.track.front().first;
    if (span > 0) speed = Flat(memory.track.back().second, memory.track.front().second) / span;
  }
  const Vec3 eye = view.position();
  const Vec3 chest = seenAt + Vec3{0, kChestHeight, 0};
  const float distance = Flat(seenAt, eye);
  const Vec3 facing = view.forward();
  const float yawError = TurnBetween(YawOf(facing), YawOf(chest - eye) + aimError_.x);
  const float pitchError = PitchOf(chest - eye) + aimError_.y - PitchOf(facing);
  const HumanAim::Turn turn = aim_.Step(yawError, pitchError, dt);

  const bool aimed = distance > kHipFireDistance;
  const bool settled = std::abs(yawError) < kSettled && std::abs(pitchError) < kSettled;
  const bool blocked = FriendInTheWay(eye, seenAt);
  // The finger waits out the reaction from the moment the figure was noticed.
  const bool reacted = now_ - targetSince_ >= aim_.reaction();
  const bool shoot = settings_.fire && reacted && settled && !blocked && !reloading_;
  const float forward = distance > kCloseInDistance ? 1.0f : 0.0f;
  Feed(blocked ? 1.0f : 0.0f, forward, turn.yaw, turn.pitch, dt);
  hands_.AimAndCrouch(settings_.fire && aimed, settings_.fire && aimed && distance > 15.0f);
  const bool pullStarts = hands_.PullTrigger(shoot);
  if (pullStarts) {
    if (!firstShotAfter_) firstShotAfter_ = now_ - targetSince_;
    // The next pull is off by a fresh error: the hand never lands twice on the same spot.
    aim_.DrawError(aimed, distance, speed, aimError_.x, aimError_.y);
  }
}

bool HumanPlay::TakeCover(const engine::Transform& view, float dt) {
  const Vec3 at = runtime_.FindWithTag("Player")->transform().position();
  if (cover_) {
    const bool there = Flat(*cover_, at) < 1.0f;
    if (there && coverUntil_ == 0) coverUntil_ = now_ + kCoverStay;
    if (coverUntil_ > 0 && now_ >= coverUntil_) {
      cover_.reset();
      leftCoverAt_ = now_;
      return false;
    }
    doing_ = Doing::TakingCover;
    hands_.PullTrigger(false);
    if (there) {
      Feed(0, 0, 0, 0, dt);
      hands_.AimAndCrouch(false, true);
      if (ammo_ && ammo_->inMagazine < ammo_->magazine && !reloading_ && now_ - lastReloadTapAt_ > kReloadTapEvery) {
        hands_.Tap(Button::Reload);
        lastReloadTapAt_ = now_;
      }
    } else {
      hands_.AimAndCrouch(false, false);
      WalkTo(view, *cover_, dt, false);
    }
    return true;
  }
  const bool hurt = screen_.health < kHurtHealth && now_ - hurtAt_ < kRecentlyHit;
  if (!hurt || now_ - leftCoverAt_ < kCoverAgainAfter) return false;
  // The shots came from the one it fights, else from where the hit mark points.
  std::optional<Vec3> threat;
  if (Memory* memory = Remembered(target_.get()); memory && Fresh(*memory)) threat = memory->lastSeen;
  if (!threat && hitBearing_) {
    const float yaw = glm::radians(YawOf(view.forward()) + *hitBearing_);
    threat = at + Vec3{std::sin(yaw), 0, std::cos(yaw)} * 20.0f;
  }
  NavRoute* route = Route();
  if (!threat || !route) return false;
  std::optional<Vec3> best;
  float bestWalk = kCoverWalk;
  const engine::NavMesh& mesh = route->mesh();
  for (float radius : kCoverRadii) {
    for (int i = 0; i < kCoverDirections; ++i) {
      const float angle = 6.2831853f * static_cast<float>(i) / kCoverDirections;
      const std::optional<Vec3> spot = mesh.SamplePosition(at + Vec3{std::sin(angle), 0, std::cos(angle)} * radius, 1.5f);
      if (!spot || route->ClearLine(*threat, *spot)) continue;
      const std::optional<float> walk = route->WalkLength(at, *spot);
      if (walk && *walk < bestWalk) {
        bestWalk = *walk;
        best = spot;
      }
    }
  }
  if (!best) return false;
  cover_ = best;
  coverUntil_ = 0;
  target_ = nullptr;
  return true;
}

void HumanPlay::ReloadIfCalm() {
  if (!ammo_ || reloading_ || ammo_->inMagazine >= ammo_->magazine) return;
  if (now_ - lastFightAt_ < kCalmSeconds || now_ - lastReloadTapAt_ < kReloadTapEvery) return;
  hands_.Tap(Button::Reload);
  lastReloadTapAt_ = now_;
}

void HumanPlay::Explore(const engine::Transform& view, float dt) {
  doing_ = Doing::Exploring;
  const Vec3 at = runtime_.FindWithTag("Player")->transform().position();
  NavRoute* route = Route();
  if (!route) {
    Feed(0, 0, 0, 0, dt);
    return;
  }
  if (!wanderGoal_ || now_ > wanderUntil_ || Flat(*wanderGoal_, at) < kGoalReached) {
    wanderGoal_.reset();
    std::uniform_real_distribution<float> turn(0, 6.2831853f);
    std::uniform_real_distribution<float> reach(kWanderNear, kWanderFar);
    for (int attempt = 0; attempt < 8 && !wanderGoal_; ++attempt) {
      const float angle = turn(random_);
      const Vec3 guess = at + Vec3{std::sin(angle), 0, std::cos(angle)} * reach(random_);
      const std::optional<Vec3> spot = route->mesh().SamplePosition(guess, 4.0f);
      if (spot && Flat(*spot, at) > kGoalReached * 2 && route->WalkLength(at, *spot)) wanderGoal_ = spot;
    }
    wanderUntil_ = now_ + kWanderSeconds;
    look_.NewFigure();
    if (!wanderGoal_) {
      Feed(0, 0, 0, 0, dt);
      return;
    }
  }
  WalkTo(view, *wanderGoal_, dt, false);
}

void HumanPlay::WalkTo(const engine::Transform& view, const Vec3& goal, float dt, bool lookAtGoal) {
  const Vec3 from = runtime_.FindWithTag("Player")->transform().position();
  Vec3 next = goal;
  if (NavRoute* route = Route()) {
    for (const Vec3& corner : route->Corners(from, goal)) {
      next = corner;
      if (Flat(corner, from) > kCornerReached) break;
    }
  }
  // The way ahead, and the eyes sweeping either side of it while nothing is known.
  const float wayYaw = YawOf(next - from);
  const float sweep = lookAtGoal ? 0.0f : kScanDegrees * std::sin(now_ * kScanRate);
  const float lookYaw = glm::radians(wayYaw + sweep);
  const Vec3 lookAt = lookAtGoal ? goal + Vec3{0, kChestHeight, 0}
                                 : view.position() + Vec3{std::sin(lookYaw), 0, std::cos(lookYaw)} * 10.0f;
  TurnTo(view, lookAt, dt);
  // It walks the way ahead whichever way it looks: forward and sideways in the view's frame.
  const float off = glm::radians(TurnBetween(YawOf(view.forward()), wayYaw));
  float forward = std::cos(off);
  float sideways = std::sin(off);
  if (std::abs(glm::degrees(off)) > 90 + kWalkWhileTurning) {
    forward *= 0.3f;
    sideways *= 0.3f;
  }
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
  touch::TouchInput& input = touch::Input(runtime_);
  input.FeedAxis(Axis::MoveX, sideways);
  input.FeedAxis(Axis::MoveY, forward);
  hands_.AimAndCrouch(false, false);
  hands_.PullTrigger(false);
}

void HumanPlay::TurnTo(const engine::Transform& view, const Vec3& point, float dt) {
  const Vec3 facing = view.forward();
  const float yawError = TurnBetween(YawOf(facing), YawOf(point - view.position()));
  const float pitchError = PitchOf(point - view.position()) - PitchOf(facing);
  const HumanAim::Turn turn = look_.Step(yawError, pitchError, dt);
  touch::TouchInput& input = touch::Input(runtime_);
  const fps::MouseLook* mouse = runtime_.FindObjectOfType<fps::MouseLook>();
  const float perUnit = mouse ? mouse->sensitivity * mouse->lookScale : 2.0f;
  input.FeedAxis(Axis::MouseX, perUnit > 0 ? turn.yaw / perUnit : 0);
  input.FeedAxis(Axis::MouseY, perUnit > 0 ? turn.pitch / perUnit : 0);
  input.FeedAxis(Axis::MoveX, 0);
  input.FeedAxis(Axis::MoveY, 0);
  fastestTurn_ = std::max(fastestTurn_, std::hypot(turn.yaw, turn.pitch) / dt);
}

bool HumanPlay::FriendInTheWay(const Vec3& eye, const Vec3& target) const {
  std::vector<engine::SceneObject*> friends;
  for (const engine::Ref<engine::SceneObject>& one : friends_) {
    if (engine::SceneObject* figure = one.get(); figure && !Down(*figure)) friends.push_back(figure);
  }
  const Vec3 line{target.x - eye.x, 0, target.z - eye.z};
  const float length = glm::length(line);
  if (length < 1e-3f) return false;
  const Vec3 along = line / length;
  for (const Sighting& seen : FiguresInPlainSight(runtime_, friends, profile_.minFigurePixels)) {
    const Vec3 to{seen.feet.x - eye.x, 0, seen.feet.z - eye.z};
    const float ahead = glm::dot(to, along);
    if (ahead > 0 && ahead < length && glm::length(to - along * ahead) < kFriendClearance) return true;
  }
  return false;
}

void HumanPlay::Feed(float moveX, float moveY, float yawDegrees, float pitchDegrees, float dt) {
  touch::TouchInput& input = touch::Input(runtime_);
  const fps::MouseLook* mouse = runtime_.FindObjectOfType<fps::MouseLook>();
  const float perUnit = mouse ? mouse->sensitivity * mouse->lookScale : 2.0f;
  input.FeedAxis(Axis::MoveX, moveX);
  input.FeedAxis(Axis::MoveY, moveY);
  input.FeedAxis(Axis::MouseX, perUnit > 0 ? yawDegrees / perUnit : 0);
  input.FeedAxis(Axis::MouseY, perUnit > 0 ? pitchDegrees / perUnit : 0);
  if (dt > 0) fastestTurn_ = std::max(fastestTurn_, std::hypot(yawDegrees, pitchDegrees) / dt);
}

}  // namespace bot
