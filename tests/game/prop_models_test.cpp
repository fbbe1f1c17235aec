// The places' props drawn from models: every model the gameplay scene names is in the manifest
// and, where its package is installed, made by the build's content step and loaded whole; a
// build without it draws the props' boxes with one warning per model.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/render/model_file.h"
#include "tests/support/game_fixture.h"

namespace {

nlohmann::json ReadJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

// Every model a mesh renderer of the scene names.
std::set<std::string> SceneModels(const std::string& scene) {
  std::set<std::string> models;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& object) {
    for (const auto& component : object.value("components", nlohmann::json::array())) {
      if (component.value("type", "") == "MeshRenderer" && component.contains("model")) {
        models.insert(component["model"].get<std::string>());
      }
    }
    for (const auto& child : object.value("children", nlohmann::json::array())) walk(child);
  };
  const nlohmann::json file = ReadJson(testsupport::ProjectContentDir() / "scenes" / (scene + ".json"));
  for (const auto& object : file["objects"]) walk(object);
  return models;
}

class PropModels : public testsupport::GameTest {
 protected:
  std::set<std::string> manifestFiles_;
  std::set<std::string> packages_;
  void SetUp() override {
    GameTest::SetUp();
    const nlohmann::json manifest = ReadJson(testsupport::ProjectContentDir() / "third_party.json");
    for (const auto& row : manifest["files"]) {
      const std::string file = row["file"].get<std::string>();
      manifestFiles_.insert(file);
      if (file.rfind("models/", 0) == 0) packages_.insert(row["package"].get<std::string>());
    }
  }
};

TEST_F(PropModels, EveryModelTheSceneNamesComesFromTheManifestAndLoadsFromTheContentStep) {
  const std::set<std::string> models = SceneModels("ShootingAlly");
  ASSERT_FALSE(models.empty());
  for (const std::string& model : models) EXPECT_EQ(manifestFiles_.count(model), 1u) << model << " has no manifest row";
  for (const std::string& package : packages_) {
    if (!std::filesystem::exists("/usr/share/doc/" + package + "/copyright")) {
      GTEST_SKIP() << package << " is not installed (tools/setup installs it)";
    }
  }
  config_.libraryContentDir = testsupport::LibraryContentDir();
  Restart();
  for (const std::string& model : models) {
    EXPECT_TRUE(std::filesystem::is_regular_file(testsupport::LibraryContentDir() / model))
        << model << " was not made by the build's content step";
    const engine::PrimitiveMesh* mesh = engine::ContentModel(runtime(), model);
    ASSERT_NE(mesh, nullptr) << model;
    EXPECT_GT(mesh->indices.size(), 36u) << model << ": more than a box";
  }
  EXPECT_FALSE(logs().Contains("a box stands in"));
}

TEST_F(PropModels, WithoutTheContentStepsModelsEachPropKindIsABoxWithOneWarning) {
  // A content folder of the test's own with no models in it; its library folder is empty too.
  config_.libraryContentDir = folder_.path() / "no-library";
  Restart();
  const std::set<std::string> models = SceneModels("ShootingAlly");
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& model : models) EXPECT_EQ(engine::ContentModel(runtime(), model), nullptr) << model;
  }
  for (const std::string& model : models) {
    EXPECT_EQ(logs().Count(model + ": no such file; a box stands in for it"), 1u) << model;
  }
}

}  // namespace
