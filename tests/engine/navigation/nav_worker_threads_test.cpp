// The crowd's workers and the navigation bakes borrow the process's one worker pool: loading a
// level, swapping its mesh and stepping its crowd never start a thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/engine/base/worker_pool.h"
#include "tests/engine/navigation/nav_scene.h"

namespace engine::nav_test {
namespace {

// The process's threads now, by id.
std::set<std::string> Threads() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(entry.path().filename().string());
  }
  return ids;
}

// Every thread seen while it watches, looked for every 100 us from a thread of its own: a thread
// started and joined between two looks of the test itself still shows.
class ThreadWatch {
 public:
  ThreadWatch() : watcher_([this] {
      while (!stop_.load()) {
        const std::set<std::string> now = Threads();
        {
          std::lock_guard<std::mutex> lock(mutex_);
          seen_.insert(now.begin(), now.end());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }) {
    // The watcher is among the threads from the start.
    while (Seen().empty()) std::this_thread::yield();
  }
  ~ThreadWatch() {
    stop_.store(true);
    watcher_.join();
  }
  std::set<std::string> Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> seen_;
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

// A floor, two dormant walls (each its own prepared mesh) and 24 agents crossing it, with three
// crowd workers whatever the machine.
std::string Field() {
  std::string objects = R"(
    {"name": "Floor", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [30, 0.5, 30], "isStatic": true}]},
    {"name": "West", "active": false, "children": [
      {"name": "Wall", "position": [-3, 1, 0],
       "components": [{"type": "BoxCollider", "size": [0.4, 2, 6], "isStatic": true}]}]},
    {"name": "East", "active": false, "children": [
      {"name": "Wall", "position": [3, 1, 0],
       "components": [{"type": "BoxCollider", "size": [0.4, 2, 6], "isStatic": true}]}]})";
  for (int i = 0; i < 24; ++i) {
    objects += "," + Npc("Npc" + std::to_string(i), "[-10, 0, " + std::to_string(-11 + i) + "]");
  }
  return "{\"objects\": [" + objects + "], \"settings\": " + kAgentSettings + "}";
}

class NavWorkerThreads : public NavSceneTest {
 protected:
  void PrepareRuntime(Runtime& runtime) override {
    RegisterPhysicsComponents();
    RegisterNavigationComponents();
    runtime.AddService(std::make_unique<PhysicsService>());
    NavCrowdSettings settings = NavigationService::DefaultCrowdSettings();
    settings.workerThreads = 3;
    runtime.AddService(std::make_unique<NavigationService>(runtime, settings));
  }
  void SetUp() override {
    NavSceneTest::SetUp();
    WorkerPool::Shared();  // made once, before anything here is counted
    WriteScene("Field", Field());
  }
  void Walk() {
    for (int i = 0; i < 24; ++i) ASSERT_TRUE(Agent("Npc" + std::to_string(i)).SetDestination({10, 0, -11.0f + i}));
  }
  SceneObject& Root(const std::string& name) {
    for (SceneObject* root : runtime().activeScene()->roots) {
      if (root->name() == name) return *root;
    }
    throw std::runtime_error("no root '" + name + "'");
  }
};

// Three bakes (the floor alone and with each wall), on as many threads as the pool lends.
TEST_F(NavWorkerThreads, LoadingALevelBakesItsMeshesWithoutStartingAThread) {
  ThreadWatch watch;
  const std::set<std::string> watched = Threads();
  Start("Field");
  ASSERT_NE(navigation().mesh(), nullptr);
  ASSERT_FALSE(navigation().report().fromCache) << "nothing was baked";
  EXPECT_EQ(watch.Seen(), watched) << "a thread ran during the load";
}

TEST_F(NavWorkerThreads, AMeshSwapStartsNoThreadAndAThousandKeepTheCountFixed) {
  Start("Field");
  Walk();
  RunFrames(5);  // the crowd has stepped on the workers
  const std::set<std::string> steady = Threads();

  ThreadWatch watch;
  const std::set<std::string> watched = Threads();  // the steady ones and the watcher
  Root("East").SetActive(true);
  RunFrames(1);
  ASSERT_EQ(navigation().report().meshSwitches, 1);
  EXPECT_EQ(watch.Seen(), watched) << "a thread ran during the swap";

  for (int swap = 1; swap < 1000; ++swap) {
    Root("East").SetActive(swap % 2 == 0);
    RunFrames(1);
    ASSERT_EQ(Threads(), watched) << "after swap " << swap + 1;
  }
  EXPECT_EQ(navigation().report().meshSwitches, 1000);
  EXPECT_EQ(watch.Seen(), watched) << "a thread ran during the swaps";
  EXPECT_EQ(steady.size() + 1, watched.size());
}

}  // namespace
}  // namespace engine::nav_test
