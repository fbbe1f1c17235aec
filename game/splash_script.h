#pragma once
// The splash, the build's first scene: time runs again, and the main menu opens 5 s later
// (a scene change before then cancels it, as it ends the scene's delayed calls).

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace game {

class SplasScript : public engine::Component {
 public:
  void LoadMaiMenu();  // loads "MainMenu"

  static void Describe(engine::Describer<SplasScript>& d);

 protected:
  void OnStarted() override;
};

}  // namespace game
