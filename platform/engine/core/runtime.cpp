#include "platform/engine/core/runtime.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/engine/core/reflection.h"

namespace engine {

namespace {

std::vector<void (*)()>& SingletonResets() {
  static std::vector<void (*)()> resets;
  return resets;
}

constexpr int kMaxFixedStepsPerFrame = 8;
constexpr int kMaxStartPasses = 16;

bool IsSceneName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ' ';
  });
}

// Resolves paths inside a scene that is being built, before its objects are alive.
class SceneResolver final : public FieldContext {
 public:
  explicit SceneResolver(const Scene& scene) : scene_(scene) {}
  bool resolving() const override { return true; }
  bool ResolveObject(const std::string& path, SceneObject*& out) override {
    std::string_view rest = path;
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    size_t slash = rest.find('/');
    std::string_view rootName = rest.substr(0, slash);
    for (SceneObject* root : scene_.roots) {
      if (root->name() != rootName) continue;
      Transform* found = slash == std::string_view::npos ? &root->transform() : root->transform().Find(rest.substr(slash + 1));
      if (found) {
        out = &found->object();
        return true;
      }
    }
    return Fail("no object at '" + path + "'");
  }

 private:
  const Scene& scene_;
};

void CollectPreOrder(SceneObject& object, std::vector<SceneObject*>& out) {
  out.push_back(&object);
  for (Transform* child : object.transform().children()) CollectPreOrder(child->object(), out);
}

}  // namespace

void RegisterSingletonReset(void (*reset)()) {
  auto& resets = SingletonResets();
  if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

// ---------------------------------------------------------------------------------------------
// Background loads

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
  if (value <= progress_.load()) return;
  progress_.store(value);
  history_.push_back(value);
}

// ---------------------------------------------------------------------------------------------
// Construction

Runtime::Runtime(RuntimeConfig config) : config_(std::move(config)), random_(config_.seed), app_(log_) {
  for (auto reset : SingletonResets()) reset();
  if (config_.logToStderr) log_.AddSink(std::make_shared<StderrSink>());

  // The build settings name the application's folders and files, so they come first; a bad file
  // leaves the defaults in place and fails the runtime.
  std::string error;
  if (auto build = BuildSettings::Read(config_.contentDir, error)) {
    build_ = std::move(*build);
  } else {
    error_ = error;
  }
  folders_ = DataFolders::FromEnvironment(build_.dataFolderName, config_.dataDir);
  if (config_.logToFile) log_.AddSink(std::make_shared<FileSink>(folders_.state / build_.logFileName));
  app_.SetIdentifier(build_.applicationId);
  app_.SetAllowedLinkSchemes(build_.linkSchemes);
  if (!config_.inMemoryStore) keys_ = KeyStore::Open(folders_.data / build_.storeFileName, log_);
  if (!keys_) keys_ = KeyStore::InMemory();
}

Runtime::~Runtime() {
  for (auto& load : backgroundLoads_) {
    if (load->worker_.joinable()) load->worker_.join();
  }
  // Until both are empty: a going object's hook may create another.
  if (activeScene_) {
    while (!activeScene_->roots.empty()) TearDown(*activeScene_->roots.front());
  }
  while (!persistent_.roots.empty()) TearDown(*persistent_.roots.front());
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

SceneObject* Runtime::NewObject(std::string name) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  objects_.back()->storageIndex_ = objects_.size() - 1;
  return objects_.back().get();
}

void Runtime::FreeObject(SceneObject& object) {
  const size_t index = object.storageIndex_;
  if (index >= objects_.size() || objects_[index].get() != &object) return;
  if (index != objects_.size() - 1) {
    std::swap(objects_[index], objects_.back());
    objects_[index]->storageIndex_ = index;
  }
  objects_.pop_back();
}

void Runtime::Adopt(SceneObject* object, Scene* scene) {
  Scene* old = object->scene_;
  if (old) old->roots.erase(std::remove(old->roots.begin(), old->roots.end(), object), old->roots.end());
  if (!object->transform().parent() && scene) scene->roots.push_back(object);
  std::vector<SceneObject*> subtree;
  CollectPreOrder(*object, subtree);
  for (SceneObject* member : subtree) member->scene_ = scene;
}

