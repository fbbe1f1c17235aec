#pragma once
// The runtime: owns the scenes and their objects, the clock, the routine scheduler, the saved
// key store, the log, the random generator and the engine services, and runs the frame.
//
// One frame:
//   input -> pending started hooks -> fixed steps (physics, fixed hooks) -> per-frame hooks
//   -> navigation crowd -> routines and delayed calls -> after-frame hooks
//   -> scene switch, deferred destroys
//
// Runtime, SceneObject, Component and Transform are one unit: their headers include each other
// and the runtime writes their private lifecycle fields as a friend. The runtime's sources, by
// concern:
//   runtime.cpp                 construction, teardown at exit, the frame
//   runtime_lifecycle.cpp       hooks, activation, components, destroys; creating and cloning objects
//   runtime_scenes.cpp          finding, reading and switching in scenes, background loads
//   runtime_search.cpp          finding live objects by name, path, tag
//   runtime_delayed_calls.cpp   delayed calls of operations, bindings

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/base/data_folders.h"
#include "platform/engine/base/log.h"
#include "platform/engine/base/random.h"
#include "platform/engine/core/application.h"
#include "platform/engine/core/build_settings.h"
#include "platform/engine/core/clock.h"
#include "platform/engine/core/routine.h"
#include "platform/engine/core/scene_file.h"
#include "platform/engine/core/scene_object.h"
#include "platform/engine/store/key_store.h"

namespace engine {

struct Scene {
  std::string name;
  std::vector<SceneObject*> roots;  // in load order
};

// A service of the engine that takes part in the frame (physics, navigation, audio, input).
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual const char* name() const = 0;
  virtual void BeforeFrame(Runtime&) {}
  virtual void FixedStep(Runtime&, float /*seconds*/) {}
  virtual void AfterUpdate(Runtime&) {}
  virtual void AfterFrame(Runtime&) {}
  // On the loader's thread: prepare what the scene needs (may take long); report via progress.
  // Returning a non-empty string fails the load with that message.
  virtual std::string PrepareScene(SceneBlueprint&, const std::function<void(float)>& /*progress*/) { return {}; }
  // On the main thread, after the new scene's objects exist and before their hooks run.
  virtual void SceneSwitched(Runtime&, const SceneBlueprint&) {}
};

// A background scene load. progress() only grows; done() is true once the scene is switched in.
class SceneLoadOperation {
 public:
  float progress() const { return progress_.load(); }
  bool done() const { return done_.load(); }
  bool failed() const { return failed_.load(); }
  std::string error() const;
  std::vector<float> progressHistory() const;
  const std::string& sceneName() const { return sceneName_; }

 private:
  friend class Runtime;
  void Report(float value);
  // The worker's own progress; a paced load ignores it (its bar follows the frames).
  void ReportFromWorker(float value);
  void Fail(std::string problem);
  // A paced load keeps the worker's failure until its switch frame.
  void FailFromWorker(std::string problem);
  std::string sceneName_;
  // Paced loads (RuntimeConfig::deterministicLoadFrames): the frame the load started in and the
  // frame whose end switches it in.
  bool paced_ = false;
  uint64_t startFrame_ = 0;
  uint64_t switchFrame_ = 0;
  std::string workerError_;
  std::atomic<float> progress_{0};
  std::atomic<bool> ready_{false};
  std::atomic<bool> done_{false};
  std::atomic<bool> failed_{false};
  mutable std::mutex mutex_;
  std::string error_;
  std::vector<float> history_;
  std::shared_ptr<SceneBlueprint> blueprint_;
  std::thread worker_;
};

struct RuntimeConfig {
  std::filesystem::path contentDir = "content";
  // What the build's content step made from installed packages (recorded sounds); a clip path
  // not found under contentDir is looked for here.
  std::optional<std::filesystem::path> libraryContentDir;
  std::optional<std::filesystem::path> dataDir;  // overrides the per-user folders
  uint64_t seed = 0;
  bool inMemoryStore = false;  // tests: a store that never touches the disk
  bool logToStderr = true;
  bool logToFile = true;
  // Replays: when not 0, a background load switches in at the end of exactly this many frames
  // after the frame it started in (the main thread waits for the worker there if it is late),
  // and its progress is a function of those frames, so a run does not depend on the machine.
  uint32_t deterministicLoadFrames = 0;
};

// Process-wide singletons of the game register how to forget themselves; every new runtime
// runs these first, so each test starts from fresh process state.
void RegisterSingletonReset(void (*reset)());

