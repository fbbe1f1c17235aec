#pragma once
// The HUD's gun name: on a label, shows the name of the gun in hand every frame (its button
// takes the next gun on a tap).

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/widgets.h"

namespace fps {

class WeaponSet;

class WeaponNameLabel : public engine::Component {
 public:
  engine::Ref<WeaponSet> weapons;  // the player's weapon set; empty: the label is left alone

  static void Describe(engine::Describer<WeaponNameLabel>& d);

 protected:
  void OnLateUpdate() override;
};

}  // namespace fps
