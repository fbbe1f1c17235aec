#pragma once
// Every saved key the game uses. This is the only place a key string is written; each value is
// a 32-bit signed integer in the runtime's key store, and a key never written reads 0.

namespace game::keys {

// Number of the level chosen on the level selection screen; levels 0-14 have a layout.
inline constexpr char kLevel[] = "Level";
// Progress counter: level buttons up to this number are open (0-10 always are); grows by at
// most 1 per win and play never takes it above 11.
inline constexpr char kLevelInfo[] = "LevelInfo";
// Coin balance.
inline constexpr char kGameCurrency[] = "GameCurrency";
// Weapon slot of the gun the next mission starts with: store index + 2, so 2-8.
inline constexpr char kCurrentGunIndex[] = "CurrentGunIndex";
// 1 once store gun 1 has been bought with coins.
inline constexpr char kBuyGun1[] = "BuyGun1";
// Head-shot count that drives the player level; nothing writes it, so it reads 0.
inline constexpr char kHeadShots[] = "HeadShots";
// Head-shot threshold of the next player level; grows by 5 per player level.
inline constexpr char kLevelNumber[] = "levelNumber";
// Player level; grows by 1 each time the threshold is reached.
inline constexpr char kPlayerLevel[] = "PlayerLevel";
// 1 while a health reward is pending.
inline constexpr char kForHealthFunc[] = "ForhealthFunc";
// Copied into the level controller's CurrentCarIndex at level start; no further effect.
inline constexpr char kSelectedCarIndex[] = "SelectedCarIndex";

}  // namespace game::keys
