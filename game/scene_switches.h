#pragma once
// Three small components a scene may hold: a cut-scene camera that hands over to the shooting
// controls after 18 s, a canvas shown when its scene starts, and a scene start that sets time
// running again.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace game {

class CutSceneController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> ShootingControls;  // inactive at first
  engine::Ref<engine::SceneObject> Cam;               // the cut-scene camera

  void CloseCameramove();  // shows the shooting controls, hides the cut-scene camera

  static void Describe(engine::Describer<CutSceneController>& d);

 protected:
  void OnStarted() override;
};

class ControllerScript : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> GameplayCanvas;  // shown at scene start

  static void Describe(engine::Describer<ControllerScript>& d);

 protected:
  void OnStarted() override;
};

class myscript : public engine::Component {
 public:
  static void Describe(engine::Describer<myscript>&) {}

 protected:
  void OnStarted() override;  // time scale 1
};

}  // namespace game
