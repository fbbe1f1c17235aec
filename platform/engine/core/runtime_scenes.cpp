// Scenes: finding and reading the file, what the services prepare, the switch, background loads.

#include "platform/engine/core/runtime.h"

#include <algorithm>
#include <utility>

#include "platform/engine/base/heap.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime_internal.h"

namespace engine {

namespace {

// Turns a scene name into a running scene, either at once, at a later ApplyPendingSwitch, or
// through a worker thread. Each way reads the file into a blueprint, lets the services prepare it
// and hands it to SwitchTo, which builds the new scene completely before it tears the old one
// down. A failure on the way therefore leaves the current scene running. Workers only read and
// prepare; objects are built and hooks run in SwitchTo, outside the worker. Problems travel as
// strings, where an empty one means success.
bool IsSceneName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  // Neither '/' nor '.' passes, so a name can only mean a file directly inside the scenes folder.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ' ';
  });
}

// Resolves paths inside a scene that is being built, before its objects are alive.
class SceneResolver final : public FieldContext {
 public:
  // Keeps a reference, so the scene must outlive the resolver.
  explicit SceneResolver(const Scene& scene) : scene_(scene) {}
  bool resolving() const override { return true; }
  // Writes out only when an object is found.
  bool ResolveObject(const std::string& path, SceneObject*& out) override {
    // Nothing is alive yet: any object at the path will do.
    SceneObject* found =
        runtime_internal::FindObjectAtPath({&scene_}, path, [](const SceneObject&) { return true; });
    if (!found) return Fail("no object at '" + path + "'");
    out = found;
    return true;
  }

 private:
  const Scene& scene_;
};

void LogLoadFailure(Log& log, const std::string& problem) { log.Error("scene load failed: " + problem); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Background load state

std::string SceneLoadOperation::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::vector<float> SceneLoadOperation::progressHistory() const {
  std::lock_guard lock(mutex_);
  return history_;
}

void SceneLoadOperation::Report(float value) {
  std::lock_guard lock(mutex_);
  // Only rising values count, which keeps the history strictly increasing. The check and the
  // append share one lock, so two reporters cannot slip between them.
  if (value <= progress_.load()) return;
  progress_.store(value);
  history_.push_back(value);
}

void SceneLoadOperation::ReportFromWorker(float value) {
  // The worker's speed must not show in a paced load; ApplyPendingSwitch moves that bar by frames.
  if (!paced_) Report(value);
}

void SceneLoadOperation::FailFromWorker(std::string problem) {
  if (!paced_) return Fail(std::move(problem));
  // Read on the main thread only after joining the worker.
  workerError_ = problem.empty() ? std::string("the load failed") : std::move(problem);
}

void SceneLoadOperation::Fail(std::string problem) {
  // The lock error() takes too, so whoever sees failed_ and then asks for the error gets the
  // finished text.
  std::lock_guard lock(mutex_);
  error_ = std::move(problem);
  failed_ = true;
}

// ---------------------------------------------------------------------------------------------
// Finding and reading

std::string Runtime::ResolveSceneFile(std::string_view name, std::filesystem::path& path, std::string& display) const {
  // Returns the problem, or an empty string on success. The path and display outputs stay
  // untouched when a name check fails.
  if (!IsSceneName(name)) return "'" + std::string(name) + "' is not a scene name";
  std::string file(name);
  // One step only: the alias's target is not looked up as an alias again, but it must pass the
  // same name check.
  if (auto alias = build_.sceneAliases.find(file); alias != build_.sceneAliases.end()) file = alias->second;
  if (!IsSceneName(file)) return "'" + file + "' is not a scene name";
  path = config_.contentDir / "scenes" / (file + ".json");
  display = path.string();
  // With an error code the check does not throw; a file system error counts as a missing file.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) {
    return "unknown scene '" + std::string(name) + "' (no file " + display + ")";
  }
  return {};
}

bool Runtime::HasScene(std::string_view name) const {
  std::filesystem::path path;
  std::string display;
  // Tells only that the name resolves to a file. The content is not read, so a load of it can
  // still fail.
  return ResolveSceneFile(name, path, display).empty();
}

SceneFileResult Runtime::ReadScene(std::string_view name) const {
  std::filesystem::path path;
  std::string display;
  std::string problem = ResolveSceneFile(name, path, display);
  if (!problem.empty()) return {nullptr, problem};
  // The stem comes from the resolved file, so a scene reached by an alias gets the name of the
  // alias's target.
  return ReadSceneFile(path, display, path.stem().string());
}

