// Paced background loads (replays): the switch comes at a fixed number of frames after the load
// started and the bar moves with the frames, whether the worker is quick or slow.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/core/journal_components.h"
#include "tests/support/runtime_fixture.h"

namespace {

constexpr uint32_t kPaceFrames = 12;

// Prepares every scene by sleeping, like a slow machine baking its meshes.
class SlowPreparation final : public engine::EngineService {
 public:
  explicit SlowPreparation(int sleepMs) : sleepMs_(sleepMs) {}
  const char* name() const override { return "slow preparation"; }
  std::string PrepareScene(engine::SceneBlueprint&, const std::function<void(float)>& progress) override {
    progress(0.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs_));
    finished = true;
    return {};
  }
  std::atomic<bool> finished{false};

 private:
  int sleepMs_;
};

struct WorkerCase {
  const char* what;
  int sleepMs;
  bool workerDoneBeforeFrames;  // let the worker finish before any frame runs
};

std::ostream& operator<<(std::ostream& out, const WorkerCase& row) { return out << row.what; }

class PacedLoadTest : public testsupport::RuntimeTest, public testing::WithParamInterface<WorkerCase> {
 protected:
  void SetUp() override {
    coretest::RegisterCoreTestTypes();
    config_.deterministicLoadFrames = kPaceFrames;
    RuntimeTest::SetUp();
    WriteScene("First", R"({"objects": [{"name": "Menu"}]})");
    WriteScene("Second", R"({"objects": [{"name": "Level", "components": [{"type": "Recorder", "label": "level"}]}]})");
  }
  void PrepareRuntime(engine::Runtime& runtime) override {
    const int sleepMs = GetParam().sleepMs;
    slow_ = runtime.AddService(std::make_unique<SlowPreparation>(sleepMs));
  }
  // StartScene prepares on the services too; the worker's flag is about the background load.
  void StartFirst() {
    Start("First");
    slow_->finished = false;
  }
  static float PacedProgress(uint32_t frames) { return 0.9f * static_cast<float>(frames) / kPaceFrames; }

  SlowPreparation* slow_ = nullptr;
};

TEST_P(PacedLoadTest, SwitchesInAtTheSetFrameAndTheBarFollowsTheFrames) {
  StartFirst();
  RunFrames(3);
  auto load = runtime().LoadSceneAsync("Second");
  if (GetParam().workerDoneBeforeFrames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!slow_->finished && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(slow_->finished) << "the worker never finished";
  }

  std::vector<float> seen;
  for (uint32_t frame = 1; frame < kPaceFrames; ++frame) {
    RunFrames(1);
    ASSERT_EQ(runtime().activeSceneName(), "First") << "switched in after " << frame << " frames";
    ASSERT_FALSE(load->done());
    EXPECT_FLOAT_EQ(load->progress(), PacedProgress(frame)) << "after " << frame << " frames";
    seen.push_back(load->progress());
  }
  // A slow worker is still busy here: the last frame has to wait for it.
  EXPECT_EQ(slow_->finished.load(), GetParam().workerDoneBeforeFrames);

  RunFrames(1);
  EXPECT_EQ(runtime().activeSceneName(), "Second");
  EXPECT_TRUE(load->done()) << load->error();
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  // The worker's own reports (0.05, 0.3, its service's half-way mark) never reach the bar.
  seen.push_back(1.0f);
  EXPECT_EQ(load->progressHistory(), seen);
}

INSTANTIATE_TEST_SUITE_P(Workers, PacedLoadTest,
                         testing::Values(WorkerCase{"QuickWorker", 0, true}, WorkerCase{"SlowWorker", 400, false}),
                         [](const testing::TestParamInfo<WorkerCase>& row) { return std::string(row.param.what); });

class PacedLoadFailureTest : public PacedLoadTest {};

// A load that fails fails at its switch frame too, not when its worker happens to find out.
TEST_P(PacedLoadFailureTest, FailsAtTheSetFrame) {
  StartFirst();
  WriteScene("Broken", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  auto load = runtime().LoadSceneAsync("Broken");
  // Time for the worker to find the fault in the file; the bar must not show it yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RunFrames(kPaceFrames - 1);
  EXPECT_FALSE(load->failed());
  EXPECT_EQ(logs().Count("scene load failed"), 0u);
  RunFrames(1);
  EXPECT_TRUE(load->failed());
  EXPECT_EQ(logs().Count("scene load failed"), 1u);
  EXPECT_EQ(runtime().activeSceneName(), "First");
}

INSTANTIATE_TEST_SUITE_P(Workers, PacedLoadFailureTest, testing::Values(WorkerCase{"QuickWorker", 0, true}),
                         [](const testing::TestParamInfo<WorkerCase>& row) { return std::string(row.param.what); });

}  // namespace
