// The ad configuration file: the per-build values of the manager's configuration fields.
//
//   {"adSequences": [{"adSequence": [4, 6], "failOver": 5, "skipFirst": true}, ...],
//    "admobBanner": false, "admobBannerSize": 4, "admobBannerPosition": 0,
//    "aSAdmobAppID": "...", ..., "isRewardedUsed": false}
//
// Every key is optional; an unknown key, a value of the wrong kind or a bad syntax makes the
// whole file count as damaged, and nothing of it is used.

#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_manager_config.h"

#include "ads/ad_manager.h"
#include "platform/engine/base/content_path.h"
#include "platform/engine/base/regular_file.h"

namespace ads {
namespace {

// Ad unit ids and a few sequences: a file far larger is not an ad configuration.
constexpr size_t kMaxAdConfigBytes = 1 << 20;

// Configuration values hold no references to resolve.
class PlainValues final : public engine::FieldContext {
 public:
  // With nothing to resolve, a value that asks for a scene object is refused with an error naming
  // its path.
  bool resolving() const override { return false; }
  bool ResolveObject(const std::string& path, engine::SceneObject*&) override {
    return Fail("no object references here ('" + path + "')");
  }
};

template <class V>
bool Decode(const nlohmann::json& value, V& out, std::string& error) {
  // A fresh context for each value, so an error text can only come from the value being decoded.
  PlainValues context;
  if (engine::FieldCodec<V>::Decode(value, out, context)) return true;
  error = context.error;
  return false;
}

// Fills one sequence from its JSON object. On failure, field holds the path of the offending entry
// and error the reason, which ReadConfiguration puts into its log line.
bool DecodeSequence(const nlohmann::json& value, AdSequence& out, std::string& field, std::string& error) {
  if (!value.is_object()) {
    error = "expected an object";
    return false;
  }
  for (const auto& [key, item] : value.items()) {
    // Extends the path while the key is read: "adSequences[1]" becomes "adSequences[1].failOver".
    field += "." + key;
    bool ok = false;
    if (key == "adSequence") {
      ok = Decode(item, out.adSequence, error);
    } else if (key == "count") {
      ok = Decode(item, out.count, error);
    } else if (key == "failOver") {
      ok = Decode(item, out.failOver, error);
    } else if (key == "skipFirst") {
      ok = Decode(item, out.skipFirst, error);
    } else if (key == "isFirst") {
      ok = Decode(item, out.isFirst, error);
    } else {
      error = "not a field of a sequence";
    }
    // Returns with the key still on the path, so the log line names the exact field.
    if (!ok) return false;
    // Takes the key and its dot off again; for "failOver" that is 8 + 1 = 9 characters.
    field.resize(field.size() - key.size() - 1);
  }
  // Checked after the loop because count may be read before or after adSequence. With two sources,
  // 0 and 1 pass and 2 is refused; 0 is also accepted for an empty sequence.
  if (out.count < 0 || (out.count > 0 && out.count >= static_cast<int32_t>(out.adSequence.size()))) {
    field += ".count";
    error = "index outside its sequence";
    return false;
  }
  return true;
}

// "line L, column C" of a byte offset (1-based, as the parser counts it).
std::string LineAndColumn(const std::string& text, size_t offset) {
  size_t line = 1, column = 0;
  for (size_t i = 0; i < text.size() && i < offset; ++i) {
    if (text[i] == '\n') {
      line += 1;
      column = 0;
    } else {
      column += 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::string ParseAdConfiguration(const std::string& text, AdConfiguration& out) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& syntax) {
    // The parser's own message quotes what it read last, which may be part of a credential.
    return "not valid JSON at " + LineAndColumn(text, syntax.byte);
  } catch (const nlohmann::json::exception&) {
    // A number beyond what a double holds; the message would quote it.
    return "not valid JSON: it holds a number beyond the range of a number";
  }
  if (!root.is_object()) return "expected an object of fields";

  // Read into a scratch copy, so a damaged file leaves `out` as it was.
  AdConfiguration scratch;
  std::string field;
  std::string error;
  const std::map<std::string, std::function<bool(const nlohmann::json&)>> readers = {
      {"adSequences",
       [&](const nlohmann::json& value) {
         if (!value.is_array()) {
           error = "expected an array";
           return false;
         }
         for (size_t i = 0; i < value.size(); ++i) {
           field = "adSequences[" + std::to_string(i) + "]";
           AdSequence sequence;
           if (!DecodeSequence(value[i], sequence, field, error)) return false;
           scratch.adSequences.push_back(std::move(sequence));
         }
         return true;
       }},
      {"admobBanner", [&](const nlohmann::json& v) { return Decode(v, scratch.admobBanner, error); }},
      {"admobBannerSize", [&](const nlohmann::json& v) { return Decode(v, scratch.admobBannerSize, error); }},
      {"admobBannerPosition", [&](const nlohmann::json& v) { return Decode(v, scratch.admobBannerPosition, error); }},
      {"aSAdmobAppID", [&](const nlohmann::json& v) { return Decode(v, scratch.aSAdmobAppID, error); }},
      {"aSAdmobBannerID", [&](const nlohmann::json& v) { return Decode(v, scratch.aSAdmobBannerID, error); }},
      {"aSAdmobInterstitialID", [&](const nlohmann::json& v) { return Decode(v, scratch.aSAdmobInterstitialID, error); }},
      {"aSAdmobRewardedID", [&](const nlohmann::json& v) { return Decode(v, scratch.aSAdmobRewardedID, error); }},
      {"aSChartboostID", [&](const nlohmann::json& v) { return Decode(v, scratch.aSChartboostID, error); }},
      {"aSChartboostSignature", [&](const nlohmann::json& v) { return Decode(v, scratch.aSChartboostSignature, error); }},
      {"aSOrrinAdsID", [&](const nlohmann::json& v) { return Decode(v, scratch.aSOrrinAdsID, error); }},
      {"FbInterstitialID", [&](const nlohmann::json& v) { return Decode(v, scratch.FbInterstitialID, error); }},
      {"FbRewardedID", [&](const nlohmann::json& v) { return Decode(v, scratch.FbRewardedID, error); }},
      {"isRewardedUsed", [&](const nlohmann::json& v) { return Decode(v, scratch.isRewardedUsed, error); }},
  };
  for (const auto& [key, value] : root.items()) {
    field = key;
    auto reader = readers.find(key);
    if (reader == readers.end()) return "field '" + key + "': not a field of the ad manager";
    // The message names the field, never the value: a value may be a credential.
    if (!reader->second(value)) return "field '" + field + "': " + error;
  }
  out = std::move(scratch);
  return {};
}

void AdManager::ReadConfiguration() {
  if (configurationRead) return;
  configurationRead = true;
  const std::string where = "ad configuration '" + configFile + "'";
  if (configFile.empty()) {
    runtime().log().Warning("AdManager on '" + object().path() + "': no ad configuration named (field 'configFile'); ads will not fill");
    return;
  }
  const std::string naming = " (field 'configFile' of AdManager on '" + object().path() + "')";
  std::filesystem::path path;
  if (std::string problem = engine::ResolveContentPath(runtime().contentDir(), configFile, path); !problem.empty()) {
    runtime().log().Warning(where + naming + ": " + problem + "; ads will not fill");
    return;
  }
  std::string text;
  std::string problem;
  if (engine::ReadRegularFile(path, kMaxAdConfigBytes, text, problem) != engine::FileStatus::Ok) {
    runtime().log().Warning(where + naming + ": cannot be read (" + problem + "); ads will not fill");
    return;
  }
  AdConfiguration read;
  if (problem = ParseAdConfiguration(text, read); !problem.empty()) {
    runtime().log().Warning(where + ": " + problem + "; ads will not fill");
    return;
  }
  adSequences = std::move(read.adSequences);
  admobBanner = read.admobBanner;
  admobBannerSize = read.admobBannerSize;
  admobBannerPosition = read.admobBannerPosition;
  aSAdmobAppID = std::move(read.aSAdmobAppID);
  aSAdmobBannerID = std::move(read.aSAdmobBannerID);
  aSAdmobInterstitialID = std::move(read.aSAdmobInterstitialID);
  aSAdmobRewardedID = std::move(read.aSAdmobRewardedID);
  aSChartboostID = std::move(read.aSChartboostID);
  aSChartboostSignature = std::move(read.aSChartboostSignature);
  aSOrrinAdsID = std::move(read.aSOrrinAdsID);
  FbInterstitialID = std::move(read.FbInterstitialID);
  FbRewardedID = std::move(read.FbRewardedID);
  isRewardedUsed = read.isRewardedUsed;
}

}  // namespace ads