void Runtime::RefreshHierarchyActive(SceneObject& root, std::vector<SceneObject*>& changed) {
  const Transform* parent = root.transform().parent();
  const bool parentActive = parent ? parent->object().activeInHierarchy_ : root.scene_ != nullptr;
  const bool active = parentActive && root.activeSelf_;
  if (active != root.activeInHierarchy_) {
    root.activeInHierarchy_ = active;
    changed.push_back(&root);
  } else if (!active) {
    return;  // nothing below can change either
  }
  for (Transform* child : root.transform().children()) RefreshHierarchyActive(child->object(), changed);
}

void Runtime::ComeAlive(const std::vector<SceneObject*>& objects) {
  std::vector<Component*> batch;
  for (SceneObject* object : objects) {
    object->activating_ = true;
    for (const auto& component : object->components_) batch.push_back(component.get());
  }
  for (Component* component : batch) {
    SceneObject& object = *component->object_;
    if (object.hooksSuppressed_ || object.destroyRequested_ || component->destroyRequested_) continue;
    if (!component->created_ && object.activeInHierarchy_) {
      component->created_ = true;
      SceneObject* outer = std::exchange(creatingObject_, &object);
      component->OnCreated();
      creatingObject_ = outer;
    }
  }
  for (SceneObject* object : objects) object->activating_ = false;
  for (Component* component : batch) {
    SceneObject& object = *component->object_;
    if (object.hooksSuppressed_ || object.destroyRequested_ || component->destroyRequested_) continue;
    if (component->created_ && component->enabled_ && object.activeInHierarchy_ && !component->hooked_) {
      HookEnabled(*component);
    }
  }
}

void Runtime::GoQuiet(const std::vector<SceneObject*>& objects) {
  for (SceneObject* object : objects) {
    // By index: a hook may add components to the object.
    for (size_t i = 0; i < object->components_.size(); ++i) {
      Component& component = *object->components_[i];
      HookDisabled(component, !object->hooksSuppressed_);
      scheduler_.StopAll(&component);
      CancelCalls(component);
    }
  }
}

void Runtime::HookEnabled(Component& component) {
  component.hooked_ = true;
  component.updateSlot_ = static_cast<int>(updatables_.size());
  updatables_.push_back(&component);
  if (!component.started_) pendingStarts_.emplace_back(&component);
  component.OnEnabled();
}

void Runtime::HookDisabled(Component& component, bool runHook) {
  if (!component.hooked_) return;
  component.hooked_ = false;
  if (component.updateSlot_ >= 0) {
    updatables_[static_cast<size_t>(component.updateSlot_)] = nullptr;
    component.updateSlot_ = -1;
    updatablesDirty_ = true;
  }
  if (runHook) component.OnDisabled();
}

void Runtime::SetObjectActive(SceneObject& object, bool active) {
  if (object.activeSelf_ == active) return;
  object.activeSelf_ = active;
  std::vector<SceneObject*> changed;
  RefreshHierarchyActive(object, changed);
  if (changed.empty()) return;
  if (object.activeInHierarchy_) {
    ComeAlive(changed);
  } else {
    GoQuiet(changed);
  }
}

void Runtime::AddComponentTo(SceneObject& object, std::unique_ptr<Component> component) {
  Component& added = *component;
  added.object_ = &object;
  added.type_ = TypeRegistry::Instance().Find(typeid(added));
  object.components_.push_back(std::move(component));
  if (!object.activeInHierarchy_ || object.destroyRequested_ || object.hooksSuppressed_) return;
  added.created_ = true;
  SceneObject* outer = std::exchange(creatingObject_, &object);
  added.OnCreated();
  creatingObject_ = outer;
  if (added.enabled_ && object.activeInHierarchy_ && !object.destroyRequested_ && !added.destroyRequested_ &&
      !added.hooked_) {
    HookEnabled(added);
  }
}

void Runtime::SetComponentEnabled(Component& component, bool enabled) {
  if (component.enabled_ == enabled) return;
  component.enabled_ = enabled;
  SceneObject& object = *component.object_;
  if (!object.activeInHierarchy_ || object.hooksSuppressed_ || component.destroyRequested_) return;
  if (enabled) {
    if (!component.created_) {
      component.created_ = true;
      SceneObject* outer = std::exchange(creatingObject_, &object);
      component.OnCreated();
      creatingObject_ = outer;
    }
    if (component.enabled_ && !component.hooked_ && !object.destroyRequested_) HookEnabled(component);
  } else {
    HookDisabled(component);
  }
}