std::string Runtime::PrepareOnServices(SceneBlueprint& blueprint, const std::function<void(float)>& progress) {
  const size_t count = services_.size();
  for (size_t i = 0; i < count; ++i) {
    // Each service gets an equal share of the bar: with two services, the second one at 0.5
    // reports (1 + 0.5) / 2 = 0.75. Without services the loop never runs, so nothing is divided by
    // zero. The lambda refers to locals of this pass and must not be kept by the service.
    auto scaled = [&](float fraction) { progress((static_cast<float>(i) + fraction) / static_cast<float>(count)); };
    std::string problem = services_[i]->PrepareScene(blueprint, scaled);
    if (!problem.empty()) return problem;
    progress(static_cast<float>(i + 1) / static_cast<float>(count));
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Loads

std::string Runtime::StartScene(std::string_view name) {
  // From inside a frame the caller's own object may be among those a switch destroys: wait for
  // the frame's end like any load.
  if (inFrame_) {
    // Success here means only that the switch is queued; it can still fail in ApplyPendingSwitch,
    // which logs it.
    return LoadScene(name) ? std::string() : "the load of '" + std::string(name) + "' failed";
  }
  SceneFileResult read = ReadScene(name);
  if (!read.scene) {
    LogLoadFailure(log_, read.error);
    return read.error;
  }
  std::string problem = PrepareOnServices(*read.scene, [](float) {});
  if (problem.empty()) problem = SwitchTo(*read.scene);
  if (!problem.empty()) LogLoadFailure(log_, problem);
  return problem;
}

bool Runtime::LoadScene(std::string_view name) {
  SceneFileResult read = ReadScene(name);
  if (!read.scene) {
    LogLoadFailure(log_, read.error);
    return false;
  }
  std::string problem = PrepareOnServices(*read.scene, [](float) {});
  if (!problem.empty()) {
    LogLoadFailure(log_, problem);
    return false;
  }
  // Reading and preparing are done by now, only the switch waits. A second call before it replaces
  // the first, so the last load wins.
  pendingSwitch_ = PendingSwitch{read.scene, nullptr};
  return true;
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(std::string_view name) {
  auto operation = std::make_shared<SceneLoadOperation>();
  operation->sceneName_ = std::string(name);
  // Set before the thread starts, since the worker reads paced_. With 10 frames configured, a load
  // begun in frame 100 switches in frame 110.
  if (config_.deterministicLoadFrames > 0) {
    operation->paced_ = true;
    operation->startFrame_ = clock_.frameCount();
    operation->switchFrame_ = operation->startFrame_ + config_.deterministicLoadFrames;
  }
  // The worker holds a plain pointer; the entry in backgroundLoads_ keeps the operation alive
  // until ApplyPendingSwitch has joined the thread.
  operation->worker_ = std::thread([this, op = operation.get(), sceneName = std::string(name)] {
    // An exception that leaves a thread's function ends the program, so each one becomes a failed
    // load.
    try {
      BuildInBackground(*op, sceneName);
    } catch (const std::exception& e) {
      op->FailFromWorker(sceneName + ": " + e.what());
    } catch (...) {
      op->FailFromWorker(sceneName + ": the load failed");
    }
  });
  backgroundLoads_.push_back(operation);
  return operation;
}

void Runtime::BuildInBackground(SceneLoadOperation& load, const std::string& sceneName) {
  // Reading and checking the file, then what the services prepare, each a share of the bar.
  load.ReportFromWorker(0.05f);
  SceneFileResult read = ReadScene(sceneName);
  if (!read.scene) return load.FailFromWorker(read.error);
  load.ReportFromWorker(0.3f);
  // The services' share runs from 0.3 to 0.9: halfway through them the bar stands at 0.6.
  // PrepareScene runs on the worker here, but on the caller's thread in StartScene and LoadScene.
  std::string problem = PrepareOnServices(*read.scene, [&load](float f) { load.ReportFromWorker(0.3f + 0.6f * f); });
  if (!problem.empty()) return load.FailFromWorker(problem);
  load.ReportFromWorker(0.9f);
  {
    std::lock_guard lock(load.mutex_);
    load.blueprint_ = read.scene;
  }
  // Last, because ApplyPendingSwitch takes ready_ as the sign that the blueprint is in place.
  load.ready_ = true;
}

// ---------------------------------------------------------------------------------------------
// The switch

std::string Runtime::SwitchTo(const SceneBlueprint& blueprint) {
  auto scene = std::make_unique<Scene>();
  scene->name = blueprint.name;

  // 1. Objects and components, not yet alive.
  std::vector<SceneObject*> built;
  // Fields wait until the whole tree stands, so that a reference may name an object that comes
  // later in the file.
  std::vector<std::pair<Component*, const ComponentBlueprint*>> pendingFields;
  std::function<SceneObject*(const ObjectBlueprint&, SceneObject*)> build = [&](const ObjectBlueprint& source,
                                                                                 SceneObject* parent) {
    SceneObject* object = NewObject(source.name);
    built.push_back(object);
    object->tag_ = source.tag;
    object->layer_ = source.layer;
    object->activeSelf_ = source.active;
    // Belonging to the scene does not wake the object; no hook runs before ComeAlive below.
    object->scene_ = scene.get();
    object->transform_.localPosition_ = source.position;
    object->transform_.localRotation_ = source.rotation;
    object->transform_.localScale_ = source.scale;
    if (parent) {
      AttachUnder(object->transform_, parent->transform_);
    } else {
      scene->roots.push_back(object);
    }
    for (const ComponentBlueprint& entry : source.components) {
      std::unique_ptr<Component> component = entry.type->create();
      component->object_ = object;
      component->type_ = entry.type;
      pendingFields.emplace_back(component.get(), &entry);
      object->components_.push_back(std::move(component));
    }
    for (const ObjectBlueprint& child : source.children) build(child, object);
    return object;
  };
  for (const ObjectBlueprint& root : blueprint.roots) build(root, nullptr);

  // 2. Fields, with references resolved inside the new scene.
  SceneResolver resolver(*scene);
  for (auto& [component, entry] : pendingFields) {
    for (const auto& [key, value] : entry->fields.items()) {
      const FieldInfo* field = entry->type->FindField(key);
      // Cleared for each field, so the message below cannot carry text from an earlier one.
      resolver.error.clear();
      if (!field || !field->apply(*component, value, resolver)) {
        std::string problem = blueprint.file + ": object '" + component->object().path() + "', component '" +
                              entry->type->name + "', field '" + key + "': " +
                              (field ? resolver.error : std::string("unknown field"));
        // Children go before their parents. FreeObject runs no hooks, which fits objects that were
        // never created in the hooks' sense, and the old scene has not been touched yet.
        for (auto it = built.rbegin(); it != built.rend(); ++it) FreeObject(**it);
        return problem;
      }
    }
  }

  // 3. The old scene goes; objects kept across loads stay.
  if (activeScene_) {
    // activeScene_ is still the old scene here, so an object that a destroyed hook creates without
    // a parent joins the old roots and is torn down with them.
    TearDownScene(*activeScene_);
    ReturnFreedHeapPages();
  }
  activeScene_ = std::move(scene);
  clock_.MarkLevelLoaded();
  // The services hear of the switch before any hook of the new scene runs.
  for (auto& service : services_) service->SceneSwitched(*this, blueprint);

  // 4. Everything active comes alive: all created hooks, then all enabled hooks.
  std::vector<SceneObject*> alive;
  std::vector<SceneObject*> roots = activeScene_->roots;
  for (SceneObject* root : roots) RefreshHierarchyActive(*root, alive);
  // One call for all roots: a call for each would run the first root's enabled hooks before the
  // second root's created hooks.
  ComeAlive(alive);
  return {};
}

void Runtime::ApplyPendingSwitch() {
  if (pendingSwitch_) {
    // Taken out before the switch, because a hook of the new scene may call LoadScene. That
    // request then stays for the next ApplyPendingSwitch instead of being wiped by the reset.
    PendingSwitch next = std::move(*pendingSwitch_);
    pendingSwitch_.reset();
    std::string problem = SwitchTo(*next.blueprint);
    if (!problem.empty()) LogLoadFailure(log_, problem);
  }
  // Finished loads leave the list first: the hooks of a switched-in scene may start new loads.
  // A paced load is finished at its switch frame, however far its worker has come: the main
  // thread waits for the worker there; before it, the bar moves with the frames alone.
  const uint64_t frame = clock_.frameCount();
  std::vector<std::shared_ptr<SceneLoadOperation>> finished;
  for (auto it = backgroundLoads_.begin(); it != backgroundLoads_.end();) {
    SceneLoadOperation& load = **it;
    bool due = load.ready_ || load.failed_;
    if (load.paced_) {
      due = frame >= load.switchFrame_;
      if (due) {
        // The join comes before workerError_ is read, as the worker writes it without a lock.
        if (load.worker_.joinable()) load.worker_.join();
        if (!load.workerError_.empty()) load.Fail(load.workerError_);
      } else {
        const auto framesIn = static_cast<float>(frame - load.startFrame_);
        const auto framesAll = static_cast<float>(load.switchFrame_ - load.startFrame_);
        // From frame 100 to 110, frame 105 gives 0.9 * 5 / 10 = 0.45. The divisor is above zero,
        // since a load is paced only with a positive frame count.
        load.Report(0.9f * framesIn / framesAll);
      }
    }
    if (due) {
      finished.push_back(*it);
      it = backgroundLoads_.erase(it);
    } else {
      ++it;
    }
  }
  for (const std::shared_ptr<SceneLoadOperation>& load : finished) {
    // Paced loads were joined above; for the others the worker has already set ready_ or failed_,
    // so the wait is short.
    if (load->worker_.joinable()) load->worker_.join();
    if (load->failed_) {
      LogLoadFailure(log_, load->error());
    } else {
      // A load that did not fail has its blueprint, as BuildInBackground either stores one or
      // reports a failure. Several loads finished together are switched to in turn, and the last
      // successful one stays.
      std::string problem = SwitchTo(*load->blueprint_);
      if (problem.empty()) {
        load->Report(1.0f);
        // Set after SwitchTo, so the new scene's created and enabled hooks run before the load
        // counts as done.
        load->done_ = true;
      } else {
        load->Fail(problem);
        LogLoadFailure(log_, problem);
      }
      // The caller may keep the operation for long; the blueprint need not live on with it.
      load->blueprint_.reset();
    }
  }
}

}  // namespace engine
