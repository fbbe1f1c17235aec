#include "tests/support/runtime_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

std::filesystem::path ProjectContentDir() {
  if (const char* dir = std::getenv("SF_CONTENT_DIR")) return dir;
  // Three parents up from tests/support/runtime_fixture.cpp is the project root.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content";
}

std::filesystem::path LibraryContentDir() { return SF_LIBRARY_CONTENT_DIR; }

void RuntimeTest::SetUp() {
  config_.contentDir = folder_.path() / "content";
  config_.dataDir = folder_.path() / "data";
  config_.inMemoryStore = true;
  config_.logToStderr = false;
  config_.logToFile = false;
  std::filesystem::create_directories(config_.contentDir / "scenes");
  Restart();
}

void RuntimeTest::TearDown() { runtime_.reset(); }

void RuntimeTest::WriteScene(std::string_view name, std::string_view json) {
  WriteText(config_.contentDir / "scenes" / (std::string(name) + ".json"), json);
}

void RuntimeTest::WriteContent(std::string_view relativePath, std::string_view text) {
  WriteText(config_.contentDir / relativePath, text);
}

void RuntimeTest::Restart() {
  // The old runtime goes first, so two never share the same folders. The capture is replaced too,
  // so references from runtime() and logs() do not outlive a restart.
  runtime_.reset();
  runtime_ = std::make_unique<engine::Runtime>(config_);
  capture_ = std::make_shared<engine::CaptureSink>();
  runtime_->log().AddSink(capture_);
  PrepareRuntime(*runtime_);
}

void RuntimeTest::RunFrames(int frames, float frameTime) {
  for (int i = 0; i < frames; ++i) runtime_->Frame(frameTime);
}

bool RuntimeTest::RunUntil(const std::function<bool()>& condition, int maxFrames, float frameTime) {
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    runtime_->Frame(frameTime);
  }
  // Checks once more, so a condition met by the last frame counts.
  return condition();
}

engine::SceneObject& RuntimeTest::Object(std::string_view path) {
  engine::SceneObject* found = runtime_->Find(path);
  if (!found) throw std::runtime_error("no active object '" + std::string(path) + "'");
  return *found;
}

bool RuntimeTest::RunUntilReal(const std::function<bool()>& condition, double seconds, float frameTime) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    runtime_->Frame(frameTime);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void RuntimeTest::Start(std::string_view scene) {
  std::string problem = runtime_->StartScene(scene);
  // ASSERT_TRUE leaves only this function; the calling test runs on after the failure.
  ASSERT_TRUE(problem.empty()) << problem;
}

}  // namespace testsupport
