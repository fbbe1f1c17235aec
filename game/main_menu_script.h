#pragma once
// The main menu: the coin balance, the way to the gun store, the store links, the exit panel and
// the rewarded video. Every handler but Gunstorebutton clicks first; Gunstorebutton clicks after
// asking for the store (the sound singleton outlives the load, so the click is still heard).
//
// Store links come from the build settings: with Amazon set, the Amazon Appstore's fixed page of
// the game and its listing of the maker's apps; otherwise the store-page prefix followed by the
// application identifier, and the maker's developer page.

#include <string>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/widgets.h"

namespace game {

class mainmenuscript : public engine::Component {
 public:
  // Scene settings.
  bool Amazon = false;                          // chosen per build: which store the links lead to
  engine::Ref<engine::SceneObject> DragArea;    // hidden while the exit panel is open
  engine::Ref<engine::Label> InGameCurreny;     // the coin balance
  engine::Ref<engine::SceneObject> ExitPanel;   // inactive at start
  // Shown while another copy of the game saves to the same folder, so this one does not save.
  engine::Ref<engine::SceneObject> NotSavingNotice;
  std::string rateUs;                           // the rating link opened last

  void playbutton();      // "gunstore"
  void Gunstorebutton();  // "gunstore", then the click
  void moregames();       // the maker's listing
  void rateus();          // the game's own store page
  void exitbutton();      // shows the exit panel, hides the drag area
  void exitgame();        // quits
  void watcheVideo();     // the rewarded video

  static void Describe(engine::Describer<mainmenuscript>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;
};

}  // namespace game
