#pragma once
// What every benchmark shares: a runtime with no saved keys on disk, no log output, content from
// the given folder and a data folder of its own; a check of the cores it may use.

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/engine/base/worker_pool.h"
#include "platform/engine/core/runtime.h"
#include "tests/support/temp_folder.h"

namespace benchsupport {

// A fresh, empty folder for one runtime's data (its navigation caches above all), under a
// temporary folder of the process that goes when the process ends: a benchmark never writes
// into the user's data folder, and no runtime reads a cache an earlier one or run left.
inline std::filesystem::path FreshDataFolder() {
  static const testsupport::TempFolder root("sf-bench-data");
  static int made = 0;
  std::filesystem::path folder = root.path() / ("runtime-" + std::to_string(++made));
  std::filesystem::create_directories(folder);
  return folder;
}

inline engine::RuntimeConfig QuietRuntimeConfig(const std::filesystem::path& contentDir = "/nonexistent") {
  engine::RuntimeConfig config;
  config.contentDir = contentDir;
  config.dataDir = FreshDataFolder();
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
