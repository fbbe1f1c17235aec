#include "platform/engine/core/runtime.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/engine/store/writer_lock.h"

namespace engine {

namespace {

std::vector<void (*)()>& SingletonResets() {
  static std::vector<void (*)()> resets;
  return resets;
}

// After a long frame (a stall, a slow load) the fixed steps owed could take longer to run than the
// time they catch up on, and each frame would then owe more than the last. Past this many steps
// the rest is dropped, so the world slows down instead of stalling; eight steps of the default
// 0.02 s keep up with frames of up to 0.16 s (about 6 frames a second).
constexpr int kMaxFixedStepsPerFrame = 8;

}  // namespace

void RegisterSingletonReset(void (*reset)()) {
  auto& resets = SingletonResets();
  if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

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
  // Per-user folders nobody named: one the store or the log cannot use is an error said up
  // front, as for a named one, rather than each falling back to memory without a word.
  if (!config_.dataDir && error_.empty() && (config_.logToFile || !config_.inMemoryStore)) {
    for (const std::filesystem::path* folder : {&folders_.data, &folders_.state}) {
      if (std::string problem = DataFolders::PrepareNamedFolder(*folder); !problem.empty()) {
        error_ = "the per-user folder " + problem;
        break;
      }
    }
  }
  if (config_.logToFile) log_.AddSink(std::make_shared<FileSink>(folders_.state / build_.logFileName));
  for (const std::string& warning : build_.warnings) log_.Warning(warning);
  app_.SetIdentifier(build_.applicationId);
  app_.SetAllowedLinkSchemes(build_.linkSchemes);
  if (!config_.inMemoryStore) OpenStore();
  if (!keys_) keys_ = KeyStore::InMemory();
}

void Runtime::OpenStore() {
  const std::filesystem::path file = folders_.data / build_.storeFileName;
  std::error_code ignored;
  std::filesystem::create_directories(folders_.data, ignored);  // the store says so if this failed
  std::string problem;
  switch (TakeWriterLock(folders_.data, build_.storeFileName + ".lock", problem)) {
    case WriterLock::Held:
      keys_ = KeyStore::Open(file, log_);
      break;
    case WriterLock::HeldElsewhere:
      savingElsewhere_ = true;
      log_.Warning("Another copy of the game is saving to \"" + folders_.data.string() +
                   "\"; this one plays on the saved progress without saving it");
      keys_ = KeyStore::ReadOnly(file, log_);
      break;
    case WriterLock::Unavailable:
      log_.Warning(problem + "; saving without guarding against a second copy of the game");
      keys_ = KeyStore::Open(file, log_);
      break;
  }
}

Runtime::~Runtime() {
  for (auto& load : backgroundLoads_) {
    if (load->worker_.joinable()) load->worker_.join();
  }
  if (activeScene_) TearDownScene(*activeScene_);
  TearDownScene(persistent_);
}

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
    RunHook(&Component::OnFixedUpdate, Component::kFixedUpdateHook);
    clock_.SetInFixedStep(false);
    ++steps;
  }
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, step);

  RunHook(&Component::OnUpdate, Component::kUpdateHook);
  for (auto& service : services_) service->AfterUpdate(*this);
  scheduler_.RunFrame();
  RunDelayedCalls();
  RunHook(&Component::OnLateUpdate, Component::kLateUpdateHook);
  for (auto& service : services_) service->AfterFrame(*this);

  ApplyPendingSwitch();
  ProcessDestroys();
  DropEmptiedHookSlots();
  inFrame_ = false;
}

}  // namespace engine