void Runtime::RunPendingStarts() {
  for (int pass = 0; pass < kMaxStartPasses && !pendingStarts_.empty(); ++pass) {
    std::vector<Ref<Component>> starting;
    starting.swap(pendingStarts_);
    for (const Ref<Component>& ref : starting) {
      Component* component = ref.get();
      if (!component || component->started_ || !component->hooked_) continue;
      component->started_ = true;
      component->OnStarted();
    }
  }
}

void Runtime::RunHook(void (Component::*hook)()) {
  // Components enabled during the pass wait for their started hook, so the count is fixed.
  const size_t count = updatables_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* component = updatables_[i];
    if (!component || !component->started_) continue;
    (component->*hook)();
  }
}

void Runtime::Destroy(SceneObject& object) {
  if (object.destroyRequested_) return;
  std::vector<SceneObject*> subtree;
  CollectPreOrder(object, subtree);
  for (SceneObject* member : subtree) {
    member->destroyRequested_ = true;
    // Only the object whose created hook is running gets no further hook; others in the same
    // batch that were created already still hear that they are destroyed.
    if (member == creatingObject_) member->hooksSuppressed_ = true;
  }
  object.destroyedItself_ = true;
  pendingObjectDestroys_.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  pendingComponentDestroys_.emplace_back(&component);
}

void Runtime::TearDown(SceneObject& object) {
  std::vector<SceneObject*> subtree;
  CollectPreOrder(object, subtree);
  for (SceneObject* member : subtree) member->destroyRequested_ = true;
  // By index: a hook may add components to the object.
  for (SceneObject* member : subtree) {
    for (size_t i = 0; i < member->components_.size(); ++i) {
      Component& component = *member->components_[i];
      HookDisabled(component, !member->hooksSuppressed_);
      scheduler_.StopAll(&component);
      CancelCalls(component);
    }
  }
  for (SceneObject* member : subtree) {
    if (member->hooksSuppressed_) continue;
    for (size_t i = 0; i < member->components_.size(); ++i) {
      Component& component = *member->components_[i];
      if (component.created_) component.OnDestroyed();
      // Whatever the destroyed hook started ends here too.
      scheduler_.StopAll(&component);
      CancelCalls(component);
    }
  }
  // The hooks may have moved members around (a child set free of its parent): every member leaves
  // its parent and its scene's roots before it is freed.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    SceneObject& member = **it;
    if (member.scene_) {
      auto& roots = member.scene_->roots;
      roots.erase(std::remove(roots.begin(), roots.end(), &member), roots.end());
    }
    member.transform_.DetachFromParent();
    for (Transform* child : member.transform_.children_) child->parent_ = nullptr;
    member.transform_.children_.clear();
    FreeObject(member);
  }
}

void Runtime::Reprieve(SceneObject& object) {
  if (object.destroyedItself_) return;
  object.destroyRequested_ = false;
  for (Transform* child : object.transform().children()) Reprieve(child->object());
}

