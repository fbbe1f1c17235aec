#include "services/play_games_config.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace services {
namespace {

// Where a parse failed, without quoting the text around it: the text is credentials.
std::string PositionOf(const std::string& text, size_t byte) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

struct Reader {
  const nlohmann::json& root;
  std::string problem;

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
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, where + "the file cannot be read"};
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();

  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    return {std::nullopt, where + "not valid JSON at " + PositionOf(text, error.byte)};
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
