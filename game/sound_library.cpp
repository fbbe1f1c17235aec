#include "game/sound_library.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/runtime.h"

namespace game {

const std::vector<WeaponSounds>& WeaponSoundTable() {
  static const std::vector<WeaponSounds> table = {
      {"Knife", "knife_swing", ""},
      {"Pistol", "fire_pistol", "reload_pistol"},
      {"Rifle", "fire_rifle", "reload_rifle"},
      {"SMG", "fire_silenced", "reload_smg"},
      {"Shotgun", "fire_shotgun", "reload_shotgun"},
      {"Marksman", "fire_marksman", "reload_rifle"},
      {"Carbine", "fire_carbine", "reload_rifle"},
      {"MachineGun", "fire_machinegun", "reload_rifle"},
      {"Sniper", "fire_sniper", "reload_sniper"},
      // The allies' guns: an unsilenced SMG (their fire sound is their own source's clip).
      {"AllySMG", "fire_smg", "reload_smg"},
  };
  return table;
}

const WeaponSounds& SoundsOfWeapon(std::string_view weapon) {
  const auto& table = WeaponSoundTable();
  for (const WeaponSounds& row : table) {
    if (row.weapon == weapon) return row;
  }
  return table[2];
}

engine::SurfaceKind SoundingSurface(engine::SurfaceKind surface) {
  using engine::SurfaceKind;
  switch (surface) {
    case SurfaceKind::Ground:
    case SurfaceKind::Grass:
    case SurfaceKind::Concrete:
    case SurfaceKind::Metal:
    case SurfaceKind::Wood: return surface;
    case SurfaceKind::Paving: return SurfaceKind::Concrete;
    case SurfaceKind::Planks: return SurfaceKind::Wood;
    case SurfaceKind::RibbedMetal:
    case SurfaceKind::PaintedMetal: return SurfaceKind::Metal;
    // A sandbag is a sack of earth.
    case SurfaceKind::Sandbags: return SurfaceKind::Ground;
    // Camouflage is paint on vehicles, tanks and huts: their metal rings under it.
    case SurfaceKind::CamoWoodland:
    case SurfaceKind::CamoDesert: return SurfaceKind::Metal;
    case SurfaceKind::Plain: return SurfaceKind::Concrete;
  }
  // A number no kind has (a hand-edited scene): the default's sound.
  return SurfaceKind::Ground;
}

namespace {

std::string_view SurfaceName(engine::SurfaceKind surface) {
  switch (SoundingSurface(surface)) {
    case engine::SurfaceKind::Grass: return "grass";
    case engine::SurfaceKind::Concrete: return "concrete";
    case engine::SurfaceKind::Metal: return "metal";
    case engine::SurfaceKind::Wood: return "wood";
    default: break;
  }
  return "ground";
}

constexpr engine::SurfaceKind kSurfaces[] = {engine::SurfaceKind::Ground, engine::SurfaceKind::Grass,
                                             engine::SurfaceKind::Concrete, engine::SurfaceKind::Metal,
                                             engine::SurfaceKind::Wood};

}  // namespace

std::string ImpactSlot(engine::SurfaceKind surface, bool flesh) {
  if (flesh) return "impact_flesh";
  // A round into grass sounds as one into earth.
  surface = SoundingSurface(surface);
  if (surface == engine::SurfaceKind::Grass) surface = engine::SurfaceKind::Ground;
  return "impact_" + std::string(SurfaceName(surface));
}

std::string StepSlot(engine::SurfaceKind surface, int index) {
  const int n = ((index % 4) + 4) % 4 + 1;
  return "step_" + std::string(SurfaceName(surface)) + "_" + std::to_string(n);
}

std::vector<std::string> AllSoundSlots() {
  std::vector<std::string> slots;
  auto add = [&slots](std::string slot) {
    if (slot.empty()) return;
    for (const auto& s : slots) {
      if (s == slot) return;
    }
    slots.push_back(std::move(slot));
  };
  for (const WeaponSounds& row : WeaponSoundTable()) {
    add(std::string(row.fire));
    add(std::string(row.reload));
  }
  for (std::string_view slot : {kKnifeStab, kDistantFire, kNearMiss, kEmptyClick, kHitConfirm, kKillConfirm, kPlayerHurt}) {
    add(std::string(slot));
  }
  for (std::string_view slot : kMusicSlots) add(std::string(slot));
  for (std::string_view slot : kAmbienceSlots) add(std::string(slot));
  add(ImpactSlot(engine::SurfaceKind::Ground, true));
  for (engine::SurfaceKind surface : kSurfaces) {
    add(ImpactSlot(surface, false));
    for (int i = 0; i < 4; ++i) add(StepSlot(surface, i));
  }
  return slots;
}

std::string SoundLibrary::SlotPath(std::string_view slot) { return "sounds/library/" + std::string(slot) + ".ogg"; }

std::shared_ptr<const engine::AudioClip> SoundLibrary::Clip(std::string_view slot) {
  const std::string key(slot);
  if (auto found = clips_.find(key); found != clips_.end()) return found->second;
  if (libraryState_ < 0) {
    const auto& dir = runtime_.config().libraryContentDir;
    std::error_code ec;
    libraryState_ = dir && std::filesystem::exists(*dir / "third_party.json", ec) ? 1 : 0;
    if (libraryState_ == 0) {
      runtime_.log().Warning(
          "recorded sounds not built (their packages are not installed; tools/setup installs them): "
          "generated sounds in use");
    }
  }
  std::shared_ptr<const engine::AudioClip> clip;
  if (libraryState_ == 1) {
    if (auto* audio = runtime_.service<engine::AudioService>()) clip = audio->Clip({SlotPath(slot)});
  }
  generated_[key] = clip == nullptr;
  if (!clip) clip = GeneratedStandIn(slot);
  clips_[key] = clip;
  return clip;
}

bool SoundLibrary::Generated(std::string_view slot) {
  Clip(slot);
  return generated_[std::string(slot)];
}

std::shared_ptr<const engine::AudioClip> GeneratedStandIn(std::string_view slot) {
  constexpr int kRate = 22050;
  const int frames = kRate / 8;
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  // A decaying noise burst; the slot's name seeds it so stand-ins differ a little.
  uint32_t state = 2166136261u;
  for (char c : slot) state = (state ^ static_cast<uint8_t>(c)) * 16777619u;
  for (int i = 0; i < frames; ++i) {
    state = state * 1664525u + 1013904223u;
    const float noise = static_cast<float>(static_cast<int32_t>(state >> 16) - 32768) / 32768.0f;
    const float envelope = std::exp(-6.0f * static_cast<float>(i) / static_cast<float>(frames));
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(noise * envelope * 12000.0f);
  }
  return engine::AudioClip::Create("generated_" + std::string(slot), 1, kRate, std::move(samples), nullptr);
}

}  // namespace game
