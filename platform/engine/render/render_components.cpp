#include "platform/engine/render/render_components.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/animation/animator.h"
#include "platform/engine/animation/reactions.h"
#include "platform/engine/render/effect_layer.h"
#include "platform/engine/render/figure_mesh.h"
#include "platform/engine/render/figure_pose.h"

namespace engine {

void MeshRenderer::Describe(Describer<MeshRenderer>& d) {
  d.Field("shape", &MeshRenderer::shape);
  d.Field("shadow", &MeshRenderer::shadow);
  d.Field("color", &MeshRenderer::color);
  d.Field("size", &MeshRenderer::size, kNonNegative);
  d.Field("offset", &MeshRenderer::offset);
  d.Field("surface", &MeshRenderer::surface);
  d.Field("model", &MeshRenderer::model);
}

void Light::Describe(Describer<Light>& d) {
  d.Field("lightType", &Light::type);  // "type" names the component kind in scene files
  d.Field("color", &Light::color);
  d.Field("intensity", &Light::intensity);
  d.Field("range", &Light::range, kNonNegative);
  d.Field("spotAngle", &Light::spotAngle);
}

void Camera::Describe(Describer<Camera>& d) {
  d.Field("fieldOfView", &Camera::fieldOfView);
  d.Field("nearClip", &Camera::nearClip);
  d.Field("farClip", &Camera::farClip);
  d.Field("background", &Camera::background);
}

void RenderSettings::Describe(Describer<RenderSettings>& d) {
  d.Field("priority", &RenderSettings::priority);
  d.Field("ambient", &RenderSettings::ambient);
  d.Field("fog", &RenderSettings::fog);
  d.Field("fogColor", &RenderSettings::fogColor);
  d.Field("fogStart", &RenderSettings::fogStart);
  d.Field("fogEnd", &RenderSettings::fogEnd);
  d.Field("sky", &RenderSettings::sky);
  d.Field("skyTop", &RenderSettings::skyTop);
  d.Field("skyHorizon", &RenderSettings::skyHorizon);
  d.Field("skyGround", &RenderSettings::skyGround);
  d.Field("sunSize", &RenderSettings::sunSize, kNonNegative);
}

FigureState PosedFigure::ShownState() const {
  if (fallen_ || laidDown_) return FigureState::Dead;
  FigureState shown = state;
  // A switched-off animator drives nothing (a dead NPC's): the figure's own state shows.
  if (auto* animator = GetComponent<Animator>(); animator && animator->enabled() && !stateParameter.empty()) {
    const int value = animator->GetInteger(stateParameter);
    if (value >= 0 && value <= static_cast<int>(FigureState::Dead)) shown = static_cast<FigureState>(value);
  }
  if (fromSpeed && shown == FigureState::Idle && speed_ > 0.3f) shown = speed_ > 3.5f ? FigureState::Run : FigureState::Walk;
  return shown;
}

// Without this the first update would measure the distance from the origin and show a sudden burst
// of speed.
void PosedFigure::OnStarted() { lastPosition_ = transform().position(); }

// Shown again (the player's body when the view goes to third person): where it went meanwhile
// is no stride.
void PosedFigure::OnEnabled() {
  lastPosition_ = transform().position();
  speed_ = 0;
}

void PosedFigure::OnUpdate() {
  const Vec3 now = transform().position();
  const float dt = runtime().clock().deltaTime();
  if (dt > 0) {
    const Vec3 moved{now.x - lastPosition_.x, 0, now.z - lastPosition_.z};
    // Smoothed a little so a stutter of the walker does not flip the gait.
    speed_ = Lerp(speed_, glm::length(moved) / dt, 0.3f);
    phase_ += dt;
  }
  lastPosition_ = now;
  ChooseClip();
  mixer_.Advance(dt);
  aimHold_ = std::max(0.0f, aimHold_ - dt);
}

void PosedFigure::ChooseClip() {
  mixer_.SetBase(FigureClip(ShownState(), stance, aiming || aimHold_ > 0));
  // The animator's "Attack" state is a shot: entered, or started over by its trigger.
  float attack = -1;
  if (auto* animator = GetComponent<Animator>(); animator && animator->enabled() && animator->IsInState("Attack")) {
    attack = animator->CurrentState().normalizedTime;
  }
  if (attack >= 0 && (lastAttackTime_ < 0 || attack < lastAttackTime_)) Shoot();
  lastAttackTime_ = attack;
}

void PosedFigure::Shoot() {
  if (down_) return;
  mixer_.Shoot();
  aimHold_ = aimHoldSeconds;
}

SkeletonPose PosedFigure::Pose() const {
  const FigureOverlay overlay = Overlay();
  const SoldierRig& rig = TheSoldierRig();
  // The death plays as far as the fall has come, so it lands when the fall does.
  const float deathTime = mixer_.base() == SoldierClip::Death ? overlay.fall * rig.clip(SoldierClip::Death).length : -1;
  SkeletonPose pose = mixer_.Pose(down_ ? 0 : overlay.flinch, deathTime);
  const float leanAmount = std::clamp(std::isfinite(lean) ? lean : 0.0f, -1.0f, 1.0f);
  if (leanAmount != 0 && mixer_.base() != SoldierClip::Death) {
    // Round a corner from the waist: the trunk rolls and the head stays upright.
    const int spine = BoneIndex(SoldierBone::Spine), head = BoneIndex(SoldierBone::Head);
    pose.rotations[spine] = Euler(0, 0, -20 * leanAmount) * pose.rotations[spine];
    pose.rotations[head] = Euler(0, 0, 12 * leanAmount) * pose.rotations[head];
  }
  return pose;
}

std::vector<glm::mat4> PosedFigure::SkinMatrices() const {
  const SoldierRig& rig = TheSoldierRig();
  return engine::SkinMatrices(engine::JointFrames(rig.skeleton, Pose()), rig.inverseRest);
}

std::vector<glm::mat4> PosedFigure::JointFrames() const {
  std::vector<glm::mat4> frames = engine::JointFrames(TheSoldierRig().skeleton, Pose());
  const float s = height / kSoldierHeight;
  const glm::mat4 toDrawn = glm::scale(glm::mat4(1.0f), Vec3{s, s, s});
  for (glm::mat4& frame : frames) frame = toDrawn * frame;
  return frames;
}

std::shared_ptr<const SkinnedMesh> PosedFigure::mesh() {
  RefreshMesh();
  return mesh_;
}

void PosedFigure::RefreshMesh() {
  std::vector<MeshRenderer*> parts;
  if (SceneObject* gun = heldGun.get()) gun->GetComponentsInChildren(parts);
  const bool same = mesh_ && meshHeadgear_ == headgear && parts.size() == gunParts_.size() &&
                    std::equal(parts.begin(), parts.end(), gunParts_.begin());
  if (same) return;
  std::vector<HeldPart> held;
  if (SceneObject* gun = heldGun.get()) {
    const glm::mat4 toGun = glm::inverse(glm::translate(glm::mat4(1.0f), gun->transform().position()) *
                                         glm::mat4_cast(gun->transform().rotation()));
    for (MeshRenderer* part : parts) {
      const Transform& t = part->transform();
      HeldPart p;
      p.shape = part->shape;
      p.color = part->color;
      p.model = toGun * glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
                glm::scale(glm::mat4(1.0f), t.lossyScale()) * glm::translate(glm::mat4(1.0f), part->offset) *
                glm::scale(glm::mat4(1.0f), part->size);
      held.push_back(p);
      // Drawn with the figure from now on, not on its own as well.
      part->SetEnabled(false);
    }
  }
  gunParts_.assign(parts.begin(), parts.end());
  meshHeadgear_ = headgear;
  mesh_ = SharedFigureMesh(headgear, held);
}


void PosedFigure::Flinch() {
  if (down_) return;
  if (auto* reactions = GetComponent<Reactions>()) reactions->Play(kFlinchReaction, flinchSeconds);
}

void PosedFigure::FallDown() {
  if (down_ || glm::dot(transform().up(), kUp) < 0.5f) return;
  fallen_ = true;
  down_ = true;
  if (auto* reactions = GetComponent<Reactions>()) reactions->Play(kFallReaction, fallSeconds);
}

FigureOverlay PosedFigure::Overlay() const {
  FigureOverlay overlay;
  const auto* reactions = GetComponent<Reactions>();
  if (!reactions) return overlay;
  // A flinch snaps back and eases home; a fall speeds up as it goes, like a body dropping.
  if (const auto flinch = reactions->Progress(kFlinchReaction)) overlay.flinch = std::sin(3.14159265f * *flinch);
  if (const auto fall = reactions->Progress(kFallReaction)) overlay.fall = *fall * *fall;
  return overlay;
}

glm::mat4 PosedFigure::DrawnFrame() const {
  const bool whereItStood = laidDown_;
  const Vec3 position = whereItStood ? standingPosition_ : transform().position();
  const Quat rotation = whereItStood ? standingRotation_ : transform().rotation();
  return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), transform().lossyScale());
}

