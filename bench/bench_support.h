#pragma once
// What every benchmark shares: a runtime with no disk, no log output and content from the given
// folder; a check of the cores it may use.

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/engine/base/worker_pool.h"
#include "platform/engine/core/runtime.h"

namespace benchsupport {

inline engine::RuntimeConfig QuietRuntimeConfig(const std::filesystem::path& contentDir = "/nonexistent") {
  engine::RuntimeConfig config;
  config.contentDir = contentDir;
  config.inMemoryStore = true;
  config.logToStderr = false;
  config.logToFile = false;
  return config;
}

// Whether the process may run on at least `cores` cores (taskset narrows them); if not, the
// benchmark is skipped with a message saying so.
inline bool HasCores(int cores, benchmark::State& state) {
  const int allowed = engine::UsableCores();
  if (allowed >= cores) return true;
  const std::string message =
      "needs " + std::to_string(cores) + " cores, has " + std::to_string(allowed) + " (taskset -c with more)";
  state.SkipWithError(message.c_str());
  return false;
}

}  // namespace benchsupport
