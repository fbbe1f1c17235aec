#pragma once
// A runtime with the physics service and the collider components, for tests that play real
// scene files, and the small components those scenes use.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/core/runtime.h"
#include "platform/engine/physics/character_controller.h"
#include "platform/engine/physics/colliders.h"
#include "platform/engine/physics/physics_service.h"
#include "tests/support/runtime_fixture.h"

namespace engine::physics_test {

// Writes down every trigger event its object hears, as "enter:<other object>" / "exit:<...>".
class TriggerLog final : public Component, public TriggerListener {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider& other) override { events.push_back("enter:" + other.object().name()); }
  void OnTriggerExit(Collider& other) override { events.push_back("exit:" + other.object().name()); }
};

// Drives a character controller as the player's walker does: a velocity kept between frames,
// gravity while airborne, velocity * deltaTime handed to Move every frame.
class GravityWalker final : public Component {
 public:
  Vec3 walk{0, 0, 0};  // horizontal velocity, m/s
  bool gravity = true;
  Vec3 velocity{0, 0, 0};
  int landings = 0;
  float lastFall = 0;

  static void Describe(Describer<GravityWalker>& d) {
    d.Field("walk", &GravityWalker::walk);
    d.Field("gravity", &GravityWalker::gravity);
  }

 protected:
  void OnUpdate() override {
    auto* controller = GetComponent<CharacterController>();
    const float dt = runtime().clock().deltaTime();
    velocity.x = walk.x;
    velocity.z = walk.z;
    if (gravity) {
      velocity.y = controller->isGrounded() ? -1.0f : velocity.y - 9.81f * dt;
    } else {
      velocity.y = 0;
    }
    controller->Move(velocity * dt);
    if (controller->landed()) {
      ++landings;
      lastFall = controller->fallDistance();
    }
  }
};

class PhysicsSceneTest : public testsupport::RuntimeTest {
 protected:
  void PrepareRuntime(Runtime& runtime) override {
    RegisterPhysicsComponents();
    TypeRegistry::Instance().Register<TriggerLog>("TriggerLog");
    TypeRegistry::Instance().Register<GravityWalker>("GravityWalker");
    runtime.AddService(std::make_unique<PhysicsService>());
  }

  // Writes a scene of these objects (a JSON array's contents) and starts it.
  void StartObjects(const std::string& objects) {
    WriteScene("Physics", "{\"objects\": [" + objects + "]}");
    Start("Physics");
  }

  PhysicsService& physics() { return *runtime().service<PhysicsService>(); }
  // A root object by name, active or not.
  SceneObject& Object(const std::string& name) {
    for (SceneObject* root : runtime().activeScene()->roots) {
      if (root->name() == name) return *root;
    }
    throw std::runtime_error("no root object " + name);
  }
  template <class T>
  T& Get(const std::string& path) {
    T* found = Object(path).GetComponent<T>();
    if (found == nullptr) throw std::runtime_error("no component on " + path);
    return *found;
  }
};

// A 40 m square floor whose top is at y = 0, static.
inline const char* kFloor =
    R"({"name": "Floor", "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [40, 1, 40], "isStatic": true}]})";

}  // namespace engine::physics_test
