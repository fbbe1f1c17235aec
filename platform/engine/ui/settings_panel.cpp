#include "platform/engine/ui/settings_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <cstdio>

#include "platform/engine/ui/widgets.h"

namespace engine {
namespace {

// Rounds to the nearest whole percent, so 0.456 gives "46 %" and a product just under a whole
// number is not cut down to the one below.
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }
std::string OnOff(bool v) { return v ? "On" : "Off"; }

}  // namespace

// Takes a pointer to member so that one body serves every numeric setting. The sign of `by` gives
// the direction. No range is checked here: a volume of 1 stepped to 1.1 comes back as 1 from
// Change.
void SettingsPanel::Step(float UserSettings::*field, float by) {
  UserSettingsService& service = Settings(runtime());
  UserSettings next = service.settings();
  // Rounded to the step so repeated presses land on even values.
  const float step = std::abs(by) > 0 ? std::abs(by) : 1;
  // With a step of 0.1, a stored 1.23 goes up to 1.33, which is 13.3 steps, rounds to 13 and ends
  // at 1.3.
  next.*field = std::round((next.*field + by) / step) * step;
  service.Change(next);
  // Has to follow Change, because the labels must show the clamped value and not the one asked
  // for.
  ShowValues();
}

void SettingsPanel::Toggle(bool UserSettings::*field) {
  UserSettingsService& service = Settings(runtime());
  UserSettings next = service.settings();
  next.*field = !(next.*field);
  service.Change(next);
  ShowValues();
}

void SettingsPanel::NextGraphicsPreset() {
  UserSettingsService& service = Settings(runtime());
  UserSettings next = service.settings();
  const std::string& current = next.graphicsPreset;
  size_t at = std::size(kGraphicsPresets) - 1;  // "custom" goes on to the first
  for (size_t i = 0; i < std::size(kGraphicsPresets); ++i) {
    if (current == kGraphicsPresets[i]) at = i;
  }
  next.ApplyGraphicsPreset(kGraphicsPresets[(at + 1) % std::size(kGraphicsPresets)]);
  service.Change(next);
  ShowValues();
}

void SettingsPanel::ToggleShadows() {
  UserSettingsService& service = Settings(runtime());
  UserSettings next = service.settings();
  next.shadows = !next.shadows;
  next.graphicsPreset = "custom";
  service.Change(next);
  ShowValues();
}

void SettingsPanel::StepRenderScale(float by) {
  UserSettingsService& service = Settings(runtime());
  UserSettings next = service.settings();
  const float step = std::abs(by) > 0 ? std::abs(by) : 0.05f;
  next.renderScale = std::clamp(std::round((next.renderScale + by) / step) * step, 0.5f, 1.0f);
  if (next.renderScale != service.settings().renderScale) next.graphicsPreset = "custom";
  service.Change(next);
  ShowValues();
}

void SettingsPanel::NextDifficulty() {
  UserSettingsService& service = Settings(runtime());
  UserSettings next = service.settings();
  next.difficulty = static_cast<Difficulty>((static_cast<int>(next.difficulty) + 1) % 3);
  service.Change(next);
  ShowValues();
}

// A child that exists but has no Label is passed over just like a missing one.
void SettingsPanel::Show(const char* child, const std::string& text) {
  Transform* t = transform().Find(child);
  if (!t) return;
  if (auto* label = t->object().GetComponent<Label>()) label->text = text;
}

void SettingsPanel::ShowValues() {
  const UserSettings& s = Settings(runtime()).settings();
  char buffer[32];
  Show("MasterVolumeValue", Percent(s.masterVolume));
  Show("MusicVolumeValue", Percent(s.musicVolume));
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(s.lookSensitivity));
  Show("SensitivityValue", buffer);
  Show("InvertLookValue", OnOff(s.invertLook));
  Show("FieldOfViewValue", std::to_string(static_cast<int>(std::lround(s.fieldOfView))) + "\xC2\xB0");
  Show("FullscreenValue", OnOff(s.fullscreen));
  Show("VsyncValue", OnOff(s.vsync));
  std::string preset = s.graphicsPreset;
  for (char& c : preset) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Show("GraphicsPresetValue", preset);
  Show("ShadowsValue", OnOff(s.shadows));
  Show("RenderScaleValue", Percent(s.renderScale));
  Show("MinimapNorthUpValue", OnOff(s.minimapNorthUp));
  Show("SubtitlesValue", OnOff(s.subtitles));
  std::string difficulty = DifficultyName(s.difficulty);
  for (char& c : difficulty) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Show("DifficultyValue", difficulty);
}

void SettingsPanel::Describe(Describer<SettingsPanel>& d) {
  d.Field("volumeStep", &SettingsPanel::volumeStep);
  d.Field("sensitivityStep", &SettingsPanel::sensitivityStep);
  d.Field("fieldOfViewStep", &SettingsPanel::fieldOfViewStep);
  d.Field("renderScaleStep", &SettingsPanel::renderScaleStep);
  d.Operation("MasterVolumeUp", &SettingsPanel::MasterVolumeUp);
  d.Operation("MasterVolumeDown", &SettingsPanel::MasterVolumeDown);
  d.Operation("MusicVolumeUp", &SettingsPanel::MusicVolumeUp);
  d.Operation("MusicVolumeDown", &SettingsPanel::MusicVolumeDown);
  d.Operation("SensitivityUp", &SettingsPanel::SensitivityUp);
  d.Operation("SensitivityDown", &SettingsPanel::SensitivityDown);
  d.Operation("FieldOfViewUp", &SettingsPanel::FieldOfViewUp);
  d.Operation("FieldOfViewDown", &SettingsPanel::FieldOfViewDown);
  d.Operation("ToggleInvertLook", &SettingsPanel::ToggleInvertLook);
  d.Operation("ToggleFullscreen", &SettingsPanel::ToggleFullscreen);
  d.Operation("ToggleVsync", &SettingsPanel::ToggleVsync);
  d.Operation("NextGraphicsPreset", &SettingsPanel::NextGraphicsPreset);
  d.Operation("ToggleShadows", &SettingsPanel::ToggleShadows);
  d.Operation("RenderScaleUp", &SettingsPanel::RenderScaleUp);
  d.Operation("RenderScaleDown", &SettingsPanel::RenderScaleDown);
  d.Operation("ToggleMinimapNorthUp", &SettingsPanel::ToggleMinimapNorthUp);
  d.Operation("ToggleSubtitles", &SettingsPanel::ToggleSubtitles);
  d.Operation("NextDifficulty", &SettingsPanel::NextDifficulty);
  d.Operation("Open", &SettingsPanel::Open);
  d.Operation("Close", &SettingsPanel::Close);
}

}  // namespace engine
