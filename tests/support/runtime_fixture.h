#pragma once
// A runtime on a content folder of the test's own, with an in-memory key store and a capture
// log, stepped frame by frame at a fixed frame time.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/base/log.h"
#include "platform/engine/core/runtime.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// The project's own content folder (scenes, sounds, build settings); SF_CONTENT_DIR overrides it.
std::filesystem::path ProjectContentDir();
// The build's content step output (recorded sounds from installed packages).
std::filesystem::path LibraryContentDir();

class RuntimeTest : public ::testing::Test {
 protected:
  static constexpr float kFrameTime = 1.0f / 60.0f;

  void SetUp() override;
  void TearDown() override;

  // Writes content/scenes/<name>.json into the test's content folder.
  void WriteScene(std::string_view name, std::string_view json);
  void WriteContent(std::string_view relativePath, std::string_view text);
  // Makes a new runtime on the same folders (as after quitting and starting again).
  void Restart();
  // Called on every new runtime before it runs a frame: add services here.
  virtual void PrepareRuntime(engine::Runtime&) {}

  engine::Runtime& runtime() { return *runtime_; }
  // The active object at the name or path; throws, failing the test with the path, when none.
  engine::SceneObject& Object(std::string_view path);
  // The first component of kind T on that object; throws when it has none.
  template <class T>
  T& Get(std::string_view path) {
    T* found = Object(path).GetComponent<T>();
    if (!found) throw std::runtime_error("no such component on '" + std::string(path) + "'");
    return *found;
  }
  engine::CaptureSink& logs() { return *capture_; }
  void RunFrames(int frames, float frameTime = kFrameTime);
  // Steps frames until the condition holds; false when it never did within maxFrames.
  bool RunUntil(const std::function<bool()>& condition, int maxFrames, float frameTime = kFrameTime);
  // For work on another thread (background loads): steps frames, pausing a millisecond between
  // them, until the condition holds or `seconds` of real time have passed.
  bool RunUntilReal(const std::function<bool()>& condition, double seconds = 10, float frameTime = kFrameTime);
  // Starts the named scene now and fails the test when it does not load.
  void Start(std::string_view scene);

  engine::RuntimeConfig config_;
  TempFolder folder_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::shared_ptr<engine::CaptureSink> capture_;
};

}  // namespace testsupport