void PosedFigure::OnLateUpdate() {
  // Watched after everyone's update, so the fall starts on the frame the body goes down.
  const Vec3 up = transform().up();
  const bool upright = glm::dot(up, kUp) >= 0.5f;
  if (!upright && glm::dot(lastUp_, kUp) >= 0.5f) laidDown_ = true;
  if (upright) {
    // Stood up again (or never down): drawn where it is; remembered, should its owner lay it down.
    laidDown_ = false;
    standingPosition_ = transform().position();
    standingRotation_ = transform().rotation();
  }
  const bool nowDown = ShownState() == FigureState::Dead;
  if (nowDown && !down_) {
    if (auto* reactions = GetComponent<Reactions>()) reactions->Play(kFallReaction, fallSeconds);
  }
  down_ = nowDown;
  lastUp_ = up;
  RefreshMesh();
}

void PosedFigure::Describe(Describer<PosedFigure>& d) {
  d.Field("color", &PosedFigure::color);
  d.Field("gearColor", &PosedFigure::gearColor);
  d.Field("headgearColor", &PosedFigure::headgearColor);
  d.Field("headgear", &PosedFigure::headgear);
  d.Field("height", &PosedFigure::height);
  d.Field("stateParameter", &PosedFigure::stateParameter);
  d.Field("state", &PosedFigure::state);
  d.Field("fromSpeed", &PosedFigure::fromSpeed);
  d.Field("flinchSeconds", &PosedFigure::flinchSeconds, kNonNegative);
  d.Field("fallSeconds", &PosedFigure::fallSeconds, kNonNegative);
  d.Field("stance", &PosedFigure::stance);
  d.Field("aiming", &PosedFigure::aiming);
  d.Field("lean", &PosedFigure::lean);
  d.Field("aimHoldSeconds", &PosedFigure::aimHoldSeconds, kNonNegative);
  d.Field("heldGun", &PosedFigure::heldGun);
}

void RegisterRenderComponents() {
  auto& registry = TypeRegistry::Instance();
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Light>("Light");
  registry.Register<Camera>("Camera");
  registry.Register<RenderSettings>("RenderSettings");
  registry.Register<PosedFigure>("PosedFigure");
  registry.Register<EffectLayer>("EffectLayer");
}

}  // namespace engine
