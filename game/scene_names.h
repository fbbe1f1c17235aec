#pragma once
// The scenes the screens load, by the names the game uses for them. "LEVELSELECTION" and
// "LevelSelection" open one scene: the build's aliases map the first to the second.

namespace game::scenes {

inline constexpr char kMainMenu[] = "MainMenu";
inline constexpr char kGunStore[] = "gunstore";
inline constexpr char kLevelSelectionFromStore[] = "LEVELSELECTION";
inline constexpr char kGameplay[] = "ShootingAlly";

}  // namespace game::scenes
