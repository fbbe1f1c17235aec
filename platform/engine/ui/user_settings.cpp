#include "platform/engine/ui/user_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine/base/regular_file.h"

namespace engine {
namespace {

// A handful of values: anything much larger is not a settings file of ours.
constexpr size_t kMaxSettingsFileBytes = 64 << 10;

// NaN has no side to clamp to; an infinity (or a number beyond float range) has one.
float Within(float value, float lo, float hi, float fallback) {
  if (std::isnan(value)) return fallback;
  return std::clamp(value, lo, hi);
}

}  // namespace

const char* DifficultyName(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::kEasy:
      return "easy";
    case Difficulty::kHard:
      return "hard";
    case Difficulty::kNormal:
      break;
  }
  return "normal";
}

bool ParseDifficulty(std::string_view name, Difficulty& into) {
  for (Difficulty d : {Difficulty::kEasy, Difficulty::kNormal, Difficulty::kHard}) {
    if (name == DifficultyName(d)) {
      into = d;
      return true;
    }
  }
  return false;
}

void UserSettings::Clamp() {
  const UserSettings d;
  masterVolume = Within(masterVolume, 0, 1, d.masterVolume);
  musicVolume = Within(musicVolume, 0, 1, d.musicVolume);
  lookSensitivity = Within(lookSensitivity, 0.1f, 5, d.lookSensitivity);
  fieldOfView = Within(fieldOfView, 40, 110, d.fieldOfView);
  renderScale = Within(renderScale, 0.5f, 1, d.renderScale);
  pixelRatioCap = Within(pixelRatioCap, 1, 4, d.pixelRatioCap);
  bool known = graphicsPreset == "custom";
  for (const char* name : kGraphicsPresets) known = known || graphicsPreset == name;
  if (!known) graphicsPreset = "custom";
  if (difficulty != Difficulty::kEasy && difficulty != Difficulty::kHard) difficulty = Difficulty::kNormal;
}

bool UserSettings::ApplyGraphicsPreset(const std::string& name) {
  if (name == "default") {
    sky = true, shadows = true, renderScale = 1.0f, materials = true;
  } else if (name == "low") {
    sky = true, shadows = false, renderScale = 0.75f, materials = true;
  } else if (name == "plain") {
    // Every addition off: the flat clear and unshadowed flat-coloured meshes the game first drew.
    sky = false, shadows = false, renderScale = 1.0f, materials = false;
  } else {
    return false;
  }
  graphicsPreset = name;
  return true;
}

UserSettings LoadUserSettings(const std::filesystem::path& file, Log& log) {
  UserSettings s;
  std::string text;
  std::string problem;
  switch (ReadRegularFile(file, kMaxSettingsFileBytes, text, problem)) {
    case FileStatus::Missing:
      return s;
    case FileStatus::Failed:
      log.Warning("settings file cannot be read (" + problem + "); using the default settings");
      return s;
    case FileStatus::Ok:
      break;
  }
  try {
    const nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    auto number = [&](const char* key, float& into) {
      if (!j.contains(key)) return;
      // Read wide: a double beyond float range does not fit a float, so it is brought to the
      // float range's edge first and clamped to the setting's range after.
      constexpr double kFloatMax = std::numeric_limits<float>::max();
      into = static_cast<float>(std::clamp(j.at(key).get<double>(), -kFloatMax, kFloatMax));
    };
    auto flag = [&](const char* key, bool& into) {
      if (j.contains(key)) into = j.at(key).get<bool>();
    };
    number("masterVolume", s.masterVolume);
    number("musicVolume", s.musicVolume);
    number("lookSensitivity", s.lookSensitivity);
    flag("invertLook", s.invertLook);
    number("fieldOfView", s.fieldOfView);
    flag("fullscreen", s.fullscreen);
    flag("vsync", s.vsync);
    if (j.contains("graphicsPreset")) s.graphicsPreset = j.at("graphicsPreset").get<std::string>();
    flag("sky", s.sky);
    flag("shadows", s.shadows);
    number("renderScale", s.renderScale);
    number("pixelRatioCap", s.pixelRatioCap);
    flag("materials", s.materials);
    flag("minimapNorthUp", s.minimapNorthUp);
    flag("subtitles", s.subtitles);
    // An unknown name is a hand edit gone wrong: say so, keep the rest of the file.
    if (j.contains("difficulty") && !ParseDifficulty(j.at("difficulty").get<std::string>(), s.difficulty)) {
      log.Warning("settings file " + file.string() + ": difficulty '" + j.at("difficulty").get<std::string>() +
                  "' is not easy, normal or hard; using normal");
    }
  } catch (const std::exception& e) {
    log.Warning("settings file " + file.string() + " is damaged (" + e.what() + "); using the default settings");
    return UserSettings{};
  }
  s.Clamp();
  return s;
}

float DrawnFieldOfView(float sceneFieldOfView, const UserSettings& settings) {
  return std::clamp(sceneFieldOfView + settings.fieldOfView - UserSettings{}.fieldOfView, 20.0f, 150.0f);
}

bool SaveUserSettings(const std::filesystem::path& file, const UserSettings& settings, Log& log) {
  const nlohmann::json j = {{"masterVolume", settings.masterVolume}, {"musicVolume", settings.musicVolume},
                            {"lookSensitivity", settings.lookSensitivity}, {"invertLook", settings.invertLook},
                            {"fieldOfView", settings.fieldOfView}, {"fullscreen", settings.fullscreen},
                            {"vsync", settings.vsync}, {"graphicsPreset", settings.graphicsPreset},
                            {"sky", settings.sky}, {"shadows", settings.shadows},
                            {"renderScale", settings.renderScale}, {"pixelRatioCap", settings.pixelRatioCap},
                            {"materials", settings.materials},
                            {"minimapNorthUp", settings.minimapNorthUp},
                            {"subtitles", settings.subtitles},
                            {"difficulty", DifficultyName(settings.difficulty)}};
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string problem;
  if (!ReplaceRegularFile(file, j.dump(2) + "\n", ".tmp", problem)) {
    log.Warning("cannot write the settings file: " + problem);
    return false;
  }
  return true;
}

// `file_` is declared before `settings_` and is therefore initialised first; the load must read
// `file_`, as the parameter has been moved from.
UserSettingsService::UserSettingsService(Runtime& runtime, std::filesystem::path file)
    : runtime_(runtime), file_(std::move(file)), settings_(LoadUserSettings(file_, runtime.log())) {}

void UserSettingsService::Change(const UserSettings& settings) {
  UserSettings next = settings;
  next.Clamp();
  // Compared after clamping, so pressing "up" at full volume neither writes the file nor raises
  // the revision.
  if (next == settings_) return;
  settings_ = next;
  ++revision_;
  // The result is not used: if saving fails, the new values still hold for this run.
  SaveUserSettings(file_, settings_, runtime_.log());
}

void UserSettingsService::UseForThisRun(const UserSettings& settings) {
  UserSettings next = settings;
  next.Clamp();
  if (next == settings_) return;
  settings_ = next;
  ++revision_;
}

// The runtime takes ownership of the new service, and later calls find that same one.
UserSettingsService& Settings(Runtime& runtime) {
  if (auto* service = runtime.service<UserSettingsService>()) return *service;
  return *runtime.AddService(std::make_unique<UserSettingsService>(runtime, runtime.dataFolders().config / kUserSettingsFileName));
}

}  // namespace engine
