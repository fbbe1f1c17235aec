/*
 * Gives the core tests a component whose hooks and operations leave text entries in call order, so
 * a test can compare a whole sequence at once. Scenes can create it once its type is registered.
 */
#pragma once
// Components for the core tests: they write every hook they receive into one journal.

#include <string>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace coretest {

// The static lives inside an inline function, so all test files in one program share a single
// journal. It is never emptied here; each fixture clears it.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Records "<label>:<hook>" for each hook.
class Recorder : public engine::Component {
 public:
  std::string label = "?";
  bool destroySelfWhenCreated = false;
  int updates = 0;
  engine::Ref<engine::SceneObject> partner;
  engine::Ref<Recorder> partnerRecorder;
  int pings = 0;

  // Names what a scene file may set or bind. The counters updates and pings are left out, so they
  // start at zero.
  static void Describe(engine::Describer<Recorder>& d) {
    d.Field("label", &Recorder::label);
    d.Field("destroySelfWhenCreated", &Recorder::destroySelfWhenCreated);
    d.Field("partner", &Recorder::partner);
    d.Field("partnerRecorder", &Recorder::partnerRecorder);
    d.Operation("Ping", &Recorder::Ping);
    d.Operation("PingBy", &Recorder::PingBy);
  }

  void Ping() {
    ++pings;
    Journal().push_back(label + ":ping");
  }
  void PingBy(int amount) {
    pings += amount;
    Journal().push_back(label + ":ping" + std::to_string(amount));
  }

 protected:
  void OnCreated() override {
    Journal().push_back(label + ":created");
    if (destroySelfWhenCreated) runtime().Destroy(object());
  }
  void OnEnabled() override { Journal().push_back(label + ":enabled"); }
  void OnStarted() override { Journal().push_back(label + ":started"); }
  void OnUpdate() override {
    ++updates;
    // Only the first update is journaled, so expected sequences do not depend on how many frames
    // run.
    if (updates == 1) Journal().push_back(label + ":first-update");
  }
  void OnDisabled() override { Journal().push_back(label + ":disabled"); }
  void OnDestroyed() override { Journal().push_back(label + ":destroyed"); }
};

inline void RegisterCoreTestTypes() { engine::TypeRegistry::Instance().Register<Recorder>("Recorder"); }

}  // namespace coretest