void Runtime::ProcessDestroys() {
  while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
    std::vector<Ref<Component>> components;
    components.swap(pendingComponentDestroys_);
    for (const Ref<Component>& ref : components) {
      Component* component = ref.get();
      if (!component) continue;
      SceneObject& object = component->object();
      HookDisabled(*component);
      scheduler_.StopAll(component);
      CancelCalls(*component);
      if (component->created_ && !object.hooksSuppressed_) component->OnDestroyed();
      scheduler_.StopAll(component);
      CancelCalls(*component);
      auto& list = object.components_;
      list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; }),
                 list.end());
    }
    std::vector<Ref<SceneObject>> objects;
    objects.swap(pendingObjectDestroys_);
    for (const Ref<SceneObject>& ref : objects) {
      if (SceneObject* object = ref.get()) TearDown(*object);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject* Runtime::CreateObject(std::string name, Transform* parent) {
  SceneObject* object = NewObject(std::move(name));
  if (parent) {
    object->transform_.parent_ = parent;
    parent->children_.push_back(&object->transform_);
  }
  Adopt(object, parent ? parent->object().scene_ : activeScene_.get() ? activeScene_.get() : &persistent_);
  std::vector<SceneObject*> changed;
  RefreshHierarchyActive(*object, changed);
  return object;
}

SceneObject* Runtime::CloneTree(const SceneObject& original, Transform* parent, RefRemap& remap,
                                std::vector<std::pair<Component*, const Component*>>& copies) {
  SceneObject* clone = NewObject(original.name());
  clone->tag_ = original.tag_;
  clone->layer_ = original.layer_;
  clone->activeSelf_ = original.activeSelf_;
  clone->transform_.localPosition_ = original.transform_.localPosition_;
  clone->transform_.localRotation_ = original.transform_.localRotation_;
  clone->transform_.localScale_ = original.transform_.localScale_;
  if (parent) {
    clone->transform_.parent_ = parent;
    parent->children_.push_back(&clone->transform_);
  }
  remap.targets[&original] = clone;
  for (const auto& source : original.components_) {
    const TypeInfo* type = source->type_;
    if (!type || !type->create) {
      log_.Warning("clone of '" + original.path() + "' skips a component without a description");
      continue;
    }
    std::unique_ptr<Component> copy = type->create();
    copy->object_ = clone;
    copy->type_ = type;
    copy->enabled_ = source->enabled_;
    remap.targets[source.get()] = copy.get();
    copies.emplace_back(copy.get(), source.get());
    clone->components_.push_back(std::move(copy));
  }
  for (Transform* child : original.transform_.children()) CloneTree(child->object(), &clone->transform_, remap, copies);
  return clone;
}

SceneObject* Runtime::Instantiate(const SceneObject& original, Transform* parent) {
  return Clone(original, parent, std::nullopt);
}

SceneObject* Runtime::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                  Transform* parent) {
  return Clone(original, parent, std::make_pair(position, rotation));
}

SceneObject* Runtime::Clone(const SceneObject& original, Transform* parent,
                            const std::optional<std::pair<Vec3, Quat>>& worldPose) {
  RefRemap remap;
  std::vector<std::pair<Component*, const Component*>> copies;
  // Built detached and attached afterwards: the parent may lie inside the original.
  SceneObject* clone = CloneTree(original, nullptr, remap, copies);
  if (parent) {
    clone->transform_.parent_ = parent;
    parent->children_.push_back(&clone->transform_);
  }
  if (worldPose) {
    clone->transform_.SetPositionAndRotation(worldPose->first, worldPose->second);
  } else if (!parent) {
    // A clone without a parent keeps the original's place in the world.
    clone->transform_.localPosition_ = original.transform_.position();
    clone->transform_.localRotation_ = original.transform_.rotation();
  }
  for (auto& [copy, source] : copies) {
    for (const FieldInfo& field : source->type_->fields) field.copy(*copy, *source, remap);
  }
  Adopt(clone, parent ? parent->object().scene_ : activeScene_ ? activeScene_.get() : &persistent_);
  std::vector<SceneObject*> changed;
  RefreshHierarchyActive(*clone, changed);
  if (!changed.empty()) ComeAlive(changed);
  return clone;
}

void Runtime::DontDestroyOnLoad(SceneObject& object) {
  SceneObject& root = object.transform().root().object();
  if (root.scene_ == &persistent_) return;
  Adopt(&root, &persistent_);
}

bool Runtime::VisitLive(const std::function<bool(SceneObject&)>& visit) const {
  std::function<bool(SceneObject&)> walk = [&](SceneObject& object) {
    if (!object.activeInHierarchy_ || object.destroyRequested_) return true;
    if (!visit(object)) return false;
    for (Transform* child : object.transform().children()) {
      if (!walk(child->object())) return false;
    }
    return true;
  };
  const Scene* scenes[] = {activeScene_.get(), &persistent_};
  for (const Scene* scene : scenes) {
    if (!scene) continue;
    for (SceneObject* root : scene->roots) {
      if (!walk(*root)) return false;
    }
  }
  return true;
}

