#pragma once
// The settings panel: a component whose operations step each setting (bound to the panel's
// buttons) and which shows the current values in its value labels. The labels are children
// found by name: "MasterVolumeValue", "MusicVolumeValue", "SensitivityValue", "InvertLookValue",
// "FieldOfViewValue", "FullscreenValue", "VsyncValue", "SubtitlesValue", "DifficultyValue",
// "GraphicsPresetValue", "ShadowsValue", "RenderScaleValue"; a missing one is simply not shown.
// tools/settings_panel.py builds the panel's objects for any scene that offers it.

#include <string>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/user_settings.h"

namespace engine {

class SettingsPanel : public Component {
 public:
  float volumeStep = 0.1f;
  float sensitivityStep = 0.1f;
  float fieldOfViewStep = 5;
  float renderScaleStep = 0.05f;

  void MasterVolumeUp() { Step(&UserSettings::masterVolume, volumeStep); }
  void MasterVolumeDown() { Step(&UserSettings::masterVolume, -volumeStep); }
  void MusicVolumeUp() { Step(&UserSettings::musicVolume, volumeStep); }
  void MusicVolumeDown() { Step(&UserSettings::musicVolume, -volumeStep); }
  void SensitivityUp() { Step(&UserSettings::lookSensitivity, sensitivityStep); }
  void SensitivityDown() { Step(&UserSettings::lookSensitivity, -sensitivityStep); }
  void FieldOfViewUp() { Step(&UserSettings::fieldOfView, fieldOfViewStep); }
  void FieldOfViewDown() { Step(&UserSettings::fieldOfView, -fieldOfViewStep); }
  void ToggleInvertLook() { Toggle(&UserSettings::invertLook); }
  void ToggleMinimapNorthUp() { Toggle(&UserSettings::minimapNorthUp); }
  void ToggleFullscreen() { Toggle(&UserSettings::fullscreen); }
  void ToggleVsync() { Toggle(&UserSettings::vsync); }
  // Graphics: the next preset in turn ("custom" steps to the first); shadows and render scale by
  // hand, which makes the preset "custom".
  void NextGraphicsPreset();
  void ToggleShadows();
  void RenderScaleUp() { StepRenderScale(renderScaleStep); }
  void RenderScaleDown() { StepRenderScale(-renderScaleStep); }
  void ToggleSubtitles() { Toggle(&UserSettings::subtitles); }
  // Easy, normal, hard, and round again; the next mission fights at it.
  void NextDifficulty();
  // Shows and hides the panel's own object (a closed panel still takes the call).
  void Open() { object().SetActive(true); }
  void Close() { object().SetActive(false); }

  void OnEnabled() override { ShowValues(); }
  void OnUpdate() override { ShowValues(); }
  static void Describe(Describer<SettingsPanel>& d);

 private:
  void Step(float UserSettings::*field, float by);
  void Toggle(bool UserSettings::*field);
  void StepRenderScale(float by);
  void ShowValues();
  void Show(const char* child, const std::string& text);
};

}  // namespace engine
