#include "platform/engine/ui/user_settings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

float Within(float value, float lo, float hi, float fallback) {
  if (!std::isfinite(value)) return fallback;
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
  if (difficulty != Difficulty::kEasy && difficulty != Difficulty::kHard) difficulty = Difficulty::kNormal;
}

UserSettings LoadUserSettings(const std::filesystem::path& file, Log& log) {
  UserSettings s;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return s;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  try {
    const nlohmann::json j = nlohmann::json::parse(text.str());
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    auto number = [&](const char* key, float& into) {
      if (j.contains(key)) into = j.at(key).get<float>();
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

bool SaveUserSettings(const std::filesystem::path& file, const UserSettings& settings, Log& log) {
  const nlohmann::json j = {{"masterVolume", settings.masterVolume}, {"musicVolume", settings.musicVolume},
                            {"lookSensitivity", settings.lookSensitivity}, {"invertLook", settings.invertLook},
                            {"fieldOfView", settings.fieldOfView}, {"fullscreen", settings.fullscreen},
                            {"vsync", settings.vsync}, {"difficulty", DifficultyName(settings.difficulty)}};
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << "\n";
    if (!out.good()) {
      log.Warning("cannot write the settings file " + temp.string());
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    log.Warning("cannot replace the settings file " + file.string() + ": " + ec.message());
    return false;
  }
  return true;
}

UserSettingsService::UserSettingsService(Runtime& runtime, std::filesystem::path file)
    : runtime_(runtime), file_(std::move(file)), settings_(LoadUserSettings(file_, runtime.log())) {}

void UserSettingsService::Change(const UserSettings& settings) {
  UserSettings next = settings;
  next.Clamp();
  if (next == settings_) return;
  settings_ = next;
  ++revision_;
  SaveUserSettings(file_, settings_, runtime_.log());
}

void UserSettingsService::UseForThisRun(const UserSettings& settings) {
  UserSettings next = settings;
  next.Clamp();
  if (next == settings_) return;
  settings_ = next;
  ++revision_;
}

UserSettingsService& Settings(Runtime& runtime) {
  if (auto* service = runtime.service<UserSettingsService>()) return *service;
  return *runtime.AddService(std::make_unique<UserSettingsService>(runtime, runtime.dataFolders().config / kUserSettingsFileName));
}

}  // namespace engine
