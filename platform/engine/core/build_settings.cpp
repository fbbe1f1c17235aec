#include "platform/engine/core/build_settings.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/base/regular_file.h"

namespace engine {
namespace {

// A handful of names and aliases; anything near this size is not a settings file.
constexpr size_t kMaxBuildFileBytes = 1 << 20;

// A folder or file name of its own: never a path that could lead elsewhere.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  for (char c : name) {
    // The cast matters where char is signed: bytes of a UTF-8 name would be negative there and be
    // refused as control characters.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// The settings that are free text, by their key; null for any other key.
std::string* TextSetting(BuildSettings& settings, std::string_view key) {
  if (key == "applicationId") return &settings.applicationId;
  if (key == "firstScene") return &settings.firstScene;
  if (key == "storePagePrefix") return &settings.storePagePrefix;
  if (key == "developerPage") return &settings.developerPage;
  if (key == "amazonStorePage") return &settings.amazonStorePage;
  if (key == "amazonDeveloperListing") return &settings.amazonDeveloperListing;
  return nullptr;
}

}  // namespace

std::optional<BuildSettings> BuildSettings::Read(const std::filesystem::path& contentDir, std::string& error) {
  BuildSettings settings;
  const std::filesystem::path file = contentDir / "build.json";
  std::string contents;
  switch (ReadRegularFile(file, kMaxBuildFileBytes, contents, error)) {
    case FileStatus::Missing:
      error.clear();
      return settings;
    case FileStatus::Failed:
      return std::nullopt;
    case FileStatus::Ok:
      break;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(contents);
  } catch (const nlohmann::json::exception& e) {
    error = file.string() + ": syntax error: " + e.what();
    return std::nullopt;
  }
  auto fail = [&](const std::string& key, const std::string& problem) {
    error = file.string() + ": \"" + key + "\": " + problem;
    return std::nullopt;
  };
  if (!j.is_object()) {
    error = file.string() + ": expected a JSON object";
    return std::nullopt;
  }
  for (const auto& [key, value] : j.items()) {
    if (std::string* setting = TextSetting(settings, key)) {
      if (!value.is_string()) return fail(key, "expected a string");
      *setting = value.get<std::string>();
    } else if (key == "dataFolderName" || key == "storeFileName" || key == "logFileName") {
      if (!value.is_string() || !IsPlainFileName(value.get<std::string>())) {
        return fail(key, "expected a plain file name (no path separators)");
      }
      std::string text = value.get<std::string>();
      if (key == "dataFolderName") settings.dataFolderName = text;
      if (key == "storeFileName") settings.storeFileName = text;
      if (key == "logFileName") settings.logFileName = text;
    } else if (key == "sceneAliases") {
      if (!value.is_object()) return fail(key, "expected an object of name -> scene");
      for (const auto& [alias, target] : value.items()) {
        if (!target.is_string()) return fail(key, "the alias '" + alias + "' must name a scene");
        settings.sceneAliases[alias] = target.get<std::string>();
      }
    } else if (key == "linkSchemes") {
      if (!value.is_array()) return fail(key, "expected an array of schemes");
      settings.linkSchemes.clear();
      for (const auto& scheme : value) {
        if (!scheme.is_string()) return fail(key, "expected an array of schemes");
        std::string name = scheme.get<std::string>();
        // Links are matched by their scheme in lower case.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name != "https" && name != "http") {
          settings.warnings.push_back(file.string() + ": \"linkSchemes\": the scheme '" + scheme.get<std::string>() +
                                      "' is dropped; only https and http links may be opened");
          continue;
        }
        if (std::find(settings.linkSchemes.begin(), settings.linkSchemes.end(), name) == settings.linkSchemes.end()) {
          settings.linkSchemes.push_back(std::move(name));
        }
      }
    } else {
      return fail(key, "unknown setting");
    }
  }
  return settings;
}

}  // namespace engine
