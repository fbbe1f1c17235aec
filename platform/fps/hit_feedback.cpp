#include "platform/fps/hit_feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/camera_rig.h"

namespace fps {
namespace {

constexpr float kDegrees = 3.14159265f / 180;
// The mark sits this far out on its image's rectangle (1 is the edge), its point outward.
constexpr float kMarkRing = 0.8f;
constexpr float kMarkLength = 0.12f;
constexpr float kMarkSpread = 10;  // degrees either side of the point

float Now(const engine::Runtime& runtime) { return static_cast<float>(runtime.clock().time()); }

void Show(engine::Image* image, bool show) {
  if (image && image->enabled() != show) image->SetEnabled(show);
}

}  // namespace

void PlayerHitFeedback::OnStarted() {
  Show(edgeFlash.get(), false);
  Show(directionMark.get(), false);
}

void PlayerHitFeedback::TakeHit(const CombatEvent& hit) {
  lastHitTime = Now(runtime());
  hitFromSomeone = hit.source != nullptr;
  attackerPosition = hit.position;
}

bool PlayerHitFeedback::flashShowing() const { return Now(runtime()) < lastHitTime + flashTime; }

bool PlayerHitFeedback::markShowing() const { return hitFromSomeone && Now(runtime()) < lastHitTime + markTime; }

float PlayerHitFeedback::AngleFromView(const engine::Vec3& target) const {
  const CameraRig* rig = CameraRig::OfMainCamera(runtime());
  const engine::Transform* view = rig ? rig->mainCameraTransform() : nullptr;
  if (!view) view = &transform();
  engine::Vec3 forward = view->forward();
  forward.y = 0;
  if (glm::length(forward) < 1e-5f) forward = engine::kForward;
  forward = glm::normalize(forward);
  // Left-handed, y up: the right of forward (x, z) is (z, -x).
  const engine::Vec3 right(forward.z, 0, -forward.x);
  const engine::Vec3 offset = target - view->position();
  return std::atan2(glm::dot(offset, right), glm::dot(offset, forward)) / kDegrees;
}

void PlayerHitFeedback::OnLateUpdate() {
  const float since = Now(runtime()) - lastHitTime;
  if (engine::Image* image = edgeFlash.get()) {
    const bool show = flashShowing();
    if (show) {
      DrawEdges(*image);
      image->color = flashColor;
      image->color.a = flashColor.a * (1 - since / std::max(0.01f, flashTime));
    }
    Show(image, show);
  }
  if (engine::Image* image = directionMark.get()) {
    const bool show = markShowing();
    if (show) {
      markAngle = AngleFromView(attackerPosition);
      DrawMark(*image);
      image->color = markColor;
      image->color.a = markColor.a * std::min(1.0f, 2 * (1 - since / std::max(0.01f, markTime)));
    }
    Show(image, show);
  }
}

void PlayerHitFeedback::DrawEdges(engine::Image& image) const {
  const engine::UiRect* rect = image.GetComponent<engine::UiRect>();
  // A full-screen image has no size of its own; the edge width is then taken on 1280 x 720.
  engine::Vec2 half = rect ? rect->size * 0.5f : engine::Vec2{0, 0};
  if (half.x <= 0 || half.y <= 0) half = {640, 360};
  const float inX = 1 - edgeWidth / (2 * half.x);
  const float inY = 1 - edgeWidth / (2 * half.y);
  image.strokes.assign(4, engine::ImageStroke{});
  image.strokes[0] = {{-1, inY}, {1, inY}, edgeWidth, {1, 1, 1, 1}};
  image.strokes[1] = {{-1, -inY}, {1, -inY}, edgeWidth, {1, 1, 1, 1}};
  image.strokes[2] = {{-inX, -1}, {-inX, 1}, edgeWidth, {1, 1, 1, 1}};
  image.strokes[3] = {{inX, -1}, {inX, 1}, edgeWidth, {1, 1, 1, 1}};
}

void PlayerHitFeedback::DrawMark(engine::Image& image) const {
  // Up on the screen is ahead; clockwise is to the right.
  auto onRing = [](float degrees, float radius) {
    return engine::Vec2{std::sin(degrees * kDegrees), std::cos(degrees * kDegrees)} * radius;
  };
  const engine::Vec2 tip = onRing(markAngle, kMarkRing + kMarkLength);
  const engine::Vec2 left = onRing(markAngle - kMarkSpread, kMarkRing);
  const engine::Vec2 right = onRing(markAngle + kMarkSpread, kMarkRing);
  image.strokes.assign(2, engine::ImageStroke{});
  image.strokes[0] = {left, tip, 5, {1, 1, 1, 1}};
  image.strokes[1] = {right, tip, 5, {1, 1, 1, 1}};
}

void PlayerHitFeedback::Describe(engine::Describer<PlayerHitFeedback>& d) {
  d.Field("edgeFlash", &PlayerHitFeedback::edgeFlash);
  d.Field("directionMark", &PlayerHitFeedback::directionMark);
  d.Field("flashTime", &PlayerHitFeedback::flashTime, engine::kNonNegative);
  d.Field("markTime", &PlayerHitFeedback::markTime, engine::kNonNegative);
  d.Field("edgeWidth", &PlayerHitFeedback::edgeWidth, engine::kNonNegative);
  d.Field("flashColor", &PlayerHitFeedback::flashColor);
  d.Field("markColor", &PlayerHitFeedback::markColor);
  d.Field("lastHitTime", &PlayerHitFeedback::lastHitTime);
  d.Field("hitFromSomeone", &PlayerHitFeedback::hitFromSomeone);
  d.Field("attackerPosition", &PlayerHitFeedback::attackerPosition);
  d.Field("markAngle", &PlayerHitFeedback::markAngle);
}

void KillConfirmation::OnStarted() {
  if (engine::Label* label = GetComponent<engine::Label>()) label->SetEnabled(false);
}

void KillConfirmation::Confirm() {
  lastKillTime = Now(runtime());
  ++kills;
}

bool KillConfirmation::showing() const { return kills > 0 && Now(runtime()) < lastKillTime + showTime; }

void KillConfirmation::OnLateUpdate() {
  engine::Label* label = GetComponent<engine::Label>();
  const bool show = showing();
  if (label && label->enabled() != show) label->SetEnabled(show);
}

void KillConfirmation::Describe(engine::Describer<KillConfirmation>& d) {
  d.Field("showTime", &KillConfirmation::showTime, engine::kNonNegative);
  d.Field("lastKillTime", &KillConfirmation::lastKillTime);
  d.Field("kills", &KillConfirmation::kills);
}

void ShowCombatOnHud(engine::Runtime& runtime, const CombatEvent& event) {
  if (event.kind == CombatEventKind::kPlayerHit) {
    for (PlayerHitFeedback* feedback : runtime.FindObjectsOfType<PlayerHitFeedback>()) {
      if (feedback->isActiveAndEnabled()) feedback->TakeHit(event);
    }
  } else if (event.kind == CombatEventKind::kKillConfirmed) {
    // Kept even while its canvas is hidden, so it shows if the canvas comes back in time.
    for (KillConfirmation* confirmation : runtime.FindObjectsOfType<KillConfirmation>()) confirmation->Confirm();
  }
}

}  // namespace fps
