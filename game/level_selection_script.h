#pragma once
// The level selection: the coin balance, the level buttons the progress counter opens, and the
// play control that loads the gameplay scene in the background behind a loading bar.
//
// Level buttons are the scene objects "Lv0", "Lv1", ...; each calls SelectLevel with its number
// and has its lock overlay as third child. Levels 0 to 10 are always open, and every further one
// up to the saved "LevelInfo".

#include <cstdint>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/widgets.h"

namespace game {

class levelselectionScript : public engine::Component {
 public:
  // Scene settings.
  engine::Ref<engine::Label> CurrencyText;      // the coin balance
  engine::Ref<engine::SceneObject> LoadingScreen;  // inactive at start
  engine::Ref<engine::SceneObject> Nextbutton;  // the play control; its button starts non-interactable
  engine::Ref<engine::Image> bar;               // the loading bar, fill 0 to 1

  void SelectLevel(int lvl);  // saves the level, enables the play control
  void LoadGameplay();        // the loading panel and the background load
  void backbutton();          // "gunstore"

  // Follows the background load of the gameplay scene until it is switched in.
  engine::Routine LoadScene();

  static void Describe(engine::Describer<levelselectionScript>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;

 private:
  void OpenLevelButtons();
  // Shows or hides the "Chosen" child of the level's button, when it has one.
  void MarkChosen(int32_t level, bool shown);
  int32_t chosenLevel_ = -1;  // the level tapped on this visit; -1 before the first
};

}  // namespace game
