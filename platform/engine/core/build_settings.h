#pragma once
// The build's own settings, read from content/build.json: who the application is (its identifier
// and the names of its per-user folder and files), the first scene, scene aliases, the link
// schemes it may open, the store-page prefix and the other store links. The engine knows no game by name: everything
// that names one comes from here.

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct BuildSettings {
  std::string applicationId = "org.example.game";
  std::string dataFolderName = "game";    // the per-user folder under the XDG homes
  std::string storeFileName = "game.db";  // the saved key store, in the data folder
  std::string logFileName = "game.log";   // the log file, in the state folder
  std::string firstScene = "Boot";
  std::unordered_map<std::string, std::string> sceneAliases;  // another name -> scene file name
  // Only web links ("https", "http") may ever be handed to the desktop: another scheme (file:,
  // javascript:) would open local files or run code. Others in the file are dropped, with a
  // line in `warnings`.
  std::vector<std::string> linkSchemes{"https"};
  std::string storePagePrefix;        // followed by the application identifier: the game's store page
  std::string developerPage;          // the maker's listing on the same store
  std::string amazonStorePage;        // the game's page on the Amazon Appstore, a fixed link
  std::string amazonDeveloperListing; // the maker's apps on the Amazon Appstore
  std::vector<std::string> warnings;  // what was read but not used, for the log

  // Reads content/build.json; a missing file keeps the defaults, a bad one is an error naming the
  // file and the setting.
  static std::optional<BuildSettings> Read(const std::filesystem::path& contentDir, std::string& error);
};

}  // namespace engine