class Runtime {
 public:
  explicit Runtime(RuntimeConfig config);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // False (with the reason in `error`) when the build settings or the key store cannot be read.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  Log& log() { return log_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Scheduler& scheduler() { return scheduler_; }
  KeyStore& keys() { return *keys_; }
  Random& random() { return random_; }
  Application& app() { return app_; }
  const BuildSettings& build() const { return build_; }
  const RuntimeConfig& config() const { return config_; }
  const std::filesystem::path& contentDir() const { return config_.contentDir; }
  // The per-user folders of this application (or the --data-dir folder), for the services too.
  const DataFolders& dataFolders() const { return folders_; }
  // True when another process holds the data folder's writer lock: this run plays on the saved
  // values without saving (the main menu says so).
  bool savingElsewhere() const { return savingElsewhere_; }

  // Services, in the order they take part in the frame.
  template <class S>
  S* AddService(std::unique_ptr<S> service) {
    S* raw = service.get();
    services_.push_back(std::move(service));
    return raw;
  }
  // The first service that is an S. Asked many times a frame (every sight test), so a final
  // service type is matched by its exact type, without a cast through the hierarchy.
  template <class S>
  S* service() const {
    for (const auto& s : services_) {
      if constexpr (std::is_final_v<S>) {
        const EngineService& candidate = *s;
        if (typeid(candidate) == typeid(S)) return static_cast<S*>(s.get());
      } else if (auto* match = dynamic_cast<S*>(s.get())) {
        return match;
      }
    }
    return nullptr;
  }

  // --- Scenes ---
  // Switches to the scene now (start-up, tests). Returns the error, empty on success. Called from
  // inside a frame (a hook, a routine) it waits for the frame's end, as LoadScene does.
  std::string StartScene(std::string_view name);
  // Reads and checks the scene now; it replaces the active scene at the end of the frame.
  // False (logged) when the name or the file is bad; the current scene stays.
  bool LoadScene(std::string_view name);
  // Reads and builds on a worker thread; the old scene runs until the switch.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_ ? activeScene_->name : emptyName_; }
  Scene* activeScene() const { return activeScene_.get(); }
  Scene& persistentScene() { return persistent_; }
  // True when the name, or the scene it is an alias of, names a scene file LoadScene would open
  // (the file's contents are not checked).
  bool HasScene(std::string_view name) const;
  // Keeps the object's root alive across every later scene load.
  void DontDestroyOnLoad(SceneObject& object);

