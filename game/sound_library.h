#pragma once
// The game's recorded sounds by slot (a weapon's shot, a surface's impact, a step), loaded from
// the build's library content. Where the library was not built (its packages not installed) every
// slot gets a generated stand-in and one log line says so.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/render/render_components.h"

namespace engine {
class Runtime;
}

namespace game {

// The player's guns by their weapon object's name, and the soldiers' and NPCs' guns.
struct WeaponSounds {
  std::string_view weapon;  // "Rifle", "SMG" ...
  std::string_view fire;    // slot of its shot ("fire_rifle")
  std::string_view reload;  // slot of its reload; empty for the knife
};
const std::vector<WeaponSounds>& WeaponSoundTable();
// The table row for a weapon name; the rifle's for a name the table does not know.
const WeaponSounds& SoundsOfWeapon(std::string_view weapon);

// The soldiers carry rifles.
inline constexpr std::string_view kSoldierWeapon = "Rifle";

// Slot names of the rest.
inline constexpr std::string_view kKnifeStab = "knife_stab";
inline constexpr std::string_view kDistantFire = "fire_distant";
inline constexpr std::string_view kNearMiss = "near_miss";
inline constexpr std::string_view kEmptyClick = "empty_click";
inline constexpr std::string_view kHitConfirm = "hit_confirm";
inline constexpr std::string_view kKillConfirm = "kill_confirm";
inline constexpr std::string_view kPlayerHurt = "player_hurt";
// The music tracks and the ambience beds.
inline constexpr std::string_view kMusicSlots[] = {"music_menu", "music_battle1", "music_battle2"};
inline constexpr std::string_view kAmbienceSlots[] = {"ambience_open", "ambience_town", "ambience_industrial",
                                                      "ambience_water"};
// The kind whose recordings a surface plays: ground, grass, concrete, metal and wood have their
// own; every other kind sounds as the nearest of those (planks as wood, paving as concrete ...).
engine::SurfaceKind SoundingSurface(engine::SurfaceKind surface);
std::string ImpactSlot(engine::SurfaceKind surface, bool flesh);
// One of the surface's four steps (index taken modulo 4).
std::string StepSlot(engine::SurfaceKind surface, int index);
// Every slot the game plays, each once.
std::vector<std::string> AllSoundSlots();

class SoundLibrary {
 public:
  explicit SoundLibrary(engine::Runtime& runtime) : runtime_(runtime) {}
  // The slot's clip, loaded once; never null (a generated stand-in where no recording loads).
  std::shared_ptr<const engine::AudioClip> Clip(std::string_view slot);
  // True when the slot's clip is a generated stand-in, not a recording.
  bool Generated(std::string_view slot);
  // The path under the content folders a slot's recording has.
  static std::string SlotPath(std::string_view slot);

 private:
  engine::Runtime& runtime_;
  std::unordered_map<std::string, std::shared_ptr<const engine::AudioClip>> clips_;
  std::unordered_map<std::string, bool> generated_;
  int libraryState_ = -1;  // -1 not checked yet, 0 missing (said once), 1 there
};

// A short noise burst named "generated_<slot>": heard, but plainly not a recording.
std::shared_ptr<const engine::AudioClip> GeneratedStandIn(std::string_view slot);

}  // namespace game