SceneObject* Runtime::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view rest = nameOrPath;
    if (rest.front() == '/') rest.remove_prefix(1);
    size_t slash = rest.find('/');
    std::string_view rootName = rest.substr(0, slash);
    const Scene* scenes[] = {activeScene_.get(), &persistent_};
    for (const Scene* scene : scenes) {
      if (!scene) continue;
      for (SceneObject* root : scene->roots) {
        if (root->name() != rootName) continue;
        Transform* found = slash == std::string_view::npos ? &root->transform() : root->transform().Find(rest.substr(slash + 1));
        if (found && found->object().activeInHierarchy_ && !found->object().destroyRequested_) return &found->object();
      }
    }
    return nullptr;
  }
  SceneObject* found = nullptr;
  VisitLive([&](SceneObject& object) {
    if (object.name() == nameOrPath) found = &object;
    return found == nullptr;
  });
  return found;
}

SceneObject* Runtime::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  VisitLive([&](SceneObject& object) {
    if (object.tag() == tag) found = &object;
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> Runtime::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found;
  VisitLive([&](SceneObject& object) {
    if (object.tag() == tag) found.push_back(&object);
    return true;
  });
  return found;
}

// ---------------------------------------------------------------------------------------------
// Delayed calls and bindings

void Runtime::ScheduleCall(Component& owner, std::string_view operation, float delaySeconds) {
  const OperationInfo* info = owner.typeInfo() ? owner.typeInfo()->FindOperation(operation) : nullptr;
  if (!info || info->takesInt) {
    log_.Warning("delayed call refused: " + owner.typeName() + " has no operation '" + std::string(operation) +
                 "' without an argument");
    return;
  }
  if (!owner.object().activeInHierarchy()) return;
  DelayedCall call;
  call.owner = &owner;
  call.operation = std::string(operation);
  call.dueTime = clock_.time() + std::max(0.0f, delaySeconds);
  call.dueFrame = clock_.frameCount() + 1;
  delayedCalls_.push_back(std::move(call));
}

void Runtime::CancelCalls(const Component& owner, std::string_view operation) {
  for (auto* list : {&delayedCalls_, &delayedScratch_}) {
    for (DelayedCall& call : *list) {
      if (call.owner.get() == &owner && (operation.empty() || call.operation == operation)) call.owner = nullptr;
    }
  }
}

bool Runtime::HasCall(const Component& owner, std::string_view operation) const {
  for (const auto* list : {&delayedCalls_, &delayedScratch_}) {
    for (const DelayedCall& call : *list) {
      if (call.owner.get() == &owner && call.operation == operation) return true;
    }
  }
  return false;
}

void Runtime::RunDelayedCalls() {
  delayedScratch_.clear();
  std::swap(delayedScratch_, delayedCalls_);
  const uint64_t frame = clock_.frameCount();
  const double now = clock_.time() + Clock::kWaitTolerance;
  for (size_t i = 0; i < delayedScratch_.size(); ++i) {
    Component* owner = delayedScratch_[i].owner.get();
    if (!owner || !owner->object().activeInHierarchy()) continue;
    if (frame >= delayedScratch_[i].dueFrame && now >= delayedScratch_[i].dueTime) {
      std::string operation = delayedScratch_[i].operation;
      delayedScratch_[i].owner = nullptr;  // spent: IsInvoking is false inside the call
      owner->CallOperation(operation);
    } else {
      delayedCalls_.push_back(delayedScratch_[i]);
      delayedScratch_[i].owner = nullptr;
    }
  }
  delayedScratch_.clear();
}

bool Runtime::Invoke(const OperationBinding& binding) {
  SceneObject* target = binding.target.get();
  if (!target) {
    log_.Warning("binding of '" + binding.operation + "' has no target");
    return false;
  }
  for (const auto& component : target->components()) {
    const TypeInfo* type = component->typeInfo();
    if (!type || (!binding.component.empty() && type->name != binding.component)) continue;
    if (type->FindOperation(binding.operation)) return component->CallOperation(binding.operation, binding.argument);
  }
  log_.Warning("no operation '" + binding.operation + "' on '" + target->path() + "'");
  return false;
}

// ---------------------------------------------------------------------------------------------
// Scenes

std::string Runtime::ResolveSceneFile(std::string_view name, std::filesystem::path& path, std::string& display) const {
  if (!IsSceneName(name)) return "'" + std::string(name) + "' is not a scene name";
  std::string file(name);
  if (auto alias = build_.sceneAliases.find(file); alias != build_.sceneAliases.end()) file = alias->second;
  if (!IsSceneName(file)) return "'" + file + "' is not a scene name";
  path = config_.contentDir / "scenes" / (file + ".json");
  display = path.string();
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) {
    return "unknown scene '" + std::string(name) + "' (no file " + display + ")";
  }
  return {};
}

