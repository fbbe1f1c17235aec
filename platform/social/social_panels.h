#pragma once
// The service's screens, built from the engine's UI widgets in the active scene: a full-screen
// panel with a title, one label per row and a close button, and a short pop-up placed at the
// top or the bottom of the screen. They go with their scene.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace social {

constexpr const char* kLeaderboardPanel = "SocialLeaderboardPanel";
constexpr const char* kAchievementsPanel = "SocialAchievementsPanel";
constexpr const char* kPopup = "SocialPopup";

// On a panel's root: its close button calls Close, which removes the panel.
class SocialPanel : public engine::Component {
 public:
  void Close();
  static void Describe(engine::Describer<SocialPanel>& d);
};

// On a pop-up's root: removes it after `seconds` of unscaled time, so a paused game loses it too.
class SocialPopup : public engine::Component {
 public:
  float seconds = 3;
  static void Describe(engine::Describer<SocialPopup>& d);

 protected:
  void OnUpdate() override;
};

// Replaces any panel of that name. Rows are labels "Row0", "Row1"... under the root; the button
// is "CloseButton".
engine::SceneObject& ShowPanel(engine::Runtime& runtime, std::string_view name, std::string_view title,
                               const std::vector<std::string>& rows);
// Replaces any pop-up showing; its label is "Text".
engine::SceneObject& ShowPopup(engine::Runtime& runtime, std::string_view text, bool atBottom);

}  // namespace social
