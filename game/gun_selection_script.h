#pragma once
// The gun store: seven guns to look at, gun 1 to buy with coins, and the gun the next mission
// starts with. The choice travels as the weapon slot saved under "CurrentGunIndex": store index
// + 2, since the gameplay scene's weapon set holds the store's guns in slots 2 to 8.
//
// Opening the store makes gun 0 (slot 2) the starting gun; the last owned gun tapped before
// leaving is taken into the mission. Tapping an unowned gun 1 shows it with the lock and the buy
// control and keeps the gun chosen before.

#include <cstdint>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/widgets.h"

namespace game {

// The store's guns sit in the weapon set's slots from this one on.
inline constexpr int32_t kFirstStoreSlot = 2;

class GunSelectionScript : public engine::Component {
 public:
  // Scene settings; the three arrays are indexed by store index and hold seven entries.
  engine::Ref<engine::Label> InGameCurreny;       // the coin balance
  engine::Ref<engine::SceneObject> Notenoughcash;  // inactive at start
  engine::Ref<engine::SceneObject> LockImage;     // over a gun that is not owned
  engine::Ref<engine::SceneObject> NextButton;    // on to the level selection
  engine::Ref<engine::SceneObject> BuyButton;
  std::vector<engine::Ref<engine::SceneObject>> Guns;
  std::vector<engine::Ref<engine::SceneObject>> GunStats;
  std::vector<int32_t> gunPrices;                 // shown for every gun, charged for gun 1 only
  engine::Ref<engine::Label> gunPrice;
  // The guns' buttons by store index, each with the children "Owned" (shown for a gun the
  // player has) and "Chosen" (shown for the gun going into the mission); both kept every frame.
  std::vector<engine::Ref<engine::SceneObject>> GunButtons;

  void SelectedGunIndex(int index);  // shows one gun; an owned one becomes the starting gun
  void Buygun();                     // buys gun 1 when it is the one shown
  void Backbutton();                 // "MainMenu"
  void Next();                       // "LEVELSELECTION"
  void WatchVideo();                 // the rewarded video

  int32_t shownGun() const { return currentGunIndex; }

  static void Describe(engine::Describer<GunSelectionScript>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;

 private:
  void OwnedGunChosen(int32_t index);
  void MarkGunButtons();
  void ShowOwnedGunControls();
  int32_t currentGunIndex = 0;  // the store index shown last
};

}  // namespace game
