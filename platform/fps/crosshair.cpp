#include "platform/fps/crosshair.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/player_character.h"
#include "platform/fps/weapon_set.h"

namespace fps {
namespace {

constexpr float kReferenceHeight = 720;
constexpr float kDegrees = 3.14159265f / 180;

}  // namespace

float Crosshair::PixelsForAngle(float degrees, float fieldOfView) {
  const float halfView = std::clamp(fieldOfView, 1.0f, 170.0f) * 0.5f * kDegrees;
  return kReferenceHeight * 0.5f * std::tan(std::max(0.0f, degrees) * kDegrees) / std::tan(halfView);
}

void Crosshair::OnStarted() {
  image_ = GetComponent<engine::Image>();
  if (!image_) runtime().log().Warning("Crosshair: no Image on '" + object().path() + "' to draw on");
}

float Crosshair::SpreadNow() const {
  const WeaponSet* set = weapons.get();
  const WeaponBehavior* weapon = set ? set->CurrentWeapon() : nullptr;
  if (!weapon || weapon->isMelee) return 0;
  const PlayerCharacter* shooter = player.get();
  return shooter && shooter->aiming ? weapon->aimSpread : weapon->hipSpread;
}

float Crosshair::FieldOfView() const {
  // The camera is the renderer's; its angle is read by name, as the scene file gives it.
  const CameraRig* rig = CameraRig::OfMainCamera(runtime());
  const engine::SceneObject* camera = rig ? rig->mainCameraObj.get() : nullptr;
  if (!camera) return fallbackFieldOfView;
  for (const auto& component : camera->components()) {
    const engine::TypeInfo* type = component->typeInfo();
    const engine::FieldInfo* field = type ? type->FindField("fieldOfView") : nullptr;
    if (!field) continue;
    const nlohmann::json value = field->read(*component);
    if (value.is_number()) return value.get<float>();
  }
  return fallbackFieldOfView;
}

void Crosshair::OnLateUpdate() {
  engine::Image* image = image_.get();
  if (!image) return;
  const float drawn = engine::DrawnFieldOfView(FieldOfView(), engine::Settings(runtime()).settings());
  gap = std::max(minimumGap, PixelsForAngle(SpreadNow(), drawn));
  const engine::UiRect* rect = GetComponent<engine::UiRect>();
  // The strokes are in halves of the image's rectangle; its size is in reference pixels.
  const engine::Vec2 half = rect ? rect->size * 0.5f : engine::Vec2{60, 60};
  const float inner = gap;
  const float outer = gap + tickLength;
  image->strokes.resize(4);
  const engine::Vec2 ways[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    engine::ImageStroke& tick = image->strokes[static_cast<size_t>(i)];
    tick.from = ways[i] * inner / half;
    tick.to = ways[i] * outer / half;
    tick.width = tickWidth;
    tick.color = {1, 1, 1, 1};
  }
}

void Crosshair::Describe(engine::Describer<Crosshair>& d) {
  d.Field("weapons", &Crosshair::weapons);
  d.Field("player", &Crosshair::player);
  d.Field("minimumGap", &Crosshair::minimumGap, engine::kNonNegative);
  d.Field("tickLength", &Crosshair::tickLength, engine::kNonNegative);
  d.Field("tickWidth", &Crosshair::tickWidth, engine::kNonNegative);
  d.Field("fallbackFieldOfView", &Crosshair::fallbackFieldOfView);
  d.Field("gap", &Crosshair::gap);
}

}  // namespace fps
