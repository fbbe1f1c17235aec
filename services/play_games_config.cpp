#include "services/play_games_config.h"

#include <nlohmann/json.hpp>

#include "platform/engine/base/regular_file.h"
#include "platform/engine/base/text_position.h"

namespace services {
namespace {

struct Reader {
  const nlohmann::json& root;
  std::string problem;

  // A field left out fails only when it is required; otherwise out keeps its value. A field that
  // is present must be non-empty text even when optional, so "webClientId": "" is refused.
  bool Text(const char* field, std::string& out, bool required) {
    const auto it = root.find(field);
    if (it == root.end()) {
      if (required) problem = std::string("field \"") + field + "\" is missing";
      return !required;
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
      problem = std::string("field \"") + field + "\" must be a non-empty text";
      return false;
    }
    out = it->get<std::string>();
    return true;
  }

  // An absent flag counts as success and leaves out at its default. A 1 or a quoted "true" is
  // refused, since neither is a JSON boolean.
  bool Flag(const char* field, bool& out) {
    const auto it = root.find(field);
    if (it == root.end()) return true;
    if (!it->is_boolean()) {
      problem = std::string("field \"") + field + "\" must be true or false";
      return false;
    }
    out = it->get<bool>();
    return true;
  }

  // An empty list is accepted. Entries are counted from 0, so ["a", 5] is reported as entry 1; "a"
  // is already in out by then, and the caller has to discard it.
  bool Texts(const char* field, std::vector<std::string>& out) {
    const auto it = root.find(field);
    if (it == root.end()) {
      problem = std::string("field \"") + field + "\" is missing";
      return false;
    }
    if (!it->is_array()) {
      problem = std::string("field \"") + field + "\" must be a list of texts";
      return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& entry = (*it)[i];
      if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
        problem = std::string("field \"") + field + "\" entry " + std::to_string(i) + " must be a non-empty text";
        return false;
      }
      out.push_back(entry.get<std::string>());
    }
    return true;
  }

  // A misspelt field would otherwise be ignored silently, leaving its default.
  bool OnlyKnownFields() {
    static const char* const kKnown[] = {"applicationId", "webClientId", "signInSucceeds", "LeaderboardID",
                                         "AchievementIDs"};
    for (const auto& [key, value] : root.items()) {
      bool known = false;
      for (const char* name : kKnown) known = known || key == name;
      if (!known) {
        problem = "field \"" + key + "\" is unknown";
        return false;
      }
    }
    return true;
  }
};

}  // namespace

PlayGamesConfigResult ReadPlayGamesConfig(const std::filesystem::path& file) {
  const std::string where = "Play Games configuration \"" + file.string() + "\": ";
  // A configuration is a few lines; anything far bigger is the wrong file.
  constexpr size_t kMaxConfigBytes = 1 << 20;
  std::string text;
  std::string problem;
  if (engine::ReadRegularFile(file, kMaxConfigBytes, text, problem) != engine::FileStatus::Ok) {
    return {std::nullopt, where + "the file cannot be read"};
  }

  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    return {std::nullopt, where + "not valid JSON at " + engine::TextPosition(text, error.byte)};
  } catch (const nlohmann::json::exception&) {
    // A number beyond what a double holds; the parser's message would quote it.
    return {std::nullopt, where + "not valid JSON: a number beyond the range of a number"};
  }
  if (!root.is_object()) return {std::nullopt, where + "must be a JSON object of fields"};

  PlayGamesConfig config;
  Reader reader{root, {}};
  const bool ok = reader.OnlyKnownFields() && reader.Text("applicationId", config.client.applicationId, true) &&
                  reader.Text("webClientId", config.client.webClientId, false) &&
                  reader.Flag("signInSucceeds", config.client.signInSucceeds) &&
                  reader.Text("LeaderboardID", config.LeaderboardID, true) &&
                  reader.Texts("AchievementIDs", config.AchievementIDs);
  if (!ok) return {std::nullopt, where + reader.problem};
  return {std::move(config), {}};
}

}  // namespace services