SceneFileResult Runtime::ReadScene(std::string_view name) const {
  std::filesystem::path path;
  std::string display;
  std::string problem = ResolveSceneFile(name, path, display);
  if (!problem.empty()) return {nullptr, problem};
  return ReadSceneFile(path, display, path.stem().string());
}

std::string Runtime::PrepareOnServices(SceneBlueprint& blueprint, const std::function<void(float)>& progress) {
  const size_t count = services_.size();
  for (size_t i = 0; i < count; ++i) {
    auto scaled = [&](float fraction) { progress((static_cast<float>(i) + fraction) / static_cast<float>(count)); };
    std::string problem = services_[i]->PrepareScene(blueprint, scaled);
    if (!problem.empty()) return problem;
    progress(static_cast<float>(i + 1) / static_cast<float>(count));
  }
  return {};
}

std::string Runtime::StartScene(std::string_view name) {
  // From inside a frame the caller's own object may be among those a switch destroys: wait for
  // the frame's end like any load.
  if (inFrame_) {
    return LoadScene(name) ? std::string() : "the load of '" + std::string(name) + "' failed";
  }
  SceneFileResult read = ReadScene(name);
  if (!read.scene) {
    log_.Error("scene load failed: " + read.error);
    return read.error;
  }
  std::string problem = PrepareOnServices(*read.scene, [](float) {});
  if (problem.empty()) problem = SwitchTo(*read.scene);
  if (!problem.empty()) log_.Error("scene load failed: " + problem);
  return problem;
}

