#include "game/gun_selection_script.h"

#include <cstdint>

#include "game/ad_requests.h"
#include "game/saved_keys.h"
#include "game/scene_names.h"
#include "game/sound_manager.h"
#include "platform/touch/touch_input.h"

namespace game {
namespace {

// The one gun whose ownership is checked; the others from 0 to kLastGun count as owned.
constexpr int32_t kGunForCoins = 1;
constexpr int32_t kLastGun = 6;

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Null for an index outside the list, so a short or empty scene array skips its step instead of
// being read past its end.
template <class T>
const T* At(const std::vector<T>& entries, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < entries.size() ? &entries[static_cast<size_t>(index)] : nullptr;
}

// The price to take off; a (nonsensical) lowest price stays in range.
int32_t Negated(int32_t price) { return price == INT32_MIN ? INT32_MAX : -price; }

}  // namespace

void GunSelectionScript::OnStarted() {
  touch::TouchInput& input = touch::Input(runtime());
  input.SetPointerVisible(true);
  input.SetPointerLocked(false);
  runtime().keys().SetInt(keys::kCurrentGunIndex, kFirstStoreSlot);
}

void GunSelectionScript::OnUpdate() {
  if (InGameCurreny) InGameCurreny->text = std::to_string(runtime().keys().GetInt(keys::kGameCurrency));
  MarkGunButtons();
}

void GunSelectionScript::MarkGunButtons() {
  const engine::KeyStore& keys = runtime().keys();
  const int32_t chosen = keys.GetInt(keys::kCurrentGunIndex) - kFirstStoreSlot;
  const bool gunForCoinsOwned = keys.GetInt(keys::kBuyGun1) == 1;
  for (size_t i = 0; i < GunButtons.size(); ++i) {
    engine::SceneObject* button = GunButtons[i].get();
    if (!button) continue;
    const auto index = static_cast<int32_t>(i);
    for (engine::Transform* child : button->transform().children()) {
      engine::SceneObject& mark = child->object();
      if (mark.name() == "Owned") mark.SetActive(index != kGunForCoins || gunForCoinsOwned);
      if (mark.name() == "Chosen") mark.SetActive(index == chosen);
    }
  }
}

void GunSelectionScript::SelectedGunIndex(int index) {
  // 1-3. Only the gun tapped shows, with its stats and price.
  PlayClick();
  currentGunIndex = index;
  for (const auto& gun : Guns) SetShown(gun, false);
  for (size_t i = 0; i < Guns.size() && i < GunStats.size(); ++i) SetShown(GunStats[i], false);
  if (const auto* gun = At(Guns, index)) SetShown(*gun, true);
  if (const auto* stats = At(GunStats, index)) SetShown(*stats, true);
  if (const auto* price = At(gunPrices, index); price && gunPrice) gunPrice->text = std::to_string(*price);

  // 4. An owned gun becomes the starting gun; an unowned gun 1 keeps the one chosen before.
  engine::KeyStore& keys = runtime().keys();
  // This branch leaves the stored slot alone: tapping gun 3 and then an unowned gun 1 keeps slot
  // 5.
  if (index == kGunForCoins && keys.GetInt(keys::kBuyGun1) != 1) {
    SetShown(LockImage, true);
    SetShown(BuyButton, true);
    SetShown(NextButton, false);
  } else if (index >= 0 && index <= kLastGun) {
    OwnedGunChosen(index);
  }
}

void GunSelectionScript::OwnedGunChosen(int32_t index) {
  runtime().keys().SetInt(keys::kCurrentGunIndex, index + kFirstStoreSlot);
  ShowOwnedGunControls();
}

void GunSelectionScript::ShowOwnedGunControls() {
  SetShown(NextButton, true);
  SetShown(LockImage, false);
  SetShown(BuyButton, false);
}

void GunSelectionScript::Buygun() {
  PlayClick();
  engine::KeyStore& keys = runtime().keys();
  const int32_t coins = keys.GetInt(keys::kGameCurrency);
  runtime().log().Info(std::to_string(coins));
  // The buy control shows for an unowned gun 1 only.
  if (currentGunIndex != kGunForCoins) return;
  const int32_t* price = At(gunPrices, kGunForCoins);
  if (!price) {
    runtime().log().Warning("GunSelectionScript: gunPrices has no price for gun 1");
    return;
  }
  if (coins < *price) {
    SetShown(Notenoughcash, true);
    return;
  }
  runtime().log().Info("Unlock with Video");
  // The gun, its price and the starting gun are saved together: a kill in between would leave
  // the coins paid and no gun, or a gun for nothing. The price comes off the stored balance.
  keys.Apply(engine::KeyBatch()
                 .Set(keys::kBuyGun1, 1)
                 .Add(keys::kGameCurrency, Negated(*price))
                 .Set(keys::kCurrentGunIndex, kGunForCoins + kFirstStoreSlot));
  ShowOwnedGunControls();
}

void GunSelectionScript::Backbutton() {
  PlayClick();
  runtime().LoadScene(scenes::kMainMenu);
}

void GunSelectionScript::Next() {
  PlayClick();
  runtime().LoadScene(scenes::kLevelSelectionFromStore);
}

void GunSelectionScript::WatchVideo() {
  PlayClick();
  // No coins are added here; BookRewardedVideo adds them once a video ends as paid.
  ShowAdSequence(runtime(), kRewardedVideoSequence);
}

void GunSelectionScript::Describe(engine::Describer<GunSelectionScript>& d) {
  d.Field("InGameCurreny", &GunSelectionScript::InGameCurreny);
  d.Field("Notenoughcash", &GunSelectionScript::Notenoughcash);
  d.Field("LockImage", &GunSelectionScript::LockImage);
  d.Field("NextButton", &GunSelectionScript::NextButton);
  d.Field("BuyButton", &GunSelectionScript::BuyButton);
  d.Field("Guns", &GunSelectionScript::Guns);
  d.Field("GunStats", &GunSelectionScript::GunStats);
  d.Field("gunPrices", &GunSelectionScript::gunPrices);
  d.Field("gunPrice", &GunSelectionScript::gunPrice);
  d.Field("GunButtons", &GunSelectionScript::GunButtons);
  d.Operation("SelectedGunIndex", &GunSelectionScript::SelectedGunIndex);
  d.Operation("Buygun", &GunSelectionScript::Buygun);
  d.Operation("Backbutton", &GunSelectionScript::Backbutton);
  d.Operation("Next", &GunSelectionScript::Next);
  d.Operation("WatchVideo", &GunSelectionScript::WatchVideo);
}

}  // namespace game
