#pragma once
// The player's settings: sound levels, look, view and display. Kept in a small JSON file of its
// own in the user's config folder (never in the saved-key store, whose keys are the game's).

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/base/log.h"
#include "platform/engine/core/runtime.h"

namespace engine {

// How hard the enemies fight: their aim time, accuracy and damage (fps::DifficultyScale).
enum class Difficulty { kEasy, kNormal, kHard };

// "easy", "normal", "hard".
const char* DifficultyName(Difficulty difficulty);
// The difficulty of that name; false (and `into` untouched) for any other text.
bool ParseDifficulty(std::string_view name, Difficulty& into);

struct UserSettings {
  float masterVolume = 1.0f;     // 0..1
  float musicVolume = 1.0f;      // 0..1
  float lookSensitivity = 1.0f;  // 0.1..5, times the look axes
  bool invertLook = false;       // up on the device looks down
  float fieldOfView = 60;        // 40..110 degrees, vertical
  bool fullscreen = false;
  bool vsync = true;
  bool minimapNorthUp = false;   // the map keeps north up instead of turning with the view
  // Graphics. A preset sets the four below together; changing one of them by hand makes the
  // preset "custom".
  std::string graphicsPreset = "default";  // "default", "low", "plain" or "custom"
  bool sky = true;                         // the sky's gradient, sun and haze; off: the camera's flat colour
  bool shadows = true;                     // sun shadows and the figures' blob shadows
  float renderScale = 1.0f;                // 0.5..1, the 3D view's share of the window; the UI stays sharp
  // 1..4 device pixels per point at most on a high-density screen; beyond, the view is drawn
  // with fewer pixels and scaled up (a phone's 2.6 would cost seven times the pixels of 1).
  float pixelRatioCap = 1.5f;
  bool materials = true;                   // each surface's pattern; off: every mesh in its flat colour
  bool subtitles = true;  // a line of text while an ally's reply plays
  Difficulty difficulty = Difficulty::kNormal;  // read at mission start

  // Puts the named preset's values in; false (nothing changed) for a name that is no preset.
  bool ApplyGraphicsPreset(const std::string& name);
  // Every value brought into its range (NaN to the default).
  void Clamp();
  bool operator==(const UserSettings&) const = default;
};

inline constexpr char kUserSettingsFileName[] = "settings.json";
// The presets in the order the settings panel steps through them.
inline constexpr const char* kGraphicsPresets[] = {"default", "low", "plain"};

// The vertical angle a camera of `sceneFieldOfView` degrees is drawn with: the player's field of
// view setting over the default added to it, as the window draws it (within 20..150 degrees).
// What is judged on the screen (the crosshair's gap, whether a figure can be made out) uses it.
float DrawnFieldOfView(float sceneFieldOfView, const UserSettings& settings);

// The file's settings; a missing file gives the defaults quietly, a damaged one the defaults
// and one warning naming the file. Unknown keys are ignored, missing keys keep their default.
UserSettings LoadUserSettings(const std::filesystem::path& file, Log& log);
// Writes through a temporary file and a rename, so a crash never leaves half a file. False
// with one warning in `log` when the folder cannot be written.
bool SaveUserSettings(const std::filesystem::path& file, const UserSettings& settings, Log& log);

// The runtime's settings, read from <config folder>/settings.json the first time anything asks.
class UserSettingsService final : public EngineService {
 public:
  UserSettingsService(Runtime& runtime, std::filesystem::path file);
  const char* name() const override { return "settings"; }
  const UserSettings& settings() const { return settings_; }
  const std::filesystem::path& file() const { return file_; }
  // Clamps, keeps and saves; counts changes so the window can apply them.
  void Change(const UserSettings& settings);
  // Like Change, for this run only: the file keeps what the player chose (a command-line
  // choice such as --difficulty).
  void UseForThisRun(const UserSettings& settings);
  unsigned revision() const { return revision_; }

 private:
  Runtime& runtime_;
  std::filesystem::path file_;
  UserSettings settings_;
  unsigned revision_ = 0;
};

UserSettingsService& Settings(Runtime& runtime);

}  // namespace engine