  // --- Objects ---
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Clones a subtree with every described field; references inside it point into the clone.
  SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr);
  // Deferred to the end of the frame; searches stop finding it at once.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);

  // Active objects of the loaded scenes. A name with '/' is a path from a root.
  SceneObject* Find(std::string_view nameOrPath) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    VisitLive([&](SceneObject& object) {
      if (!found) found = object.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> found;
    VisitLive([&](SceneObject& object) {
      for (const auto& c : object.components()) {
        if (auto* match = dynamic_cast<T*>(c.get())) found.push_back(match);
      }
      return true;
    });
    return found;
  }
  // The active object tagged "MainCamera", if any.
  SceneObject* MainCameraObject() const { return FindWithTag("MainCamera"); }

  // --- Frame ---
  void Frame(float unscaledSeconds);
  uint64_t framesRun() const { return clock_.frameCount(); }

  // --- Delayed calls (Component::Invoke goes through these) ---
  void ScheduleCall(Component& owner, std::string_view operation, float delaySeconds);
  void CancelCalls(const Component& owner, std::string_view operation = {});
  bool HasCall(const Component& owner, std::string_view operation) const;

  // Calls a binding's operation; false (logged once per call) when it cannot be found.
  bool Invoke(const OperationBinding& binding);

 private:
  friend class SceneObject;
  friend class Component;

  struct DelayedCall {
    Ref<Component> owner;
    std::string operation;
    double dueTime = 0;
    uint64_t dueFrame = 0;
  };
  struct PendingSwitch {
    std::shared_ptr<SceneBlueprint> blueprint;
    std::shared_ptr<SceneLoadOperation> operation;
  };

  // Lifecycle.
  void Adopt(SceneObject* object, Scene* scene);
  // The scene an object placed under `parent` (null: a new root) belongs to.
  Scene* SceneFor(const Transform* parent);
  // Links a detached transform under `parent` as its last child, without the re-parenting
  // bookkeeping: for objects that are being built.
  static void AttachUnder(Transform& child, Transform& parent);
  void ComeAlive(const std::vector<SceneObject*>& objects);
  void GoQuiet(const std::vector<SceneObject*>& objects);
  // After the subtree's active flags or its parent changed: brings what became active in the
  // hierarchy alive, or quiets what stopped being.
  void ApplyHierarchyActive(SceneObject& root);
  // Neither the component nor its object is going, its object is active in the hierarchy and not
  // silenced: its created and enabled hooks may run.
  static bool HearsHooks(const Component& component);
  // Marks the component created and runs its created hook, as the object whose creation runs.
  void RunCreatedHook(Component& component);
  void HookEnabled(Component& component);
  // runHook false: the bookkeeping only (an object that gets no further hook).
  void HookDisabled(Component& component, bool runHook = true);
  // Unhooks the component (running its disabled hook unless runDisabledHook is false), then ends
  // its routines and delayed calls.
  void Quiet(Component& component, bool runDisabledHook);
  void EndRoutinesAndCalls(Component& component);
  void SetObjectActive(SceneObject& object, bool active);
  void RefreshHierarchyActive(SceneObject& root, std::vector<SceneObject*>& changed);
  void AddComponentTo(SceneObject& object, std::unique_ptr<Component> component);
  void SetComponentEnabled(Component& component, bool enabled);
  void RunPendingStarts();
  void RunHook(void (Component::*hook)(), uint8_t hookBit);
  void DropEmptiedHookSlots();
  void TearDown(SceneObject& object);
  // The key store behind the data folder's writer lock, or its saved values read only.
  void OpenStore();
  // Every root of the scene, until none is left: a going object's hook may create another.
  void TearDownScene(Scene& scene);
  // Clears the destroy mark of a subtree that left a destroyed parent, but for members destroyed
  // in their own right.
  void Reprieve(SceneObject& object);
  void FreeObject(SceneObject& object);
  void ProcessDestroys();
  void RunDelayedCalls();

  // Scenes.
  std::string ResolveSceneFile(std::string_view name, std::filesystem::path& path, std::string& display) const;
  SceneFileResult ReadScene(std::string_view name) const;
  std::string PrepareOnServices(SceneBlueprint& blueprint, const std::function<void(float)>& progress);
  std::string SwitchTo(const SceneBlueprint& blueprint);
  void BuildInBackground(SceneLoadOperation& load, const std::string& sceneName);
  void ApplyPendingSwitch();
  bool VisitLive(const std::function<bool(SceneObject&)>& visit) const;

  SceneObject* NewObject(std::string name);
  SceneObject* Clone(const SceneObject& original, Transform* parent,
                     const std::optional<std::pair<Vec3, Quat>>& worldPose);
  SceneObject* CloneTree(const SceneObject& original, Transform* parent, RefRemap& remap,
                         std::vector<std::pair<Component*, const Component*>>& copies);

  RuntimeConfig config_;
  std::string error_;
  Log log_;
  Clock clock_;
  Scheduler scheduler_{clock_, log_};
  Random random_;
  BuildSettings build_;
  DataFolders folders_;
  Application app_;
  std::unique_ptr<KeyStore> keys_;
  bool savingElsewhere_ = false;
  std::vector<std::unique_ptr<EngineService>> services_;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::unique_ptr<Scene> activeScene_;
  Scene persistent_{"DontDestroyOnLoad", {}};
  std::string emptyName_;

  // Per frame hook (the bit's index: update, late update, fixed update), the enabled components
  // whose type overrides it, in the order they were enabled: a pass walks only those. A component
  // disabled during the frame leaves a null slot until the frame's end.
  static constexpr int kFrameHookKinds = 3;
  std::vector<Component*> hookLists_[kFrameHookKinds];
  bool hookListsDirty_ = false;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<SceneObject>> pendingObjectDestroys_;
  std::vector<Ref<Component>> pendingComponentDestroys_;
  std::vector<DelayedCall> delayedCalls_;
  std::vector<DelayedCall> delayedScratch_;
  std::optional<PendingSwitch> pendingSwitch_;
  std::vector<std::shared_ptr<SceneLoadOperation>> backgroundLoads_;
  float fixedAccumulator_ = 0;
  SceneObject* creatingObject_ = nullptr;  // whose created hook runs now
  bool inFrame_ = false;
};

}  // namespace engine
