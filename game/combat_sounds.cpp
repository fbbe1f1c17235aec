#include "game/combat_sounds.h"

#include <algorithm>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/render/render_components.h"
#include "platform/fps/weapon_set.h"

namespace game {

CombatSounds* CombatSounds::active = nullptr;
CombatSounds::PlayObserver CombatSounds::playObserver = nullptr;

namespace {

// Enough voices for a machine gun's overlapping shots, their impacts and a firefight around.
constexpr size_t kSources = 32;

void PassToCombatSounds(engine::Runtime& runtime, const fps::CombatEvent& event) {
  CombatSounds* sounds = CombatSounds::active;
  if (sounds && &sounds->runtime() == &runtime && sounds->isActiveAndEnabled()) sounds->Hear(event);
}

}  // namespace

engine::SurfaceKind SurfaceOf(const engine::SceneObject* struck) {
  for (const engine::SceneObject* object = struck; object;) {
    if (const auto* mesh = object->GetComponent<engine::MeshRenderer>()) return mesh->surface;
    const engine::Transform* parent = object->transform().parent();
    object = parent ? &parent->object() : nullptr;
  }
  return engine::SurfaceKind::Ground;
}

void SubscribeCombatSounds() { fps::SubscribeCombat(&PassToCombatSounds); }

void CombatSounds::OnCreated() {
  library_ = std::make_unique<SoundLibrary>(runtime());
  active = this;
}

void CombatSounds::OnDestroyed() {
  if (active == this) active = nullptr;
  if (auto* audio = runtime().service<engine::AudioService>()) {
    for (engine::AudioSourceId id : sources_) audio->system().DestroySource(id);
    audio->system().SetMusicDuck(1);
  }
  sources_.clear();
}

engine::Vec3 CombatSounds::EarPosition() const {
  const engine::SceneObject* camera = runtime().MainCameraObject();
  return camera ? camera->transform().position() : transform().position();
}

engine::AudioSourceId CombatSounds::FreeSource() {
  auto* audio = runtime().service<engine::AudioService>();
  if (!audio) return {};
  engine::AudioSystem& system = audio->system();
  for (engine::AudioSourceId id : sources_) {
    if (!system.IsPlaying(id)) return id;
  }
  if (sources_.size() < kSources) {
    sources_.push_back(system.CreateSource());
    return sources_.back();
  }
  // All busy: the oldest-started one plays the new sound too (its earlier one keeps sounding).
  const engine::AudioSourceId id = sources_[nextSource_ % sources_.size()];
  nextSource_ += 1;
  return id;
}

void CombatSounds::PlayAt(std::string_view slot, const engine::Vec3* at, float volume, float maxDistance) {
  auto* audio = runtime().service<engine::AudioService>();
  if (!audio) return;
  const engine::AudioSourceId id = FreeSource();
  engine::AudioSourceSettings settings;
  settings.volume = 1;
  settings.spatialBlend = at ? 1.0f : 0.0f;
  settings.minDistance = 2;
  settings.maxDistance = std::max(maxDistance, 3.0f);
  settings.dopplerLevel = 0;
  settings.position = at ? *at : EarPosition();
  audio->system().SetSettings(id, settings);
  audio->system().PlayOneShot(id, library_->Clip(slot), volume);
  if (playObserver) playObserver(slot, at ? engine::Distance(*at, EarPosition()) : 0.0f);
}

void CombatSounds::Hear(const fps::CombatEvent& event) {
  using Kind = fps::CombatEventKind;
  const std::string_view weapon = event.weapon ? std::string_view(event.weapon->object().name())
                                  : event.shooter == fps::Shooter::kSoldier ? kSoldierWeapon
                                                                             : std::string_view("AllySMG");
  const WeaponSounds& sounds = SoundsOfWeapon(weapon);
  switch (event.kind) {
    case Kind::kShot: {
      // The allies' shots sound through their own fire source, as their scene sets it.
      if (event.shooter == fps::Shooter::kNpc) return;
      const float distance = engine::Distance(event.position, EarPosition());
      const float volume = event.silenced ? silencedVolume : 1.0f;
      if (distance > distantRange) {
        PlayAt(kDistantFire, &event.position, volume, shotMaxDistance * 2);
      } else {
        PlayAt(sounds.fire, &event.position, volume, shotMaxDistance);
      }
      if (!event.silenced && distance <= duckRange) lastNearShot_ = runtime().clock().unscaledTime();
      return;
    }
    case Kind::kEmptyMagazine: PlayAt(kEmptyClick, nullptr, 1, 10); return;
    case Kind::kReloadStarted:
      if (!sounds.reload.empty()) PlayAt(sounds.reload, nullptr, 1, 10);
      return;
    case Kind::kImpact:
      PlayAt(ImpactSlot(SurfaceOf(event.struck), event.flesh), &event.position, 0.8f, impactMaxDistance);
      return;
    case Kind::kNearMiss: PlayAt(kNearMiss, &event.position, 1, 20); return;
    case Kind::kHitConfirmed:
      // A blade's hit is its stab; a bullet's, the confirmation tick.
      if (event.weapon && event.weapon->isMelee) {
        PlayAt(kKnifeStab, nullptr, 1, 10);
      } else {
        PlayAt(kHitConfirm, nullptr, 0.7f, 10);
      }
      return;
    case Kind::kKillConfirmed: PlayAt(kKillConfirm, nullptr, 0.8f, 10); return;
    case Kind::kPlayerHit: PlayAt(kPlayerHurt, nullptr, 1, 10); return;
  }
}

void CombatSounds::DuckForReply(double seconds) {
  replyUntil_ = std::max(replyUntil_, runtime().clock().unscaledTime() + seconds);
}

void CombatSounds::OnUpdate() {
  auto* audio = runtime().service<engine::AudioService>();
  if (!audio) return;
  const double now = runtime().clock().unscaledTime();
  float target = 1;
  if (now - lastNearShot_ <= duckHoldSeconds) target = std::min(target, shotDuck);
  if (now < replyUntil_) target = std::min(target, replyDuck);
  // Down at once (the shot is loud now), back up gradually.
  if (target < duck_) {
    duck_ = target;
  } else if (duck_ < target) {
    const float step = duckRecoverSeconds > 0 ? runtime().clock().unscaledDeltaTime() / duckRecoverSeconds : 1.0f;
    duck_ = std::min(target, duck_ + step);
  }
  audio->system().SetMusicDuck(duck_);
}

void CombatSounds::Describe(engine::Describer<CombatSounds>& d) {
  d.Field("distantRange", &CombatSounds::distantRange, engine::kNonNegative);
  d.Field("silencedVolume", &CombatSounds::silencedVolume, engine::kNonNegative);
  d.Field("shotMaxDistance", &CombatSounds::shotMaxDistance, engine::kNonNegative);
  d.Field("impactMaxDistance", &CombatSounds::impactMaxDistance, engine::kNonNegative);
  d.Field("duckRange", &CombatSounds::duckRange, engine::kNonNegative);
  d.Field("shotDuck", &CombatSounds::shotDuck, engine::kNonNegative);
  d.Field("duckHoldSeconds", &CombatSounds::duckHoldSeconds, engine::kNonNegative);
  d.Field("duckRecoverSeconds", &CombatSounds::duckRecoverSeconds, engine::kNonNegative);
  d.Field("replyDuck", &CombatSounds::replyDuck, engine::kNonNegative);
}

}  // namespace game
