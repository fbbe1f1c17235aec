#pragma once
// A runtime with the physics and navigation services, for tests that load real scene files with a
// navigation mesh, and the box level they walk on.

#include <stdexcept>
#include <string>

#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/physics/physics_service.h"
#include "tests/support/runtime_fixture.h"

namespace engine::nav_test {

// A 20 x 20 m floor (top at y = 0) and a wall across x = 0 from z = -5 to 5, 0.4 m thick and
// 2 m high, both static; agents of 0.4 m radius, 1.8 m height.
//
//        z
//        ^      wall
//        |       ||
//   (-5, 0) x    ||    x (5, 0)
inline std::string WalledLevel() {
  return R"(
    {"name": "Floor", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "isStatic": true}]},
    {"name": "Wall", "position": [0, 1, 0],
     "components": [{"type": "BoxCollider", "size": [0.4, 2, 10], "isStatic": true}]})";
}

inline const char* kAgentSettings =
    R"({"navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.4, "agentMaxSlope": 45}})";

// An NPC with an agent, standing at `position` ("[x, y, z]").
inline std::string Npc(const std::string& name, const std::string& position, const std::string& agentFields = "") {
  return R"({"name": ")" + name + R"(", "position": )" + position +
         R"(, "components": [{"type": "NavAgent", "radius": 0.4, "height": 1.8)" + agentFields + "}]}";
}

class NavSceneTest : public testsupport::RuntimeTest {
 protected:
  void PrepareRuntime(Runtime& runtime) override {
    RegisterPhysicsComponents();
    RegisterNavigationComponents();
    runtime.AddService(std::make_unique<PhysicsService>());
    runtime.AddService(std::make_unique<NavigationService>(runtime));
  }

  // Writes a scene of the walled level plus `objects`, with navigation settings unless `settings`
  // says otherwise.
  void WriteLevel(const std::string& name, const std::string& objects, const std::string& settings = kAgentSettings) {
    const std::string extra = objects.empty() ? "" : "," + objects;
    WriteScene(name, "{\"objects\": [" + WalledLevel() + extra + "], \"settings\": " + settings + "}");
  }

  NavigationService& navigation() { return *runtime().service<NavigationService>(); }
  NavAgent& Agent(const std::string& path) { return Get<NavAgent>(path); }
};

}  // namespace engine::nav_test