bool Runtime::LoadScene(std::string_view name) {
  SceneFileResult read = ReadScene(name);
  if (!read.scene) {
    log_.Error("scene load failed: " + read.error);
    return false;
  }
  std::string problem = PrepareOnServices(*read.scene, [](float) {});
  if (!problem.empty()) {
    log_.Error("scene load failed: " + problem);
    return false;
  }
  pendingSwitch_ = PendingSwitch{read.scene, nullptr};
  return true;
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(std::string_view name) {
  auto operation = std::make_shared<SceneLoadOperation>();
  operation->sceneName_ = std::string(name);
  operation->worker_ = std::thread([this, op = operation.get(), sceneName = std::string(name)] {
    try {
      BuildInBackground(*op, sceneName);
    } catch (const std::exception& e) {
      std::lock_guard lock(op->mutex_);
      op->error_ = sceneName + ": " + e.what();
      op->failed_ = true;
    } catch (...) {
      std::lock_guard lock(op->mutex_);
      op->error_ = sceneName + ": the load failed";
      op->failed_ = true;
    }
  });
  backgroundLoads_.push_back(operation);
  return operation;
}

void Runtime::BuildInBackground(SceneLoadOperation& load, const std::string& sceneName) {
  auto fail = [&load](std::string problem) {
    std::lock_guard lock(load.mutex_);
    load.error_ = std::move(problem);
    load.failed_ = true;
  };
  // Reading and checking the file, then what the services prepare, each a share of the bar.
  load.Report(0.05f);
  SceneFileResult read = ReadScene(sceneName);
  if (!read.scene) return fail(read.error);
  load.Report(0.3f);
  std::string problem = PrepareOnServices(*read.scene, [&load](float f) { load.Report(0.3f + 0.6f * f); });
  if (!problem.empty()) return fail(problem);
  load.Report(0.9f);
  {
    std::lock_guard lock(load.mutex_);
    load.blueprint_ = read.scene;
  }
  load.ready_ = true;
}

std::string Runtime::SwitchTo(const SceneBlueprint& blueprint) {
  auto scene = std::make_unique<Scene>();
  scene->name = blueprint.name;

  // 1. Objects and components, not yet alive.
  std::vector<SceneObject*> built;
  std::vector<std::pair<Component*, const ComponentBlueprint*>> pendingFields;
  std::function<SceneObject*(const ObjectBlueprint&, SceneObject*)> build = [&](const ObjectBlueprint& source,
                                                                                 SceneObject* parent) {
    SceneObject* object = NewObject(source.name);
    built.push_back(object);
    object->tag_ = source.tag;
    object->layer_ = source.layer;
    object->activeSelf_ = source.active;
    object->scene_ = scene.get();
    object->transform_.localPosition_ = source.position;
    object->transform_.localRotation_ = source.rotation;
    object->transform_.localScale_ = source.scale;
    if (parent) {
      object->transform_.parent_ = &parent->transform_;
      parent->transform_.children_.push_back(&object->transform_);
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
      resolver.error.clear();
      if (!field || !field->apply(*component, value, resolver)) {
        std::string problem = blueprint.file + ": object '" + component->object().path() + "', component '" +
                              entry->type->name + "', field '" + key + "': " +
                              (field ? resolver.error : std::string("unknown field"));
        for (auto it = built.rbegin(); it != built.rend(); ++it) FreeObject(**it);
        return problem;
      }
    }
  }

  // 3. The old scene goes; objects kept across loads stay.
  // Until it is empty: a hook of a going object may create another one in this scene.
  if (activeScene_) {
    while (!activeScene_->roots.empty()) TearDown(*activeScene_->roots.front());
  }
  activeScene_ = std::move(scene);
  clock_.MarkLevelLoaded();
  for (auto& service : services_) service->SceneSwitched(*this, blueprint);

  // 4. Everything active comes alive: all created hooks, then all enabled hooks.
  std::vector<SceneObject*> alive;
  std::vector<SceneObject*> roots = activeScene_->roots;
  for (SceneObject* root : roots) RefreshHierarchyActive(*root, alive);
  ComeAlive(alive);
  return {};
}

void Runtime::ApplyPendingSwitch() {
  if (pendingSwitch_) {
    PendingSwitch next = std::move(*pendingSwitch_);
    pendingSwitch_.reset();
    std::string problem = SwitchTo(*next.blueprint);
    if (!problem.empty()) log_.Error("scene load failed: " + problem);
  }
  // Finished loads leave the list first: the hooks of a switched-in scene may start new loads.
  std::vector<std::shared_ptr<SceneLoadOperation>> finished;
  for (auto it = backgroundLoads_.begin(); it != backgroundLoads_.end();) {
    if ((*it)->ready_ || (*it)->failed_) {
      finished.push_back(*it);
      it = backgroundLoads_.erase(it);
    } else {
      ++it;
    }
  }
  for (const std::shared_ptr<SceneLoadOperation>& load : finished) {
    if (load->worker_.joinable()) load->worker_.join();
    if (load->failed_) {
      log_.Error("scene load failed: " + load->error());
    } else {
      std::string problem = SwitchTo(*load->blueprint_);
      if (problem.empty()) {
        load->Report(1.0f);
        load->done_ = true;
      } else {
        {
          std::lock_guard lock(load->mutex_);
          load->error_ = problem;
        }
        load->failed_ = true;
        log_.Error("scene load failed: " + problem);
      }
      load->blueprint_.reset();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The frame

void Runtime::Frame(float unscaledSeconds) {
  inFrame_ = true;
  clock_.BeginFrame(unscaledSeconds);
  for (auto& service : services_) service->BeforeFrame(*this);
  RunPendingStarts();

  // No fixed steps while the time scale is 0: scaled time does not move.
  fixedAccumulator_ += clock_.deltaTime();
  const float step = clock_.fixedDeltaTime();
  int steps = 0;
  while (fixedAccumulator_ + 1e-6f >= step && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= step;
    clock_.SetInFixedStep(true);
    for (auto& service : services_) service->FixedStep(*this, step);
    RunHook(&Component::OnFixedUpdate);
    clock_.SetInFixedStep(false);
    ++steps;
  }
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, step);

  RunHook(&Component::OnUpdate);
  for (auto& service : services_) service->AfterUpdate(*this);
  scheduler_.RunFrame();
  RunDelayedCalls();
  RunHook(&Component::OnLateUpdate);
  for (auto& service : services_) service->AfterFrame(*this);

  ApplyPendingSwitch();
  ProcessDestroys();
  if (updatablesDirty_) {
    updatables_.erase(std::remove(updatables_.begin(), updatables_.end(), nullptr), updatables_.end());
    for (size_t i = 0; i < updatables_.size(); ++i) updatables_[i]->updateSlot_ = static_cast<int>(i);
    updatablesDirty_ = false;
  }
  inFrame_ = false;
}

}  // namespace engine
