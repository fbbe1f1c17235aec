#pragma once
// The HUD's numbers, each on the Label of its own object:
//   - AmmoReadout: the rounds in the magazine of the gun in hand and the magazine's size ("12 / 30");
//     nothing for a blade or empty hands. Its prompt label says "RELOADING" while a reload runs and
//     the reload prompt when the magazine is empty or at `lowShare` of its size or less; it is
//     hidden otherwise.
//   - HealthReadout: the player's hit points, rounded up, so a player who is alive never reads 0.

#include <string>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace engine {
class Label;
}

namespace fps {

class PlayerCharacter;
class WeaponSet;

class AmmoReadout : public engine::Component {
 public:
  // ---- Scene settings ----
  engine::Ref<WeaponSet> weapons;
  engine::Ref<engine::SceneObject> prompt;  // an object with a Label; empty: no prompt
  float lowShare = 0.25f;                   // of the magazine, at or below which the prompt shows
  std::string reloadText = "R  RELOAD";
  std::string reloadingText = "RELOADING";

  static void Describe(engine::Describer<AmmoReadout>& d);

 protected:
  void OnLateUpdate() override;
};

class HealthReadout : public engine::Component {
 public:
  engine::Ref<PlayerCharacter> player;

  static void Describe(engine::Describer<HealthReadout>& d);

 protected:
  void OnLateUpdate() override;
};

}  // namespace fps
