#include "effects/shot_effects.h"

#include <algorithm>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/render/effect_layer.h"
#include "platform/engine/render/render_components.h"
#include "platform/fps/damage_receiver.h"
#include "platform/fps/weapon_set.h"

namespace effects {
namespace {

// The started ShotEffects of every runtime, so an event finds them without a walk of the scene;
// a destroyed one reads as empty and is dropped.
std::vector<engine::Ref<ShotEffects>>& Live() {
  static std::vector<engine::Ref<ShotEffects>> live;
  return live;
}

bool IsBlade(const fps::CombatEvent& event) { return event.weapon && event.weapon->isMelee; }

}  // namespace

void ShotEffects::OnStarted() {
  layer_ = GetComponent<engine::EffectLayer>();
  if (!layer_) {
    runtime().log().Warning("ShotEffects: no EffectLayer on '" + object().path() + "' to draw on");
    return;
  }
  Live().push_back(this);
}

void ShotEffects::OnDestroyed() {
  std::erase_if(Live(), [this](const engine::Ref<ShotEffects>& live) { return !live || live.get() == this; });
}

void ShotEffects::Show(const fps::CombatEvent& event) {
  engine::EffectLayer* layer = layer_;
  if (!layer || !isActiveAndEnabled()) return;
  if (event.kind == fps::CombatEventKind::kShot) Shot(*layer, event);
  if (event.kind == fps::CombatEventKind::kImpact) Impact(*layer, event);
}

void ShotEffects::Shot(engine::EffectLayer& layer, const fps::CombatEvent& shot) {
  if (IsBlade(shot)) return;
  const double now = runtime().clock().time();
  engine::Effect flash;
  flash.shape = engine::EffectShape::kGlow;
  flash.position = shot.position;
  flash.size = shot.silenced ? flashSize * 0.4f : flashSize;
  flash.color = flashColor;
  flash.born = now;
  flash.life = flashSeconds;
  flash.fade = 0.5f;
  layer.effects.push_back(flash);
  if (!shot.silenced) layer.lights.push_back({shot.position, flashLight, flashLightRange, now, flashSeconds});
  pending_.push_back({shot.source, shot.position, shot.direction, shot.reach, false});
  // The shooter's drawing kicks with the shot.
  if (shot.source) {
    if (auto* figure = shot.source->GetComponentInChildren<engine::PosedFigure>()) figure->Shoot();
  }
}

void ShotEffects::Impact(engine::EffectLayer& layer, const fps::CombatEvent& impact) {
  const double now = runtime().clock().time();
  const bool blade = IsBlade(impact);
  if (!blade) {
    // The tracer of the shot this bullet belongs to (the latest of its shooter).
    for (auto shot = pending_.rbegin(); shot != pending_.rend(); ++shot) {
      if (shot->source != impact.source) continue;
      shot->met = true;
      break;
    }
    Tracer(layer, impact.origin, impact.position);
  }
  engine::Effect puff;
  puff.shape = engine::EffectShape::kGlow;
  puff.position = impact.position + impact.normal * 0.05f;
  puff.size = puffSize;
  puff.grow = puffSize;
  puff.color = impact.flesh ? bloodColor : puffColor;
  puff.born = now;
  puff.life = puffSeconds;
  layer.effects.push_back(puff);

  if (impact.flesh) {
    // The drawing of what was hit flinches; nothing of it that plays changes.
    if (impact.struck) {
      if (auto* figure = impact.struck->GetComponentInParent<engine::PosedFigure>()) {
        figure->Flinch();
        struck_.push_back(&figure->object());
      }
    }
    return;
  }
  if (blade) return;
  engine::Effect mark;
  mark.shape = engine::EffectShape::kMark;
  mark.position = impact.position;
  mark.normal = glm::length(impact.normal) > 1e-4f ? impact.normal : -impact.direction;
  mark.size = markSize;
  mark.color = markColor;
  mark.born = now;
  mark.life = markSeconds;
  mark.fade = 0.3f;
  layer.AddMark(mark);
}

void ShotEffects::Tracer(engine::EffectLayer& layer, const engine::Vec3& from, const engine::Vec3& to) {
  if (engine::Distance(from, to) < 0.3f) return;
  engine::Effect tracer;
  tracer.shape = engine::EffectShape::kStreak;
  tracer.position = from;
  tracer.end = to;
  tracer.size = tracerWidth;
  tracer.color = tracerColor;
  tracer.born = runtime().clock().time();
  tracer.life = tracerSeconds;
  layer.effects.push_back(tracer);
}

void ShotEffects::OnLateUpdate() {
  engine::EffectLayer* layer = layer_;
  if (!layer) return;
  // Shots that met nothing: a tracer along the aim.
  for (const PendingShot& shot : pending_) {
    if (!shot.met) Tracer(*layer, shot.origin, shot.origin + shot.direction * std::min(shot.reach, missLength));
  }
  pending_.clear();
  // A figure hit this frame whose owner is down now falls, whoever shot it.
  for (const engine::Ref<engine::SceneObject>& hit : struck_) {
    engine::SceneObject* figureObject = hit.get();
    if (!figureObject) continue;
    const auto* receiver = figureObject->GetComponentInChildren<fps::DamageReceiver>();
    if (!receiver) receiver = figureObject->GetComponentInParent<fps::DamageReceiver>();
    if (receiver && !receiver->alive()) {
      if (auto* figure = figureObject->GetComponent<engine::PosedFigure>()) figure->FallDown();
    }
  }
  struck_.clear();
  layer->DropExpired();
}

void ShotEffects::Describe(engine::Describer<ShotEffects>& d) {
  d.Field("flashSize", &ShotEffects::flashSize, engine::kNonNegative);
  d.Field("flashSeconds", &ShotEffects::flashSeconds, engine::kNonNegative);
  d.Field("flashColor", &ShotEffects::flashColor);
  d.Field("flashLight", &ShotEffects::flashLight);
  d.Field("flashLightRange", &ShotEffects::flashLightRange, engine::kNonNegative);
  d.Field("tracerWidth", &ShotEffects::tracerWidth, engine::kNonNegative);
  d.Field("tracerSeconds", &ShotEffects::tracerSeconds, engine::kNonNegative);
  d.Field("tracerColor", &ShotEffects::tracerColor);
  d.Field("missLength", &ShotEffects::missLength, engine::kNonNegative);
  d.Field("puffSize", &ShotEffects::puffSize, engine::kNonNegative);
  d.Field("puffSeconds", &ShotEffects::puffSeconds, engine::kNonNegative);
  d.Field("puffColor", &ShotEffects::puffColor);
  d.Field("bloodColor", &ShotEffects::bloodColor);
  d.Field("markSize", &ShotEffects::markSize, engine::kNonNegative);
  d.Field("markSeconds", &ShotEffects::markSeconds, engine::kNonNegative);
  d.Field("markColor", &ShotEffects::markColor);
}

void ShowShotEffects(engine::Runtime& runtime, const fps::CombatEvent& event) {
  if (event.kind != fps::CombatEventKind::kShot && event.kind != fps::CombatEventKind::kImpact) return;
  std::erase_if(Live(), [](const engine::Ref<ShotEffects>& live) { return !live; });
  // A copy: showing never starts or ends a ShotEffects, but the list is not ours to hold across.
  const std::vector<engine::Ref<ShotEffects>> live = Live();
  for (const engine::Ref<ShotEffects>& effects : live) {
    if (ShotEffects* shown = effects.get(); shown && &shown->runtime() == &runtime) shown->Show(event);
  }
}

}  // namespace effects
